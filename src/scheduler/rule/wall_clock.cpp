#include "scheduler/rule/wall_clock.h"

#include "core/settings/com_stationtime.h"

#include <QDateTime>

namespace orvanta::scheduler {

namespace {

// The wall moment as naive fields (the station offset taken off), without zone rules.
QDateTime naiveLocal(TDateTime AWall)
{
    return DateTimeToQt(AWall - TimeZoneOffset.load());
}

// Wall minus real milliseconds at AWall: the zone's offset there.
qint64 offsetMs(TDateTime AWall)
{
    return naiveLocal(AWall).toMSecsSinceEpoch() - WallToRealMs(AWall);
}

} // namespace

qint64 WallToRealMs(TDateTime AWall)
{
    const QDateTime naive = naiveLocal(AWall);
    const QDateTime local(naive.date(), naive.time(), Qt::LocalTime);
    if (local.isValid())
        return local.toMSecsSinceEpoch();
    // Inside a skipped span: the first whole minute the clock shows after it (changes fall on whole minutes).
    const QDateTime minute(naive.date(), QTime(naive.time().hour(), naive.time().minute()), Qt::UTC);
    for (int m = 1; m <= 24 * 60; ++m) {
        const QDateTime next = minute.addSecs(60 * m);
        const QDateTime candidate(next.date(), next.time(), Qt::LocalTime);
        if (candidate.isValid())
            return candidate.toMSecsSinceEpoch();
    }
    return local.toMSecsSinceEpoch();
}

double RealDaysAhead(TDateTime ANow, double ADays)
{
    const qint64 change = offsetMs(ANow) - offsetMs(ANow + ADays);
    return change == 0 ? ADays : ADays + double(change) / 86400000.0;
}

} // namespace orvanta::scheduler
