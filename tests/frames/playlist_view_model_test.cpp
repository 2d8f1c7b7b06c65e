// The playlist view's window-free side: the column texts, sorting keys, the search walk, expected start
// times, the duplicate and missing-file marks and the selection colour arithmetic.

#include "audio/playback/playbackqueue.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "frames/playlist/playlist_columns.h"
#include "frames/playlist/playlist_marks.h"
#include "frames/playlist/playlist_search.h"
#include "frames/playlist/start_times.h"
#include "settings_globals.h"
#include "test_env.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace orvanta::playlistview;

namespace {

using Settings = orvanta::test::SettingsGlobals;

// A player that only holds a queue: the view reads the queue positions through it.
class QueuePlayer : public TPlaylistPlayer
{
public:
    // CurrentPlaylist returns whatever the test stores in Current. Every other override returns an
    // inert value, so only the queue carries state.
    TPlaylist *CurrentPlaylist() const override { return Current; }
    TPlaylistItem *NextTrack() const override { return nullptr; }
    int LastStartedIndex() const override { return -1; }
    void SetLastStartedIndex(int) override {}
    int LastStartedOriginalIndex() const override { return -1; }
    const TPlaylistItem *LastStartedOriginalItem() const override { return nullptr; }
    bool RepeatList() const override { return false; }
    TPlaybackQueue *PlaybackQueue() const override { return &Queue; }
    void PlaylistChanged(TPlaylist *) override {}
    void NextTrackUpdated() override {}
    TTrackListBase *TrackList() const override { return nullptr; }

    TPlaylist *Current = nullptr;
    // Mutable because PlaybackQueue() is const yet returns a writable pointer, through which the
    // tests add entries.
    mutable TPlaybackQueue Queue;
};

// Sets the file name and title both on the item and on its tag data, and marks the info as loaded.
// The playlist takes ownership, and the returned pointer stays usable while the item remains in
// it.
TPlaylistItem *addItem(TPlaylist &APl, const QString &AFN, const QString &ATitle, int64_t ADurationMs)
{
    auto it = std::make_unique<TPlaylistItem>();
    it->FN = AFN;
    it->T.Filename = AFN;
    it->TrackTitle = ATitle;
    it->T.Title = ATitle;
    it->T.Duration = ADurationMs;
    it->InfoLoaded = true;
    TPlaylistItem *raw = it.get();
    APl.AddItem(std::move(it));
    return raw;
}

// Built from a local QDateTime on one fixed day. TDateTime counts days, so subtracting the floor
// keeps only the time of day, as the cases below do.
TDateTime at(int AH, int AM, int AS = 0)
{
    return DateTimeFromQt(QDateTime(QDate(2026, 12, 14), QTime(AH, AM, AS)));
}

// Milliseconds are printed so the 2 ms shift of a confirmed midnight is visible.
QString timeText(TDateTime ADT)
{
    return DateTimeToQt(ADT).time().toString(QStringLiteral("hh:mm:ss.zzz"));
}

} // namespace

// Each case gets a fresh two-item playlist, sets up row 1 and, for listener cases, the row above
// it, then reads row 1's cell. Worked numbers: 185999 ms truncates to 03:05, and 3725000 ms is 1 h
// 2 min 5 s, shown as 1:02:05. A cue-in of 5000 in 65000 leaves 01:00, an intro at 15000 after a
// cue-in of 5000 shows 00:10, and the outro shows its own position, 190000 ms, as 03:10.
TEST(PlaylistColumns, TextsOfEachKindOfCell)
{
    Settings s;
    struct Case
    {
        const char *what;
        std::function<void(TPlaylistItem &AItem, TPlaylistItem &AAbove)> setup;
        int column;
        QString expected;
    };
    const Case cases[] = {
        {"no length", [](TPlaylistItem &I, TPlaylistItem &) { I.T.Duration = 0; }, colDuration,
         QStringLiteral("\u2013\u2013:\u2013\u2013")},
        {"minutes", [](TPlaylistItem &I, TPlaylistItem &) { I.T.Duration = 185999; }, colDuration, QStringLiteral("03:05")},
        {"hours", [](TPlaylistItem &I, TPlaylistItem &) { I.T.Duration = 3725000; }, colDuration,
         QStringLiteral("1:02:05")},
        {"cued length", [](TPlaylistItem &I, TPlaylistItem &) { I.CueIn = 5000; I.T.Duration = 65000; }, colDuration,
         QStringLiteral("01:00")},
        {"start 24 h",
         [](TPlaylistItem &I, TPlaylistItem &) {
             Profile->ForceClock24h = true;
             // Only the fractional day part is stored, so the start column gets a bare time of
             // day.
             I.StartTime = at(14, 35, 7) - std::floor(at(14, 35, 7));
         },
         colStartTime, QStringLiteral("14:35:07")},
        {"no start", [](TPlaylistItem &I, TPlaylistItem &) { I.StartTime = -1; }, colStartTime, QString()},
        {"listeners fewer",
         [](TPlaylistItem &I, TPlaylistItem &A) {
             // Listeners show the difference from the row above: 100 under 120 gives -20, and
             // equal counts give +0. With no count above, only the number appears.
             A.Listeners = 120;
             I.Listeners = 100;
         },
         colListeners, QStringLiteral("100 (-20)")},
        {"listeners equal",
         [](TPlaylistItem &I, TPlaylistItem &A) {
             A.Listeners = 120;
             I.Listeners = 120;
         },
         colListeners, QStringLiteral("120 (+0)")},
        {"listeners above unknown", [](TPlaylistItem &I, TPlaylistItem &) { I.Listeners = 7; }, colListeners,
         QStringLiteral("7")},
        {"level up", [](TPlaylistItem &I, TPlaylistItem &) { I.T.Level = 1.5; }, colLevel, QStringLiteral("+1.5dB")},
        {"level down", [](TPlaylistItem &I, TPlaylistItem &) { I.T.Level = -3; }, colLevel, QStringLiteral("-3.0dB")},
        {"level unset", [](TPlaylistItem &, TPlaylistItem &) {}, colLevel, QString()},
        {"bpm unknown", [](TPlaylistItem &I, TPlaylistItem &) { I.T.BPM = QStringLiteral("-1"); }, colBPM, QString()},
        {"intro after cue",
         [](TPlaylistItem &I, TPlaylistItem &) {
             I.T.Intro = 15000;
             I.CueIn = 5000;
         },
         colIntro, QStringLiteral("00:10")},
        {"outro", [](TPlaylistItem &I, TPlaylistItem &) { I.T.Duration = 200000; I.T.Outro = 190000; }, colOutro,
         QStringLiteral("03:10")},
        {"custom mix", [](TPlaylistItem &I, TPlaylistItem &) { I.Mix = 1200; }, colCustomMix, QStringLiteral("\u25CF")},
        {"no custom mix", [](TPlaylistItem &, TPlaylistItem &) {}, colCustomMix, QString()},
        {"broadcast title joined", [](TPlaylistItem &I, TPlaylistItem &) { I.BroadcastTitle = QStringLiteral("Live"); },
         colTrackTitle, QStringLiteral("Beta (Live)")},
        {"broadcast column falls back", [](TPlaylistItem &, TPlaylistItem &) {}, colBroadcastTitle, QStringLiteral("Beta")},
        {"file name only",
         [](TPlaylistItem &, TPlaylistItem &) { Profile->FnPlaylistColType = 2; }, colFileName, QStringLiteral("b.mp3")},
        {"file name and path",
         [](TPlaylistItem &, TPlaylistItem &) { Profile->FnPlaylistColType = 1; }, colFileName,
         QStringLiteral("b.mp3  (/music/b.mp3)")},
        {"hidden stream",
         [](TPlaylistItem &I, TPlaylistItem &) {
             // With hiding on, a stream URL is replaced by a generic label.
             I.FN = QStringLiteral("http://radio.example/live");
             Profile->SetHideStreamURL(true);
         },
         colTrackTitle, QStringLiteral("Network Stream")},
        {"shown stream",
         [](TPlaylistItem &I, TPlaylistItem &) {
             // With hiding off, the URL is shown and the text after the space and # is dropped.
             I.FN = QStringLiteral("http://radio.example/live #30");
             Profile->SetHideStreamURL(false);
         },
         colTrackTitle, QStringLiteral("http://radio.example/live")},
        {"comment number", [](TPlaylistItem &I, TPlaylistItem &) { I.Kind = ikComment; }, colNumber, QStringLiteral("2")},
        {"comment duration", [](TPlaylistItem &I, TPlaylistItem &) { I.Kind = ikComment; }, colDuration, QString()},
        {"custom field", [](TPlaylistItem &I, TPlaylistItem &) { I.T.OVField[2] = QStringLiteral("Promo"); },
         colCustom1 + 2, QStringLiteral("Promo")},
    };
    for (const Case &c : cases) {
        TPlaylist pl;
        TPlaylistItem *above = addItem(pl, QStringLiteral("/music/a.mp3"), QStringLiteral("Alpha"), 60000);
        TPlaylistItem *item = addItem(pl, QStringLiteral("/music/b.mp3"), QStringLiteral("Beta"), 60000);
        // Profile is shared by all cases, and some setups change these two settings, so both are
        // reset before each setup.
        Profile->ForceClock24h = false;
        Profile->FnPlaylistColType = 0;
        c.setup(*item, *above);
        EXPECT_EQ(ColumnText(pl, 1, c.column), c.expected) << c.what;
    }
}

// Item 4 is queued first and third, with another playlist's item in between. Its number lists both
// queue positions, counting that foreign entry, while an unqueued row shows only its number.
TEST(PlaylistColumns, RowNumberNamesTheQueuePositions)
{
    Settings s;
    TPlaylist pl;
    QueuePlayer player;
    pl.SetPlayback(&player);
    for (int i = 0; i < 5; ++i)
        addItem(pl, QStringLiteral("/music/%1.mp3").arg(i), QStringLiteral("T%1").arg(i), 1000);
    TPlaylist other;
    TPlaylistItem *foreign = addItem(other, QStringLiteral("/music/x.mp3"), QStringLiteral("X"), 1000);
    player.Queue.Add(&pl, pl.GetPlaylistItem(4));
    player.Queue.Add(&other, foreign);
    player.Queue.Add(&pl, pl.GetPlaylistItem(4));
    EXPECT_EQ(ColumnText(pl, 4, colNumber), QStringLiteral("5 (1, 3)"));
    EXPECT_EQ(ColumnText(pl, 3, colNumber), QStringLiteral("4"));
    // pl is declared before player, so player is destroyed first. Detaching here leaves the
    // playlist with no pointer to it.
    pl.SetPlayback(nullptr);
}

// Titles sort ignoring case, and duration descending gives 120000, 60000, 3000 ms. BPM sorts
// numerically, putting 90 before 128 although "128" < "90" as text, and the non-numeric "fast"
// comes first. The number and start-time columns compare as equal.
TEST(PlaylistColumns, SortKeys)
{
    Settings s;
    TPlaylist pl;
    addItem(pl, QStringLiteral("/m/c.mp3"), QStringLiteral("charlie"), 3000)->T.BPM = QStringLiteral("90");
    addItem(pl, QStringLiteral("/m/a.mp3"), QStringLiteral("Alpha"), 120000)->T.BPM = QStringLiteral("fast");
    addItem(pl, QStringLiteral("/m/b.mp3"), QStringLiteral("bravo"), 60000)->T.BPM = QStringLiteral("128");
    auto titles = [&pl] {
        QStringList out;
        for (int i = 0; i < pl.Count(); ++i)
            out << pl.GetPlaylistItem(i)->TrackTitle;
        return out;
    };
    SortPlaylist(pl, colTrackTitle, 1);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("bravo"), QStringLiteral("charlie")}));
    SortPlaylist(pl, colDuration, -1);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("bravo"), QStringLiteral("charlie")}));
    SortPlaylist(pl, colBPM, 1);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("charlie"), QStringLiteral("bravo")}));
    EXPECT_EQ(ComparePlaylistItems(colNumber, *pl.GetPlaylistItem(0), *pl.GetPlaylistItem(1)), 0);
    EXPECT_EQ(ComparePlaylistItems(colStartTime, *pl.GetPlaylistItem(0), *pl.GetPlaylistItem(1)), 0);
}

// Text columns sort by collation keys made once per item; the order must be the one the text comparison
// gives, ties (equal but for case) in their old order, in both directions.
TEST(PlaylistColumns, SortByKeysMatchesTheComparison)
{
    Settings s;
    const QStringList texts = {QStringLiteral("beta"),  QStringLiteral("Beta"),   QStringLiteral("ßeta"),
                               QStringLiteral("éclair"), QStringLiteral("eclair"), QStringLiteral("Zulu"),
                               QStringLiteral("10 Jahre"), QStringLiteral("9 Jahre"), QStringLiteral(""),
                               QStringLiteral("-dash"), QStringLiteral("_under"), QStringLiteral("Ärger"),
                               QStringLiteral("arger"), QStringLiteral("BETA"),   QStringLiteral("日本")};
    // Text columns plus rating, whose values repeat every fourth item, so each column has ties
    // whose order must be kept.
    for (int column : {int(colTrackTitle), int(colArtist), int(colFileName), int(colCustom1) + 2, int(colRating)})
        for (int direction : {1, -1}) {
            // Both playlists receive identical items in identical order, and only the sorting path
            // differs.
            TPlaylist byKeys;
            TPlaylist byCompare;
            for (int i = 0; i < texts.size(); ++i)
                for (TPlaylist *pl : {&byKeys, &byCompare}) {
                    TPlaylistItem *it = addItem(*pl, QStringLiteral("/m/%1.mp3").arg(i), texts[i], 1000);
                    it->T.Artist = texts[i];
                    it->FN = texts[i] + QString::number(i % 2); // ties differ only past the text
                    it->T.OVField[2] = texts[i];
                    it->T.Rating = i % 4;
                    it->T.Comment = QString::number(i); // which item, whatever its text
                }
            SortPlaylist(byKeys, column, direction);
            // The reference order comes from sorting with the plain comparison.
            byCompare.SortList(column, direction, ComparePlaylistItems);
            QStringList keyed, compared;
            for (int i = 0; i < texts.size(); ++i) {
                keyed << byKeys.GetPlaylistItem(i)->T.Comment;
                compared << byCompare.GetPlaylistItem(i)->T.Comment;
            }
            EXPECT_EQ(keyed, compared) << "column " << column << " direction " << direction;
            // Undo after the keyed sort restores insertion order, so the item tagged 0 is first
            // again.
            byKeys.Undo();
            EXPECT_EQ(byKeys.GetPlaylistItem(0)->T.Comment, QStringLiteral("0"));
        }
}

// Durations read 03:00, 02:05 and 03:20, so "03:" matches rows 0 and 2 only. A new text finds 0,
// Next finds 2, the next Next finds nothing and returns -1, and the Next after that starts over at
// 0.
TEST(PlaylistSearch, EdgeCases)
{
    Settings s;
    // Reset so the messages below are the default strings, whatever earlier tests loaded.
    orvanta::resetLangStrings();
    TPlaylist pl;
    addItem(pl, QStringLiteral("/m/news.mp3"), QStringLiteral("Morning News"), 180000); // 03:00
    addItem(pl, QStringLiteral("/m/coffee.mp3"), QStringLiteral("Coffee"), 125000);    // 02:05
    addItem(pl, QStringLiteral("/m/evening.mp3"), QStringLiteral("Evening"), 200000);  // 03:20
    struct Step
    {
        TPlaylistSearch::TMode mode;
        int found;
    };
    struct Case
    {
        const char *what;
        QString text;
        std::vector<Step> steps;
        QString message;
    };
    const QString notFound = QStringLiteral("Not found.");
    const QString noMore = QStringLiteral("Nothing more found.");
    // Previous with no position starts from the last row. "news/m/n" matches only where "Morning
    // News" meets "/m/news.mp3", so title and file name are searched as one text. "Not found."
    // means nothing matched at all, while "Nothing more found." follows an earlier hit. An empty
    // text finds nothing and keeps the blank message.
    const Case cases[] = {
        {"duration text", QStringLiteral("03:"),
         {{TPlaylistSearch::smTextChanged, 0}, {TPlaylistSearch::smNext, 2}, {TPlaylistSearch::smNext, -1},
          {TPlaylistSearch::smNext, 0}},
         QStringLiteral(" ")},
        {"previous from the end", QStringLiteral("e"),
         {{TPlaylistSearch::smPrevious, 2}, {TPlaylistSearch::smPrevious, 1}, {TPlaylistSearch::smPrevious, 0}},
         QStringLiteral(" ")},
        {"title joined to file name", QStringLiteral("news/m/n"), {{TPlaylistSearch::smNext, 0}}, QStringLiteral(" ")},
        {"case ignored", QStringLiteral("COFFEE"), {{TPlaylistSearch::smTextChanged, 1}}, QStringLiteral(" ")},
        {"nothing at all", QStringLiteral("zzz"), {{TPlaylistSearch::smTextChanged, -1}}, notFound},
        {"nothing more", QStringLiteral("coffee"), {{TPlaylistSearch::smNext, 1}, {TPlaylistSearch::smNext, -1}}, noMore},
        {"empty text", QString(), {{TPlaylistSearch::smNext, -1}}, QStringLiteral(" ")},
    };
    for (const Case &c : cases) {
        // A new search for each case, so each starts with no position.
        TPlaylistSearch search(pl);
        search.SetText(c.text);
        int step = 0;
        for (const Step &st : c.steps) {
            EXPECT_EQ(search.DoSearch(st.mode), st.found) << c.what << " step " << step;
            EXPECT_EQ(search.Position(), st.found) << c.what << " step " << step;
            ++step;
        }
        EXPECT_EQ(search.Message(), c.message) << c.what;
    }
    // Painting highlights only while a match is active.
    TPlaylistSearch search(pl);
    search.SetText(QStringLiteral("03:"));
    // Before any step the plain call reports no match, while passing true makes the row with 03:00
    // match.
    EXPECT_FALSE(search.ItemMatchesSearch(*pl.GetPlaylistItem(0), false));
    EXPECT_TRUE(search.ItemMatchesSearch(*pl.GetPlaylistItem(0), true));
    search.DoSearch(TPlaylistSearch::smNext);
    // Once a search has run, every row containing the text matches, not only the one found: row 2
    // does, and row 1 with 02:05 does not.
    EXPECT_TRUE(search.ItemMatchesSearch(*pl.GetPlaylistItem(2), false));
    EXPECT_FALSE(search.ItemMatchesSearch(*pl.GetPlaylistItem(1), false));
}

TEST(PlaylistStartTimes, DialogProposalAndFixedAndContinuousTimes)
{
    Settings s;
    Profile->ForceClock24h = true;
    // The first proposal is the next full hour; during hour 23 midnight of the same day.
    EXPECT_EQ(timeText(ProposedStartTime(at(14, 35))), QStringLiteral("15:00:00.000"));
    // During hour 23 the next full hour would fall on the following day, so the proposal is this
    // day's midnight instead.
    EXPECT_EQ(ProposedStartTime(at(23, 10)), std::floor(at(23, 10)));
    // Midnight would read as cancelled: it becomes 2 ms past midnight, and is proposed next time.
    const TDateTime midnight = ConfirmStartTime(std::floor(at(9, 0)));
    EXPECT_NE(midnight, 0);
    EXPECT_EQ(timeText(midnight), QStringLiteral("00:00:00.002"));
    // Once confirmed, the stored value is proposed again regardless of the current time.
    EXPECT_EQ(ProposedStartTime(at(14, 35)), midnight);
    ConfirmStartTime(at(15, 0));
    // Confirming 15:00 replaces the stored value, so the proposal at 08:00 is 15:00.
    EXPECT_EQ(timeText(ProposedStartTime(at(8, 0))), QStringLiteral("15:00:00.000"));

    // Items follow each other without the general type's crossfade.
    Profile->FileTypes->Items(1)->IsMix = false;
    TPlaylist pl;
    addItem(pl, QStringLiteral("/m/a.mp3"), QStringLiteral("A"), 60000);
    addItem(pl, QStringLiteral("/m/b.mp3"), QStringLiteral("B"), 120000);
    addItem(pl, QStringLiteral("/m/c.mp3"), QStringLiteral("C"), 30000);
    // 15.0 / 24 of a day is 15:00. Row 0 above it gets no start, and row 2 follows 120 s of B at
    // 15:02:00, because no crossfade shortens B.
    FixStartTime(pl, 1, 15.0 / 24);
    EXPECT_EQ(pl.GetPlaylistItem(0)->StartTime, -1);
    EXPECT_EQ(ColumnText(pl, 1, colStartTime), QStringLiteral("15:00:00"));
    EXPECT_EQ(ColumnText(pl, 2, colStartTime), QStringLiteral("15:02:00"));
    // A rebuild keeps counting from the fixed item.
    pl.GetPlaylistItem(2)->StartTime = -1;
    // The cleared row 2 is recomputed from row 1, because row 1 now carries KeepStartTime.
    UpdateStartTimes(pl);
    EXPECT_EQ(ColumnText(pl, 2, colStartTime), QStringLiteral("15:02:00"));
    EXPECT_TRUE(pl.GetPlaylistItem(1)->KeepStartTime);

    // Continuous: from the chosen row at the current time.
    const TDateTime before = NowDateTime();
    ContinuousStartTimes(pl, 0);
    const TDateTime after = NowDateTime();
    const double first = pl.GetPlaylistItem(0)->StartTime;
    const double frac = [](double v) { return v - std::floor(v); }(before);
    EXPECT_GE(first + 1e-9, frac);
    EXPECT_LE(first, after - std::floor(after) + 1e-9);
    EXPECT_NEAR((pl.GetPlaylistItem(1)->StartTime - first) * 86400.0, 60.0565, 1e-3);
}

TEST(PlaylistMarks, DuplicatesCompareExactPathsAndMissingFilesAreMarked)
{
    Settings s;
    // A real empty file, so exactly one local path passes the existence check.
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("playlist_marks"));
    const QString present = dir + QStringLiteral("/present.mp3");
    QFile f(present);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TPlaylist pl;
    addItem(pl, QStringLiteral("/m/A.mp3"), QStringLiteral("1"), 1000);
    addItem(pl, QStringLiteral("/m/a.MP3"), QStringLiteral("2"), 1000);
    addItem(pl, QStringLiteral("/m/A.mp3"), QStringLiteral("3"), 1000);
    addItem(pl, QStringLiteral("http://radio.example/live"), QStringLiteral("4"), 0);
    addItem(pl, QStringLiteral("http://radio.example/live"), QStringLiteral("5"), 0);
    addItem(pl, present, QStringLiteral("6"), 1000);
    addItem(pl, QStringLiteral("/m/A.mp3"), QStringLiteral("7"), 1000);
    auto flags = [&pl] {
        std::vector<int> out;
        for (int i = 0; i < pl.Count(); ++i)
            out.push_back(pl.GetPlaylistItem(i)->ItemFlags);
        return out;
    };
    // Bit 1 marks duplicates by exact path: rows 0, 2 and 6 share /m/A.mp3. /m/a.MP3 differs only
    // in case and is not marked, and the two identical stream URLs are not marked either.
    UpdateDuplicateMarks(pl, true);
    EXPECT_EQ(flags(), (std::vector<int>{1, 0, 1, 0, 0, 0, 1}));
    // Bit 2 marks local files that do not exist, rows 0, 1, 2 and 6, and zeroes their duration.
    // The streams and the existing file stay unmarked, and that file's duration stays 1000.
    UpdateMissingMarks(pl, true);
    EXPECT_EQ(flags(), (std::vector<int>{3, 2, 3, 0, 0, 0, 3}));
    EXPECT_EQ(pl.GetPlaylistItem(1)->T.Duration, 0);
    EXPECT_EQ(pl.GetPlaylistItem(5)->T.Duration, 1000);
    // Switching one mark off clears only its own bit.
    UpdateDuplicateMarks(pl, false);
    EXPECT_EQ(flags(), (std::vector<int>{2, 2, 2, 0, 0, 0, 2}));
    UpdateMissingMarks(pl, false);
    EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
}

TEST(PlaylistMarks, SelectionShading)
{
    // Black gives grey of lightness 0.2; a lightness above 1 stays white.
    EXPECT_EQ(UnfocusedSelectionColor(0x000000), 0x333333u);
    EXPECT_EQ(UnfocusedSelectionColor(0xF0F0F0), 0xFFFFFFu);
    double h = 0, sat = 0, l = 0;
    RGBToHSL(0xEAC291, h, sat, l); // red 145, green 194, blue 234
    EXPECT_NEAR(l, (234 + 145) / 2.0 / 255, 1e-9);
    // Converting the HSL values back must reproduce the exact colour value.
    EXPECT_EQ(HSLToRGB(h, sat, l), 0xEAC291u);
    // Single pure channels and mixed values must also survive the round trip with no rounding
    // drift.
    for (uint32_t c : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x123456u, 0xD313D9u}) {
        RGBToHSL(c, h, sat, l);
        EXPECT_EQ(HSLToRGB(h, sat, l), c) << std::hex << c;
    }
}
