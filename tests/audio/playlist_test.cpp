/*
 * Google Test cases that check the playlist model, its undo points, the playback queue, background
 * track-info loading and M3U saving. Most tests build a TPlaylist from bare file names and compare
 * the resulting name order, item fields or written file bytes. The helpers names and fill convert
 * a playlist to and from a plain list of FN strings. FakePlaylistPlayer is attached through
 * SetPlayback as the playlist's player and reports whatever values a test assigns. Tests that
 * write scratch files or wait on background loading with settleUntil depend on their step order:
 * files and ".state" entries must exist before the insert that reads them.
 */
#include "audio/playback/playbackqueue.h"
#include "test_files.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/playlist_m3u.h"
#include "audio/playlist/trackinfoloader.h"
#include "audio/playlist/tracklist.h"
#include "audio/playlist/undo_memory.h"

#include "core/items/ov_macros.h"
#include "core/items/ov_playliststate.h"
#include "core/util/ansi_text.h"

#include "test_env.h"
#include "wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

namespace {

// Reads FN of every item from index 0 to Count()-1, so comparing the result checks both which
// items exist and their order.
QStringList names(const TPlaylist &p)
{
    QStringList out;
    for (int i = 0; i < p.Count(); ++i)
        out << p.GetPlaylistItem(i)->FN;
    return out;
}

// Appends each name with one default TPlaylistAddParams; the tests expect a default Position to
// add at the end, so fill with a, b gives a, b.
void fill(TPlaylist &p, const QStringList &fns)
{
    TPlaylistAddParams a;
    for (const QString &f : fns)
        p.AddTrack(f, a);
}

// Player double whose overrides return its public fields unchanged, so a test steers what the
// playlist sees of playback (next track, last started index, repeat mode, queue) by assigning
// fields. changes counts PlaylistChanged notifications.
struct FakePlaylistPlayer : TPlaylistPlayer
{
    TPlaylist *current = nullptr;
    TPlaylistItem *next = nullptr;
    int lastStarted = -1;
    int origIndex = -1;
    const TPlaylistItem *origItem = nullptr;
    bool repeatList = false;
    TPlaybackQueue queue;
    int changes = 0;
    TPlaylist *CurrentPlaylist() const override { return current; }
    TPlaylistItem *NextTrack() const override { return next; }
    int LastStartedIndex() const override { return lastStarted; }
    void SetLastStartedIndex(int i) override { lastStarted = i; }
    int LastStartedOriginalIndex() const override { return origIndex; }
    const TPlaylistItem *LastStartedOriginalItem() const override { return origItem; }
    bool RepeatList() const override { return repeatList; }
    // The override is const, but callers get a mutable queue, so the const_cast lets the playlist
    // add to or clear the member queue.
    TPlaybackQueue *PlaybackQueue() const override { return const_cast<TPlaybackQueue *>(&queue); }
    void PlaylistChanged(TPlaylist *) override { ++changes; }
    void NextTrackUpdated() override {}
    // Returns null unless a test assigns trackList, as the loader test does.
    TTrackListBase *TrackList() const override { return trackList; }
    TTrackListBase *trackList = nullptr;
};

} // namespace

TEST(Playlist, AddTrackPositionsAndItems)
{
    TPlaylist p;
    fill(p, {"a", "b"});
    TPlaylistAddParams at;
    // Position 5 is past the end of a two-item list, and the expected order shows "c" appended
    // last.
    at.Position = 5;
    p.AddTrack("c", at);
    at.Position = 0;
    p.AddTrack("top", at);
    at.Position = 2;
    // Position 2 in top, a, b, c inserts before b; a ".comment" name is kept as an item but
    // reports not playable.
    p.AddTrack("x.comment", at);
    EXPECT_EQ(names(p), (QStringList{"top", "a", "x.comment", "b", "c"}));
    EXPECT_FALSE(p.GetPlaylistItem(2)->Playable());
    // A negative position throws std::out_of_range, and so does reading index 5 when Count() is 5;
    // neither changes the count.
    at.Position = -2;
    EXPECT_THROW(p.AddTrack("bad", at), std::out_of_range);
    EXPECT_THROW(p.GetPlaylistItem(5), std::out_of_range);
    EXPECT_EQ(p.Count(), 5);

    TPlaylistItem *it = p.GetPlaylistItem(1);
    // -1 is the duration of an item that has not been read yet.
    EXPECT_EQ(it->T.Duration, -1);
    it->T.Duration = 10000;
    it->T.CueIn = 1000;
    // GetDuration subtracts the cue-in: 10000 - 1000 = 9000; once CueOut is set it measures from
    // CueIn to CueOut instead: 5000 - 1000 = 4000.
    EXPECT_EQ(it->GetDuration(), 9000);
    it->CueOut = 5000;
    EXPECT_EQ(it->GetDuration(), 4000);
    TPlaylistItem pause;
    pause.FN = "pause #45";
    // A "pause #N" name is expected to last N seconds, so "#45" gives 45000 ms without any
    // Duration being set.
    EXPECT_EQ(pause.GetDuration(), 45000);
    // Item ids grow in creation order, and GetItemById finds an item in the list by its id.
    EXPECT_GT(pause.ItemId, it->ItemId);
    EXPECT_EQ(p.GetItemById(it->ItemId), it);
}

TEST(Playlist, InsertTracksWithStateFileAndFailures)
{
    const QString dir = orvanta::test::makeScratchDir("playlist_insert");
    TPlaylist p;
    fill(p, {"0", "1", "2", "3"});
    // Four entries: a stream with an "#EXTINF" title and three relative names, which are resolved
    // against the playlist's folder.
    writeFile(dir + "/show.m3u8", "#EXTM3U\r\n#EXTINF:5,Stream\r\nhttp://s/x\r\nb.mp3\r\nc.mp3\r\nd.mp3\r\n");
    // One state per entry, with CueIn values 100, 200, 300 and 400, and each marked played.
    QList<orvanta::PlaylistItemState> states(4);
    for (int i = 0; i < 4; ++i) {
        states[i].CueIn = 100 * (i + 1);
        states[i].Played = true;
    }
    ASSERT_TRUE(orvanta::savePlaylistState(dir + "/show.m3u8", states).isEmpty());

    TPlaylistAddParams a;
    // Position 3 puts the inserted block before the existing "3"; lfLoadPlayed makes the insert
    // apply the Played marks from the ".state".
    a.Position = 3;
    a.LoadFlags = lfLoadPlayed;
    // InsertTracks returns the number of items inserted.
    EXPECT_EQ(p.InsertTracks(dir + "/show.m3u8", a), 4);
    EXPECT_EQ(names(p), (QStringList{"0", "1", "2", "http://s/x", dir + "/b.mp3", dir + "/c.mp3", dir + "/d.mp3", "3"}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.GetPlaylistItem(3 + i)->CueIn, 100 * (i + 1));
        EXPECT_TRUE(p.GetPlaylistItem(3 + i)->Played);
    }
    // Only the inserted rows take state values; the existing "3", now at row 7, stays unplayed.
    EXPECT_FALSE(p.GetPlaylistItem(7)->Played);
    EXPECT_EQ(p.GetPlaylistItem(3)->BroadcastTitle, "Stream"); // a stream keeps its "#EXTINF" title

    // A ".state" with another count is ignored.
    states.append(orvanta::PlaylistItemState{});
    ASSERT_TRUE(orvanta::savePlaylistState(dir + "/show.m3u8", states).isEmpty());
    TPlaylist q;
    // The ".state" now holds five entries for four tracks, so CueIn keeps its default of -1.
    EXPECT_EQ(q.InsertTracks(dir + "/show.m3u8", a), 4);
    EXPECT_EQ(q.GetPlaylistItem(1)->CueIn, -1);

    // Unreadable files change nothing.
    writeFile(dir + "/big.m3u", QByteArray(20971521, '\n'));
    for (const QString &f : {dir + "/missing.m3u", dir + "/big.m3u"}) {
        // Both failures return -1 and leave the eight rows untouched.
        EXPECT_EQ(p.InsertTracks(f, a), -1);
        EXPECT_EQ(p.Count(), 8);
    }

    // A folder name ending in "/" is inserted shuffled; relative names go under UserDir.
    for (int i = 0; i < 12; ++i)
        writeFile(QStringLiteral("%1/f/%2.mp3").arg(dir).arg(i, 2, 10, QChar('0')), "x");
    TPlaylistAddParams folder;
    folder.IsFolder = true;
    folder.UserDir = dir + "/";
    TPlaylist r;
    EXPECT_EQ(r.InsertTracks("f/", folder), 12);
    // The folder's files come back shuffled, so the test sorts a copy before checking the first
    // name.
    QStringList got = names(r), sorted = got;
    sorted.sort();
    EXPECT_EQ(sorted.first(), dir + "/f/00.mp3");
    EXPECT_EQ(r.GetPlaylistItem(0)->BroadcastTitle, "");
    // An absolute path stays where it is, a leading backslash still means the user folder.
    folder.UserDir = QStringLiteral("/nonexistent/user/");
    TPlaylist abs;
    EXPECT_EQ(abs.InsertTracks(dir + "/f/", folder), 12);
    folder.UserDir = dir + "/";
    // "\\f/" has a leading backslash and resolves under UserDir, adding another 12 items.
    EXPECT_EQ(abs.InsertTracks("\\f/", folder), 12);

    TPlaylist direct;
    TPlaylistAddParams d;
    // With PlaylistDirectInput, the string itself is the list text, one name per line, and no file
    // is read.
    d.PlaylistDirectInput = true;
    EXPECT_EQ(direct.InsertTracks("a.mp3\nb.mp3", d), 2);
    EXPECT_EQ(names(direct), (QStringList{"a.mp3", "b.mp3"}));
}

// Every field an undo point restores, one line per item.
std::string undoState(const TPlaylist &p)
{
    QStringList out;
    for (int i = 0; i < p.Count(); ++i) {
        const TPlaylistItem &it = *p.GetPlaylistItem(i);
        // The multi-argument arg fills %1 to %5, and each later arg fills the next free marker.
        // The isNull flag separates a null title from an empty one, because undo must restore that
        // difference too.
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                   .arg(it.FN, it.T.Title, it.T.Artist, it.T.OVField[2], it.TrackTitle)
                   .arg(it.CueIn)
                   .arg(it.Scheduled)
                   .arg(it.T.Duration)
                   .arg(it.T.Title.isNull());
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

TEST(Playlist, UndoAfterSortAndPasteRestoresEachPointExactly)
{
    TPlaylist p;
    fill(p, {"c.mp3", "a.mp3", "d.mp3", "b.mp3"});
    for (int i = 0; i < p.Count(); ++i) {
        TPlaylistItem *it = p.GetPlaylistItem(i);
        it->T.Title = QStringLiteral("Title %1").arg(i);
        it->T.Duration = 1000 * (i + 1);
        it->CueIn = 10 * i;
    }
    // Orders items by FN; the int argument is ignored.
    const auto byName = [](int, const TPlaylistItem &a, const TPlaylistItem &b) { return a.FN.compare(b.FN); };
    const std::string loaded = undoState(p);

    // The sort takes an undo point, so the loaded state becomes the first point. Sorting with
    // direction 1 gives a, b, c, d, while -1 in the later tests gives descending order.
    p.SortList(0, 1, byName);
    // Changes after an undo point belong to the next one, whichever field they touch. Row 1 is the row pasted
    // last, whose title is null.
    struct Change
    {
        int Row;
        std::function<void(TPlaylistItem &)> Apply;
    };
    // Each inner list is applied to the rows before the next state is recorded. Rows shift as each
    // paste lands at row 1, which is why step 4 can reach row 4.
    const std::vector<std::vector<Change>> steps = {
        {{0, [](TPlaylistItem &it) { it.T.Title = QStringLiteral("Retitled"); }},
         {2, [](TPlaylistItem &it) { it.Scheduled = true; }}},
        {{1, [](TPlaylistItem &it) { it.T.Title = QStringLiteral(""); }},
         {3, [](TPlaylistItem &it) { it.TrackTitle = QStringLiteral("Shown"); }}},
        {{2, [](TPlaylistItem &it) { it.T.OVField[2] = QStringLiteral("x"); }}},
        {{4, [](TPlaylistItem &it) { it.CueIn = 1234; }}},
    };
    std::vector<std::string> points{loaded};
    for (std::size_t k = 0; k < steps.size(); ++k) {
        for (const Change &c : steps[k])
            c.Apply(*p.GetPlaylistItem(c.Row));
        // This state is what the paste's undo point must bring back.
        points.push_back(undoState(p));
        // A paste: its undo point, then the pasted row.
        p.AddUndo();
        TPlaylistAddParams a;
        a.Position = 1;
        p.AddTrack(QStringLiteral("pasted%1.mp3").arg(k), a);
    }
    const std::string last = undoState(p);
    // Walks the recorded states newest first, one Undo each, and stops if either the states or the
    // undo points run out.
    for (auto point = points.rbegin(); point != points.rend() && p.CanUndo(); ++point) {
        p.Undo();
        EXPECT_EQ(undoState(p), *point) << "undo back to point " << (points.rend() - point) - 1;
    }
    // Exactly five undo points exist: the sort plus four pastes.
    EXPECT_FALSE(p.CanUndo());
    EXPECT_NE(undoState(p), last);

    // A restored item changed and marked again comes back with the change.
    p.GetPlaylistItem(0)->T.Title = QStringLiteral("After undo");
    const std::string changed = undoState(p);
    p.AddUndo();
    p.GetPlaylistItem(0)->T.Title = QStringLiteral("Later");
    p.Undo();
    EXPECT_EQ(undoState(p), changed);
}

TEST(Playlist, UndoRelocateAndClear)
{
    TPlaylist p;
    fill(p, {"A", "B", "C", "D", "E"});
    // Takes an undo point before each of six appends.
    for (int i = 0; i < 6; ++i) {
        p.AddUndo();
        TPlaylistAddParams a;
        p.AddTrack(QString::number(i), a);
    }
    const int firstId = p.GetPlaylistItem(0)->ItemId;
    int undone = 0;
    while (p.CanUndo()) {
        p.Undo();
        ++undone;
    }
    // Only five steps back are reachable: "0" is still in the list, so the point taken before the
    // first append is gone.
    EXPECT_EQ(undone, 5);
    EXPECT_EQ(names(p), (QStringList{"A", "B", "C", "D", "E", "0"}));
    // Restored items are new objects with new ids, and no current track survives the restore.
    EXPECT_NE(p.GetPlaylistItem(0)->ItemId, firstId);
    EXPECT_EQ(p.CurrentTrack(), nullptr);
    p.DelTrack(5);

    // Moves C and D up one row: A, B, C, D, E becomes A, C, D, B, E.
    p.Relocate({2, 3}, -1);
    EXPECT_EQ(names(p), (QStringList{"A", "C", "D", "B", "E"}));
    // Row 0 cannot move up, so nothing changes.
    p.Relocate({0}, -1);
    // With indices given as 3, 1 the test expects the order to stay as it is.
    p.Relocate({3, 1}, 1);
    EXPECT_EQ(names(p), (QStringList{"A", "C", "D", "B", "E"}));

    p.SortList(0, -1, [](int, const TPlaylistItem &a, const TPlaylistItem &b) { return a.FN.compare(b.FN); });
    EXPECT_EQ(names(p), (QStringList{"E", "D", "C", "B", "A"}));
    // The sort took its own undo point, so one Undo restores the pre-sort order.
    p.Undo();
    EXPECT_EQ(names(p), (QStringList{"A", "C", "D", "B", "E"}));

    p.ClearPlaylist(cfAbove); // no current track: nothing
    EXPECT_EQ(p.Count(), 5);
    p.SetCurrentTrack(p.GetPlaylistItem(3));
    EXPECT_EQ(p.CurrentTrackIndex(), 3);
    // cfAbove removes every row above the current B at index 3 (A, C and D), leaving B, E; cfBelow
    // then removes E.
    p.ClearPlaylist(cfAbove);
    EXPECT_EQ(names(p), (QStringList{"B", "E"}));
    p.ClearPlaylist(cfBelow);
    EXPECT_EQ(names(p), (QStringList{"B"}));
    p.ClearPlaylist(cfAll);
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.CurrentTrack(), nullptr);
}

TEST(Playlist, ReorderTakesOnlyAWholeOrder)
{
    TPlaylist p;
    fill(p, {"A", "B", "C", "D"});
    const QStringList before = names(p);
    // Each order is refused: empty, too short, too long, duplicated, out of range or negative.
    const std::vector<std::vector<int>> bad = {{}, {0, 1, 2}, {0, 1, 2, 3, 0}, {0, 1, 1, 3}, {0, 1, 2, 4}, {-1, 1, 2, 3}};
    for (const auto &order : bad) {
        EXPECT_FALSE(p.Reorder(order)) << order.size();
        EXPECT_EQ(names(p), before);
    }
    // A refused order leaves no undo point behind.
    EXPECT_FALSE(p.CanUndo()) << "a refused order took an undo point";
    // Row i takes old item order[i]: 3, 0, 2, 1 picks D, A, C, B.
    EXPECT_TRUE(p.Reorder({3, 0, 2, 1}));
    EXPECT_EQ(names(p), (QStringList{"D", "A", "C", "B"}));
    p.Undo();
    EXPECT_EQ(names(p), before);
}

TEST(Playlist, LargeListUndoPointUsesMemoryMadeReady)
{
    namespace undomem = orvanta::playlistundo;
    // The row count makes the items take more than three kLargeBlock blocks, plus a few rows.
    const int rows = int(3 * undomem::kLargeBlock / sizeof(TPlaylistItem)) + 7;
    std::string loaded;
    {
        TPlaylist p;
        // Items are added inside an update block, so EndUpdate reports one change for the whole
        // load.
        p.BeginUpdate();
        for (int i = 0; i < rows; ++i) {
            auto it = std::make_unique<TPlaylistItem>();
            it->FN = QStringLiteral("/m/%1.mp3").arg(i, 6, 10, QLatin1Char('0'));
            it->T.Title = QStringLiteral("Title %1").arg(i);
            p.AddItem(std::move(it));
        }
        int shown = 0;
        p.OnPlaylistChange = [&shown] { ++shown; }; // bound to a view
        p.EndUpdate(false);
        EXPECT_EQ(shown, 1);
        // Waits until background preparation of spare undo memory has finished before checking how
        // much is ready.
        undomem::WaitIdle();
        const std::size_t block = rows * sizeof(TPlaylistItem);
        ASSERT_GE(undomem::SpareBytes(), block) << "no memory was made ready for the list's first undo point";

        loaded = undoState(p);
        p.OnPlaylistChange = nullptr; // no new spare is asked for after the sort
        p.SortList(0, -1, [](int, const TPlaylistItem &a, const TPlaylistItem &b) { return a.FN.compare(b.FN); });
        EXPECT_EQ(p.GetPlaylistItem(0)->FN, QStringLiteral("/m/%1.mp3").arg(rows - 1, 6, 10, QLatin1Char('0')));
        // The sort's undo point used the prepared spare, so less than one block is left spare.
        EXPECT_LT(undomem::SpareBytes(), block) << "the undo point did not take the spare";
        p.Undo();
        EXPECT_EQ(undoState(p), loaded);
    }
    // The block's memory outlives the list as the spare for the next one.
    EXPECT_GE(undomem::SpareBytes(), rows * sizeof(TPlaylistItem));
}

TEST(Playlist, ScheduledItemsAndPlayedRemoval)
{
    TPlaylist p;
    FakePlaylistPlayer player;
    player.current = &p;
    p.SetPlayback(&player);
    // m0 and m1 are plain rows; e1a to e1c form event 1 and e2a, e2b form event 2.
    fill(p, {"m0", "e1a", "e1b", "e1c.comment", "e2a", "e2b", "m1"});
    auto sched = [&](int i, int ev, bool played) {
        p.GetPlaylistItem(i)->Scheduled = true;
        p.GetPlaylistItem(i)->EventId = ev;
        p.GetPlaylistItem(i)->Played = played;
    };
    sched(1, 1, true);
    sched(2, 1, true);
    sched(3, 1, false); // a comment counts as done
    sched(4, 2, true);
    sched(5, 2, false); // event 2 still has an unplayed item
    EXPECT_TRUE(p.CheckHasUnplayedScheduledTracks());
    // The last started row is m1 at index 6.
    player.lastStarted = 6;
    // Event 1 is fully done, so its three rows go. The last started index moves from 6 to 3 to
    // keep pointing at m1.
    const TScheduleDelRes r = p.ClearScheduledTracks(stPlayed);
    EXPECT_EQ(names(p), (QStringList{"m0", "e2a", "e2b", "m1"}));
    EXPECT_FALSE(r.PlayingDeleted);
    EXPECT_EQ(player.lastStarted, 3);

    // The current track keeps its event alive.
    p.GetPlaylistItem(2)->Played = true;
    p.SetCurrentTrack(p.GetPlaylistItem(2));
    p.ClearScheduledTracks(stPlayed);
    EXPECT_EQ(p.Count(), 4);
    // stAll removes both e2 rows; e2a lay before the playing e2b, giving DeletedBeforePlaying of
    // 1.
    const TScheduleDelRes all = p.ClearScheduledTracks(stAll);
    EXPECT_EQ(names(p), (QStringList{"m0", "m1"}));
    EXPECT_TRUE(all.PlayingDeleted);
    EXPECT_EQ(all.DeletedBeforePlaying, 1);
    EXPECT_FALSE(p.CheckHasUnplayedScheduledTracks());

    // Played items go in queue mode, but never the next one or a queued one.
    p.SetQueueMode(true);
    TPlaylistItem *m0 = p.GetPlaylistItem(0);
    m0->Played = true;
    player.origItem = m0;
    player.origIndex = 7;
    player.next = m0;
    // m0 is played and was last started, but as the player's next track it must stay.
    EXPECT_FALSE(p.RemovePlayedTrack());
    player.next = nullptr;
    player.queue.Add(&p, m0);
    // A queued item is kept as well.
    EXPECT_FALSE(p.RemovePlayedTrack());
    player.queue.Clear();
    player.repeatList = true;
    // With list repeat on, nothing is removed.
    EXPECT_FALSE(p.RemovePlayedTrack());
    player.repeatList = false;
    // With none of those blocks left, m0 is removed and only m1 remains.
    EXPECT_TRUE(p.RemovePlayedTrack());
    EXPECT_EQ(names(p), QStringList{"m1"});

    // A scheduled block's expiry is cleared from its first item on.
    TPlaylist e;
    fill(e, {"a", "b", "c", "d"});
    for (int i = 0; i < 3; ++i)
        e.GetPlaylistItem(i)->Expires = i < 2 ? 5.0 : 6.0;
    // Clears the expiry of item 0 and of the following item with the same 5.0; item 2's 6.0 starts
    // another block and is kept.
    e.ResetSchedulerExpires(0);
    EXPECT_EQ(e.GetPlaylistItem(1)->Expires, 0);
    EXPECT_EQ(e.GetPlaylistItem(2)->Expires, 6.0);
    // An index past the end throws std::out_of_range.
    EXPECT_THROW(e.ResetSchedulerExpires(9), std::out_of_range);
}

TEST(Playlist, ChangesAreCoalesced)
{
    TPlaylist p;
    FakePlaylistPlayer player;
    p.SetPlayback(&player);
    int changes = 0, loads = 0;
    p.OnPlaylistChange = [&] { ++changes; };
    p.OnStartInfoLoad = [&](TPlaylist *) { ++loads; };
    p.BeginUpdate();
    fill(p, {"a", "b", "c"});
    // Three adds inside the update give one change callback and one PlaylistChanged on the player.
    p.EndUpdate(false);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(player.changes, 1);
    EXPECT_TRUE(p.InfoLoadPending());
    // A further add outside the batch still leads to only one info load start, as the wait below
    // shows.
    fill(p, {"d"});
    orvanta::test::settleUntil([&] { return loads != 0; }, 2000);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(p.InfoLoadState(), lsLoading);
    // An update with index -1 moves the state from lsLoading to lsLoaded; SetInfoLoadStateDone
    // then sets lsDone.
    p.InfoLoadTrackUpdated(-1);
    EXPECT_EQ(p.InfoLoadState(), lsLoaded);
    p.SetInfoLoadStateDone(false);
    EXPECT_EQ(p.InfoLoadState(), lsDone);
    EXPECT_TRUE(TPlaylist::AllPlaylists().contains(&p));
}

TEST(PlaybackQueue, Table)
{
    TPlaylist a, b;
    fill(a, {"a0", "a1", "a2", "a3"});
    fill(b, {"b0"});
    for (int i = 1; i <= 2; ++i) {
        a.GetPlaylistItem(i)->EventId = 7;
        a.GetPlaylistItem(i)->Scheduled = true;
    }
    TPlaybackQueue q;
    int changes = 0;
    q.OnChange = [&] { ++changes; };
    // An empty queue does not report scheduled-only entries.
    EXPECT_FALSE(q.QueuedScheduledOnly());
    q.Add(&b, b.GetPlaylistItem(0));
    // This scheduled entry goes to the front, ahead of the earlier b0.
    q.AddScheduled(&a, 0, true, true);
    EXPECT_EQ(q.GetItem(0).Item, a.GetPlaylistItem(0));
    // Queues a1 and a2 (all of event 7) after the scheduled a0 and before b0, giving a0, a1, a2,
    // b0 with one change per call, three in all.
    q.AddScheduled(&a, 1, true, false); // whole block of event 7, after the scheduled entries
    ASSERT_EQ(q.Count(), 4);
    EXPECT_EQ(q.GetItem(1).Item, a.GetPlaylistItem(1));
    EXPECT_EQ(q.GetItem(2).Item, a.GetPlaylistItem(2));
    EXPECT_EQ(q.GetItem(3).Playlist, &b);
    EXPECT_FALSE(q.QueuedScheduledOnly());
    EXPECT_EQ(changes, 3);

    q.SetPause(true);
    // While paused, Get yields no item, the queue is not active, and scheduled adds are ignored.
    EXPECT_EQ(q.Get(false).Item, nullptr);
    EXPECT_FALSE(q.ActiveQueue());
    q.AddScheduled(&a, 3, false, true); // paused: nothing
    EXPECT_EQ(q.Count(), 4);
    q.SetPause(false);
    // Get(true) returns the front entry and takes it out, leaving 3.
    EXPECT_EQ(q.Get(true).Item, a.GetPlaylistItem(0));
    EXPECT_EQ(q.Count(), 3);

    // A null item removes every entry of playlist a, leaving only b0.
    q.Delete(&a, nullptr);
    EXPECT_EQ(q.Count(), 1);
    {
        TPlaylist gone;
        fill(gone, {"g"});
        q.Add(&gone, gone.GetPlaylistItem(0));
        q.Add(&a, a.GetPlaylistItem(3));
    }
    a.DelTrack(3);
    changes = 0;
    // Cleanup drops the entry of the destroyed playlist and the one for the deleted a3, with a
    // single change notification.
    q.Cleanup();
    EXPECT_EQ(q.Count(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(q.Queued(&b, b.GetPlaylistItem(0)));
    EXPECT_THROW(q.GetItem(3), std::out_of_range);
}

TEST(TrackInfoLoader, FillsItemsOnceAndResolvesTrackLists)
{
    const QString dir = orvanta::test::makeScratchDir("loader");
    // The list file's two entries declare 10 and 20 seconds, which the test expects as a 30000 ms
    // duration for the list item.
    writeFile(dir + "/list.m3u", "#EXTM3U\r\n#EXTINF:10,a\r\na.mp3\r\n#EXTINF:20,b\r\nb.mp3\r\n");
    for (const char *n : {"x.mp3", "y.mp3"})
        writeFile(dir + "/src/" + n, "x");
    std::atomic<int> reads{0};
    // The first reader counts calls, sets a title and date, and returns 4 for "cached.mp3"; the
    // second returns 1234 as every queried length.
    orvanta::setTrackInfoReaders(
        [&reads](const QString &fn, TPlaylistEntry &e) {
            ++reads;
            e.Title = "T:" + QFileInfo(fn).fileName();
            e.DateLastPlayed = "2024-05-06 07:08:09";
            return fn.endsWith("cached.mp3") ? 4 : 0;
        },
        [](const QString &, int64_t) -> int64_t { return 1234; });

    TPlaylist p;
    FakePlaylistPlayer player;
    TTrackList tl;
    player.trackList = &tl;
    player.current = &p;
    p.SetPlayback(&player);
    const QString tlItem = dir + "/src*1";
    fill(p, {dir + "/one.mp3", "http://h/s", "note.comment", dir + "/list.m3u", dir + "/cached.mp3", tlItem});
    // Making the track-list item the next track lets the loader pick its file ahead of time.
    player.next = p.GetPlaylistItem(5);

    orvanta::test::settleUntil([&] { return p.InfoLoadState() == lsLoaded; }, 10000);
    ASSERT_EQ(p.InfoLoadState(), lsLoaded);
    for (int i = 0; i < p.Count(); ++i)
        EXPECT_TRUE(p.GetPlaylistItem(i)->InfoLoaded) << i;
    EXPECT_EQ(p.GetPlaylistItem(0)->T.Title, "T:one.mp3");
    EXPECT_EQ(p.GetPlaylistItem(0)->T.Duration, 1234);
    EXPECT_GT(p.GetPlaylistItem(0)->LastPlayed, 45000.0);
    EXPECT_EQ(p.GetPlaylistItem(0)->TrackTitle, GetTrackDisplayTitle(p.GetPlaylistItem(0)->T, QString(), false));
    EXPECT_TRUE(p.GetPlaylistItem(1)->T.Title.isEmpty()); // a URL is not read
    EXPECT_TRUE(p.GetPlaylistItem(2)->T.Title.isEmpty());
    EXPECT_EQ(p.GetPlaylistItem(3)->T.Duration, 30000);
    EXPECT_EQ(p.GetPlaylistItem(4)->T.Duration, 0); // the tag cache knew the length
    // The next track's source chose its file ahead of time, without taking it.
    EXPECT_TRUE(tl.TrackSelected(tlItem));
    const QString chosen = tl.GetNextTrack(tlItem, false, true);
    EXPECT_EQ(p.GetPlaylistItem(5)->T.Filename, chosen);
    // Six items give four reads, because the URL and the comment are not read.
    EXPECT_EQ(reads.load(), 4);

    // A second pass reads only what is new.
    TPlaylistAddParams a;
    p.AddTrack(dir + "/two.mp3", a);
    orvanta::test::settleUntil([&] { return p.InfoLoadState() == lsLoaded && p.GetPlaylistItem(6)->InfoLoaded; }, 10000);
    // Adding two.mp3 causes exactly one more read, so loaded items are not read again.
    EXPECT_EQ(reads.load(), 5);
    // Resets the readers so later tests do not call this test's lambdas.
    orvanta::setTrackInfoReaders(nullptr, nullptr);
}

TEST(Playlist, SavedAsM3UWithTitlesAndState)
{
    const QString dir = orvanta::test::makeScratchDir("playlist_save");
    TPlaylist p;
    fill(p, {dir + "/a.mp3", "pause #5", "http://h/s", dir + "/sub/b.mp3"});
    p.GetPlaylistItem(0)->TrackTitle = "Alpha - One";
    // 61999 ms is written as 61 whole seconds.
    p.GetPlaylistItem(0)->T.Duration = 61999;
    // A stream's title is not written; its line is "#EXTINF:0,".
    p.GetPlaylistItem(2)->TrackTitle = "ignored for streams";
    // The broadcast title is written trimmed, as "On air".
    p.GetPlaylistItem(3)->BroadcastTitle = " On air ";
    p.GetPlaylistItem(3)->T.Duration = 1000;
    p.GetPlaylistItem(3)->CueIn = 100;
    p.GetPlaylistItem(3)->Played = true;
    QString err;
    ASSERT_TRUE(SavePlaylistM3U(p, dir + "/show.m3u8", false, true, true, true, err)) << err.toStdString();
    QFile f(dir + "/show.m3u8");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The expected file is a UTF-8 byte order mark followed by CRLF-terminated lines.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF") + ("#EXTM3U\r\n#EXTINF:61,Alpha - One\r\n" + dir + "/a.mp3\r\n"
                            "#EXTINF:5,pause #5\r\npause #5\r\n#EXTINF:0,\r\nhttp://h/s\r\n#EXTINF:0,On air\r\n" +
                            dir + "/sub/b.mp3\r\n").toUtf8());

    // Read back into a playlist: the ".state" restores the marks of exactly those items.
    TPlaylist back;
    TPlaylistAddParams a;
    a.LoadFlags = lfLoadPlayed;
    // The ".state" written beside the file restores CueIn and Played for row 3.
    ASSERT_EQ(back.InsertTracks(dir + "/show.m3u8", a), 4);
    EXPECT_EQ(back.GetPlaylistItem(3)->CueIn, 100);
    EXPECT_TRUE(back.GetPlaylistItem(3)->Played);
    EXPECT_EQ(back.GetPlaylistItem(2)->BroadcastTitle, "");

    p.SetCurrentTrack(p.GetPlaylistItem(2));
    // With the stream current, only the items after it are listed, here just the last one.
    const auto rest = PlaylistM3UItems(p, true);
    ASSERT_EQ(rest.size(), 1);
    EXPECT_EQ(rest[0].Title, "On air");
    // Saving into a folder that does not exist fails and fills err with the error text.
    EXPECT_FALSE(SavePlaylistM3U(p, dir + "/missing/x.m3u", false, false, true, false, err));
    EXPECT_TRUE(err.startsWith("Error saving playlist ["));
}

TEST(Playlist, SaveCasesByteForByte)
{
    const QString dir = orvanta::test::makeScratchDir("playlist_save_cases");
    // Both "Music" and "music" are created, so the "folder of another case" entry saves to a
    // folder whose name differs only by case.
    QDir().mkpath(dir + "/Music");
    QDir().mkpath(dir + "/Lists");
    QDir().mkpath(dir + "/music");
    struct Item {
        QString fn; // "%D" stands for the scratch folder
        QString title;
        QString broadcast;
        int64_t ms;
    };
    struct Case {
        const char *name;
        QList<Item> items;
        int current; // the playing item, -1 none
        QString file;
        bool fromPlaying, relative, utf8;
        QString text; // as written, "%D" for the scratch folder
        bool ansi;
    };
    // Durations of 1000 and 2000 ms appear as 1 and 2 seconds in the expected text.
    const QList<Item> music{{"%D/Music/a.mp3", "A", "", 1000}, {"%D/Music/Rock/b.mp3", "B", "", 2000}};
    const Case cases[] = {
        {"empty list", {}, -1, "Music/empty.m3u8", false, true, false, "#EXTM3U\r\n", false},
        {"common path in", music, -1, "Music/list.m3u8", false, true, false,
         "#EXTM3U\r\n#EXTINF:1,A\r\na.mp3\r\n#EXTINF:2,B\r\nRock/b.mp3\r\n", false},
        {"common path out", music, -1, "Lists/list.m3u8", false, true, false,
         "#EXTM3U\r\n#EXTINF:1,A\r\n%D/Music/a.mp3\r\n#EXTINF:2,B\r\n%D/Music/Rock/b.mp3\r\n", false},
        {"without the flag", music, -1, "Music/abs.m3u8", false, false, false,
         "#EXTM3U\r\n#EXTINF:1,A\r\n%D/Music/a.mp3\r\n#EXTINF:2,B\r\n%D/Music/Rock/b.mp3\r\n", false},
        {"a Musicx prefix", {{"%D/Music/a.mp3", "A", "", 0}, {"%D/Musicx/b.mp3", "B", "", 0}}, -1, "Music/x.m3u8", false, true, false,
         "#EXTM3U\r\n#EXTINF:0,A\r\n%D/Music/a.mp3\r\n#EXTINF:0,B\r\n%D/Musicx/b.mp3\r\n", false},
        {"every item in a Musicx beside Music", {{"%D/Musicx/a.mp3", "A", "", 0}, {"%D/Musicx/Rock/b.mp3", "B", "", 0}}, -1,
         "Music/y.m3u8", false, true, false,
         "#EXTM3U\r\n#EXTINF:0,A\r\n%D/Musicx/a.mp3\r\n#EXTINF:0,B\r\n%D/Musicx/Rock/b.mp3\r\n", false},
        {"folder of another case", music, -1, "music/list.m3u8", false, true, false,
         "#EXTM3U\r\n#EXTINF:1,A\r\n%D/Music/a.mp3\r\n#EXTINF:2,B\r\n%D/Music/Rock/b.mp3\r\n", false},
        {"a stream among files", {music[0], {"http://radio.example/live", "ignored", "", 0}}, -1, "Music/s.m3u8", false, true, false,
         "#EXTM3U\r\n#EXTINF:1,A\r\n%D/Music/a.mp3\r\n#EXTINF:0,\r\nhttp://radio.example/live\r\n", false},
        {"titles", {{"pause #3", "x", "", 3000}, {"%D/Music/a.mp3", "A", " On air ", 0}}, -1, "Music/t.m3u8", false, false, false,
         "#EXTM3U\r\n#EXTINF:3,pause #3\r\npause #3\r\n#EXTINF:0,On air\r\n%D/Music/a.mp3\r\n", false},
        {"from playing, the last plays", music, 1, "Music/rest.m3u8", true, false, false, "#EXTM3U\r\n", false},
        {"from playing, the first plays", music, 0, "Music/rest2.m3u8", true, false, false,
         "#EXTM3U\r\n#EXTINF:2,B\r\n%D/Music/Rock/b.mp3\r\n", false},
        {"from playing, none plays", music, -1, "Music/rest3.m3u8", true, true, false,
         "#EXTM3U\r\n#EXTINF:1,A\r\na.mp3\r\n#EXTINF:2,B\r\nRock/b.mp3\r\n", false},
        {"2.9 s as 2", {{"%D/Music/jingle.mp3", "J", "", 2900}}, -1, "Music/j.m3u8", false, true, false,
         "#EXTM3U\r\n#EXTINF:2,J\r\njingle.mp3\r\n", false},
        {"code page for .M3U", {{"%D/Music/caf\u00e9.mp3", "Caf\u00e9", "", 0}}, -1, "Music/list.M3U", false, true, false,
         "#EXTM3U\r\n#EXTINF:0,Caf\u00e9\r\ncaf\u00e9.mp3\r\n", true},
        {"UTF-8 forced for .m3u", {{"%D/Music/caf\u00e9.mp3", "Caf\u00e9", "", 0}}, -1, "Music/forced.m3u", false, true, true,
         "#EXTM3U\r\n#EXTINF:0,Caf\u00e9\r\ncaf\u00e9.mp3\r\n", false},
    };
    for (const Case &c : cases) {
        TPlaylist p;
        for (const Item &it : c.items) {
            fill(p, {QString(it.fn).replace("%D", dir)});
            TPlaylistItem *item = p.GetPlaylistItem(p.Count() - 1);
            item->TrackTitle = it.title;
            item->BroadcastTitle = it.broadcast;
            item->T.Duration = it.ms;
            // Only the first item is marked played, which the read-back below checks.
            item->Played = p.Count() == 1;
        }
        if (c.current >= 0)
            p.SetCurrentTrack(p.GetPlaylistItem(c.current));
        const QString file = dir + "/" + c.file;
        QString err;
        ASSERT_TRUE(SavePlaylistM3U(p, file, c.fromPlaying, c.relative, c.utf8, true, err)) << c.name << err.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        const QString text = QString(c.text).replace("%D", dir);
        // ANSI cases expect bytes from unicodeToAnsi with no byte order mark; the others expect
        // the mark followed by UTF-8.
        EXPECT_EQ(f.readAll(), c.ansi ? orvanta::unicodeToAnsi(text) : QByteArray("\xEF\xBB\xBF") + text.toUtf8()) << c.name;

        // The ".state" holds one entry per written item and reads back through the playlist's own insert.
        const int written = int(text.count("#EXTINF"));
        const auto state = orvanta::loadPlaylistStateFor(file, written, 0, written);
        ASSERT_TRUE(state.has_value()) << c.name;
        ASSERT_EQ(state->size(), written) << c.name;
        // From-playing saves drop the leading rows, so row 0 of the file would not match row 0 of
        // p; empty saves have nothing to compare.
        if (written > 0 && !c.fromPlaying) {
            TPlaylist back;
            TPlaylistAddParams a;
            a.LoadFlags = lfLoadPlayed;
            ASSERT_EQ(back.InsertTracks(file, a), written) << c.name;
            EXPECT_TRUE(back.GetPlaylistItem(0)->Played) << c.name;
            EXPECT_EQ(back.GetPlaylistItem(0)->FN, p.GetPlaylistItem(0)->FN.trimmed()) << c.name;
        }
    }
}
