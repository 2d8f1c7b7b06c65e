// Dates and times are naive values: run under UTC and under Europe/Berlin (see CMakeLists.txt), a stored
// time in the hour a clock change skips or repeats keeps its text and a day offset is a calendar day.

#include "core/items/basetype.h"
#include "test_files.h"
#include "core/items/ov_macros.h"
#include "core/util/mz_datetime.h"

#include "qstring_print.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

TDateTime parsed(const char *Text)
{
    TDateTime v = -1;
    EXPECT_TRUE(TryStrToDateTimeISO(q(Text), v)) << Text;
    return v;
}

} // namespace

TEST(NaiveDates, TheZoneAskedForIsInEffect)
{
    const QByteArray zone = qgetenv("ORVANTA_TEST_ZONE");
    if (zone.isEmpty())
        GTEST_SKIP() << "run by hand: no zone asked for";
    const int winter = QDateTime(QDate(2024, 1, 15), QTime(12, 0)).offsetFromUtc();
    const int summer = QDateTime(QDate(2024, 7, 15), QTime(12, 0)).offsetFromUtc();
    if (zone == "UTC") {
        EXPECT_EQ(winter, 0);
        EXPECT_EQ(summer, 0);
    } else {
        // A zone with a clock change: its summer offset differs (tzdata must be installed).
        EXPECT_EQ(QTimeZone::systemTimeZoneId(), zone);
        EXPECT_NE(winter, summer);
    }
}

TEST(NaiveDates, TimesInTheChangedHoursKeepTheirText)
{
    for (const char *text : {"2024-03-31 02:30:00", "2024-03-31 02:00:00", "2024-03-31 03:00:00",
                             "2024-10-27 02:30:00", "2024-10-27 02:59:59", "2024-10-27 03:00:00"}) {
        const TDateTime v = parsed(text);
        EXPECT_EQ(DateTimeToStrISO(v), q(text));
        // The way written dates such as "last played" are made.
        EXPECT_EQ(DateTimeToQt(v).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), q(text));
        EXPECT_TRUE(FormatDateForDisplay(q(text), true).endsWith(q(text).mid(11))) << text;
    }
    // The number is the plain day count plus the time of day.
    EXPECT_DOUBLE_EQ(parsed("2024-03-31 02:30:00"), parsed("2024-03-31") + 2.5 / 24);
    EXPECT_DOUBLE_EQ(parsed("2024-04-01") - parsed("2024-03-31"), 1.0);
    EXPECT_DOUBLE_EQ(parsed("2024-10-28") - parsed("2024-10-27"), 1.0);
}

TEST(NaiveDates, DateMacroOffsetsAddCalendarDays)
{
    const struct
    {
        const char *Now;
        const char *Text;
        const char *Out;
    } cases[] = {
        {"2024-04-01 00:30:00", "news?-1d?yyyy?mm?dd.mp3", "news20240331.mp3"},
        {"2024-03-31 12:00:00", "?-1d?yyyy-?mm-?dd", "2024-03-30"},
        {"2024-03-30 23:30:00", "?+1d?yyyy-?mm-?dd ?hh:?nn", "2024-03-31 23:30"},
        {"2024-03-31 02:30:00", "?dd ?hh:?nn", "31 02:30"},
        {"2024-03-31 03:30:00", "?-1h?hh:?nn", "02:30"},
        {"2024-10-27 23:30:00", "?-1d?dd ?hh:?nn", "26 23:30"},
        {"2024-10-28 00:30:00", "?-1d?dd ?hh:?nn", "27 00:30"},
        {"2024-10-26 02:30:00", "?+1d?dd ?hh:?nn", "27 02:30"},
        {"2024-04-01 00:30:00", "?-2d?+1d?dd", "31"},
    };
    for (const auto &c : cases) {
        orvanta::DateMacroContext ctx;
        ctx.Now = DateTimeToQt(parsed(c.Now));
        EXPECT_EQ(orvanta::expandDateMacrosWith(q(c.Text), false, ctx), q(c.Out)) << c.Now << " " << c.Text;
    }
}

TEST(NaiveDates, TitleTimesShowTheStoredClock)
{
    orvanta::TitleMacroContext ctx;
    ctx.Now = DateTimeToQt(parsed("2024-03-31 02:30:05"));
    EXPECT_EQ(orvanta::expandTitleMacrosWith(q("%yyyy-%mm-%dd %hh:%nn:%ss"), TPlaylistEntry(), 0, ctx),
              q("2024-03-31 02:30:05"));
}
