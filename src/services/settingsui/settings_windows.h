#pragma once

// The settings dialog and the tool windows that the main window's commands open. The settings subsystem
// installs them; until then each command finds none and does nothing. Main thread only.

#include "core/util/service_slot.h"

#include <QString>

#include <functional>

class QObject;
class QTreeView;
class TPlayback;

// The page the settings dialog shows first, and after OK what its pages changed.
struct TSettingsDialogRun
{
    int ItemSel = 0;
    int ItemSelSub = 0;
    bool NeedReinitDtmf = false;
    bool EncoderSrcChanged = false;
    bool FInputChanged = false;
    bool EncoderTitleFormatChanged = false;
    bool PlaylistTitleFormatChanged = false;
    // The opener's main volume slider applied to every output again; OK runs it once changed outputs were
    // opened anew, before their errors are reported. None: skipped.
    std::function<void()> ReapplyMainVolume;
};

// The last update check: the running version, the newest one offered and its release date
// ("yyyy-mm-dd"; empty without an answer).
struct TUpdateCheckResult
{
    QString InstalledVer;
    QString LatestVer;
    QString LatestDate;
};

class ISettingsWindows
{
public:
    virtual ~ISettingsWindows();

    // Shows the settings dialog modally at ARun's page; true after OK, with the change flags set. The
    // dialog has saved its values into the settings objects by then.
    virtual bool ShowSettingsDialog(TSettingsDialogRun &ARun, QObject *AParent) = 0;
    virtual void ShowCheckForUpdates(QObject *AParent) = 0;
    // Starts the silent update check on its own thread; ADone runs on the main thread when it ends.
    virtual void StartAutoUpdateCheck(std::function<void()> ADone) = 0;
    virtual TUpdateCheckResult GetUpdateCheckResult() = 0;
    // Whether the build names an update service to ask; without one there is no periodic check.
    virtual bool UpdateCheckAvailable();
    virtual void ShowCrossfades(QObject *AParent) = 0;
    virtual void ShowHotKeys(QObject *APopupParent) = 0;
    virtual void ShowAutoIntroRules(QObject *AParent) = 0;
    // The advanced settings table over AOwner (the settings dialog), modal; true after OK. None: false.
    virtual bool ShowAdvancedSettings(QObject *AOwner);
    virtual void ShowMixdown(QObject *AParent) = 0;
    // The notes window: shown when hidden, hidden when shown.
    virtual void ToggleNotesWindow() = 0;
    // Binds the notes window to the note of ATrackFile (a track that starts or is focused). None: nothing.
    virtual void SetNotesTrack(const QString &ATrackFile);
    // The playback-queue window over AMainWindow, created once and brought to the front. None: nothing.
    virtual void ShowPlaybackQueueWindow(QObject *AMainWindow);
    // The column chooser of AList, modal. None: nothing.
    virtual void ShowReportColumns(QTreeView &AList, QObject *AParent);
    // The debug window of APlayback over AMainWindow: opened when closed, closed when open. None: nothing.
    virtual void ToggleDebugWindow(QObject *AMainWindow, TPlayback *APlayback);
    virtual void CloseDebugWindow();
    virtual void StartVisTimer() = 0;
    virtual void StopVisTimer() = 0;
};

namespace orvanta {
// Not owned; nullptr removes them.
inline void SetSettingsWindows(ISettingsWindows *AWindows)
{
    ServiceSlot<ISettingsWindows>() = AWindows;
}
inline ISettingsWindows *SettingsWindows()
{
    return ServiceSlot<ISettingsWindows>();
}
} // namespace orvanta
