#include "scheduler/engine/scheduler.h"

#include "audio/playback/eventlog_hook.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "scheduler/events/event_text.h"
#include "scheduler/rule/due_rule.h"

#include <QDateTime>

#include <cmath>

namespace orvanta::scheduler {

namespace {

constexpr double kDayMs = 86400000.0;
// Smaller steps are clock corrections, not a change of the offset.
constexpr double kMinJumpMs = 60000.0;
// Ticks further apart (the scheduler was off) start nothing that was missed.
constexpr qint64 kMaxTickGapMs = 60000;
constexpr double kSecond = 1.0 / 86400.0;
// The due rule's window: a slot is due from 0.136 s to 5 s after it.
constexpr double kDueFrom = 0.136 * kSecond;
constexpr double kDueUntil = 5.0 * kSecond;
constexpr double kSoon = kSecond;

QString clockText(TDateTime AWall)
{
    return DateTimeToQt(AWall).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

void TScheduler::FollowClockChange(TDateTime ANow)
{
    const qint64 real = RealClock ? RealClock() : 0;
    const qint64 realStep = real - FLastRealMs;
    const double jumpMs = (ANow - FLastWall) * kDayMs - double(realStep);
    const bool follows = FClockSeen && realStep >= 0 && realStep <= kMaxTickGapMs;
    const TDateTime last = FLastWall;
    FClockSeen = true;
    FLastWall = ANow;
    FLastRealMs = real;
    if (FRepeatedUntil != 0 && ANow > FRepeatedUntil)
        FRepeatedUntil = 0;
    if (!follows || std::abs(jumpMs) < kMinJumpMs)
        return;
    if (jumpMs < 0) {
        FRepeatedUntil = std::max(FRepeatedUntil, last);
        WriteLog(QStringLiteral("The clock went back from %1 to %2: events of the repeated time started already "
                                "and do not start again")
                     .arg(clockText(last), clockText(ANow)),
                 rtScheduler);
        return;
    }
    // Slots from the first one the last tick could not reach yet up to the last one this tick cannot reach;
    // the due rule counts from one second before the moment it is asked about.
    const TDateTime firstUnreached = last - kDueFrom;
    const TDueContext ctx{firstUnreached + kSecond, PlayerIni ? PlayerIni->DTMFPeriodAfter : 0,
                          DateTimeToQt(last).date().year()};
    for (int i = 0; i < FEvents.Count(); ++i) {
        TSchedule &e = FEvents.At(i);
        if (!e.EnabledEvent || (e.DTMFOn && e.DTMFOnly))
            continue;
        IsEventDue(e, ctx);
        if (e.IntTimeToStart == kNoNextStart)
            continue;
        const TDateTime slot = firstUnreached + e.IntTimeToStart;
        if (slot > ANow - kDueUntil)
            continue;
        const QString skipped = QStringLiteral("The clock moved forward from %1 to %2: event \"%3\" of %4")
                                    .arg(clockText(last), clockText(ANow), GetEventCaption(e), clockText(slot).right(8));
        // A slot of its own that falls due within a second starts it anyway: one start, not two.
        const TDueContext nowCtx{ANow, ctx.DTMFPeriodAfter, DateTimeToQt(ANow).date().year()};
        const bool dueNow = IsEventDue(e, nowCtx);
        if (dueNow || e.IntTimeToStart <= kSecond + kSoon) {
            WriteLog(skipped + QStringLiteral(" starts with its next slot"), rtScheduler);
            continue;
        }
        FMissedStarts.append({&e, e.Id});
        WriteLog(skipped + QStringLiteral(" starts now"), rtScheduler);
    }
}

bool TScheduler::TakeMissedStart(const TSchedule &AEvent)
{
    for (int i = 0; i < FMissedStarts.size(); ++i)
        if (FMissedStarts[i].Event == &AEvent && FMissedStarts[i].Id == AEvent.Id) {
            FMissedStarts.removeAt(i);
            return true;
        }
    return false;
}

} // namespace orvanta::scheduler
