#include "scheduler/engine/event_origin.h"

#include "core/items/ov_commands.h"
#include "core/items/ov_macros.h"
#include "core/items/ov_specialitems.h"
#include "core/schedule/schedule.h"
#include "scheduler/engine/scheduler.h"

namespace orvanta::scheduler {

TCommandOrigin EventOrigin(const TSchedule &AEvent)
{
    return AEvent.RemoteOrigin ? coRemote : coEvent;
}

QString EventCommandRefusal(const TSchedule &AEvent)
{
    const TCommandOrigin origin = EventOrigin(AEvent);
    const QStringList lines = EventLines(AEvent.FileName);
    for (const QString &line : lines) {
        // The line as stored and as it runs (after its date macros; a ".command" item as its command).
        QString expanded = ExpandDateMacros(line, true, false);
        if (IsCommandFile(expanded))
            expanded.chop(8);
        for (const QString &form : {expanded, line})
            if (!CommandAllowedFrom(form, origin))
                return CommandRefusal(form, origin);
    }
    return {};
}

} // namespace orvanta::scheduler
