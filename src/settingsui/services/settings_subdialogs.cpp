/*
 * Out-of-line default destructor of ISettingsSubDialogs.
 */
#include "settingsui/services/settings_subdialogs.h"

ISettingsSubDialogs::~ISettingsSubDialogs() = default;
