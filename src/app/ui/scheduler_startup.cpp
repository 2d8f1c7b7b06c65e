/*
 * Owns the scheduler, its commands and its page registry while they run, and shares the scheduler
 * and pages with the remote "schedule" action and the advertisement upload. The three objects live
 * in function-local holders. StartScheduler creates them once. StopScheduler withdraws the remote
 * hooks and destroys the objects in the reverse of their creation. The Running* getters read the
 * holders, so they return nullptr whenever the scheduler is not running.
 */
#include "app/ui/scheduler_startup.h"

#include "core/util/mz_utils_msgbox.h"
#include "remote/server/rs_actions.h"
#include "remote/upload/ads_upload.h"
#include "scheduler/commands/sched_commands.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/page/scheduler_pages.h"

#include <memory>

namespace {

// Each holder is created on its first use and keeps its pointer until StopScheduler resets it.
std::unique_ptr<orvanta::scheduler::TScheduler> &scheduler()
{
    static std::unique_ptr<orvanta::scheduler::TScheduler> s;
    return s;
}

std::unique_ptr<orvanta::scheduler::TSchedulerCommands> &commands()
{
    static std::unique_ptr<orvanta::scheduler::TSchedulerCommands> c;
    return c;
}

std::unique_ptr<orvanta::scheduler::TSchedulerPages> &pages()
{
    static std::unique_ptr<orvanta::scheduler::TSchedulerPages> p;
    return p;
}

} // namespace

void StartScheduler()
{
    // A second start while running does nothing, so the existing event list and pages survive.
    if (scheduler())
        return;
    scheduler() = std::make_unique<orvanta::scheduler::TScheduler>();
    scheduler()->ShowError = [](const QString &AText) {
        MyMessageBox(AText, QStringLiteral("Error!"), orvanta::MB_OK | orvanta::MB_ICONERROR);
    };
    // The commands and pages are built on the scheduler, so the scheduler must exist first.
    commands() = std::make_unique<orvanta::scheduler::TSchedulerCommands>(*scheduler());
    pages() = std::make_unique<orvanta::scheduler::TSchedulerPages>(*scheduler());
    // The remote "schedule" action and the advertisement upload reach the same event list and pages.
    orvanta::remote::SetRemoteScheduler(scheduler().get(), pages().get());
    orvanta::remote::SetAdsScheduleLoader([](const QString &AFileName, bool AClear) {
        // The scheduler is looked up on each call, not captured. An upload after the stop
        // therefore returns false instead of touching a destroyed scheduler.
        orvanta::scheduler::TScheduler *s = RunningScheduler();
        return s && s->LoadAdsSchedule(AFileName, AClear);
    });
}

void StopScheduler()
{
    orvanta::remote::SetAdsScheduleLoader({});
    orvanta::remote::SetRemoteScheduler(nullptr, nullptr);
    // Pages and commands go before the scheduler they were built on.
    pages().reset();
    // The commands unhook themselves from the scheduler and wait for their workers first.
    commands().reset();
    scheduler().reset();
}

orvanta::scheduler::TScheduler *RunningScheduler()
{
    return scheduler().get();
}

orvanta::scheduler::TSchedulerCommands *RunningSchedulerCommands()
{
    return commands().get();
}

orvanta::scheduler::TSchedulerPages *RunningSchedulerPages()
{
    return pages().get();
}
