/*
 * Exercises the date and time helpers. They cover clock and duration text, conversion between
 * QDateTime and a day-count double, strict ISO text parsing, and a millisecond tick that advances
 * with real time. They also cover minute lists limited to 0..59 and month-day ranges that may wrap
 * across the year end.
 */
#include "core/util/mz_datetime.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(MzDateTime, FormatTimeTenths)
{
    // Hours appear only from one hour upward and are never folded into days, so 90061000 ms gives
    // 25:01:01.0. Tenths truncate, so 999 ms gives .9 and 3599999 ms stays 59:59.9.
    const struct { qint64 ms; const char *out; } cases[] = {
        {0, "00:00.0"},          {65432, "01:05.4"},         {3723450, "1:02:03.4"},
        {999, "00:00.9"},        {3599999, "59:59.9"},       {3600000, "1:00:00.0"},
        {90061000, "25:01:01.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatTimeTenths(c.ms), QLatin1String(c.out)) << c.ms;
}

TEST(MzDateTime, FormatDuration)
{
    // 90061000 ms is 1 day, 1 h, 1 min and 1 s, so the day count takes the given suffix.
    // forceHours adds the hour field below one hour. A negative length gives the text error.
    const struct { qint64 ms; bool forceHours; const char *out; } cases[] = {
        {90061000, false, "1d 1:01:01"}, {59000, false, "00:59"},   {59000, true, "0:00:59"},
        {-1, false, "error"},            {0, false, "00:00"},       {3600000, false, "1:00:00"},
        {86399999, false, "23:59:59"},   {86400000, true, "1d 0:00:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDuration(c.ms, QStringLiteral("d"), c.forceHours), QLatin1String(c.out)) << c.ms;
}

TEST(MzDateTime, DateTimeNumbers)
{
    // Day 0 is 30 December 1899; the fraction is the time of day.
    EXPECT_DOUBLE_EQ(DateTimeFromQt(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    // 1 January 1900 is two days after day 0, and noon adds 0.5, giving 2.5.
    EXPECT_DOUBLE_EQ(DateTimeFromQt(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    // Before day 0 the time part goes away from zero: 29 December at 6:00 is -1.25, not -0.75.
    EXPECT_DOUBLE_EQ(DateTimeFromQt(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    // The reverse conversion reads -1.25 back to that same day and hour.
    EXPECT_EQ(DateTimeToQt(-1.25), NaiveDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    const QDateTime t = NaiveDateTime(QDate(2024, 3, 5), QTime(8, 7, 9, 123));
    // A round trip through the double keeps milliseconds.
    EXPECT_EQ(DateTimeToQt(DateTimeFromQt(t)), t);
}

TEST(MzDateTime, IsoTextRoundTrip)
{
    // Missing seconds or a missing time default to zero, and single-digit fields are accepted.
    // Day-first order, empty text, 30 February, hour 24 and trailing text all fail.
    const struct { const char *in; bool ok; const char *iso; } cases[] = {
        {"2024-03-05 08:07:09", true, "2024-03-05 08:07:09"},
        {"2024-03-05 08:07", true, "2024-03-05 08:07:00"},
        {"2024-03-05", true, "2024-03-05 00:00:00"},
        {"2024-3-5 8:07:09", true, "2024-03-05 08:07:09"},
        {"05.03.2024", false, ""},
        {"", false, ""},
        {"2024-02-30", false, ""},
        {"2024-03-05 24:00", false, ""},
        {"2024-03-05 08:07:09 junk", false, ""},
    };
    for (const auto &c : cases) {
        // dt starts at -7, so a successful parse must have overwritten it before it is formatted.
        TDateTime dt = -7;
        EXPECT_EQ(TryStrToDateTimeISO(QLatin1String(c.in), dt), c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ(DateTimeToStrISO(dt), QLatin1String(c.iso)) << c.in;
        }
    }
    // Text that does not parse gives an empty ISO result but is shown unchanged for display.
    EXPECT_TRUE(FormatISODateTime(QStringLiteral("nonsense")).isEmpty());
    EXPECT_EQ(FormatDateForDisplay(QStringLiteral("nonsense"), true), QStringLiteral("nonsense"));
    EXPECT_TRUE(FormatDateForDisplay(QStringLiteral("2024-03-05 18:07:09"), true).endsWith(QStringLiteral("18:07:09")));
    EXPECT_FALSE(FormatISODateTime(QStringLiteral("2024-03-05 18:07:09")).isEmpty());
}

TEST(MzDateTime, TickCountAdvances)
{
    const qint64 a = TickCount64();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const qint64 b = TickCount64();
    EXPECT_GT(a, 0);
    // After a 20 ms sleep the difference must reach at least 19 ms.
    EXPECT_GE(b - a, 19);
}

TEST(MzDateTime, ParseMinuteList)
{
    QList<int> v;
    // Spaces around the items are tolerated.
    EXPECT_TRUE(ParseMinuteList(QStringLiteral("0, 15,30 ,45"), v));
    EXPECT_EQ(v, (QList<int>{0, 15, 30, 45}));
    // Minute 60, a non-number, empty text and a trailing comma each make the whole list fail.
    EXPECT_FALSE(ParseMinuteList(QStringLiteral("0,60"), v));
    EXPECT_FALSE(ParseMinuteList(QStringLiteral("5,x"), v));
    EXPECT_FALSE(ParseMinuteList(QString(), v));
    EXPECT_FALSE(ParseMinuteList(QStringLiteral("5,"), v));
    EXPECT_TRUE(ParseMinuteList(QStringLiteral("59"), v));
}

TEST(MzDateTime, YearlyDateRange)
{
    // The range crosses the year end, so it matches 20 December through 6 January by month and day
    // alone. 19 December and 15 June fall outside it.
    const QString from = QStringLiteral("2020-12-20"), to = QStringLiteral("2021-01-06");
    EXPECT_TRUE(IsInYearlyDateRange(from, to, 12, 31));
    EXPECT_TRUE(IsInYearlyDateRange(from, to, 1, 2));
    EXPECT_TRUE(IsInYearlyDateRange(from, to, 12, 20));
    EXPECT_FALSE(IsInYearlyDateRange(from, to, 6, 15));
    EXPECT_FALSE(IsInYearlyDateRange(from, to, 12, 19));
    // A from date of 0000-00-00 lets 15 June match, even though it lies outside the wrapped range.
    EXPECT_TRUE(IsInYearlyDateRange(QStringLiteral("0000-00-00"), to, 6, 15));
    EXPECT_TRUE(IsInYearlyDateRange(QStringLiteral("2020-03-01"), QStringLiteral("2020-03-31"), 3, 15));
    EXPECT_FALSE(IsInYearlyDateRange(QStringLiteral("2020-03-01"), QStringLiteral("2020-03-31"), 4, 1));
    // Empty bounds accept any day.
    EXPECT_TRUE(IsInYearlyDateRange(QString(), QString(), 4, 1));
}

} // namespace
