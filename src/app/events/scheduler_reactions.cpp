/*
 * Passes a "load" command's schedule file to the scheduler, which decides which events it loads.
 */
#include "app/events/scheduler_reactions.h"

#include "scheduler/engine/scheduler.h"

namespace orvanta {

bool LoadScheduleByCommand(scheduler::TScheduler &AScheduler, const QString &AFileName)
{
    return AScheduler.LoadScheduleByCommand(AFileName);
}

} // namespace orvanta
