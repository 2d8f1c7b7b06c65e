/*
 * Checks title macro expansion on playlist entries: track builds an entry, titleAt pins the clock,
 * and expand passes a format, flags and context to expandTitleMacrosWith. The tests cover tag and
 * length macros, the file-name fallback, time macros, single-pass expansion, URL encoding, weather
 * values and GetTrackDisplayTitle. SetShowName and DataFolder are global and are put back after
 * use.
 */
#include "core/items/ov_macros.h"
#include "test_files.h"

#include "core/items/basetype.h"
#include "core/settings/com_datafolder.h"

#include "qstring_print.h"
#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Durations are in milliseconds, as 185000 prints as 03:05 below; fields not passed keep
// TPlaylistEntry's defaults.
TPlaylistEntry track(const char *Artist, const char *Title, qint64 Duration = 0, const char *File = "")
{
    TPlaylistEntry e;
    e.Artist = q(Artist);
    e.Title = q(Title);
    e.Duration = Duration;
    e.Filename = q(File);
    return e;
}

// Only the clock is set, on one fixed day, so time macros give predictable text while the
// NextTrack, Listeners and WeatherIni hooks stay empty.
orvanta::TitleMacroContext titleAt(int h, int n, int s = 0)
{
    orvanta::TitleMacroContext c;
    c.Now = QDateTime(QDate(2024, 1, 5), QTime(h, n, s));
    return c;
}

// Flags default to 0 and the clock to 10:30, which the hour and minute expected in the weather
// tests rely on.
QString expand(const char *Format, const TPlaylistEntry &E, int Flags = 0,
               const orvanta::TitleMacroContext &Ctx = titleAt(10, 30))
{
    return orvanta::expandTitleMacrosWith(q(Format), E, Flags, Ctx);
}

} // namespace

TEST(TitleMacros, MetadataAndLengths)
{
    // Under an hour the length is mm:ss (185000 ms is 3:05); 3723000 ms gains an hour field,
    // 1:02:03; zero shows en dashes; %seconds truncates 185999 ms to 185.
    EXPECT_EQ(expand("%artist - %title (%len)", track("Nova", "Blue Hour", 185000)), q("Nova - Blue Hour (03:05)"));
    EXPECT_EQ(expand("%len", track("a", "b", 3723000)), q("1:02:03"));
    EXPECT_EQ(expand("%len", track("a", "b", 0)), q("\u2013\u2013:\u2013\u2013"));
    EXPECT_EQ(expand("%seconds", track("a", "b", 185999)), q("185"));

    const TPlaylistEntry file = track("a", "b", 0, "C:\\Music\\a.mp3");
    EXPECT_EQ(expand("%filename_ext|%filename|%path", file), q("a.mp3|a|C:\\Music\\a.mp3"));
    // The extension starts after the last dot of the name, so the dotted folder x.y does not
    // affect it.
    EXPECT_EQ(expand("%filename_ext", track("a", "b", 0, "/music/x.y/b.flac")), q("b.flac"));

    // The padded artist shows that %artist trims spaces and tabs; %user1 and %user5 take the first
    // and fifth OVField values.
    TPlaylistEntry full = track(" Nova\t", "Blue", 1000);
    full.Album = q("Night");
    full.Year = q("1999");
    full.Comment = q("c");
    full.Genre = q("Pop");
    full.Rating = 4;
    full.PlayCount = 12;
    full.BPM = q("120");
    full.OVField = {q("u1"), q("u2"), q("u3"), q("u4"), q("u5")};
    EXPECT_EQ(expand("%artist|%album|%year|%comment|%genre|%rating|%playcount|%bpm|%user1%user5", full),
              q("Nova|Night|1999|c|Pop|4|12|120|u1u5"));
}

TEST(TitleMacros, ArtistAndTitleFromFileName)
{
    const TPlaylistEntry untagged = track("", "", 0, "/music/Nova - Blue_Hour.mp3");
    // Untagged entries take artist and title from an "Artist - Title" file name, with underscores
    // read as spaces; tmfNoFileNameSplit keeps both empty.
    EXPECT_EQ(expand("%artist / %title", untagged), q("Nova / Blue Hour"));
    EXPECT_EQ(expand("%artist / %title", untagged, orvanta::tmfNoFileNameSplit), q(" / "));
}

TEST(TitleMacros, StationTime)
{
    const TPlaylistEntry e = track("a", "b");
    // Doubled letters pad to two digits, single letters do not, and %yy is the last two digits of
    // the year.
    EXPECT_EQ(expand("%yyyy-%mm-%dd %hh:%nn:%ss %yy %m %d %h", e, 0, titleAt(9, 5, 7)), q("2024-01-05 09:05:07 24 1 5 9"));
    // %h before %ampm is on a 12-hour clock, so 0:30 becomes 12:30 AM and 13:05 becomes 1:05 PM,
    // while %hh stays on 24 hours.
    EXPECT_EQ(expand("%h:%nn %ampm", e, 0, titleAt(0, 30)), q("12:30 AM"));
    EXPECT_EQ(expand("%h:%nn %ampm", e, 0, titleAt(13, 5)), q("1:05 PM"));
    EXPECT_EQ(expand("%hh", e, 0, titleAt(13, 5)), q("13"));
    // Macro names are case-sensitive; capitalised ones stay as typed.
    EXPECT_EQ(expand("%YYYY %Artist", e), q("%YYYY %Artist"));
}

TEST(TitleMacros, ValuesAreNeverExpandedAgain)
{
    // A song called "100%d" keeps its name; the day is only put in for the format's own macros.
    EXPECT_EQ(expand("%title on %d", track("x", "100%d")), q("100%d on 5"));
    // Text from tags, the show name and context hooks is inserted once and never scanned for
    // macros again.
    EXPECT_EQ(expand("%artist", track("%title", "secret")), q("%title"));
    SetShowName(q("%artist live"));
    EXPECT_EQ(expand("%showname", track("a", "b")), q("%artist live"));
    SetShowName(QString());

    auto ctx = titleAt(10, 30);
    ctx.NextTrack = [] { return q("Next %len"); };
    EXPECT_EQ(expand("Up next: %nextsong", track("a", "b", 1000), 0, ctx), q("Up next: Next %len"));
    // Without a NextTrack hook %nextsong stays as typed.
    EXPECT_EQ(expand("Up next: %nextsong", track("a", "b")), q("Up next: %nextsong"));
    ctx.Listeners = [] { return 42; };
    EXPECT_EQ(expand("%listeners listening", track("a", "b"), orvanta::tmfURLEncode, ctx), q("42 listening"));
}

TEST(TitleMacros, UrlEncodedValues)
{
    const TPlaylistEntry e = track("Café Nova", "A&B");
    // URL encoding turns spaces into +, & into %26 and é into the single byte %e9; with tmfUTF8 é
    // becomes %c3%a9, with hex digits in lower case.
    EXPECT_EQ(expand("a=%artist&t=%title", e, orvanta::tmfURLEncode), q("a=Caf%e9+Nova&t=A%26B"));
    EXPECT_EQ(expand("a=%artist", e, orvanta::tmfURLEncode | orvanta::tmfUTF8), q("a=Caf%c3%a9+Nova"));
}

TEST(TitleMacros, WeatherWithPercentMarker)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("titleweather"));
    QFile f(dir + QStringLiteral("/weather.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Weather lines have the form ?name=value; the humidity value holds a macro name to show that
    // it is inserted literally.
    f.write("?temp=21\r\n?humidity=%title\r\n");
    f.close();
    auto ctx = titleAt(10, 30);
    ctx.WeatherIni = f.fileName();
    const TPlaylistEntry e = track("a", "b");
    EXPECT_EQ(expand("%temp / %humidity", e, orvanta::tmfWeather, ctx), q("21 / %title"));
    // Without the flag the weather names are left to the time macros, as always: "%h" is the hour.
    EXPECT_EQ(expand("%temp / %humidity", e, 0, ctx), q("%temp / 10umidity"));
}

TEST(TitleMacros, UnreadableWeatherFileLeavesOnlyItsPlaceholders)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("titleweatherbad"));
    // A weather file that exists but cannot be read: a folder of that name.
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/Temp/weather.ini")));
    auto ctx = titleAt(10, 30);
    ctx.WeatherIni = dir + QStringLiteral("/Temp/weather.ini");
    const TPlaylistEntry e = track("Nova", "Blue Hour");
    // An unreadable weather file leaves only the weather names as typed; tag and time macros still
    // expand.
    EXPECT_EQ(expand("%artist - %title %temp°C %humidity% %hh:%nn", e, orvanta::tmfWeather, ctx),
              q("Nova - Blue Hour %temp°C %humidity% 10:30"));
    // An HTTP request (flags 9).
    EXPECT_EQ(expand("t=%title&w=%wind_speed_tom_m", e, orvanta::tmfURLEncode | orvanta::tmfWeather, ctx),
              q("t=Blue+Hour&w=%wind_speed_tom_m"));

    // The broadcast title reads the data folder's weather file.
    const QString savedDataFolder = DataFolder;
    // DataFolder is global, so the scratch folder is set only around this call and the saved value
    // is put back.
    DataFolder = dir + u'/';
    EXPECT_EQ(GetTrackDisplayTitle(e, q("%artist - %title (%temp)"), true), q("Nova - Blue Hour (%temp)"));
    DataFolder = savedDataFolder;
}

TEST(TitleMacros, DisplayTitle)
{
    // A missing artist or title drops the " - " joiner along with it.
    EXPECT_EQ(GetTrackDisplayTitle(track("", "Blue Hour"), q("%artist - %title"), false), q("Blue Hour"));
    EXPECT_EQ(GetTrackDisplayTitle(track("Nova", ""), q("%artist - %title"), false), q("Nova"));
    // An untagged stream shows its address without the trailing " #3600".
    EXPECT_EQ(GetTrackDisplayTitle(track("", "", 0, "http://host/live #3600"), q("%artist - %title"), false),
              q("http://host/live"));
    EXPECT_EQ(GetTrackDisplayTitle(track("", "", 0, "/m/Nova - Blue Hour.mp3"), q("%artist - %title"), true),
              q("Nova - Blue Hour"));
    // Without a profile the default title format serves.
    EXPECT_EQ(GetTrackDisplayTitle(track("Nova", "Blue Hour"), QString(), false), q("Nova - Blue Hour"));
}
