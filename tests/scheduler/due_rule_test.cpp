// The due rule against an injected clock: every kind of time, dates, weekdays and weeks of the month,
// repeats, the DTMF delay, the edges of the five-second window, the time to the next start and its text.

#include "scheduler_test_util.h"

#include "core/schedule/schedule.h"
#include "scheduler/rule/due_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace orvanta::scheduler;
using schedtest::at;
using schedtest::seconds;

namespace {

// 7 December 2026 is a Monday.
struct DueCase
{
    // Each row names its case and sets up a schedule whose hour mask starts all off.
    const char *Name;
    std::function<void(TSchedule &)> Setup;
    // The tick time given to IsEventDue.
    TDateTime Now;
    bool Due;
    // Checked against IntTimeToStart, which IsEventDue writes in days; the table gives it in
    // seconds.
    double NextSeconds = -2; // -1: no next start; -2: not checked
    // Passed along with Now; a DTMF event falls due this many minutes after its time.
    int DTMFPeriodAfter = 0;
};

// The date stays 1 January 2026. Without UseDate only the time of day counts, as the December rows
// show.
void atTime(TSchedule &E, int H, int M, int S)
{
    E.Time = at(2026, 1, 1, H, M, S);
}

// Day flags start at Sunday. "0111111" turns Sunday off, and 6 December is a Sunday. "0000001"
// keeps only Saturday, and 12 December is one.
std::vector<DueCase> cases()
{
    const auto ten = [](TSchedule &E) { atTime(E, 10, 0, 0); };
    // With this grid, 15:30:16 is no slot. The next slot, 08:00:15 the next day, is 16 h 30 min
    // after 15:30:15, one second before now.
    const auto grid = [](TSchedule &E) {
        E.TimeType = 1;
        E.Hours = QStringLiteral("000000001000001000000000"); // 8 and 14
        // Minutes is a comma list, and spaces around the entries are accepted.
        E.Minutes = QStringLiteral("0, 30");
        E.Seconds = QStringLiteral("15");
    };
    // Only the times in the list count, since the 2020 dates still match a December 2026 day. From
    // 12:00:00, 17:45:30 is 5 h 45 min 30 s away.
    const auto list = [](TSchedule &E) {
        E.TimeType = 2;
        E.AdditionalTime = QStringLiteral("2020-01-01 09:15:00|2020-01-01 17:45:30");
    };
    // The series runs through the whole following day. For example, 22:30 on 8 December is slot 47
    // of the 7 December series, and 23:30 is slot 1 of the 8 December series. 22:45 is not a
    // multiple of 30 minutes from 23:00.
    const auto nightly = [](TSchedule &E) { // from 23:00 every 30 minutes, no limit
        atTime(E, 23, 0, 0);
        E.bRepeat = true;
        E.nRepeatPer = 30;
    };
    // The five flags are weeks 1 to 5 of the month. The fifth covers 25 to 31 December and, in a
    // 29-day February, 23 to 29 February. Week 2 is days 8 to 14.
    const auto lastWeekOnly = [](TSchedule &E) {
        atTime(E, 10, 0, 0);
        E.UseWeeks = true;
        SetScheduleFlags(E.Weeks, QStringLiteral("00001"));
    };
    // The stored year, 2024, is a leap year. With EveryYear the date falls due only on 29
    // February, and years without one get no substitute day.
    const auto leapDay = [](TSchedule &E) {
        E.Time = at(2024, 2, 29, 10, 0, 0);
        E.UseDate = true;
        E.UseDaysOfWeek = false;
        E.EveryYear = true;
    };
    // Window: 10:00:00.130 is not due, while .140 and 04.990 are, and 05.010 is not. The next
    // start is measured from one second before Now: at 11:00:01 the next 10:00 is 23 h away, and
    // at 09:59:59 it is 2 s away. At 00:00:01.1 only 3.1 s have passed since 23:59:58, yet it is
    // no longer due. With slots 10 minutes apart, the limit of 3 allows 10:00, 10:10 and 10:20 but
    // not 10:30.
    return {
        // Time of day, and the window's edges: due from 0.136 s to 5 s after it.
        {"type0 just before the window", ten, at(2026, 12, 7, 10, 0, 0, 130), false},
        {"type0 window opens", ten, at(2026, 12, 7, 10, 0, 0, 140), true},
        {"type0 near the end", ten, at(2026, 12, 7, 10, 0, 4, 990), true},
        {"type0 window closed", ten, at(2026, 12, 7, 10, 0, 5, 10), false},
        {"type0 two seconds ahead", ten, at(2026, 12, 7, 9, 59, 59), false, 2},
        {"type0 passed: tomorrow", ten, at(2026, 12, 7, 11, 0, 1), false, 23 * 3600},
        {"disabled", [](TSchedule &E) { E.Time = 0.41666; E.EnabledEvent = false; },
         at(2026, 12, 7, 10, 0, 1), false, -1},
        // The biased moment passing midnight ends the window.
        {"23:59:58 at 00:00:00.9", [](TSchedule &E) { atTime(E, 23, 59, 58); }, at(2026, 12, 8, 0, 0, 0, 900), true},
        {"23:59:58 at 00:00:01.1", [](TSchedule &E) { atTime(E, 23, 59, 58); }, at(2026, 12, 8, 0, 0, 1, 100),
         false},
        // DTMF events move DTMFPeriodAfter minutes later.
        {"dtmf at its own time", [](TSchedule &E) { atTime(E, 10, 0, 0); E.DTMFOn = true; },
         at(2026, 12, 7, 10, 0, 1), false, -2, 2},
        {"dtmf two minutes later", [](TSchedule &E) { atTime(E, 10, 0, 0); E.DTMFOn = true; },
         at(2026, 12, 7, 10, 2, 1), true, -2, 2},
        // Dates and weekdays.
        {"date today", [](TSchedule &E) { E.Time = at(2026, 12, 7, 10, 0, 0); E.UseDate = true; E.UseDaysOfWeek = false; },
         at(2026, 12, 7, 10, 0, 1), true},
        {"date in the past", [](TSchedule &E) { E.Time = at(2026, 12, 1, 10, 0, 0); E.UseDate = true; E.UseDaysOfWeek = false; },
         at(2026, 12, 7, 9, 0, 0), false, -1},
        {"date tomorrow: next start", [](TSchedule &E) { E.Time = at(2026, 12, 8, 10, 0, 0); E.UseDate = true; E.UseDaysOfWeek = false; },
         at(2026, 12, 7, 10, 0, 1), false, 86400},
        {"date reached with weekdays", [](TSchedule &E) { E.Time = at(2026, 12, 1, 10, 0, 0); E.UseDate = true; },
         at(2026, 12, 7, 10, 0, 1), true},
        {"date not reached with weekdays", [](TSchedule &E) { E.Time = at(2026, 12, 9, 10, 0, 0); E.UseDate = true; },
         at(2026, 12, 7, 10, 0, 1), false},
        {"Sunday off on a Sunday", [](TSchedule &E) { atTime(E, 10, 0, 0); SetScheduleFlags(E.Days, QStringLiteral("0111111")); },
         at(2026, 12, 6, 10, 0, 1), false},
        {"Sunday off on a Monday", [](TSchedule &E) { atTime(E, 10, 0, 0); SetScheduleFlags(E.Days, QStringLiteral("0111111")); },
         at(2026, 12, 7, 10, 0, 1), true},
        {"weekdays ignored when off", [](TSchedule &E) { atTime(E, 10, 0, 0); E.UseDaysOfWeek = false; SetScheduleFlags(E.Days, QStringLiteral("0000000")); },
         at(2026, 12, 6, 10, 0, 1), true},
        {"every year: this year's date", [](TSchedule &E) { E.Time = at(2020, 12, 25, 10, 0, 0); E.UseDate = true; E.UseDaysOfWeek = false; E.EveryYear = true; },
         at(2026, 12, 25, 10, 0, 1), true},
        {"every year: the day before", [](TSchedule &E) { E.Time = at(2020, 12, 25, 10, 0, 0); E.UseDate = true; E.UseDaysOfWeek = false; E.EveryYear = true; },
         at(2026, 12, 24, 10, 0, 1), false},
        {"29 February in a leap year", leapDay, at(2028, 2, 29, 10, 0, 1), true},
        {"29 February: not on 28 February", leapDay, at(2025, 2, 28, 10, 0, 1), false},
        {"29 February: not on 1 March", leapDay, at(2025, 3, 1, 10, 0, 1), false},
        {"29 February: the stored year holds", leapDay, at(2024, 2, 29, 10, 0, 1), true},
        // Weeks of the month: the fifth flag is the last seven days.
        {"last week: 25 December", lastWeekOnly, at(2026, 12, 25, 10, 0, 1), true},
        {"last week: 24 December", lastWeekOnly, at(2026, 12, 24, 10, 0, 1), false},
        {"last week: 23 February of a leap year", lastWeekOnly, at(2028, 2, 23, 10, 0, 1), true},
        {"last week: 22 February of a leap year", lastWeekOnly, at(2028, 2, 22, 10, 0, 1), false},
        {"second week", [](TSchedule &E) { atTime(E, 10, 0, 0); E.UseWeeks = true; SetScheduleFlags(E.Weeks, QStringLiteral("01000")); },
         at(2026, 12, 8, 10, 0, 1), true},
        {"second week: not the first", [](TSchedule &E) { atTime(E, 10, 0, 0); E.UseWeeks = true; SetScheduleFlags(E.Weeks, QStringLiteral("01000")); },
         at(2026, 12, 7, 10, 0, 1), false},
        // Hours and minutes.
        {"grid 14:30:15", grid, at(2026, 12, 7, 14, 30, 16), true},
        {"grid 08:00:15", grid, at(2026, 12, 7, 8, 0, 16), true},
        {"grid 15:30:15 is no slot", grid, at(2026, 12, 7, 15, 30, 16), false, 16 * 3600 + 30 * 60},
        {"grid: bad minute list", [&](TSchedule &E) { grid(E); E.Minutes = QStringLiteral("30,x"); },
         at(2026, 12, 7, 14, 30, 16), false, -1},
        {"grid: minute 60", [&](TSchedule &E) { grid(E); E.Minutes = QStringLiteral("60"); },
         at(2026, 12, 7, 14, 30, 16), false, -1},
        {"grid: 23-hour mask", [&](TSchedule &E) { grid(E); E.Hours.chop(1); },
         at(2026, 12, 7, 14, 30, 16), false, -1},
        {"grid: seconds not a number count as 0", [&](TSchedule &E) { grid(E); E.Seconds = QStringLiteral("x"); },
         at(2026, 12, 7, 14, 30, 1), true},
        // A list of times.
        {"list 17:45:30", list, at(2026, 12, 7, 17, 45, 31), true},
        {"list between", list, at(2026, 12, 7, 12, 0, 1), false, 5 * 3600 + 45 * 60 + 30},
        {"list: empty", [](TSchedule &E) { E.TimeType = 2; }, at(2026, 12, 7, 0, 0, 1), false, -1},
        {"unknown time type", [](TSchedule &E) { E.TimeType = 3; }, at(2026, 12, 7, 0, 0, 1), false, -1},
        // Repeats: each slot 0.568 s to 5.432 s after its time.
        {"repeat slot edge before", [](TSchedule &E) { atTime(E, 10, 0, 0); E.bRepeat = true; }, at(2026, 12, 7, 10, 10, 0, 560), false},
        {"repeat slot edge open", [](TSchedule &E) { atTime(E, 10, 0, 0); E.bRepeat = true; }, at(2026, 12, 7, 10, 10, 0, 580), true},
        {"repeat slot edge late", [](TSchedule &E) { atTime(E, 10, 0, 0); E.bRepeat = true; }, at(2026, 12, 7, 10, 10, 5, 420), true},
        {"repeat slot edge closed", [](TSchedule &E) { atTime(E, 10, 0, 0); E.bRepeat = true; }, at(2026, 12, 7, 10, 10, 5, 440), false},
        {"repeat: before the series", [](TSchedule &E) { atTime(E, 10, 0, 0); E.bRepeat = true; }, at(2026, 12, 7, 9, 59, 58), false},
        {"repeat limit: third slot", [](TSchedule &E) { atTime(E, 10, 0, 0); E.bRepeat = true; E.RepeatLimit = true; E.nRepeat = 3; },
         at(2026, 12, 7, 10, 20, 2), true},
        {"repeat limit: no fourth", [](TSchedule &E) { atTime(E, 10, 0, 0); E.bRepeat = true; E.RepeatLimit = true; E.nRepeat = 3; },
         at(2026, 12, 7, 10, 30, 2), false},
        {"repeat limit 0: never", [](TSchedule &E) { atTime(E, 10, 0, 0); E.bRepeat = true; E.RepeatLimit = true; E.nRepeat = 0; },
         at(2026, 12, 7, 10, 0, 2), false, -1},
        // After midnight the slots of the previous day's series have the full window.
        {"nightly 00:00 at 00:00:01", nightly, at(2026, 12, 8, 0, 0, 1), true},
        {"nightly 00:00 at 00:00:05.3", nightly, at(2026, 12, 8, 0, 0, 5, 300), true},
        {"nightly 00:00 at 00:00:05.5", nightly, at(2026, 12, 8, 0, 0, 5, 500), false},
        {"nightly 02:30", nightly, at(2026, 12, 8, 2, 30, 2), true},
        {"nightly 22:30", nightly, at(2026, 12, 8, 22, 30, 2), true},
        {"nightly 23:30", nightly, at(2026, 12, 8, 23, 30, 2), true},
        {"nightly: 22:45 is no slot", nightly, at(2026, 12, 8, 22, 45, 2), false},
        // Only Saturday (12 December) runs: its series goes on past midnight into Sunday.
        {"Saturday series on Sunday 00:30", [&](TSchedule &E) { nightly(E); SetScheduleFlags(E.Days, QStringLiteral("0000001")); },
         at(2026, 12, 13, 0, 30, 2), true},
        {"no Friday series on Saturday 00:30", [&](TSchedule &E) { nightly(E); SetScheduleFlags(E.Days, QStringLiteral("0000001")); },
         at(2026, 12, 12, 0, 30, 2), false},
        {"Saturday series at 23:30", [&](TSchedule &E) { nightly(E); SetScheduleFlags(E.Days, QStringLiteral("0000001")); },
         at(2026, 12, 12, 23, 30, 2), true},
        {"no Sunday series at 23:30", [&](TSchedule &E) { nightly(E); SetScheduleFlags(E.Days, QStringLiteral("0000001")); },
         at(2026, 12, 13, 23, 30, 2), false},
    };
}

} // namespace

TEST(DueRule, TableOfTimesDatesAndRepeats)
{
    for (const DueCase &c : cases()) {
        SCOPED_TRACE(c.Name);
        TSchedule e;
        // All hours start off, so only the grid rows that set their own mask turn hours on.
        e.Hours = QStringLiteral("000000000000000000000000");
        c.Setup(e);
        // Besides its result, IsEventDue writes IntTimeToStart into the schedule.
        EXPECT_EQ(IsEventDue(e, {c.Now, c.DTMFPeriodAfter}), c.Due);
        if (c.NextSeconds == -1) {
            EXPECT_EQ(e.IntTimeToStart, kNoNextStart);
        } else if (c.NextSeconds != -2) {
            // IntTimeToStart is in days; times 86400 gives seconds, checked to within 10 ms.
            EXPECT_NEAR(e.IntTimeToStart * 86400.0, c.NextSeconds, 0.01);
        }
    }
}

TEST(DueRule, RepeatPeriodZeroBecomesOne)
{
    TSchedule e;
    e.bRepeat = true;
    // A period of 0 is changed to 1 in the schedule itself. With one-minute slots, 10:07 is a
    // slot, and 10:07:02 lies inside its 0.568 s to 5.432 s window.
    e.nRepeatPer = 0;
    e.Time = at(2026, 1, 1, 10, 0, 0);
    EXPECT_TRUE(IsEventDue(e, {at(2026, 12, 7, 10, 7, 2)}));
    EXPECT_EQ(e.nRepeatPer, 1);
}

TEST(DueRule, UnreadableTimeRulesAreNamed)
{
    TSchedule e;
    e.TimeType = 1;
    e.Minutes = QStringLiteral("5,x");
    e.Hours = QString(24, u'1');
    // A minute list that cannot be read is quoted in the error text. Once the list reads, a mask
    // one character short names 24, the length it needs. An empty list for type 2 is an error,
    // while a plain time has none.
    EXPECT_TRUE(TimeRuleError(e).contains(QStringLiteral("5,x")));
    e.Minutes = QStringLiteral("5");
    EXPECT_TRUE(TimeRuleError(e).isEmpty());
    e.Hours.chop(1);
    EXPECT_TRUE(TimeRuleError(e).contains(QStringLiteral("24")));
    e.TimeType = 2;
    EXPECT_FALSE(TimeRuleError(e).isEmpty());
    e.TimeType = 0;
    EXPECT_TRUE(TimeRuleError(e).isEmpty());
}

TEST(DueRule, RunInAndNextRunTexts)
{
    // RunInText takes days: 1.5 days plus 10 s prints 36:00:10. Hours go past 24 and 99. Seconds
    // are cut rather than rounded, so 59.999 s gives 59. Zero and kNoNextStart print nothing.
    EXPECT_EQ(RunInText(1.5 + seconds(10)), QStringLiteral("36:00:10"));
    EXPECT_EQ(RunInText(1 + seconds(2 * 3600 + 3 * 60 + 4)), QStringLiteral("26:03:04"));
    EXPECT_EQ(RunInText(seconds(100 * 3600)), QStringLiteral("100:00:00"));
    EXPECT_EQ(RunInText(seconds(59.999)), QStringLiteral("00:00:59"));
    EXPECT_EQ(RunInText(0), QString());
    EXPECT_EQ(RunInText(kNoNextStart), QString());
    // The text reads 00:01:00, one second less than 23:59:00 plus 121 s.
    EXPECT_EQ(NextRunText(at(2026, 12, 7, 23, 59, 0), seconds(121)), QStringLiteral("00:01:00"));
}

TEST(DueRule, WeekOfMonthFlags)
{
    TSchedule e;
    // Without UseWeeks every day passes. With only the fifth flag, December passes from the 25th,
    // the last seven of its 31 days.
    EXPECT_TRUE(IsWeekOfMonthEnabled(e, at(2026, 12, 1, 0, 0, 0)));
    e.UseWeeks = true;
    SetScheduleFlags(e.Weeks, QStringLiteral("00001"));
    for (int day = 1; day <= 31; ++day)
        EXPECT_EQ(IsWeekOfMonthEnabled(e, at(2026, 12, day, 12, 0, 0)), day >= 25) << day;
}

// The series is searched by division; walking every slot of every day's series must agree with it.
TEST(DueRule, RepeatSearchAgreesWithWalkingTheSeries)
{
    struct Series
    {
        // A series starts at H:M and repeats every Per minutes, either Count times or without
        // limit.
        int H, M, Per, Count; // Count 0: no limit
    };
    // Start times near midnight and periods that do not divide a day give series that reach into
    // the next day. The 10:03 and 5:00 series test the count limit.
    const Series series[] = {{23, 0, 7, 0}, {0, 0, 1, 0}, {10, 3, 13, 5}, {22, 59, 50000, 0}, {5, 0, 90, 40}};
    std::uint32_t seed = 12345;
    // A fixed-seed linear congruential generator, so every run checks the same 15000 moments (5
    // series times 3000).
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    for (const Series &sr : series) {
        for (int i = 0; i < 3000; ++i) {
            TSchedule e;
            e.Time = at(2026, 1, 1, sr.H, sr.M, 0);
            e.bRepeat = true;
            e.nRepeatPer = sr.Per;
            e.RepeatLimit = sr.Count > 0;
            e.nRepeat = sr.Count;
            // Monday and Thursday are off (index 0 is Sunday), so some days' series must be
            // skipped.
            SetScheduleFlags(e.Days, QStringLiteral("1011011"));
            // Near a slot half of the time, anywhere the other half.
            const double base = at(2026, 12, 6, 0, 0, 0) + (next() % 3) + (next() % 86400) / 86400.0;
            const double slotNear = std::floor(base) + (sr.H * 60 + sr.M + sr.Per * double(next() % 60)) / 1440.0 +
                                    (double(next() % 12000) - 2000) / 1000.0 / 86400.0;
            const TDateTime now = (i % 2) ? base : slotNear;
            const bool due = IsEventDue(e, {now});

            // The walk works from one second before now, the same moment IntTimeToStart is
            // measured from.
            const double moment = now - seconds(1);
            const double d = moment - std::floor(moment);
            bool walked = false;
            double best = kNoNextStart;
            // Slots per series: the limit if set, otherwise as many as fit in one day (1440
            // minutes divided by the period).
            const int n = e.RepeatLimit ? e.nRepeat : 1440 / e.nRepeatPer;
            // The series of the day before, the same day and the day after the moment's day are
            // walked, each only if its weekday flag is on.
            for (int day = -1; day <= 1; ++day) {
                // Qt numbers Monday 1 to Sunday 7; taking % 7 makes Sunday 0, matching Days.
                const int weekday = QDate::fromJulianDay(2415019 + qint64(std::floor(moment)) + day).dayOfWeek() % 7;
                if (e.Days[std::size_t(weekday)] == '0')
                    continue;
                for (int k = 0; k < n; ++k) {
                    // Slot time in days, counted from the start of its series' day, plus a bias of
                    // 0.5e-05 day (0.432 s). Slots two or more days after their series' day end
                    // the walk of that series.
                    const double s = (sr.H * 60 + sr.M) / 1440.0 + double(e.nRepeatPer) * k / 1440.0 + 0.5e-05;
                    if (s >= 2)
                        break;
                    const double r = s + day - d;
                    // r is the slot minus the moment. The slot is due when r is under 1e-05 day
                    // (0.864 s) and above -4 s. With the bias and the one-second shift, that
                    // window is 0.568 s to 5.432 s after the slot.
                    walked = walked || (r < 1e-05 && -r < 4.0 / 86400.0);
                    // The next start is the nearest slot still ahead; if there is none,
                    // kNoNextStart stays.
                    if (r > 0 && r < best)
                        best = r;
                }
            }
            ASSERT_EQ(due, walked) << sr.Per << " at " << DateTimeToStrISO(now).toStdString();
            ASSERT_NEAR(e.IntTimeToStart, best, 1e-9) << sr.Per << " at " << DateTimeToStrISO(now).toStdString();
        }
    }
}
