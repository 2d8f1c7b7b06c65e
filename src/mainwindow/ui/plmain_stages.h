#pragma once

// The main window's start-up and lifecycle: the creation stage ("Init 1" lines), the first showing
// ("Init 2" lines up to "Init 2 finish"), the after-profile-load stage, the deferred start-up stage that
// ends with "All done", the guard step and periodic save, the close with its ordered, bounded shutdown, and
// the destruction. It owns the window's lifecycle parts that are no controls: the event hooks, the overlay
// manager and the main DSP chain. Main thread only.

#include "core/util/mz_notice.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class TDSPManager;
class TForm1;
class TOverlayManager;
class TWorkZonesInstall;

namespace orvanta {
class IWindowMessages;
class IWindowProgram;
class ISiblingTarget;
class TApplicationEvents;
class TSiblingMessages;
} // namespace orvanta

namespace orvanta::scheduler {
class TSchedulerFr;
}

class TMainFormStages : public QObject
{
    Q_OBJECT
public:
    // Takes over AForm's events and runs its creation stage. AWndProc may be nullptr (no messages from
    // other processes). AArgs: the program's arguments without its name. The window program is installed.
    TMainFormStages(TForm1 *AForm, orvanta::IWindowMessages *AWndProc, const QStringList &AArgs);
    ~TMainFormStages() override;

    orvanta::TApplicationEvents *ApplicationEvents1 = nullptr;
    // Set by the deferred stage after its full-screen step; the interface after the first profile load.
    bool FinishInitDone = false;
    bool UIInitialized = false;
    bool Initialized = false;
    // Starts the exit watchdog at the beginning of the shutdown: 25 s later a shutdown still running is
    // logged and the process ends with a non-zero code.
    std::function<void()> StartExitWatchdogProc;
    // The shutdown sequence has started (it runs once).
    bool DeinitDone() const { return FDeinitDone; }
    // The deferred stage is queued and has not run.
    bool FinishInitPending() const { return FFinishInitPending; }

    void FormCreate();
    void FormShow();
    void WMAfterProfileLoad();
    void FinishInit();
    void FormCloseQuery(bool &ACanClose);
    void FormClose(bool &AAllow);
    void FormDestroy();
    // The system ends the program (a termination signal, the session's end): closes without asking and
    // without the close permission, so the settings are always saved.
    void SystemShutdown();
    // File > Exit.
    void N20Click();
    void StartWatchdog();
    void WatchdogTimerTimer();
    void WMActivateInstance();
    void DoResumePlayback();
    // The sibling programs' requests: the track editor's neighbouring track (answered to the socket it
    // names), the playlist tool's copy of the playing playlist.
    void NeighbourTrackRequest(qint64 ADirection, const QByteArray &AAsker);
    void SaveForGenerator();
    // The left panel's scheduler page; nullptr before the show stage and after the close.
    orvanta::scheduler::TSchedulerFr *MainSchedulerFr() const;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void CountLaunch();
    void CheckSoundDevices();
    void StartEncoders();
    void RunStartupCommands();
    void Shutdown();
    void StartSiblingServices();
    void StopSiblingServices();

    TForm1 *FForm;
    orvanta::IWindowProgram &FProgram;
    orvanta::IWindowMessages *FWndProc;
    QStringList FArgs;
    std::unique_ptr<TOverlayManager> FOverlayManager;
    std::unique_ptr<TDSPManager> FMainDSP;
    std::unique_ptr<TWorkZonesInstall> FWorkZones;
    std::unique_ptr<orvanta::ISiblingTarget> FSiblingTarget;
    std::unique_ptr<orvanta::TSiblingMessages> FSiblingMessages;
    // The left panel's scheduler page (MainSchedulerFr), a child of its tab while the scheduler runs.
    QPointer<QWidget> FMainSchedulerFr;
    bool FFinishInitPending = false;
    bool FDeinitDone = false;
    bool FSystemEnd = false;
    QString FUsersReadError;
    orvanta::TNoticeHandlers FNotices;
};
