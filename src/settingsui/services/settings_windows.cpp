/*
 * Default bodies for ISettingsWindows: a destructor, and an advanced-settings call that opens
 * nothing.
 */
#include "settingsui/services/settings_windows.h"

ISettingsWindows::~ISettingsWindows() = default;

// By default nothing is shown and the argument is ignored.
bool ISettingsWindows::ShowAdvancedSettings(QObject *)
{
    return false;
}
