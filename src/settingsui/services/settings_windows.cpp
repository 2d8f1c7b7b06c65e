#include "settingsui/services/settings_windows.h"

ISettingsWindows::~ISettingsWindows() = default;
