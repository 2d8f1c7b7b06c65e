#pragma once

// The player core's data module: one instance (dmPlayer), created first among the program's modules. Its
// constructor builds the audio engine and the main player in a fixed order with a start-up log line per
// step; Init finishes the wiring once the main window shows; Deinit tears the engine down before the main
// window goes. It owns the player timers, the tray icon and the hidden message window.

#include "core/items/basetype.h"
#include "player/core/command_executor.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TCommandExecutor;
class ITrayIcon;
class QTimer;
class TMicrophone;
class TOVWndProc;
class TSilenceDetector;

class TdmPlayer : public QObject
{
    Q_OBJECT
public:
    // Builds the engine; an exception in a step passes to the caller (and what was built is freed).
    explicit TdmPlayer(QObject *AOwner = nullptr);
    // Runs Deinit when it was not run, then the Destroy steps.
    ~TdmPlayer() override;

    void Init();
    void Deinit();
    // Raises "Finalization not performed." without Deinit and frees nothing; otherwise frees the hidden
    // window. The object itself is freed by its owner.
    void Destroy();
    bool Deinitialized() const { return FDeinit; }

    // Runs a command through the executor; ExecCmd parses the line first.
    TScheduleCmdRes Exec(const TCommand &ACmd);
    TScheduleCmdRes ExecCmd(const QString &ACmd, int AEventIdx, TCommandOrigin AOrigin);
    // The data module's own executor runs commands unless another is set (nullptr restores it). Not owned.
    void SetCommandExecutor(ICommandExecutor *AExecutor);
    TCommandExecutor *CommandExecutor() const { return FOwnExecutor.get(); }
    // The file-may-be-deleted callback and the after-stop clean-up of the getfile command (the scheduler).
    std::function<void(const QString &)> MarkGetfilePlayed;

    void DoUpdateAutoAmp();
    TOVWndProc *OVWndHandle() const;
    void ReportStatsDatabaseError(const QString &AMsg);
    void ExitProgram();
    void RestoreMainWindow();
    // Set by the main window: closing it and bringing it to the front.
    std::function<void()> OnCloseMainWindow;
    std::function<void()> OnRestoreMainWindow;

    // Timers, tray and resume point.
    void SetTrayIconHost(std::unique_ptr<ITrayIcon> AHost);
    ITrayIcon *TrayIcon() const { return FTray.get(); }
    void SetTrayIcon();
    void UpdateTrayHint(const QString &ATrackTitle);
    void SetPlaylistResumePoint(bool bEmpty);
    void ResumePlaylistSavedReset() { FResumePlaylistSaved = false; }
    bool ResumePlaylistSaved() const { return FResumePlaylistSaved; }
    void SetEncoderTitleUpdateTimer();
    void SyncPlaylistQueueMode();
    void StartEncoderSetTitleTimer();
    void StartUpdateTrackInfoTimer();
    void SilenceBeforeCheck(bool &AAbort);
    // The "maximum time wait" rule for scheduled items in the main playlist, one window of 7500 items
    // per call.
    void SchedulerCheckQueue();
    void TrayExit();
    // Creates, re-sets or frees the main mix's silence detector per the profile.
    void UpdateSilenceDetector();
    // The stalled-device check, run by tmrDeviceChecker every 45 s.
    void DeviceCheck();

    // The network-stream engine's liveness for the device check (connected when the stream engine reports
    // its status); without it a playing stream counts as alive.
    std::function<bool(class TPlaybackEngine *AEngine)> OnCheckStream;

    QTimer *tmrDeviceChecker = nullptr;
    QTimer *tmrTZSync = nullptr;
    QTimer *tmrEncoderTitleUpdate = nullptr;
    QTimer *tmrEncoderSetTitle = nullptr;
    QTimer *tmrUpdateTrackInfo = nullptr;

private:
    void Build();
    void UpdateTrackInfoTimer();
    void EncoderSetTitleTimer();
    void EncoderTitleUpdateTimer();

    bool FDeinit = false;
    bool FResumePlaylistSaved = true;
    bool FInCheckQueueTimer = false;
    int FScheduleCheckPos = 0;
    std::unique_ptr<TCommandExecutor> FOwnExecutor;
    ICommandExecutor *FExecutor = nullptr;
    std::unique_ptr<ITrayIcon> FTray;
    std::unique_ptr<TMicrophone> FMicrophone;
    std::unique_ptr<TSilenceDetector> FSilenceDetector;
};

