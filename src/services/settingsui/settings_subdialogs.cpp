/*
 * Defines the interface's virtual destructor outside the class.
 */
#include "services/settingsui/settings_subdialogs.h"

ISettingsSubDialogs::~ISettingsSubDialogs() = default;
