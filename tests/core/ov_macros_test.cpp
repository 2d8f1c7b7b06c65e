/*
 * Exercises the text macro expander: "?" date and time tokens with optional offsets, the "?noeval"
 * guard, the "?any" file wildcard, and weather placeholders read from an ini-style file. Most
 * tests pass a DateMacroContext with a fixed clock, so results do not depend on when they run. The
 * last test drives the global entry points, which read the PlayerIni, Profile and DataFolder
 * globals, and it resets them so later tests see the previous state.
 */
#include "core/items/ov_macros.h"
#include "test_files.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"

#include "qstring_print.h"
#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Writes Content to Dir/Name and returns the full path. A failed open or a short write records a
// test failure, but the path is still returned.
QString writeFile(const QString &Dir, const char *Name, const QByteArray &Content)
{
    QFile f(Dir + u'/' + QString::fromUtf8(Name));
    if (!f.open(QIODevice::WriteOnly) || f.write(Content) != Content.size())
        ADD_FAILURE() << "cannot write " << Name;
    return f.fileName();
}

// Builds a context whose clock is fixed at the given local date and time, 10:30:00 unless set. All
// other fields keep their defaults.
orvanta::DateMacroContext at(int Y, int M, int D, int h = 10, int n = 30, int s = 0)
{
    orvanta::DateMacroContext c;
    c.Now = QDateTime(QDate(Y, M, D), QTime(h, n, s));
    return c;
}

} // namespace

TEST(DateMacros, DatesAndOffsets)
{
    // Day, month and year offsets move the date for the tokens after them. "?-1d?dd" on 15 January
    // gives 14, and "?+1m?mm" from 31 January gives 02. Token letters match in any case. In the
    // 23:00 case, ?hh and ?nn still show the unshifted time after hour and minute offsets. An
    // offset with an unknown unit, or a trailing offset, disappears, and text without "?" tokens,
    // such as "%YYYY?", is copied unchanged.
    const struct
    {
        const char *Text;
        orvanta::DateMacroContext Ctx;
        const char *Out;
    } cases[] = {
        {"news?yyyy-?mm-?dd.mp3", at(2024, 1, 15), "news2024-01-15.mp3"},
        {"news?-1d?dd.mp3", at(2024, 1, 15), "news14.mp3"},
        {"?+1m?mm", at(2024, 1, 31), "02"},
        {"?-1y?yyyy?yy", at(2024, 1, 15), "202323"},
        {"?YYYY/?Mm/?dD ?hh:?nn", at(2024, 1, 15, 7, 5), "2024/01/15 07:05"},
        {"?+2h?hh ?-90n?hh?nn", at(2024, 1, 15, 23, 0), "23 2330"},
        {"?wk", at(2024, 1, 1), "01"},
        {"?wk", at(2021, 1, 3), "53"},
        {"?-x?dd", at(2024, 1, 15), "15"},
        {"a?-5", at(2024, 1, 15), "a"},
        {"?+99999999999y?yyyy", at(2024, 1, 15), "102023"},
        {"%YYYY?", at(2024, 1, 15), "%YYYY?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(orvanta::expandDateMacrosWith(q(c.Text), false, c.Ctx), q(c.Out)) << c.Text;
}

TEST(DateMacros, WeekdayFollowsWeekStart)
{
    // With weeks starting on Monday, Sunday is day 07 for both ?dw and ?WD. With weeks starting on
    // Sunday, that Sunday becomes 01 and the Saturday before it becomes 07.
    auto ctx = at(2024, 1, 14); // a Sunday
    EXPECT_EQ(orvanta::expandDateMacrosWith(q("?dw?WD"), false, ctx), q("0707"));
    ctx.WeekStartsMonday = false;
    EXPECT_EQ(orvanta::expandDateMacrosWith(q("?dw"), false, ctx), q("01"));
    ctx.Now = ctx.Now.addDays(-1);
    EXPECT_EQ(orvanta::expandDateMacrosWith(q("?dw"), false, ctx), q("07"));
}

TEST(DateMacros, NoEval)
{
    const auto ctx = at(2024, 1, 15);
    // The guard acts only when the second argument is true and the lowercase marker is present.
    // Then the markers are dropped and the rest stays literal. Otherwise the marker is ordinary
    // text and later tokens still expand.
    EXPECT_EQ(orvanta::expandDateMacrosWith(q("a?noeval?dd"), true, ctx), q("a?dd"));
    EXPECT_EQ(orvanta::expandDateMacrosWith(q("a?noeval?NOEVAL?dd"), true, ctx), q("a?dd"));
    EXPECT_EQ(orvanta::expandDateMacrosWith(q("a?noeval?dd"), false, ctx), q("a?noeval15"));
    EXPECT_EQ(orvanta::expandDateMacrosWith(q("a?NOEVAL?dd"), true, ctx), q("a?NOEVAL15"));
}

TEST(DateMacros, AnyWildcard)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("any"));
    writeFile(dir, "jingle_02.mp3", "x");
    writeFile(dir, "jingle_01.mp3", "x");
    writeFile(dir, "jinglex01xmp3", "x");
    const auto ctx = at(2024, 1, 15);
    // ?any picks an existing file whose name fits around it. jingle_01 is expected although
    // jingle_02 was written first, and "jinglex01xmp3" is not taken because the dot must match
    // literally.
    EXPECT_EQ(orvanta::expandDateMacrosWith(dir + q("/jingle_?any.mp3"), false, ctx),
              dir + q("/jingle_01.mp3"));
    // When nothing matches, the token is simply removed. The uppercase ?ANY is still recognised,
    // but no file matches the uppercase name here.
    EXPECT_EQ(ResolveAnyWildcard(dir + q("/JINGLE_?ANY.mp3")), dir + q("/JINGLE_.mp3"));
    EXPECT_EQ(ResolveAnyWildcard(dir + q("/news_?any.mp3")), dir + q("/news_.mp3"));
    // The name is matched literally around the wildcard: "." is no pattern and "(" no group.
    writeFile(dir, "(live).ogg", "x");
    EXPECT_EQ(ResolveAnyWildcard(dir + q("/jingle?any.mp3x")), dir + q("/jingle.mp3x"));
    EXPECT_EQ(ResolveAnyWildcard(dir + q("/(live?any")), dir + q("/(live).ogg"));
    // A missing folder also just removes the token.
    EXPECT_EQ(ResolveAnyWildcard(dir + q("/missing/a?any")), dir + q("/missing/a"));
}

TEST(DateMacros, WeatherPlaceholders)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("weather"));
    // Keys carry their "?" prefix. For a key that appears twice, the first value (21) is used.
    // Lookups ignore case, so ?temp_f finds the ?TEMP_F line and reads 70.
    const QString ini = writeFile(dir, "weather.ini", "?temp=21\r\n?TEMP_F=70\r\n?wind_name=?dd\r\n?temp=22\r\n");
    // A placeholder with no key in the file, such as ?humidity, becomes empty.
    EXPECT_EQ(orvanta::expandWeatherPlaceholdersFrom(q("?temp°C ?humidity%"), u'?', ini), q("21°C %"));
    EXPECT_EQ(orvanta::expandWeatherPlaceholdersFrom(q("?temp_f ?TEMP"), u'?', ini), q("70 21"));
    EXPECT_EQ(orvanta::expandWeatherPlaceholdersFrom(q("?TEMP"), u'?', ini), q("?TEMP"));
    // The second argument is the prefix used in the text, and file keys are matched with it in
    // place of their own "?". With "%", a "?temp" in the text is left alone.
    EXPECT_EQ(orvanta::expandWeatherPlaceholdersFrom(q("%temp ?temp"), u'%', ini), q("21 ?temp"));
    // A missing file leaves the text unchanged.
    EXPECT_EQ(orvanta::expandWeatherPlaceholdersFrom(q("?temp"), u'?', dir + q("/none.ini")), q("?temp"));

    // A value that looks like a macro stays as it is.
    auto ctx = at(2024, 1, 15);
    ctx.WeatherIni = ini;
    EXPECT_EQ(orvanta::expandDateMacrosWith(q("?wind_name ?dd ?temp"), false, ctx), q("?dd 15 21"));

    const QString unreadable = dir + q("/folder.ini");
    ASSERT_TRUE(QDir().mkpath(unreadable));
    // A path that exists but is a folder makes the whole text "error" when the prefix is "?". With
    // "%" the text comes back unchanged.
    EXPECT_EQ(orvanta::expandWeatherPlaceholdersFrom(q("?temp"), u'?', unreadable), q("error"));
    EXPECT_EQ(orvanta::expandWeatherPlaceholdersFrom(q("%temp"), u'%', unreadable), q("%temp"));
}

TEST(DateMacros, UnreadableWeatherFileSpoilsOnlyTextsThatUseIt)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("weatherbad"));
    auto ctx = at(2024, 1, 15);
    ctx.WeatherIni = dir + q("/weather.ini");
    ASSERT_TRUE(QDir().mkpath(ctx.WeatherIni));
    // Text with no weather placeholder still expands normally when the weather path is unreadable.
    EXPECT_EQ(orvanta::expandDateMacrosWith(q("/news/news?-1d?dd.mp3"), false, ctx), q("/news/news14.mp3"));
    EXPECT_EQ(orvanta::expandWeatherPlaceholdersFrom(q("?dd"), u'?', ctx.WeatherIni), q("?dd"));
    // A text that names a weather value cannot be resolved.
    EXPECT_EQ(orvanta::expandDateMacrosWith(q("/w/?temp.mp3"), false, ctx), q("error"));
}

TEST(Macros, TrimAtNullAndShowName)
{
    // Whitespace is trimmed, and everything from the first NUL onward is cut off before trimming,
    // so "ab " followed by NUL and "cd" gives "ab".
    EXPECT_EQ(TrimAtNull(q(" \tabc\r\n")), q("abc"));
    EXPECT_EQ(TrimAtNull(q("ab ") + QChar(0) + q("cd")), q("ab"));
    EXPECT_EQ(TrimAtNull(QString(QChar(0))), QString());
    SetShowName(q("Morning"));
    EXPECT_EQ(GetShowName(), q("Morning"));
    // The show name is global, so it is cleared for later tests.
    SetShowName(QString());
}

TEST(DateMacros, StationTimePreloadAndWeatherText)
{
    TPlayerIni player;
    player.Preload = true;
    // PreloadTime is in milliseconds, here two days. With preload on and the third argument true,
    // dates are expanded two days ahead.
    player.PreloadTime = 2 * 24 * 3600 * 1000;
    PlayerIni = &player;
    const auto inTwoDays = [] {
        return QDateTime::currentDateTime().addDays(2).toString(QStringLiteral("yyyy-MM-dd"));
    };
    // The expected date is taken both before and after the call, so a midnight crossing during the
    // test still passes.
    const QString before = inTwoDays();
    const QString preloaded = ExpandDateMacros(q("?yyyy-?mm-?dd"), false, true);
    const QString after = inTwoDays();
    EXPECT_TRUE(preloaded == before || preloaded == after) << preloaded.toStdString();
    player.Preload = false;
    // The noeval guard also works through the global entry point.
    EXPECT_EQ(ExpandDateMacros(q("a?noeval?dd"), true, true), q("a?dd"));
    PlayerIni = nullptr;

    const QString savedDataFolder = DataFolder;
    DataFolder = orvanta::test::makeScratchDir(QStringLiteral("weatherdata")) + u'/';
    // Index 0 is today's weather file and 1 is tomorrow's, both under DataFolder's Temp folder.
    // Index 3 gives an empty name.
    EXPECT_EQ(GetWeatherFileName(0), DataFolder + q("Temp/weather.txt"));
    EXPECT_EQ(GetWeatherFileName(1), DataFolder + q("Temp/weather-tomorrow.txt"));
    EXPECT_EQ(GetWeatherFileName(3), QString());
    ASSERT_TRUE(QDir().mkpath(DataFolder + q("Temp")));
    writeFile(DataFolder + q("Temp"), "weather.ini", "?temp=21\r\n?temp_f=70\r\n");

    // The text is built from Temp/weather.ini. With false the placeholders are filled, and the
    // missing humidity becomes empty. With true the raw template is kept.
    UpdateWeatherText(false);
    EXPECT_EQ(GetWeatherText(), q("21°C %"));
    UpdateWeatherText(true);
    EXPECT_EQ(GetWeatherText(), q("?temp°C ?humidity%"));
    TProfileStd profile;
    profile.WeatherUnit = 1;
    Profile = &profile;
    // Without a profile the Celsius template is used. WeatherUnit 1 selects Fahrenheit and its
    // key, and 2 gives no text at all.
    UpdateWeatherText(false);
    EXPECT_EQ(GetWeatherText(), q("70°F %"));
    profile.WeatherUnit = 2;
    UpdateWeatherText(false);
    EXPECT_EQ(GetWeatherText(), QString());
    Profile = nullptr;
    DataFolder = savedDataFolder;
}
