/*
 * Declares the object that supplies the program's services to the main window's stage interface.
 * Each override is a program-level service, and the object's lifetime marks when the window can
 * reach them.
 */
#pragma once

// The program's side of the main window's stages (services/mainwindow/window_program.h): installed from
// construction until destruction, the one installed before restored then. Made before the window and kept
// until it has gone.

#include "services/mainwindow/window_program.h"

class TWindowProgramInstall : public orvanta::IWindowProgram
{
public:
    TWindowProgramInstall();
    ~TWindowProgramInstall() override;
    // A copy would restore the same previous program a second time when it was destroyed.
    TWindowProgramInstall(const TWindowProgramInstall &) = delete;
    TWindowProgramInstall &operator=(const TWindowProgramInstall &) = delete;

    void StartScheduler() override;
    void StopScheduler() override;
    orvanta::scheduler::TScheduler *RunningScheduler() override;
    orvanta::scheduler::TSchedulerCommands *RunningSchedulerCommands() override;
    orvanta::scheduler::TSchedulerPages *RunningSchedulerPages() override;
    bool LoadScheduleByCommand(orvanta::scheduler::TScheduler &AScheduler, const QString &AFileName) override;
    std::unique_ptr<orvanta::ISiblingTarget> MakeSiblingTarget(orvanta::scheduler::TScheduler &AScheduler,
                                                               std::function<void()> AOnNewEventText) override;
    void StartBroadcastOutputs(QObject *APlayerWindow) override;
    void StopBroadcastOutputs() override;
    void StartRemoteControl() override;
    void StopRemoteControl() override;
    void StartWatchdog(const QStringList &AArgs, QTimer *ATimer, const std::function<void()> &AResume) override;
    void WatchdogSave(IPlayerForm *AForm) override;
    void SelectDefaultMainOutput() override;
    void SetBugReportStyleName(const QString &AName) override;
    void ShowAboutDialog(QWidget *AParent) override;
    void ShowSendBugReports(QWidget *AParent) override;

private:
    // The program installed when this object was made, put back by the destructor. Nested
    // instances unwind correctly only if they are destroyed in the reverse order of construction.
    orvanta::IWindowProgram *FPrevious;
};
