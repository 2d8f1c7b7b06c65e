/*
 * Tests the played-track history and the track XML. BuildTrackXml and BuildCastTrackXml are
 * compared against exact strings. TPlayedHistory is filled with tracks from Played to check
 * trimming, save points, saving and loading with age and date rules, and its text and last-played
 * queries. Tests that save or load use a ReportsEnv for their files.
 */
#include "reports_env.h"

#include "broadcast/install/broadcast_services_impl.h"
#include "broadcast/reports/played_tracks.h"
#include "core/settings/com_stationtime.h"
#include "broadcast/reports/track_xml.h"
#include "core/items/basetype.h"
#include "core/items/ov_macros.h"
#include "test_files.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using rptest::At;
using rptest::ReportsEnv;

namespace {

// Every track gets a 61 s duration, a file under /m/, the cast title "cast " plus its title, and
// TitleSent set; only the time and the playlist title vary.
std::unique_ptr<TPlayedTrack> Played(const QString &ATitle, TDateTime ATS, const QString &APlaylistTitle = QString())
{
    auto t = std::make_unique<TPlayedTrack>();
    t->T.Title = ATitle;
    t->T.Filename = QStringLiteral("/m/") + ATitle + QStringLiteral(".mp3");
    t->T.Duration = 61000;
    t->Title = QStringLiteral("cast ") + ATitle;
    t->PlaylistTitle = APlaylistTitle;
    t->TitleSent = true;
    t->TS = DateTimeToQt(ATS);
    return t;
}

TEST(TrackXml, ElementCases)
{
    TPlaylistEntry e;
    // The artist's outer spaces are trimmed and its quotes and ampersand escaped. The control
    // character after the emoji is dropped while the emoji stays, Intro -1 is written as -0.00,
    // and OVField[1] is written as F2.
    e.Artist = QStringLiteral("  Me & \"You\"  ");
    e.Title = q("Smile \xF0\x9F\x98\x80\x01");
    e.Duration = 3725000;
    e.Intro = -1;
    e.OVField[1] = QStringLiteral("<f2>");
    const QString x = BuildTrackXml(e, false);
    EXPECT_EQ(x, q("<TRACK ARTIST=\"Me &amp; &quot;You&quot;\" TITLE=\"Smile \xF0\x9F\x98\x80\" ALBUM=\"\" YEAR=\"\" "
                                "GENRE=\"\" COMMENT=\"\" FILENAME=\"\" DURATION=\"1:02:05\"  PLAYCOUNT=\"0\" LASTPLAYED=\"\" "
                                "INTRO=\"-0.00\" OUTRO=\"-0.00\" LANGUAGE=\"\" RATING=\"0\" BPM=\"\" TAGS=\"\" F1=\"\" "
                                "F2=\"&lt;f2&gt;\" F3=\"\" F4=\"\" F5=\"\" />"));
    // 3725000 ms is 3725 s and shows as 1:02:05. Under an hour the form is mm:ss, so 65000 ms
    // gives 01:05, and zero gives dashes.
    e.Duration = 65000;
    EXPECT_TRUE(BuildTrackXml(e, false).contains(QStringLiteral("DURATION=\"01:05\"  PLAYCOUNT")));
    e.Duration = 0;
    EXPECT_TRUE(BuildTrackXml(e, false).contains(QString::fromUtf8("DURATION=\"\u2013\u2013:\u2013\u2013\"")));
    // With the second argument true, a STARTED stamp fills the gap of two spaces before PLAYCOUNT.
    const QString started = BuildTrackXml(e, true);
    EXPECT_TRUE(started.contains(QRegularExpression(QStringLiteral("\"  STARTED=\"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\" PLAYCOUNT"))))
        << started.toStdString();

    SetShowName(QString());
    // With an empty show name, CASTTITLE and LISTENERS follow F5 and no SHOWNAME appears.
    const QString cast = BuildCastTrackXml(e, false, QStringLiteral("A & B"));
    EXPECT_TRUE(cast.endsWith(QStringLiteral(" F5=\"\" CASTTITLE=\"A &amp; B\" LISTENERS=\"0\" />")));
    EXPECT_FALSE(cast.contains(QStringLiteral("SHOWNAME")));
    SetShowName(QStringLiteral("Morning <Show>"));
    EXPECT_TRUE(BuildCastTrackXml(e, false, QString()).endsWith(QStringLiteral(" LISTENERS=\"0\" SHOWNAME=\"Morning &lt;Show&gt;\" />")));
    // The show name is global state, so it is cleared for the tests that follow.
    SetShowName(QString());
}

TEST(PlayedHistory, AdditionsTrimInFifties)
{
    TPlayedHistory h;
    const TDateTime now = At(2024, 3, 7, 12, 0, 0);
    for (int i = 0; i < 10000; ++i)
        h.AddPlayedTrack(Played(QString::number(i), now));
    EXPECT_EQ(h.Count(), 10000);
    // The add returns the count including the new entry, 10001, and then 50 entries are dropped,
    // leaving 9951. Another 49 adds reach 10000, and the next add trims again.
    EXPECT_EQ(h.AddPlayedTrack(Played(QStringLiteral("x"), now)), 10001);
    EXPECT_EQ(h.Count(), 9951);
    for (int i = 0; i < 49; ++i)
        h.AddPlayedTrack(Played(QStringLiteral("y"), now));
    EXPECT_EQ(h.Count(), 10000);
    h.AddPlayedTrack(Played(QStringLiteral("z"), now));
    EXPECT_EQ(h.Count(), 9951);
}

// The save point is every 100th entry of the history, loaded ones included: 87 loaded and 13 plays save.
TEST(PlayedHistory, SavePointCountsTheLoadedEntries)
{
    ReportsEnv env(QStringLiteral("history_count"));
    TPlayedHistory earlier;
    for (int i = 0; i < 87; ++i)
        earlier.AddPlayedTrack(Played(QString::number(i), StationNow() - 0.01));
    ASSERT_EQ(earlier.Save(GetPlayedTracksFileName()), QString());
    TBroadcastServices services;
    services.LoadPlayedTracks();
    std::vector<int> counts;
    for (int i = 0; i < 13; ++i)
        counts.push_back(services.AddPlayedTrack(Played(QStringLiteral("p%1").arg(i), StationNow())));
    // Each add returns the history size: 87 loaded entries plus the first play give 88, and the
    // thirteenth play gives 100.
    EXPECT_EQ(counts.front(), 88);
    EXPECT_EQ(counts.back(), 100);
}

TEST(PlayedHistory, RoundTripAndAge)
{
    ReportsEnv env(QStringLiteral("history_rt"));
    const TDateTime now = At(2024, 3, 7, 12, 0, 0);
    TPlayedHistory h;
    // "old" is 14 days and one minute old and is dropped on load; "edge", at exactly 14 days, is
    // kept.
    h.AddPlayedTrack(Played(QStringLiteral("old"), now - 14.0 - 1.0 / 1440));
    h.AddPlayedTrack(Played(QStringLiteral("edge"), now - 14.0));
    auto bare = Played(QStringLiteral("bare"), now - 1);
    // No filename and TitleSent false, to see which fields the file leaves out.
    bare->T.Filename.clear();
    bare->TitleSent = false;
    h.AddPlayedTrack(std::move(bare));
    auto full = Played(QStringLiteral("new"), now - 0.5, QStringLiteral("New in list"));
    full->T.Artist = q("Art \xF0\x9F\x8E\xB5 'q'");
    full->T.Album = QStringLiteral("Alb");
    h.AddPlayedTrack(std::move(full));
    const QString file = GetPlayedTracksFileName();
    EXPECT_EQ(h.Save(file), QString());
    const QString text = QString::fromUtf8(readAll(file));
    EXPECT_TRUE(text.startsWith(QStringLiteral("object TPlayedTracksStorage")) || text.contains(QStringLiteral(": TPlayedTracksStorage")))
        << text.toStdString();
    // An empty artist and album write no lines; TitleSent and Duration always.
    EXPECT_EQ(text.count(QStringLiteral("Artist =")), 1);
    EXPECT_EQ(text.count(QStringLiteral("TitleSent =")), 4);
    EXPECT_EQ(text.count(QStringLiteral("Duration =")), 4);
    // Only "bare" has no filename, so three of the four entries write one.
    EXPECT_EQ(text.count(QStringLiteral("Filename =")), 3);

    TPlayedHistory back;
    EXPECT_EQ(back.Load(file, now), QString());
    // List() is read under the history's shared lock.
    std::shared_lock lock(back.Lock());
    ASSERT_EQ(back.List().size(), 3u); // "old" is over 14 days
    // Loaded entries come newest first: "new", then "bare", then "edge".
    const TPlayedTrack &n = *back.List()[0];
    EXPECT_EQ(n.T.Artist, q("Art \xF0\x9F\x8E\xB5 'q'"));
    EXPECT_EQ(n.T.Album, QStringLiteral("Alb"));
    EXPECT_EQ(n.T.Title, QStringLiteral("new"));
    EXPECT_EQ(n.Title, QStringLiteral("cast new"));
    EXPECT_EQ(n.T.Duration, 61000);
    EXPECT_TRUE(n.TitleSent);
    // The playlist title set before saving does not come back from the file.
    EXPECT_TRUE(n.PlaylistTitle.isEmpty());
    EXPECT_NEAR(DateTimeFromQt(n.TS), now - 0.5, 1e-6);
    EXPECT_FALSE(back.List()[1]->TitleSent);
    EXPECT_EQ(back.List()[2]->T.Title, QStringLiteral("edge"));
}

TEST(PlayedHistory, DamagedAndFutureFilesAreReported)
{
    ReportsEnv env(QStringLiteral("history_bad"));
    const TDateTime now = At(2024, 3, 7, 12, 0, 0);
    const QString file = GetPlayedTracksFileName();
    TPlayedHistory h;
    // Dated thirty days after the load time, so Load skips it and reports the count.
    h.AddPlayedTrack(Played(QStringLiteral("future"), now + 30));
    h.AddPlayedTrack(Played(QStringLiteral("today"), now));
    ASSERT_EQ(h.Save(file), QString());
    TPlayedHistory back;
    EXPECT_EQ(back.Load(file, now), QStringLiteral("Played history \"%1\": 1 entries dated in the future skipped").arg(file));
    EXPECT_EQ(back.Count(), 1);

    // A damaged file loads nothing and says why; saving over it goes through a temporary file.
    const QByteArray good = readAll(file);
    // Keeping only the first half of the file makes it unreadable.
    writeFile(file, good.left(good.size() / 2));
    TPlayedHistory broken;
    EXPECT_TRUE(broken.Load(file, now).startsWith(QStringLiteral("Played history \"%1\" cannot be read: ").arg(file)));
    EXPECT_EQ(broken.Count(), 0);
    // Saving over the damaged file succeeds, and the result loads with its one entry.
    EXPECT_EQ(back.Save(file), QString());
    TPlayedHistory again;
    EXPECT_EQ(again.Load(file, now), QString());
    EXPECT_EQ(again.Count(), 1);

    // A save that cannot write keeps the old file.
    const QByteArray before = readAll(file);
    // The history file is moved aside and a folder is made at its path, so the save's final rename
    // fails. The folder is then removed and the file restored, and it must match its earlier bytes
    // exactly.
    QDir(env.Dir + QStringLiteral("Temp")).rename(QStringLiteral("PlayedTracks4.dat"), QStringLiteral("keep.dat"));
    QDir().mkpath(file); // a folder where the file should be: the rename over it fails
    EXPECT_NE(back.Save(file), QString());
    QDir().rmdir(file);
    QDir(env.Dir + QStringLiteral("Temp")).rename(QStringLiteral("keep.dat"), QStringLiteral("PlayedTracks4.dat"));
    EXPECT_EQ(readAll(file), before);
}

TEST(PlayedHistory, TextAndLastPlayed)
{
    TPlayedHistory h;
    const TDateTime now = At(2024, 3, 7, 12, 0, 0);
    h.AddPlayedTrack(Played(QStringLiteral("a"), now, QStringLiteral("A")));
    {
        std::shared_lock lock(h.Lock());
        // With a single entry, only the call with true as its first argument returns it.
        EXPECT_EQ(h.GetLastPlayedTrack(false, true), nullptr);
        EXPECT_EQ(h.GetLastPlayedTrack(true, true)->T.Title, QStringLiteral("a"));
    }
    for (const char *t : {"b", "c", "d", "e", "f"})
        h.AddPlayedTrack(Played(QString::fromLatin1(t), now, QString::fromLatin1(t).toUpper()));
    // "loaded" has no playlist title.
    h.AddPlayedTrack(Played(QStringLiteral("loaded"), now));
    // F is the playlist title of "f", the entry before "loaded"; with false as the second argument
    // the result is empty.
    EXPECT_EQ(h.GetLastPlayedTitle(false, true), QStringLiteral("F"));
    EXPECT_EQ(h.GetLastPlayedTitle(false, false), QString());
    const QStringList lines = h.GetPlayedHistoryText(4).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4); // entries 0..4, the loaded one has no playlist title
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(") cast f")));
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("(")));
}

} // namespace
