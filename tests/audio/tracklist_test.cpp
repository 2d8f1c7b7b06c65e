/*
 * Tests TTrackList, which picks files from a source item: a folder or playlist path followed by
 * "*" and a numeric flag that selects the mode. The tests cover how sources are listed and
 * ordered, the pick that is held between selecting and taking, repeat rules and their warnings,
 * series positions, background selections that post TTrackListSelected, and the state cache file
 * that carries remembered files to the next start. The fixture makes a scratch folder per test,
 * installs a fresh PlayerIni and registers a Reports object as the report window. Notices arrive
 * as posted events, so TearDown waits for selection threads and delivers posted events before
 * unregistering.
 */
#include "core/util/lookup3.h"
#include "audio/playlist/tracklist.h"
#include "audio/playlist/tracklist_state.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/components/component_stream.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_notice.h"

#include "test_env.h"
#include "wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace {

class Reports : public QObject
{
public:
    Reports()
    {
        // Each report notice adds its text to lines and each selection notice counts up selected;
        // event() falls back to QObject for anything the handlers do not take.
        FHandlers.On<orvanta::TReportNotice>([this](const orvanta::TReportNotice &n) { lines << n.Text; });
        FHandlers.On<TTrackListSelected>([this](const TTrackListSelected &) { ++selected; });
    }
    bool event(QEvent *e) override { return FHandlers.Dispatch(e) || QObject::event(e); }
    QStringList lines;
    int selected = 0;

private:
    orvanta::TNoticeHandlers FHandlers;
};

struct History : orvanta::TPlayedHistoryReader
{
    QVector<QPair<orvanta::TRepeatTrack, TDateTime>> entries;
    int Count() const override { return int(entries.size()); }
    void Entry(int i, orvanta::TRepeatTrack &t, TDateTime &ts) const override
    {
        t = entries[i].first;
        ts = entries[i].second;
    }
};

void touch(const QString &path)
{
    // Creates the parent folders and an empty file, which is enough for a track list to list it.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

class TrackList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = orvanta::test::makeScratchDir(
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        TrackListSelectState = 0;
        PlayerIni = new TPlayerIni;
        SetReportWindow(&reports);
        orvanta::ClearArtistSeparators();
    }
    void TearDown() override
    {
        tl.WaitForSelections();
        QCoreApplication::sendPostedEvents();
        SetReportWindow(nullptr);
        delete PlayerIni;
        PlayerIni = nullptr;
        TrackListSelectState = 0;
    }
    QString folder(const QStringList &names, const QString &sub = "src")
    {
        for (const QString &n : names)
            touch(dir + "/" + sub + "/" + n);
        return dir + "/" + sub;
    }
    QString dir;
    Reports reports;
    TTrackList tl;
};

} // namespace

TEST(Lookup3, PublishedValues)
{
    const char *s = "Four score and seven years ago";
    EXPECT_EQ(orvanta::hashLittle("", 0, 0), 0xdeadbeefu);
    // The expected values are fixed reference outputs; seeds 0 and 1 give different hashes of the
    // same 30 bytes.
    EXPECT_EQ(orvanta::hashLittle(s, 30, 0), 0x17770551u);
    EXPECT_EQ(orvanta::hashLittle(s, 30, 1), 0xcd628161u);
}

TEST_F(TrackList, SourcesListedInNaturalOrderOrPlaylistOrder)
{
    const QString src = folder({"track10.mp3", "Track2.mp3", "notes.txt", "sub/a1.mp3", "track1.ogg"});
    QStringList sl{"stale"};
    sl.clear();
    // Natural order ignores case and compares digits as numbers, giving track1, Track2, track10;
    // notes.txt is left out and with "*1" so is the subfolder.
    TTrackListCommon::LoadTrackList(src + "*1", sl);
    EXPECT_EQ(sl, (QStringList{src + "/track1.ogg", src + "/Track2.mp3", src + "/track10.mp3"}));
    sl.clear();
    // With "*5" the file in the subfolder is listed as well.
    TTrackListCommon::LoadTrackList(src + "/*5", sl);
    EXPECT_EQ(sl, (QStringList{src + "/sub/a1.mp3", src + "/track1.ogg", src + "/Track2.mp3", src + "/track10.mp3"}));

    QFile pl(dir + "/rock.m3u");
    ASSERT_TRUE(pl.open(QIODevice::WriteOnly));
    // The relative entry is resolved against the playlist's folder, the absolute one is kept, and
    // the header line and CRLF endings are skipped.
    pl.write("#EXTM3U\r\nz.mp3\r\n/abs/a.mp3\r\n");
    pl.close();
    sl = QStringList{"stale"};
    TTrackListCommon::LoadTrackList(dir + "/rock.m3u*10", sl);
    EXPECT_EQ(sl, (QStringList{dir + "/z.mp3", "/abs/a.mp3"}));

    sl = QStringList{"kept"};
    // A source that does not exist leaves the list as it was.
    TTrackListCommon::LoadTrackList(dir + "/missing*1", sl);
    EXPECT_EQ(sl, QStringList{"kept"});
    // The flags are part of the source hash, so one folder with two flags gives two entries.
    EXPECT_NE(TTrackListCommon::GetTrackListSourceHash(src + "*1"), TTrackListCommon::GetTrackListSourceHash(src + "*5"));
}

TEST_F(TrackList, ItemsWithoutFlagsAreNoTrackLists)
{
    const QString src = folder({"a.mp3"});
    // A plain path, an empty flag or a flag that is not accepted is no track list: no track comes
    // back and the item resolves to itself.
    for (const QString &item : {src, src + "*", src + "*123", src + "*1c", src + "*G"}) {
        EXPECT_EQ(tl.GetNextTrack(item, true, false), "") << item.toStdString();
        EXPECT_EQ(ResolveTrackListFile(tl, item), item);
    }
    EXPECT_EQ(ResolveTrackListFile(tl, src + "*0"), src + "/a.mp3");
}

TEST_F(TrackList, InOrderCursor)
{
    const QString src = folder({"1.mp3", "2.mp3", "3.mp3"});
    const QString fn = src + "*0";
    // With nothing selected yet, a peek returns the item itself.
    EXPECT_EQ(tl.PeekNextTrack(fn), fn); // nothing selected yet
    // Selecting without taking holds the file; the second argument true takes the held file, and
    // the next selection moves the cursor on, wrapping after the third file.
    EXPECT_EQ(tl.GetNextTrack(fn, false, false), src + "/1.mp3");
    EXPECT_TRUE(tl.TrackSelected(fn));
    EXPECT_EQ(tl.GetNextTrack(fn, true, false), src + "/1.mp3");
    EXPECT_EQ(tl.GetNextTrack(fn, false, false), src + "/2.mp3");
    EXPECT_EQ(tl.PeekNextTrack(fn), src + "/2.mp3");
    EXPECT_EQ(tl.GetNextTrack(fn, true, false), src + "/2.mp3");
    EXPECT_EQ(tl.GetPositionInList(fn), 2);
    EXPECT_EQ(tl.GetNextTrack(fn, true, false), src + "/3.mp3");
    EXPECT_EQ(tl.GetNextTrack(fn, true, false), src + "/1.mp3");
    tl.InvalidateTL(fn);
    EXPECT_FALSE(tl.TrackSelected(fn));

    // The remembered file disappears: the list is rebuilt and starts again at its first file.
    EXPECT_EQ(tl.GetNextTrack(fn, false, false), src + "/2.mp3");
    ASSERT_TRUE(QFile::remove(src + "/2.mp3"));
    // With the remembered file gone the list is rebuilt and starts again at its first file.
    EXPECT_EQ(tl.GetNextTrack(fn, true, false), src + "/1.mp3");
    EXPECT_EQ(tl.GetNextTrack(fn, true, false), src + "/3.mp3");
    EXPECT_TRUE(reports.lines.isEmpty()) << reports.lines.join("|").toStdString();
}

TEST_F(TrackList, RandomPickHeldUntilTaken)
{
    const QString src = folder({"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"});
    const QString fn = src + "*1";
    for (int round = 0; round < 20; ++round) {
        const QString first = tl.GetNextTrack(fn, false, false);
        ASSERT_TRUE(first.startsWith(src + "/"));
        EXPECT_TRUE(tl.TrackSelected(fn));
        // A random pick is held: repeated selections and peeks return it until it is taken.
        EXPECT_EQ(tl.GetNextTrack(fn, false, false), first);
        EXPECT_EQ(tl.PeekNextTrack(fn), first);
        EXPECT_EQ(tl.GetNextTrack(fn, true, false), first);
        EXPECT_FALSE(tl.TrackSelected(fn));
    }
    // Same folder, other flags: a separate entry with its own remembered track.
    const QString other = src + "*9";
    // The third argument true keeps the selection quiet (NoMsg).
    const QString pick = tl.GetNextTrack(other, false, true);
    EXPECT_TRUE(tl.TrackSelected(other));
    EXPECT_FALSE(tl.TrackSelected(fn));
    tl.PurgeTrackList(other);
    EXPECT_FALSE(tl.TrackSelected(other));
    EXPECT_FALSE(pick.isEmpty());
    EXPECT_TRUE(reports.lines.isEmpty()) << reports.lines.join("|").toStdString();
}

TEST_F(TrackList, RulesAndWarnings)
{
    const QString src = folder({"Alpha - One.mp3", "Beta - Two.mp3"});
    History history;
    // Alpha was played one minute ago, inside both 60-minute windows, and the reader disables
    // every Beta file.
    history.entries.push_back({{"Alpha", "One", "", src + "/Alpha - One.mp3", ""}, StationNow() - 1.0 / 1440});
    tl.SetPlayedHistory(&history);
    tl.SetReadTrackInfo([](TPlaylistEntry &e) { e.DisableSong = e.Filename.contains("Beta"); });
    PlayerIni->DoNotRepeatArtist = PlayerIni->DoNotRepeatTrack = true;
    PlayerIni->DoNotRepeatArtistTime = PlayerIni->DoNotRepeatTrackTime = 60;

    // Every file refused (one disabled, one played a minute ago): a file all the same, with the warning.
    const QString fn = src + "*1";
    EXPECT_FALSE(tl.GetNextTrack(fn, false, false).isEmpty());
    ASSERT_EQ(reports.lines.size(), 1);
    EXPECT_EQ(reports.lines[0], "TrackList warning: Unadbe to find suitable track [fts]; selecting a random track. "
                                "Please check repeat protection rules. [" + fn + "]");
    // The warning of the held pick is reported again when it is taken; NoMsg keeps it quiet.
    tl.GetNextTrack(fn, false, true);
    EXPECT_EQ(reports.lines.size(), 1);
    tl.GetNextTrack(fn, true, false);
    EXPECT_EQ(reports.lines.size(), 2);
    // The next selection runs the weighted pass, whose warning has another text.
    tl.GetNextTrack(fn, true, false); // weighted pass now
    ASSERT_EQ(reports.lines.size(), 3);
    EXPECT_TRUE(reports.lines[2].startsWith("TrackList warning: Unable to find suitable track; selecting a random track."));

    // Ignoring repeats lets the recent file through; the disabled one stays out.
    reports.lines.clear();
    const QString ignore = src + "*9";
    // With the "*9" flag repeats are ignored, so Alpha passes every time while the disabled Beta
    // never does.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(tl.GetNextTrack(ignore, true, false), src + "/Alpha - One.mp3");
    EXPECT_TRUE(reports.lines.isEmpty()) << reports.lines.join("|").toStdString();

    // With the artist rule off only the file rule remains, which a played file still fails.
    PlayerIni->DoNotRepeatTrack = false;
    PlayerIni->DoNotRepeatArtist = false;
    tl.PurgeTrackList(fn);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(tl.GetNextTrack(fn, true, false), src + "/Alpha - One.mp3");
    EXPECT_TRUE(reports.lines.isEmpty()) << reports.lines.join("|").toStdString();
}

TEST_F(TrackList, SeriesAndPositions)
{
    const QString src = folder({"1.mp3", "2.mp3", "3.mp3", "4.mp3", "5.mp3"});
    const QString fn = src + "*10";
    // A source that has not been loaded has no position to set.
    EXPECT_FALSE(tl.SetPositionInList(fn, 1)); // not cached yet
    // A series with "*10" returns the same file until AdvanceSeries moves it on.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tl.GetNextTrack(fn, true, false), src + "/1.mp3");
    tl.AdvanceSeries(fn);
    EXPECT_FALSE(tl.TrackSelected(fn));
    EXPECT_EQ(tl.GetNextTrack(fn, true, false), src + "/2.mp3");
    EXPECT_TRUE(tl.SetPositionInList(fn, 7));
    EXPECT_TRUE(tl.TrackSelected(fn));
    EXPECT_EQ(tl.GetPositionInList(fn), 2);
    EXPECT_EQ(tl.GetNextTrack(fn, true, false), src + "/3.mp3");
    // A negative position is refused.
    EXPECT_FALSE(tl.SetPositionInList(fn, -1));
    EXPECT_TRUE(tl.SetPositionInList(fn, 4));
    tl.AdvanceSeries(fn); // wraps
    EXPECT_EQ(tl.GetNextTrack(fn, false, false), src + "/1.mp3");
    // Another flag of the same folder has its own entry, which has no position yet.
    EXPECT_EQ(tl.GetPositionInList(src + "*0"), 0);
    EXPECT_EQ(tl.GetAnyTrack(src + "*1"), src + "/1.mp3");
}

TEST_F(TrackList, EmptySourceAndShutdown)
{
    QDir().mkpath(dir + "/empty");
    const QString fn = dir + "/empty*1";
    // An empty source gives no track and reports once for these two calls.
    EXPECT_EQ(tl.GetNextTrack(fn, true, false), "");
    EXPECT_EQ(tl.GetNextTrack(fn, true, true), "");
    EXPECT_EQ(reports.lines, QStringList{"TrackList: source is empty (" + dir + "/empty)"});
    // GetAnyTrack returns the item itself when the source has no file.
    EXPECT_EQ(tl.GetAnyTrack(fn), fn);
    EXPECT_EQ(tl.GetNextTrack(fn, true, false), ""); // an empty list is loaded again every time
    EXPECT_EQ(reports.lines.size(), 2);

    const QString src = folder({"a.mp3"});
    EXPECT_EQ(tl.GetNextTrack(src + "*0", false, false), src + "/a.mp3");
    // Select state 2 makes every selection return nothing and GetAnyTrack return the item; the
    // state stays 2.
    TrackListSelectState = 2;
    EXPECT_EQ(tl.GetNextTrack(src + "*0", true, false), "");
    EXPECT_EQ(tl.GetAnyTrack(src + "*0"), src + "*0");
    EXPECT_EQ(TrackListSelectState.load(), 2);
}

TEST_F(TrackList, BackgroundSelectionPostsAndHoldsTheChoice)
{
    const QString src = folder({"a.mp3", "b.mp3", "c.mp3", "d.mp3"});
    const QString fn = src + "*1";
    // Selects on a worker thread and posts TTrackListSelected to reports; settleUntil delivers
    // posted events until one arrives or 10 s pass.
    tl.GetNextTrackThrd(&reports, fn, false, false);
    orvanta::test::settleUntil([&] { return reports.selected != 0; }, 10000);
    ASSERT_EQ(reports.selected, 1);
    ASSERT_TRUE(tl.TrackSelected(fn));
    const QString chosen = tl.GetNextTrack(fn, false, false);
    EXPECT_EQ(tl.GetNextTrack(fn, true, false), chosen);

    // Many selections of two sources at once from worker threads and the main thread.
    const QString other = folder({"e.mp3", "f.mp3"}, "other") + "*5";
    for (int i = 0; i < 16; ++i)
        tl.GetNextTrackThrd(&reports, i % 2 ? fn : other, i % 3 == 0, true);
    std::set<QString> seen;
    for (int i = 0; i < 50; ++i)
        seen.insert(tl.GetNextTrack(fn, true, true));
    tl.WaitForSelections();
    QCoreApplication::sendPostedEvents();
    // One selection earlier plus sixteen now gives 17 notices.
    EXPECT_EQ(reports.selected, 17);
    // 50 random takes from four files are expected to reach every one of them.
    EXPECT_EQ(seen.size(), 4u);
    // No lock of the list is left held after all threads are done.
    EXPECT_EQ(tl.TLCSLockCount(), 0);
}

TEST_F(TrackList, PeriodicStateSaveWritesOnlyWhatChanged)
{
    DataFolder = dir + "/data/";
    const QString src = folder({"1.mp3", "2.mp3", "3.mp3"});
    const QString inOrder = src + "*0";
    const QString file = TTrackListCommon::TrackListCacheFile();
    const auto periodicSave = [this] {
        tl.SaveState(true);
        QDeadlineTimer deadline(10000);
        // SaveState(true) saves in the background; this waits up to 10 s for it to finish.
        while (tl.StateSaveRunning() && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_FALSE(tl.StateSaveRunning());
    };
    const QDateTime old = QDateTime::fromSecsSinceEpoch(978307200); // 2001-01-01
    // Sets the cache file's time far in the past, so any later write shows up as a newer
    // modification time.
    const auto backdate = [&] {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    };
    EXPECT_EQ(tl.GetNextTrack(inOrder, true, false), src + "/1.mp3");
    periodicSave();
    ASSERT_TRUE(QFile::exists(file));
    backdate();

    periodicSave(); // nothing changed: the file is left alone
    EXPECT_EQ(QFileInfo(file).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    EXPECT_EQ(tl.GetNextTrack(inOrder, true, false), src + "/2.mp3");
    periodicSave(); // a new remembered file: written
    EXPECT_NE(QFileInfo(file).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    QFile::remove(file);
    periodicSave(); // a file removed behind our back is written again
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(TrackList, StateCacheKeepsRememberedFiles)
{
    DataFolder = dir + "/data/";
    const QString src = folder({"1.mp3", "2.mp3", "3.mp3"});
    const QString inOrder = src + "*0", series = src + "*10";
    EXPECT_EQ(tl.GetNextTrack(inOrder, true, false), src + "/1.mp3");
    EXPECT_EQ(tl.GetNextTrack(series, true, false), src + "/1.mp3");
    tl.AdvanceSeries(series);
    tl.AdvanceSeries(series);

    tl.SaveState(true);  // a background save...
    // The final save waits for the background one, then sets select state 2, after which selecting
    // returns nothing; the earlier file is kept as ".bak".
    tl.SaveState(false); // ...which the final save waits for, so the final state is the one kept
    EXPECT_EQ(TrackListSelectState.load(), 2);
    EXPECT_EQ(tl.GetNextTrack(inOrder, true, false), "");
    ASSERT_TRUE(QFile::exists(TTrackListCommon::TrackListCacheFile()));
    ASSERT_TRUE(QFile::exists(TTrackListCommon::TrackListCacheFile() + ".bak"));

    // Next start: the remembered files carry over; the lists themselves are loaded again.
    TrackListSelectState = 0;
    {
        TTrackList next;
        next.LoadState();
        // After LoadState nothing is held, but the remembered files are: the in-order source moves
        // past 1.mp3, and the series, advanced twice from 1.mp3, resumes at 3.mp3.
        EXPECT_FALSE(next.TrackSelected(inOrder));
        EXPECT_EQ(next.GetNextTrack(inOrder, true, false), src + "/2.mp3");
        EXPECT_EQ(next.GetNextTrack(series, false, false), src + "/3.mp3");
    }

    // Sources unused for more than 14 days are forgotten; a damaged file falls back on its ".bak".
    TTrackListState state;
    // Two entries remembering 2.mp3: one last used 15 days ago, one 13 days ago.
    for (const auto &[key, daysAgo] : {std::pair{inOrder, 15.0}, std::pair{series, 13.0}}) {
        TTrackListStateItem *it = state.C()->Add();
        it->Src = key;
        it->D = StationNow() - daysAgo;
        it->LastFN = src + "/2.mp3";
    }
    ASSERT_TRUE(SaveSettingsFile(&state, TTrackListCommon::TrackListCacheFile()).ok());
    {
        QFile f(TTrackListCommon::TrackListCacheFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("object garbage");
    }
    TTrackList later;
    later.LoadState();
    // The 15-day source is forgotten and starts at 1.mp3, while the series returns its remembered
    // 2.mp3.
    EXPECT_EQ(later.GetNextTrack(inOrder, false, false), src + "/1.mp3");
    EXPECT_EQ(later.GetNextTrack(series, false, false), src + "/2.mp3");
    // DataFolder is a global, so it is reset for the following tests.
    DataFolder.clear();
}
