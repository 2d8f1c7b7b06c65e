// Schedule files (".sdl"), whatever a person or another program wrote into them: read, then asked when each
// event is due and passed through the name=value form of the remote interface.

#include "fuzz_targets.h"

#include "core/schedule/schedule.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/files/schedule_file.h"
#include "scheduler/files/schedule_strings.h"
#include "scheduler/rule/due_rule.h"

namespace orvanta::fuzz {

void runScheduleFile(const std::uint8_t *Data, std::size_t Size)
{
    const QString fn = scratchFile(QStringLiteral("fuzz.sdl"));
    writeScratch(fn, Data, Size);
    std::vector<std::unique_ptr<TSchedule>> events;
    QStringList warnings;
    QString error;
    if (!scheduler::ReadScheduleFile(fn, events, warnings, error))
        return;
    // 7 December 2026 10:00:00.5 and the same moment a day later.
    const TDateTime now = 46363.41667245;
    for (const auto &e : events) {
        scheduler::IsEventDue(*e, {now, 5, 0});
        scheduler::IsEventDue(*e, {now + 1, 0, 0});
        scheduler::TimeRuleError(*e);
        TSchedule copy;
        scheduler::StringsToSchedule(copy, scheduler::ScheduleToStrings(*e), error);
    }
}

QList<QByteArray> seedsScheduleFile()
{
    TSchedule a;
    a.FileName = QStringLiteral("/music/a.mp3\r\nsetvol 50");
    a.bRepeat = true;
    a.nRepeatPer = 7;
    TSchedule b;
    b.TimeType = 1;
    b.Hours = QString(24, u'1');
    b.Minutes = QStringLiteral("0, 30");
    b.UseWeeks = true;
    TSchedule c;
    c.TimeType = 2;
    c.AdditionalTime = QStringLiteral("2020-01-01 09:15:00|2020-01-01 17:45:30");
    c.EveryYear = true;
    c.UseDate = true;
    return {scheduler::ScheduleFileBytes({{0, &a}, {1, &b}, {2, &c}}),
            QByteArray("[e]\r\nTimeType=1\r\nMinutes=5,x\r\nRepeatPeriod=0\r\nRepeat=1\r\nRepeatLimit=1\r\n"
                       "RepeatCount=2147483647\r\nDays=\r\nDateTime=9999-12-31 23:59:59\r\n")};
}

} // namespace orvanta::fuzz
