/*
 * Tests next-track selection by running PickNextTrack through a small harness that owns a
 * playlist, playback options, a queue and the remembered random choice. Each check sets the
 * current item and options, then reads which file name would play next. The cases cover plain
 * order, comment and command items, both repeat modes, manual next, deleting the playing item, the
 * queue and its pause, shuffle around scheduled items, and option-change notifications.
 */
#include "core/util/mt19937.h"
#include "audio/playback/nexttrack.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/playlist.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct Player
{
    TPlaylist pl;
    TPlaybackOptions opt;
    TPlaybackQueue queue;
    TSelectedRandomTrack random;
    // Index of the item last started, handed to the pick state; setCurrent keeps it equal to the
    // index given for the current item, and a test may set it on its own.
    int lastStarted = -1;

    explicit Player(const QStringList &fns)
    {
        TPlaylistAddParams a;
        for (const QString &f : fns)
            pl.AddTrack(f, a);
    }
    void setCurrent(int i)
    {
        pl.SetCurrentTrack(i < 0 ? nullptr : pl.GetPlaylistItem(i));
        lastStarted = i;
    }
    // The FN of the next item, "-" for none.
    QString next()
    {
        // A fresh state is built on each call, so any option, queue or random change made since
        // the previous call is seen.
        TNextTrackState s{&opt, &queue, &pl, lastStarted, &random};
        TPlaylistItem *item = nullptr;
        TPlaylist *from = nullptr;
        PickNextTrack(s, item, from);
        if (!item)
            return "-";
        // Picks from any playlist other than the harness's own get the "other:" prefix, so a test
        // can tell where the item came from.
        return from == &pl ? item->FN : "other:" + item->FN;
    }
};

} // namespace

TEST(NextTrack, OrderRepeatAndDeletion)
{
    struct Case
    {
        const char *what;
        QStringList items;
        int current;
        bool repeatList, repeatTrack, manualNext;
        QString expected;
    };
    const Case cases[] = {
        {"plain order", {"a", "b", "c"}, 0, false, false, false, "b"},
        {"comment skipped", {"a", "n.comment", "c"}, 0, false, false, false, "c"},
        {"last item, no repeat", {"a", "b"}, 1, false, false, false, "-"},
        {"last item, repeat list", {"x.comment", "a", "b"}, 2, true, false, false, "a"},
        {"repeat track", {"a", "b"}, 0, false, true, false, "a"},
        {"repeat track after manual next", {"a", "b"}, 0, false, true, true, "b"},
        {"command never repeated", {"a", "stop", "c"}, 1, false, true, false, "c"},
        {"nothing current yet", {"a", "b"}, -1, false, false, false, "a"},
    };
    for (const Case &c : cases) {
        Player p(c.items);
        p.setCurrent(c.current);
        p.opt.SetOptions(c.repeatTrack, false, c.repeatList, false);
        p.opt.FManualNext = c.manualNext;
        EXPECT_EQ(p.next(), c.expected) << c.what;
        // Every case expects the pick to clear FManualNext, including the case that set it.
        EXPECT_FALSE(p.opt.FManualNext) << c.what;
    }

    // The current item is deleted while it plays: the item that moved into its place comes next.
    Player p({"a", "b", "c", "d"});
    p.setCurrent(1);
    p.pl.DelTrack(1);
    // Deleting the playing item clears the current track, but lastStarted stays 1, so the pick
    // goes to "c", which moved into index 1.
    EXPECT_EQ(p.pl.CurrentTrack(), nullptr);
    EXPECT_EQ(p.next(), "c");
    p.lastStarted = -2;
    // With lastStarted at -2 and no current item, the pick falls back to the first item.
    EXPECT_EQ(p.next(), "a");
}

TEST(NextTrack, QueueComesFirstUnlessPaused)
{
    Player p({"a", "b", "c"});
    TPlaylist other;
    TPlaylistAddParams add;
    other.AddTrack("o", add);
    p.setCurrent(0);
    p.queue.Add(&p.pl, p.pl.GetPlaylistItem(2));
    p.queue.Add(&other, other.GetPlaylistItem(0));
    p.queue.SetPause(true);
    EXPECT_EQ(p.next(), "b");
    p.queue.SetPause(false);
    EXPECT_EQ(p.next(), "c");
    EXPECT_EQ(p.queue.Count(), 2); // the entry stays until it is played
    // Deleting the played entry leaves the other playlist's entry at the head of the queue.
    p.queue.Delete(0);
    EXPECT_EQ(p.next(), "other:o");
}

TEST(NextTrack, ShuffleKeepsScheduledBlocksInOrder)
{
    // A fixed seed makes the shuffled picks the same on every run.
    orvanta::mtSeedShared(5u);
    Player p({"a", "s1", "s2", "d", "e", "f", "g", "h"});
    for (int i : {1, 2})
        p.pl.GetPlaylistItem(i)->Scheduled = true;
    p.opt.SetShuffle(true);

    p.setCurrent(0);
    EXPECT_EQ(p.next(), "s1"); // a scheduled item follows: taken in order
    p.setCurrent(1);
    EXPECT_EQ(p.next(), "s2");
    p.setCurrent(2);
    EXPECT_EQ(p.next(), "d"); // the item after a scheduled block, in order too

    // Shuffling resumes afterwards; the choice made at evaluation time is the one that plays.
    p.setCurrent(3);
    const QString first = p.next();
    EXPECT_EQ(p.next(), first);
    std::set<QString> seen;
    for (int i = 0; i < 60; ++i) {
        // Resetting Index to -1 forces a new draw. Without it, the remembered choice comes back,
        // as the check just above shows.
        p.random.Index = -1;
        seen.insert(p.next());
    }
    EXPECT_GE(seen.size(), 5u);

    // Shuffle with repeat list plays in order with wrap-around.
    p.opt.SetRepeatList(true);
    p.setCurrent(7);
    // With repeat list on, index 7 wraps to index 0, and index 4 ("e") is followed by "f".
    EXPECT_EQ(p.next(), "a");
    p.setCurrent(4);
    EXPECT_EQ(p.next(), "f");
}

TEST(NextTrack, OptionsNotifyAndFileNames)
{
    TPlaybackOptions o;
    QStringList tags;
    o.OnChanged = [&](const char *t) { tags << t; };
    o.SetShuffle(true);
    o.SetRepeatList(true);
    o.SetBreak(true);
    o.SetRepeatTrack(true);
    o.SetOptions(false, false, false, false);
    // Each setter emits its own tag, while SetOptions emits the single "Opt:All".
    EXPECT_EQ(tags, (QStringList{"Opt:Shf", "Opt:Rpl", "Opt:Brk", "Opt:Rpt", "Opt:All"}));
    EXPECT_FALSE(o.Shuffle());

    // Both a URL and an absolute path come back unchanged when the flag is false and no third
    // argument is given.
    EXPECT_EQ(ResolveItemFileName("http://h/?yyyy", false, nullptr), "http://h/?yyyy");
    EXPECT_EQ(ResolveItemFileName("/m/a.mp3", false, nullptr), "/m/a.mp3");
}
