/*
 * Gives the destructor and the default bodies of the optional methods. The update check counts as
 * available, the advanced settings dialog reports no OK, and every other default does nothing.
 */
#include "services/settingsui/settings_windows.h"

ISettingsWindows::~ISettingsWindows() = default;

bool ISettingsWindows::UpdateCheckAvailable()
{
    return true;
}

bool ISettingsWindows::ShowAdvancedSettings(QObject *)
{
    return false;
}

void ISettingsWindows::SetNotesTrack(const QString &) {}

void ISettingsWindows::ShowPlaybackQueueWindow(QObject *) {}

void ISettingsWindows::ShowReportColumns(QTreeView &, QObject *) {}

void ISettingsWindows::ToggleDebugWindow(QObject *, TPlayback *) {}

void ISettingsWindows::CloseDebugWindow() {}
