#pragma once

// The settings subsystem's windows as the main window's commands reach them (the settings-windows seam):
// the crossfades, hot keys, auto-intro rules and the advanced table. Installed for its lifetime.

#include "services/settingsui/settings_windows.h"

#include <functional>
#include <memory>

class TToolWindows;

class TSettingsSubDialogs : public ISettingsWindows
{
public:
    // AOpenSettings opens the settings dialog at a category and child page (the main window's command).
    explicit TSettingsSubDialogs(std::function<void(int, int)> AOpenSettings);
    ~TSettingsSubDialogs() override;

    bool ShowSettingsDialog(TSettingsDialogRun &ARun, QObject *AParent) override;
    void ShowCheckForUpdates(QObject *AParent) override;
    void StartAutoUpdateCheck(std::function<void()> ADone) override;
    TUpdateCheckResult GetUpdateCheckResult() override;
    bool UpdateCheckAvailable() override;
    void ShowCrossfades(QObject *AParent) override;
    void ShowHotKeys(QObject *APopupParent) override;
    void ShowAutoIntroRules(QObject *AParent) override;
    bool ShowAdvancedSettings(QObject *AOwner) override;
    void ShowMixdown(QObject *AParent) override;
    void ToggleNotesWindow() override;
    void SetNotesTrack(const QString &ATrackFile) override;
    void ShowPlaybackQueueWindow(QObject *AMainWindow) override;
    void ShowReportColumns(QTreeView &AList, QObject *AParent) override;
    void ToggleDebugWindow(QObject *AMainWindow, TPlayback *APlayback) override;
    void CloseDebugWindow() override;
    void StartVisTimer() override;
    void StopVisTimer() override;

private:
    std::function<void(int, int)> FOpenSettings;
    std::unique_ptr<TToolWindows> FTools;
};
