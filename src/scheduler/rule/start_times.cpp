/*
 * Converts between an event's list of start times and its stored text: parsing splits at "|" and
 * yields one entry per item, in order, and formatting writes each entry back as an ISO text joined
 * with "|".
 */
#include "scheduler/rule/start_times.h"

#include "core/util/mz_datetime.h"

#include <QStringList>

namespace orvanta::scheduler {

TScheduleTimeArray ParseAdditionalTimes(const QString &AText, int *ABad)
{
    TScheduleTimeArray times;
    int bad = 0;
    const QStringList items = AText.split(QLatin1Char('|'));
    times.reserve(items.size());
    for (const QString &item : items) {
        TDateTime t = 0;
        if (!TryStrToDateTimeISO(item.trimmed(), t)) {
            // A failed item keeps its slot as 0 instead of being dropped, so the array has exactly
            // one entry for each item of the text.
            t = 0;
            ++bad;
        }
        times.append(t);
    }
    if (ABad)
        *ABad = bad;
    return times;
}

QString FormatAdditionalTimes(const TScheduleTimeArray &ATimes)
{
    QStringList items;
    items.reserve(ATimes.size());
    for (const TDateTime t : ATimes)
        items << DateTimeToStrISO(t);
    return items.join(QLatin1Char('|'));
}

} // namespace orvanta::scheduler
