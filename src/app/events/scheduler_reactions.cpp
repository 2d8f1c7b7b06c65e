#include "app/events/scheduler_reactions.h"

#include "core/items/ov_commands.h"
#include "core/schedule/schedule.h"
#include "scheduler/engine/scheduler.h"

namespace orvanta {

bool LoadScheduleByCommand(scheduler::TScheduler &AScheduler, const QString &AFileName)
{
    if (!AScheduler.LoadSchedule(AFileName, false))
        return false;
    auto &events = AScheduler.Events();
    for (int i = 0; i < events.Count(); ++i) {
        TSchedule &e = events.At(i);
        if (ParseCommandKind(e.FileName) == ckLoad) {
            e.StartFlag = true;
            e.StartTime = AScheduler.Now();
        }
    }
    return true;
}

} // namespace orvanta
