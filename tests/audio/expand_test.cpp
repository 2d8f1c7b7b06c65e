/*
 * Tests ExpandCurrentItem, which replaces the current playlist item (a folder, a playlist file or
 * a ".command" item) with what it stands for. It works through a TExpandContext that points at a
 * playlist and a queue and records reports and commands through callbacks. Each test builds a
 * Fixture from file names, calls expand with an index, and then checks the returned code, the
 * playlist's new contents, the name left in fn and the recorded reports. Return 0 goes with fn
 * naming a playable track; the missing, circular, unsupported and stop cases below return 1 or 2.
 */
#include "audio/playback/nexttrack.h"
#include "test_files.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/playlist.h"

#include "core/items/basetype.h"

#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The context holds raw pointers to pl and queue, and lambdas that capture this, so a Fixture must
// stay where it was built and must not be copied.
struct Fixture
{
    TPlaylist pl;
    TPlaybackQueue queue;
    TExpandContext ctx;
    QStringList reports;
    QStringList commands;
    QString commandResult;
    int lastStarted = -1;

    explicit Fixture(const QStringList &items)
    {
        TPlaylistAddParams a;
        for (const QString &f : items)
            pl.AddTrack(f, a);
        ctx.Playlist = &pl;
        ctx.Queue = &queue;
        // Each report is stored as "type:text", so one string compare checks both the severity
        // number and the message, e.g. "2:Inserted 12 tracks.".
        ctx.Report = [this](const QString &t, int type) { reports << QString::number(type) + ":" + t; };
        ctx.SetLastStartedIndex = [this](int i) { lastStarted = i; };
        // Every command reports Code 1 and hands back commandResult as its string result; the
        // getfile case sets this to the playlist path that the command is supposed to produce.
        ctx.ExecCmd = [this](const QString &c, int) {
            commands << c;
            TScheduleCmdRes r;
            r.Code = 1;
            r.StrRes = commandResult;
            return r;
        };
    }
    // The item is made current before expanding, and fn is seeded with its name because
    // ExpandCurrentItem reads and rewrites fn in place.
    uint8_t expand(int current, QString &fn)
    {
        pl.SetCurrentTrack(pl.GetPlaylistItem(current));
        fn = pl.CurrentTrack()->FN;
        return ExpandCurrentItem(ctx, fn);
    }
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < pl.Count(); ++i)
            out << pl.GetPlaylistItem(i)->FN;
        return out;
    }
};

} // namespace

TEST(ExpandItem, FolderInQueuedPositionQueuesTheRest)
{
    const QString dir = orvanta::test::makeScratchDir("expand_folder");
    for (int i = 0; i < 12; ++i)
        writeFile(QStringLiteral("%1/f/%2.mp3").arg(dir).arg(i), "x");
    Fixture f({"a", dir + "/f", "z"});
    // Both the folder item and "z" are queued. After expansion the folder's 12 files are playlist
    // items 1..12 and item 1 plays now; items 2..12 join the queue behind "z", which gives 1 + 11
    // = 12 entries.
    f.queue.Add(&f.pl, f.pl.GetPlaylistItem(1));
    f.queue.Add(&f.pl, f.pl.GetPlaylistItem(2));
    QString fn;
    EXPECT_EQ(f.expand(1, fn), 0);
    // 3 items, minus the folder, plus 12 files = 14.
    EXPECT_EQ(f.pl.Count(), 14);
    EXPECT_EQ(f.pl.CurrentTrackIndex(), 1);
    EXPECT_EQ(fn, f.pl.GetPlaylistItem(1)->FN);
    f.queue.Cleanup(); // the folder item's own entry is gone with it
    ASSERT_EQ(f.queue.Count(), 12);
    EXPECT_EQ(f.queue.GetItem(0).Item->FN, "z");
    for (int k = 1; k < 12; ++k)
        EXPECT_EQ(f.queue.GetItem(k).Item, f.pl.GetPlaylistItem(1 + k));
    EXPECT_EQ(f.reports.first(), "2:Inserting from folder: " + dir + "/f");
    EXPECT_EQ(f.reports[1], "2:Inserted 12 tracks.");
}

TEST(ExpandItem, PlaylistsNestedCircularAndMissing)
{
    const QString dir = orvanta::test::makeScratchDir("expand_lists");
    writeFile(dir + "/outer.m3u8", "inner.m3u8\r\nlast.mp3\r\n");
    writeFile(dir + "/inner.m3u8", "song.mp3\r\n");
    writeFile(dir + "/self.m3u8", "self.m3u8\r\n");

    Fixture f({"a", dir + "/outer.m3u8", "z"});
    QString fn;
    // The inner playlist is expanded in place inside the outer one, so fn becomes the first track
    // of the innermost list and "last.mp3" keeps its order after it.
    EXPECT_EQ(f.expand(1, fn), 0);
    EXPECT_EQ(f.names(), (QStringList{"a", dir + "/song.mp3", dir + "/last.mp3", "z"}));
    EXPECT_EQ(fn, dir + "/song.mp3");

    Fixture self({"a", dir + "/self.m3u8"});
    // Each pass inserts the self-reference again. Ten "Inserted 1 tracks." reports come before the
    // circular warning, so expansion stops at that depth and returns 2.
    EXPECT_EQ(self.expand(1, fn), 2);
    EXPECT_EQ(self.reports.last(), "0:Possible circular playlist reference detected.");
    EXPECT_EQ(self.reports.count("2:Inserted 1 tracks."), 10);

    Fixture missing({"a", dir + "/none.m3u", "z"});
    EXPECT_EQ(missing.expand(1, fn), 2);
    EXPECT_TRUE(missing.reports.contains("0:Playlist/folder does not exist: " + dir + "/none.m3u"));
    EXPECT_EQ(missing.names(), (QStringList{"a", "z"}));
    EXPECT_EQ(missing.lastStarted, 1); // z, now at the removed item's place, comes next

    Fixture first({dir + "/none.m3u", "z"});
    // The same missing playlist at index 0 returns 1 instead of 2, so the code depends on where
    // the removed item stood.
    EXPECT_EQ(first.expand(0, fn), 1);
}

TEST(ExpandItem, CommandItems)
{
    const QString dir = orvanta::test::makeScratchDir("expand_cmd");
    writeFile(dir + "/got.m3u8", "x.mp3\r\ny.mp3\r\n");
    // The ".command" suffix is stripped before ExecCmd is called, as the recorded command on the
    // next lines shows.
    Fixture f({"a", "getfile " + dir + "/got.m3u8.command", "z"});
    f.commandResult = dir + "/got.m3u8";
    QString fn;
    EXPECT_EQ(f.expand(1, fn), 0);
    EXPECT_EQ(f.commands, QStringList{"getfile " + dir + "/got.m3u8"});
    EXPECT_EQ(f.names(), (QStringList{"a", dir + "/x.mp3", dir + "/y.mp3", "z"}));
    EXPECT_EQ(fn, dir + "/x.mp3");

    Fixture next({"a", "next.command"});
    // In a primary context "next" is refused without reaching ExecCmd; setting IsSecondary lets
    // the same item run it.
    EXPECT_EQ(next.expand(1, fn), 2);
    EXPECT_TRUE(next.commands.isEmpty());
    EXPECT_EQ(next.reports.last(), "0:This command is not supported in the playlist.");
    next.ctx.IsSecondary = true;
    EXPECT_EQ(next.expand(1, fn), 2);
    EXPECT_EQ(next.commands, QStringList{"next"});

    Fixture stop({"a", "stop.command", "z"});
    // With AutoRemoveStop, the stop item is taken out of the playlist, reported with type 3, and
    // expansion returns 1.
    stop.ctx.AutoRemoveStop = true;
    EXPECT_EQ(stop.expand(1, fn), 1);
    EXPECT_EQ(stop.names(), (QStringList{"a", "z"}));
    EXPECT_EQ(stop.reports.first(), "3:Command: stop");

    Fixture plain({"a.mp3"});
    // A plain file name passes through unchanged with return 0.
    EXPECT_EQ(plain.expand(0, fn), 0);
    EXPECT_EQ(fn, "a.mp3");
}
