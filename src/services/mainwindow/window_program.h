#pragma once

// What the main window's start-up and close stages need of the program around them, which sits above the
// window: the scheduler's start and stop, the streaming outputs and the remote interface, the guard's
// watchdog, the sound-card fallback, the bug-report style and the About and bug-report dialogs. The program
// installs it before it builds the window and keeps it until the window has gone. Main thread only.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IPlayerForm;
class QObject;
class QTimer;
class QWidget;

namespace orvanta::scheduler {
class TScheduler;
class TSchedulerCommands;
class TSchedulerPages;
} // namespace orvanta::scheduler

namespace orvanta {

class ISiblingTarget;

class IWindowProgram
{
public:
    virtual ~IWindowProgram();

    virtual void StartScheduler() = 0;
    virtual void StopScheduler() = 0;
    // nullptr while the scheduler does not run.
    virtual scheduler::TScheduler *RunningScheduler() = 0;
    virtual scheduler::TSchedulerCommands *RunningSchedulerCommands() = 0;
    virtual scheduler::TSchedulerPages *RunningSchedulerPages() = 0;
    // The "load schedule" command on AScheduler: whether the file was loaded.
    virtual bool LoadScheduleByCommand(scheduler::TScheduler &AScheduler, const QString &AFileName) = 0;
    // What the sibling programs' records do to AScheduler; AOnNewEventText runs after a new-event text.
    virtual std::unique_ptr<ISiblingTarget> MakeSiblingTarget(scheduler::TScheduler &AScheduler,
                                                              std::function<void()> AOnNewEventText) = 0;

    // APlayerWindow receives the outputs' connection notices.
    virtual void StartBroadcastOutputs(QObject *APlayerWindow) = 0;
    virtual void StopBroadcastOutputs() = 0;
    virtual void StartRemoteControl() = 0;
    virtual void StopRemoteControl() = 0;

    // The guard's watchdog on ATimer when the program runs under the guard (AArgs: the program's arguments);
    // AResume resumes playback after a restart by the guard.
    virtual void StartWatchdog(const QStringList &AArgs, QTimer *ATimer, const std::function<void()> &AResume) = 0;
    // The watchdog timer's periodic save.
    virtual void WatchdogSave(IPlayerForm *AForm) = 0;
    // The main output's device back to the system's default, after the operator agreed.
    virtual void SelectDefaultMainOutput() = 0;

    virtual void SetBugReportStyleName(const QString &AName) = 0;
    virtual void ShowAboutDialog(QWidget *AParent) = 0;
    virtual void ShowSendBugReports(QWidget *AParent) = 0;
};

// The installed program; throws std::logic_error when none is (a window built without its program).
IWindowProgram &WindowProgram();
// Installs AProgram (nullptr: none); returns the one installed before.
IWindowProgram *SetWindowProgram(IWindowProgram *AProgram);

} // namespace orvanta
