/*
 * Implements the main window's program interface by forwarding each stage to the program's own
 * functions for the scheduler, broadcast outputs, remote control, the watchdog, bug reports and
 * dialogs. The object makes itself the current window program for its lifetime and restores the
 * previous one when destroyed. The main window therefore reaches these services only while an
 * instance exists. Most methods are one-line forwarders; the sibling target and the default output
 * selection add a little of their own.
 */
#include "app/ui/window_program_install.h"

#include "app/bugreport/bugreport_file.h"
#include "app/events/scheduler_reactions.h"
#include "app/events/sibling_target.h"
#include "app/guard/ov_guard.h"
#include "app/startup/startup_devices.h"
#include "app/ui/broadcast_startup.h"
#include "app/ui/frm_about.h"
#include "app/ui/frm_sendbugreports.h"
#include "app/ui/remote_startup.h"
#include "app/ui/scheduler_startup.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"

// Installing in the initializer returns the program that was current before, which the destructor
// puts back.
TWindowProgramInstall::TWindowProgramInstall() : FPrevious(orvanta::SetWindowProgram(this)) {}

TWindowProgramInstall::~TWindowProgramInstall()
{
    orvanta::SetWindowProgram(FPrevious);
}

// The global qualifier selects the free function. The unqualified name would find this member and
// call itself endlessly. The same holds for every forwarder below that uses it.
void TWindowProgramInstall::StartScheduler()
{
    ::StartScheduler();
}

void TWindowProgramInstall::StopScheduler()
{
    ::StopScheduler();
}

orvanta::scheduler::TScheduler *TWindowProgramInstall::RunningScheduler()
{
    return ::RunningScheduler();
}

orvanta::scheduler::TSchedulerCommands *TWindowProgramInstall::RunningSchedulerCommands()
{
    return ::RunningSchedulerCommands();
}

orvanta::scheduler::TSchedulerPages *TWindowProgramInstall::RunningSchedulerPages()
{
    return ::RunningSchedulerPages();
}

bool TWindowProgramInstall::LoadScheduleByCommand(orvanta::scheduler::TScheduler &AScheduler, const QString &AFileName)
{
    return orvanta::LoadScheduleByCommand(AScheduler, AFileName);
}

// Builds a sibling target on the given scheduler and attaches the caller's callback for new event
// text. Ownership passes to the caller.
std::unique_ptr<orvanta::ISiblingTarget> TWindowProgramInstall::MakeSiblingTarget(orvanta::scheduler::TScheduler &AScheduler,
                                                                                  std::function<void()> AOnNewEventText)
{
    auto target = std::make_unique<orvanta::TSchedulerSiblingTarget>(AScheduler);
    target->OnNewEventText = std::move(AOnNewEventText);
    return target;
}

void TWindowProgramInstall::StartBroadcastOutputs(QObject *APlayerWindow)
{
    ::StartBroadcastOutputs(APlayerWindow);
}

void TWindowProgramInstall::StopBroadcastOutputs()
{
    ::StopBroadcastOutputs();
}

void TWindowProgramInstall::StartRemoteControl()
{
    ::StartRemoteControl();
}

void TWindowProgramInstall::StopRemoteControl()
{
    ::StopRemoteControl();
}

void TWindowProgramInstall::StartWatchdog(const QStringList &AArgs, QTimer *ATimer, const std::function<void()> &AResume)
{
    ::StartWatchdog(AArgs, ATimer, AResume);
}

void TWindowProgramInstall::WatchdogSave(IPlayerForm *AForm)
{
    ::WatchdogSave(AForm);
}

void TWindowProgramInstall::SelectDefaultMainOutput()
{
    // Without system settings or any configured output device, nothing is chosen. Otherwise the
    // first entry is passed to AutoSelectWasapiOutput with the current sound devices.
    if (SystemIni && SystemIni->OutputDevice->Count() > 0)
        AutoSelectWasapiOutput(*SystemIni->OutputDevice->Items(0), CurrentSoundDevices());
}

void TWindowProgramInstall::SetBugReportStyleName(const QString &AName)
{
    orvanta::SetBugReportStyleName(AName);
}

void TWindowProgramInstall::ShowAboutDialog(QWidget *AParent)
{
    ::ShowAboutDialog(AParent);
}

void TWindowProgramInstall::ShowSendBugReports(QWidget *AParent)
{
    ::ShowSendBugReports(AParent);
}
