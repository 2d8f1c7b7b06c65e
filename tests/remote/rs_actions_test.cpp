/*
 * Drives the HTTP remote-control server end to end against a fixture player and checks what each
 * action does. Each test sends queries through ask or get, then checks the reply bytes and the
 * state the action leaves in the playlist, playback queue, scheduler, overlays and broadcast
 * outputs. Before each test the fixture starts the server on loopback with password "pw", and it
 * stops the server afterwards. Settings and globals a test changes are put back by that test
 * itself. Several tests depend on the main thread not turning its event loop while a request waits
 * on it, and they call spin or settleUntil to let queued work run before checking results.
 */
#include "remote_test_util.h"

#include "player_env.h"

#include "audio/playback/audio_playback.h"
#include "audio/playback/nexttrack.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/playlist_generation.h"
#include "broadcast/reports/played_tracks.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_text.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/overlay/ov_overlay.h"
#include "remote/server/ov_remote.h"
#include "remote/server/rs_actions.h"
#include "remote/server/rs_playlist_view.h"
#include "remote/server/rs_server.h"
#include "scheduler/commands/sched_commands.h"
#include "scheduler/engine/scheduler.h"
#include "wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMap>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace remotetest;

namespace {

// Builds a player around FFrame and FPages and points the server at loopback with a fixed track
// XML format. Its helpers reset the playlist to numbered items, read the item names back, and
// query the server with the password already added.
class RemoteActionsTest : public playertest::PlayerFixture
{
protected:
    // The base fixture runs first because PlayerIni and DataFolder come from it. The password, the
    // bind override and the XML builder are all set before the server starts; with an empty
    // password the server would not listen at all.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        FDm = build(FFrame, FPages);
        PlayerIni->RemotePassword = QStringLiteral("pw");
        // The port is not fixed here; the port actually in use is read back from the server once
        // it runs.
        orvanta::remote::SetRemoteBindOverride(QStringLiteral("127.0.0.1"), 0);
        // The reply's track element carries only the escaped title and file name. This lets tests
        // compare whole elements: for example, trackinfo at pos=2 must give TITLE="1"
        // FILENAME="/music/1.mp3".
        orvanta::remote::SetTrackXmlBuilder([](const TPlaylistEntry &E, bool) {
            return QStringLiteral("<TRACK TITLE=\"%1\" FILENAME=\"%2\" />").arg(EscapeXml(E.Title), EscapeXml(E.Filename));
        });
        StartRemoteServer();
        // A fatal failure in SetUp skips the test body, so no test runs against a missing server.
        ASSERT_NE(orvanta::remote::RemoteServer(), nullptr);
        FPort = orvanta::remote::RemoteServer()->Port();
        // The Playlist folder under DataFolder is where remote file names are accepted. It must
        // exist before the tone is copied into it.
        QDir().mkpath(DataFolder + QStringLiteral("Playlist"));
        FAllowed = DataFolder + QStringLiteral("Playlist/new.wav");
        // FAllowed is a real one-second 440 Hz tone inside the allowed folder. Insert and load
        // tests use it as the one path that must pass.
        QFile::copy(playertest::toneFile(QStringLiteral("remote_new"), 440, 1.0), FAllowed);
    }
    // The server stops before the bind override and the XML builder are reset, so no request still
    // in flight sees them cleared.
    void TearDown() override
    {
        StopRemoteServer();
        orvanta::remote::SetRemoteBindOverride(QString(), -1);
        orvanta::remote::SetTrackXmlBuilder(nullptr);
        teardown(FDm, FFrame);
        PlayerFixture::TearDown();
    }
    // This is the playlist the server's actions read and change.
    TPlaylist *pl() const { return FFrame.Playlist(); }
    // A playlist of ACount items named "0".."N-1" with the current track at ACurrent (-1: none).
    void fill(int ACount, int ACurrent)
    {
        // Items are deleted from the end so the index passed to DelTrack stays valid as the list
        // shrinks.
        while (pl()->Count() > 0)
            pl()->DelTrack(pl()->Count() - 1);
        for (int i = 0; i < ACount; ++i) {
            auto it = std::make_unique<TPlaylistItem>();
            // FN and T.Filename hold the same path, so names() and the track XML agree on the
            // file.
            it->FN = QStringLiteral("/music/%1.mp3").arg(i);
            it->T.Filename = it->FN;
            it->T.Title = QString::number(i);
            it->TrackTitle = it->T.Title;
            it->InfoLoaded = true; // the fixture's information stands: the loader does not read these files
            pl()->AddItem(std::move(it));
        }
        // A negative ACurrent leaves no current track. For example, fill(5, -1) gives five items
        // and nothing current.
        pl()->SetCurrentTrack(ACurrent >= 0 ? pl()->GetPlaylistItem(ACurrent) : nullptr);
    }
    // Returns base names without folder or extension: "/music/3.mp3" reads as "3", and FAllowed
    // reads as "new".
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < pl()->Count(); ++i)
            out << QFileInfo(pl()->GetPlaylistItem(i)->FN).completeBaseName();
        return out;
    }
    // Returns only the body. Tests that need the HTTP status or the client's exit code call get
    // directly.
    QByteArray ask(const QByteArray &AQuery) { return get(FPort, "pass=pw&" + AQuery).Body; }
    // Collects every signed integer value of attribute AName, in document order. The leading space
    // in the pattern stops " INDEX=" from also matching inside " PLAYLISTINDEX=".
    static QList<int> attrValues(const QByteArray &ABody, const QString &AName)
    {
        QList<int> out;
        const QRegularExpression re(QStringLiteral(" %1=\"(-?\\d+)\"").arg(AName));
        auto it = re.globalMatch(QString::fromUtf8(ABody));
        while (it.hasNext())
            out << it.next().captured(1).toInt();
        return out;
    }

    playertest::Frame FFrame;
    playertest::Pages FPages;
    std::unique_ptr<TdmPlayer> FDm;
    int FPort = 0;
    QString FAllowed;
};

// Checks where inserttrack places a new item, which file names it refuses, and how delete and move
// read their positions.
TEST_F(RemoteActionsTest, InsertDeleteMove)
{
    struct Case
    {
        // Null means the query carries no pos parameter.
        const char *Pos;
        int Current;
        int Scheduled; // items after the current one marked as inserted by the scheduler
        int Expected;  // index of the new item
    };
    // Each case starts from 10 items with item 2 current; the expected index follows in each case.
    // With no pos, or with "-2", the item goes right after the current one, at 3. With "-3", it
    // goes after the two scheduler items that follow the current one, at 5. With "-1" or "99" it
    // is appended at 10. With "0" or "-7" it goes first. With "5" it lands at index 4. With no
    // current track and no pos it goes first.
    const Case cases[] = {{nullptr, 2, 0, 3}, {"-2", 2, 0, 3}, {"-3", 2, 2, 5}, {"-1", 2, 0, 10},
                          {"0", 2, 0, 0},     {"-7", 2, 0, 0}, {"99", 2, 0, 10}, {"5", 2, 0, 4},
                          {nullptr, -1, 0, 0}};
    for (const Case &c : cases) {
        fill(10, c.Current);
        // Marks the items at Current+1 through Current+Scheduled, the run that "-3" must skip.
        for (int i = 0; i < c.Scheduled; ++i)
            pl()->GetPlaylistItem(c.Current + 1 + i)->Scheduled = true;
        QByteArray q = "action=inserttrack&filename=" + QUrl::toPercentEncoding(FAllowed);
        if (c.Pos)
            q += QByteArray("&pos=") + c.Pos;
        EXPECT_EQ(ask(q), QByteArray("OK")) << c.Pos;
        // Every accepted insert adds exactly one item to the ten.
        ASSERT_EQ(pl()->Count(), 11) << c.Pos;
        EXPECT_EQ(pl()->GetPlaylistItem(c.Expected)->FN, FAllowed) << (c.Pos ? c.Pos : "none");
    }
    // A path outside the allowed folders is refused and nothing is added.
    fill(3, 0);
    EXPECT_EQ(ask("action=inserttrack&filename=/etc/passwd"), QByteArray("E102: incorrect parameter"));
    // This name begins with the allowed folder but ".." leads out of it, so it is refused like any
    // outside path.
    EXPECT_EQ(ask("action=inserttrack&filename=" + QUrl::toPercentEncoding(DataFolder + QStringLiteral("Playlist/../system.ini"))),
              QByteArray("E102: incorrect parameter"));
    EXPECT_EQ(pl()->Count(), 3);

    fill(5, -1);
    // Positions are one-based: 3, 1 and 2 name items "2", "0" and "1", which leaves "3" and "4".
    EXPECT_EQ(ask("action=delete&pos=3,1,2"), QByteArray("OK"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
    fill(5, -1);
    // A repeated position is not merged. Deleting position 2 removes "1", then removes "2", which
    // has moved into that place; "0", "3" and "4" remain.
    ask("action=delete&pos=2,2");
    EXPECT_EQ(names(), (QStringList{QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("4")}));
    fill(5, -1);
    // An entry that is not a number and a position past the end are skipped, yet the reply is
    // still OK and nothing is removed.
    EXPECT_EQ(ask("action=delete&pos=x,9"), QByteArray("OK"));
    EXPECT_EQ(pl()->Count(), 5);

    // Position 0 names no item, so nothing moves, but the reply is OK.
    EXPECT_EQ(ask("action=move&pos1=0&pos2=1"), QByteArray("OK"));
    EXPECT_EQ(names().first(), QStringLiteral("0"));
    // Moving position 5 to position 1 brings the last item, "4", to the front.
    ask("action=move&pos1=5&pos2=1");
    EXPECT_EQ(names(), (QStringList{QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                    QStringLiteral("3")}));
}

// Checks the window getplaylist2 returns around the current track, the attributes of a bare item,
// the range getplaylist accepts, and the replies for an empty playlist.
TEST_F(RemoteActionsTest, PlaylistViews)
{
    struct Window
    {
        // Current and Cnt set up the request; First and Last are the expected first and last
        // PLAYLISTINDEX values.
        int Current;
        int Cnt;
        int First;
        int Last;
    };
    // With 20 items, current 10 and cnt 5 give 8..12, two on each side. Current 1 shifts the
    // window to 0..4, and current 19 to 15..19. Cnt 0 returns the whole list, 0..19. With no
    // current track the window starts at 0.
    for (const Window &w : {Window{10, 5, 8, 12}, Window{1, 5, 0, 4}, Window{19, 5, 15, 19}, Window{10, 0, 0, 19},
                            Window{-1, 5, 0, 4}}) {
        fill(20, w.Current);
        const QByteArray body = ask("action=getplaylist2&cnt=" + QByteArray::number(w.Cnt));
        // COUNT always gives the size of the whole playlist, however small the window.
        ASSERT_TRUE(body.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Playlist COUNT=\"20\" TS=\""));
        const QList<int> idx = attrValues(body, QStringLiteral("PLAYLISTINDEX"));
        ASSERT_FALSE(idx.isEmpty()) << w.Current;
        EXPECT_EQ(idx.first(), w.First) << w.Current;
        EXPECT_EQ(idx.last(), w.Last) << w.Current;
        // The window has no gaps: it holds exactly Last-First+1 items.
        EXPECT_EQ(idx.size(), w.Last - w.First + 1);
        EXPECT_TRUE(body.endsWith("</Playlist>\r\n"));
    }
    // Several counts asked of one copy in turn: each reply has its own window, a repeated one the same bytes.
    fill(20, 10);
    // Holds the last reply for each count, so a repeated count can be compared byte for byte
    // against the earlier one.
    QMap<int, QByteArray> byCount;
    for (const Window &w : {Window{10, 5, 8, 12}, Window{10, 3, 9, 11}, Window{10, 5, 8, 12}, Window{10, 0, 0, 19},
                            Window{10, 3, 9, 11}}) {
        const QByteArray body = ask("action=getplaylist2&cnt=" + QByteArray::number(w.Cnt));
        const QList<int> idx = attrValues(body, QStringLiteral("PLAYLISTINDEX"));
        ASSERT_FALSE(idx.isEmpty()) << w.Cnt;
        EXPECT_EQ(idx.first(), w.First) << w.Cnt;
        EXPECT_EQ(idx.last(), w.Last) << w.Cnt;
        if (byCount.contains(w.Cnt)) {
            EXPECT_EQ(body, byCount[w.Cnt]) << w.Cnt;
        }
        byCount[w.Cnt] = body;
    }
    // With cnt=1 and item 0 current, the reply holds a single item. The checks that follow are the
    // expected text for an item the fixture gave no length, intro, outro or extra fields.
    fill(20, 0);
    const QByteArray two = ask("action=getplaylist2&cnt=1");
    EXPECT_TRUE(two.contains(" DURATION=\"\xE2\x80\x93\xE2\x80\x93:\xE2\x80\x93\xE2\x80\x93\" FILENAME=\"/music/0.mp3\""));
    EXPECT_TRUE(two.contains(" INTRO=\"00:00\" OUTRO=\"00:00\""));
    EXPECT_TRUE(two.contains(" ITEMTYPE=\"TRACK\" PQUEUE=\"0\""));
    EXPECT_TRUE(two.contains(" F1=\"\" F2=\"\" F3=\"\" F4=\"\" F5=\"\" />\r\n"));

    // An empty range still gives a complete document, but its Playlist element has no COUNT
    // attribute, unlike the one from getplaylist2.
    EXPECT_EQ(ask("action=getplaylist&from=3&to=2"),
              QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Playlist>\r\n</Playlist>\r\n"));
    // A "to" value past the end of the list is cut back to the last item, which leaves six tracks.
    EXPECT_EQ(ask("action=getplaylist&from=15&to=99").count("<TRACK "), 6);
    EXPECT_EQ(ask("action=getplaylist").count("<TRACK "), 20);
    // A negative "from" gives HTTP status 500, not an error text in the body.
    EXPECT_EQ(get(FPort, "pass=pw&action=getplaylist&from=-5").Status, 500);
    // Without pos, trackinfo answers an empty Info element.
    EXPECT_EQ(ask("action=trackinfo"),
              QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Info>\r\n</Info>\r\n"));
    // pos is one-based: pos=2 reports the item at index 1.
    const QByteArray track = ask("action=trackinfo&pos=2");
    EXPECT_EQ(track.toStdString(),
              ("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Info>\r\n<Track>\r\n<TRACK TITLE=\"" +
               pl()->GetPlaylistItem(1)->T.Title.toUtf8() + "\" FILENAME=\"/music/1.mp3\" />\r\n</Track>\r\n</Info>\r\n")
                  .toStdString());
    const QByteArray status = ask("action=status");
    // Only the form of the Player element is checked; the uptime must be a whole number.
    EXPECT_TRUE(QString::fromUtf8(status).contains(QRegularExpression(QStringLiteral("<Player version=\"[^\"]*\" uptime=\"\\d+\" />"))));

    // With an empty playlist both artwork actions still answer the plain 200 OK page. playbackinfo
    // still answers, with empty titles, a stopped state and zero positions.
    fill(0, -1);
    EXPECT_EQ(ask("action=trackartwork"), QByteArray("<HTML><BODY><B>200 OK</B></BODY></HTML>"));
    EXPECT_EQ(ask("action=nexttrackartwork"), QByteArray("<HTML><BODY><B>200 OK</B></BODY></HTML>"));
    const QByteArray info = ask("action=playbackinfo");
    EXPECT_TRUE(info.contains("<CurrentTrack>\r\n<TRACK TITLE=\"\" FILENAME=\"\" CASTTITLE="));
    EXPECT_TRUE(info.contains("<Playback pos=\"0\" len=\"0\" state=\"stop\" playlistpos=\"0\" streams=\"0\" netstream=\"\" />"));
    EXPECT_TRUE(info.contains("<NextTrack>\r\n<TRACK TITLE=\"\" FILENAME=\"\" CASTTITLE=\"\" ITEMTITLE=\"\" />\r\n</NextTrack>\r\n</Info>\r\n"));
}

// getplaylist2 answers from a copy of the playlist; each kind of change shows in the very next reply, and a
// change nothing counts (a field written directly) within the copy's maximum age.
TEST_F(RemoteActionsTest, PlaylistViewFollowsEveryChange)
{
    // Six items with item 0 current. Each change is then applied to a copy that the previous
    // request has just made fresh.
    fill(6, 0);
    // The expected start time is written by the server's own formatter, so the test does not
    // depend on its format.
    const QString startTime = orvanta::remote::TStartTimeFormat().Text(45000.25);
    struct Change
    {
        const char *Name;
        std::function<void()> Apply;
        QByteArray Expected;
        // Most changes are read from the whole view. The current-track case asks for cnt=1, so the
        // only PLAYLISTINDEX in the reply is the new current track.
        QByteArray Query = "action=getplaylist2";
    };
    // INDEX here is one-based: queuing position 3 by request shows INDEX="3", and queuing item 5
    // directly shows INDEX="6".
    const Change changes[] = {
        {"queued by request", [&] { ask("action=setnexttrack&pos=3"); }, " INDEX=\"3\" FT_IDX=\"-1\" ITEMTYPE=\"TRACK\" PQUEUE=\"1\""},
        {"queued directly", [&] { MainPlayer->PlaybackQueue()->AddFirst(pl(), pl()->GetPlaylistItem(5)); },
         " INDEX=\"6\" FT_IDX=\"-1\" ITEMTYPE=\"TRACK\" PQUEUE=\"1\""},
        {"current track", [&] { pl()->SetCurrentTrack(pl()->GetPlaylistItem(4)); }, " PLAYLISTINDEX=\"4\"",
         "action=getplaylist2&cnt=1"},
        {"item added", [&] { fill(7, 0); }, "<Playlist COUNT=\"7\""},
        {"start times", [&] {
             pl()->GetPlaylistItem(1)->StartTime = 45000.25;
             // The start time is written directly; NotifyUpdated is the call that has to make the
             // copy count it.
             pl()->NotifyUpdated();
         }, "<TRACK STARTTIME=\"" + startTime.toUtf8() + "\" CASTTITLE=\"1\""},
        {"track information", [&] {
             pl()->GetPlaylistItem(2)->T.Artist = QStringLiteral("Loaded & read");
             // The artist is changed in place and reported through the loader's update call. The
             // ampersand must reach the reply escaped.
             pl()->InfoLoadTrackUpdated(2);
         }, " ARTIST=\"Loaded &amp; read\""},
        {"played marks reset by command", [&] {
             // The played mark is set directly and a fresh copy is taken straight after. The
             // resetplayedstate command is therefore the only change left for the next reply to
             // show.
             pl()->GetPlaylistItem(0)->Played = true;
             ask("action=getplaylist2");
             ask("cmd=resetplayedstate");
         }, " INDEX=\"1\" FT_IDX=\"-1\" ITEMTYPE=\"TRACK\" PQUEUE"},
        {"loaded playlist file", [] { orvanta::remote::SetLoadedPlaylistFile(QStringLiteral("/shows/a&b.m3u")); },
         " FILE=\"/shows/a&amp;b.m3u\">"},
        {"playlist file loaded into the playing playlist", [&] { pl()->SetLoadedFileName(QStringLiteral("/shows/night.m3u8")); },
         " FILE=\"/shows/night.m3u8\">"},
    };
    for (const Change &c : changes) {
        ask("action=getplaylist2"); // the copy is fresh before the change
        c.Apply();
        const QByteArray body = ask(c.Query);
        EXPECT_TRUE(body.contains(c.Expected)) << c.Name << "\n" << body.toStdString();
    }
    // Clears the loaded-file name so it does not outlast this test.
    orvanta::remote::SetLoadedPlaylistFile(QString());

    ask("action=getplaylist2");
    // This direct write counts as no change. Only the wait past kPlaylistViewMaxAge, plus 50 ms of
    // margin, lets a rebuilt copy show it.
    pl()->GetPlaylistItem(3)->T.Genre = QStringLiteral("Written directly");
    QThread::msleep(std::chrono::milliseconds(orvanta::remote::kPlaylistViewMaxAge).count() + 50);
    EXPECT_TRUE(ask("action=getplaylist2").contains(" GENRE=\"Written directly\""));
}

// The loop thread answers getplaylist2 from the copy without waiting: an outdated copy only while its
// successor is being made and only when no change was counted since.
TEST_F(RemoteActionsTest, PlaylistViewAtOnceWhileItsSuccessorIsMade)
{
    fill(3, 0);
    using namespace orvanta::remote;
    // CurrentPlaylistView makes or returns a copy. FreshPlaylistView returns the same copy while
    // it is young and null once it is older than kPlaylistViewMaxAge.
    const auto old = CurrentPlaylistView();
    ASSERT_EQ(FreshPlaylistView(), old);
    QThread::msleep(std::chrono::milliseconds(kPlaylistViewMaxAge).count() + 50);
    EXPECT_EQ(FreshPlaylistView(), nullptr);
    // A copy is made on another thread; it waits for this (main) thread, which does not turn meanwhile.
    std::atomic<bool> done{false};
    // The making thread blocks until the main thread runs its part of the work. Until then,
    // FreshPlaylistView can be observed while a successor copy is in progress.
    std::thread maker([&done] {
        CurrentPlaylistView();
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    std::shared_ptr<const TPlaylistView> during;
    // Polls for up to 5 s. While the successor is being made, the aged copy is served again
    // instead of null.
    while (!during && waited.elapsed() < 5000) {
        during = FreshPlaylistView();
        QThread::msleep(1);
    }
    EXPECT_EQ(during, old);
    // Once a change is counted, the old copy is no longer served, even while its successor is
    // still being made.
    BumpPlaylistGeneration();
    EXPECT_EQ(FreshPlaylistView(), nullptr);
    // Turns the main thread's event loop so the maker can finish. The thread is joined only after
    // it reports done.
    orvanta::test::settleUntil([&] { return bool(done); }, 20000);
    maker.join();
    EXPECT_TRUE(done);
    // The finished copy replaces the old one.
    EXPECT_NE(CurrentPlaylistView(), old);
}

// playbackinfo lists every overlay player with what its engine plays, and the track played before.
TEST_F(RemoteActionsTest, PlaybackInfoOverlaysAndPreviousTrack)
{
    fill(3, 0);
    // A local history with one played track. The server only points at it, so the pointer is
    // cleared before the history goes out of scope.
    TPlayedHistory history;
    auto played = std::make_unique<TPlayedTrack>();
    played->T.Title = QStringLiteral("Before & after");
    played->Title = QStringLiteral("Cast <title>");
    played->PlaylistTitle = QStringLiteral("Item title");
    played->TS = QDateTime::currentDateTime();
    history.AddPlayedTrack(std::move(played));
    orvanta::remote::SetRemotePlayedHistory(&history);

    TOverlayManager manager;
    // OverlayManager is a global, so it is reset to null at the end of the test before the local
    // manager is destroyed.
    OverlayManager = &manager;
    const QString jingle = playertest::toneFile(QStringLiteral("remote_jingle"), 880, 5.0);
    ASSERT_NE(manager.NewPlaybackWnd(jingle, QStringLiteral("Jingle"), 50, 0, stJingle, -1), nullptr);

    const QString info = QString::fromUtf8(ask("action=playbackinfo"));
    // The file name is escaped as XML first and then for use in a regular expression, matching how
    // it appears in the reply.
    const QString file = QRegularExpression::escape(EscapeXml(jingle));
    // The overlay reports its file both as queued and as playing, with a length above zero. The
    // PrevTrack element must follow it directly.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\r\n<Overlay title=\"[^\"]+\" file=\"%1\" playing_file=\"%1\" len=\"[1-9]\\d*\" "
                                                  "pos=\"\\d+\" />\r\n<PrevTrack>\r\n").arg(file))
                    .match(info)
                    .hasMatch())
        << info.toStdString();
    // Title, cast title and item title are escaped. FILENAME is empty because the played track was
    // given no file name.
    EXPECT_TRUE(info.contains(QStringLiteral("<PrevTrack>\r\n<TRACK TITLE=\"Before &amp; after\" FILENAME=\"\" "
                                             "CASTTITLE=\"Cast &lt;title&gt;\" ITEMTITLE=\"Item title\" />\r\n"
                                             "</PrevTrack>\r\n<NextTrack>")))
        << info.toStdString();

    manager.CloseAll();
    OverlayManager = nullptr;
    orvanta::remote::SetRemotePlayedHistory(nullptr);
    // Once the history pointer is cleared, the PrevTrack element is left out entirely.
    EXPECT_FALSE(ask("action=playbackinfo").contains("<PrevTrack>"));
}

TEST_F(RemoteActionsTest, QueueShuffleMicAndCommands)
{
    fill(5, 0);
    TPlaybackQueue *q = MainPlayer->PlaybackQueue();
    // With five items, only positions 1 to 5 are valid, so 0 and 9 are refused.
    EXPECT_EQ(ask("action=setnexttrack&pos=0"), QByteArray("E004: Invalid position"));
    EXPECT_EQ(ask("action=setnexttrack&pos=9"), QByteArray("E004: Invalid position"));
    EXPECT_EQ(ask("action=setnexttrack&pos=3"), QByteArray("OK"));
    EXPECT_EQ(ask("action=setnexttrack&pos=3&queue=1"), QByteArray("OK"));
    // After the two requests for position 3, the queue holds one item.
    EXPECT_EQ(q->Count(), 1);
    // queue=2 puts position 5 ahead of it. That makes item 4 entry 0 of the queue and leaves
    // position 3 showing PQUEUE="2".
    EXPECT_EQ(ask("action=setnexttrack&pos=5&queue=2"), QByteArray("OK"));
    ASSERT_EQ(q->Count(), 2);
    EXPECT_EQ(q->GetItem(0).Item, pl()->GetPlaylistItem(4));
    EXPECT_TRUE(ask("action=getplaylist2").contains(" INDEX=\"3\" FT_IDX=\"-1\" ITEMTYPE=\"TRACK\" PQUEUE=\"2\""));
    // queue=3 on position 3 takes it out again, leaving one item.
    ask("action=setnexttrack&pos=3&queue=3");
    EXPECT_EQ(q->Count(), 1);

    // Both options start off so the result of each toggle is known.
    MainPlayer->Options().SetShuffle(false);
    MainPlayer->Options().SetRepeatList(false);
    // From off/off, the first toggle turns shuffle on and leaves repeat off. The second turns
    // shuffle off and repeat on.
    ask("action=toggleshuffle");
    EXPECT_TRUE(MainPlayer->Options().Shuffle());
    EXPECT_FALSE(MainPlayer->Options().RepeatList());
    EXPECT_EQ(get(FPort, "pass=pw&action=toggleshuffle").Body, QByteArray("<HTML><BODY><B>200 OK</B></BODY></HTML>"));
    EXPECT_FALSE(MainPlayer->Options().Shuffle());
    EXPECT_TRUE(MainPlayer->Options().RepeatList());

    // Without a main window the microphone reads off and switching it still answers OK.
    EXPECT_EQ(ask("action=mic"), QByteArray("0"));
    EXPECT_EQ(ask("action=mic&on=yes"), QByteArray("OK"));

    // Commands: the executor's result and its own error; system commands never run from here.
    EXPECT_EQ(ask("cmd=stop"), QByteArray("OK"));
    // The stop command is carried out through the event loop, so the loop is turned before the log
    // line is checked.
    playertest::spin(50);
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("1:Command (API): stop"))) << FEnv.Log.join(u'|').toStdString();
    // getfile is not accepted as a command here, so the reply is the invalid-command error.
    EXPECT_EQ(ask("cmd=getfile%20/etc/passwd"), QByteArray("E002: Invalid command"));
    const QString made = FEnv.Dir + QStringLiteral("remote-run");
    const QByteArray refused = "E002: Command refused: ";
    // The run line is refused before anything starts. The later check that no file was made
    // confirms it.
    EXPECT_TRUE(ask("cmd=run%20touch%20" + QUrl::toPercentEncoding(made)).startsWith(refused));
    // The refusal quotes the command and ends by naming the setting that would allow it.
    EXPECT_TRUE(ask("cmd=poweroff").startsWith(refused + "\"poweroff\". ")) << ask("cmd=poweroff").toStdString();
    EXPECT_TRUE(ask("cmd=poweroff").endsWith("AllowRemoteSystemCommands is on."));
    // An unknown command and a known command with bad arguments give different texts.
    EXPECT_EQ(ask("cmd=nonsense"), QByteArray("E002: Invalid command"));
    EXPECT_EQ(ask("cmd=set%20foo"), QByteArray("E002: Invalid command syntax."));
    playertest::spin(100);
    EXPECT_FALSE(QFileInfo::exists(made));
    // A playlist named outside the allowed folders is refused.
    EXPECT_EQ(ask("cmd=load%20/etc/x.m3u"), QByteArray("E102: incorrect parameter"));
    EXPECT_EQ(ask("cmd=load%20" + QUrl::toPercentEncoding(DataFolder + QStringLiteral("Playlist/../x.m3u"))),
              QByteArray("E102: incorrect parameter"));
    EXPECT_TRUE(FFrame.Loaded.isEmpty());
    // An allowed path reaches the frame exactly once, unchanged.
    EXPECT_EQ(ask("cmd=load%20" + QUrl::toPercentEncoding(DataFolder + QStringLiteral("Playlist/a.m3u"))), QByteArray("OK"));
    EXPECT_EQ(FFrame.Loaded, QStringList{DataFolder + QStringLiteral("Playlist/a.m3u")});
}

// An event the remote interface adds runs as the remote interface, through the real executor and the
// scheduler's real "run": one that would start a program is refused when it is added and, made while the
// setting allowed it, again when it runs. The operator's event with the same line runs.
TEST_F(RemoteActionsTest, RemoteEventsNeverRunSystemCommandsOnTheirOwn)
{
    // A local scheduler becomes the remote interface's scheduler for this test and is unregistered
    // at the end. WaitWorkers on commands waits for the work the event runs.
    orvanta::scheduler::TScheduler sched;
    orvanta::scheduler::TSchedulerCommands commands(sched);
    orvanta::remote::SetRemoteScheduler(&sched, nullptr);
    const QString made = FEnv.Dir + QStringLiteral("event-made");
    const QString event = QStringLiteral("<item TaskName=\"x\" FileName=\"run touch %1\"/>").arg(made);
    const QByteArray add = "action=schedule&type=add&event=" + QUrl::toPercentEncoding(event);
    // Adding an event whose line runs a program is refused while AllowRemoteSystemCommands is off,
    // and no event is stored.
    const QByteArray reply = ask(add);
    EXPECT_TRUE(reply.startsWith("E102: Command refused: \"run touch ")) << reply.toStdString();
    EXPECT_EQ(sched.Events().Count(), 0);

    PlayerIni->AllowRemoteSystemCommands = true;
    ASSERT_EQ(ask(add), QByteArray("OK"));
    ASSERT_EQ(sched.Events().Count(), 1);
    // An event added through the remote interface carries RemoteOrigin.
    EXPECT_TRUE(sched.Events().At(0).RemoteOrigin);
    // The setting is turned off again before the run, so the run is judged by the current setting
    // and not by the one in force when the event was added.
    PlayerIni->AllowRemoteSystemCommands = false;
    // A run from outside is refused and answered so, never OK.
    const QByteArray run = ask("action=schedule&type=run&id=" + sched.Events().At(0).Id.toUtf8());
    EXPECT_TRUE(run.startsWith("E102: Command refused: \"run touch ")) << run.toStdString();
    // Waiting for the workers and turning the loop ensures that any started command would already
    // have made the file.
    commands.WaitWorkers();
    playertest::spin(300);
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_TRUE(FEnv.Log.join(u'|').contains(QStringLiteral("Scheduled event run refused: Command refused: \"run touch ")))
        << FEnv.Log.join(u'|').toStdString();
    // The scheduler refuses it again when it starts it itself.
    sched.RunEventNow(0);
    commands.WaitWorkers();
    playertest::spin(300);
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_TRUE(FEnv.Log.join(u'|').contains(QStringLiteral("was not started: Command refused: \"run touch ")))
        << FEnv.Log.join(u'|').toStdString();

    // Clearing RemoteOrigin makes this the operator's event, and the same line then runs. The loop
    // polls for up to 5 s for the file.
    sched.Events().At(0).RemoteOrigin = false;
    sched.RunEventNow(0);
    commands.WaitWorkers();
    for (int i = 0; i < 250 && !QFileInfo::exists(made); ++i)
        playertest::spin(20);
    EXPECT_TRUE(QFileInfo::exists(made));
    orvanta::remote::SetRemoteScheduler(nullptr, nullptr);
}

// A run from outside of the operator's own event is the remote interface's: its system command needs
// AllowRemoteSystemCommands, and a disabled event is not started at all.
TEST_F(RemoteActionsTest, RemoteRunOfAnOperatorEventRunsAsTheRemoteInterface)
{
    orvanta::scheduler::TScheduler sched;
    orvanta::scheduler::TSchedulerCommands commands(sched);
    orvanta::remote::SetRemoteScheduler(&sched, nullptr);
    const QString made = FEnv.Dir + QStringLiteral("operator-event-made");
    auto e = std::make_unique<TSchedule>();
    // The Id is stored in upper case but requested in lower case, so the run must find it without
    // regard to case.
    e->Id = QStringLiteral("OPERATOREVENT");
    e->FileName = QStringLiteral("run touch ") + made;
    sched.Events().Add(std::move(e));
    struct Case
    {
        bool Enabled;
        bool RemoteAllowed;
        const char *Reply;
        bool Made;
    };
    // Enabled but not allowed is refused. Disabled is refused even when allowed. Only enabled and
    // allowed runs the line, makes the file and sets WasStartedLast.
    const Case cases[] = {
        {true, false, "E102: Command refused: \"run touch ", false},
        {false, true, "E102: the event is disabled", false},
        {true, true, "OK", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Enabled << c.RemoteAllowed);
        // The file, the log, the start mark and the setting are reset each round so one case
        // cannot satisfy the next.
        QFile::remove(made);
        FEnv.Log.clear();
        sched.Events().At(0).EnabledEvent = c.Enabled;
        sched.Events().At(0).WasStartedLast = false;
        PlayerIni->AllowRemoteSystemCommands = c.RemoteAllowed;
        const QByteArray reply = ask("action=schedule&type=run&id=operatorevent");
        EXPECT_TRUE(reply.startsWith(c.Reply)) << reply.toStdString();
        commands.WaitWorkers();
        // Only the case expected to make the file waits for it, for up to 2 s.
        for (int i = 0; i < 100 && c.Made && !QFileInfo::exists(made); ++i)
            playertest::spin(20);
        playertest::spin(100);
        EXPECT_EQ(QFileInfo::exists(made), c.Made);
        EXPECT_EQ(sched.Events().At(0).WasStartedLast, c.Made);
        // Each refusal, including the disabled case, writes exactly one refusal line to the log.
        if (!c.Made) {
            EXPECT_EQ(FEnv.Log.filter(QStringLiteral("Scheduled event run refused: ")).size(), 1)
                << FEnv.Log.join(u'|').toStdString();
        }
    }
    // Running the operator's event remotely does not mark the event as remote in origin.
    EXPECT_FALSE(sched.Events().At(0).RemoteOrigin);
    PlayerIni->AllowRemoteSystemCommands = false;
    orvanta::remote::SetRemoteScheduler(nullptr, nullptr);
}

// A remote run, or a command, whose line is refused or fails once started is never answered OK: the reply
// carries the line's error, which the log holds too. Lines that all do their work answer OK.
TEST_F(RemoteActionsTest, ARefusedOrFailedLineIsNeverAnsweredOK)
{
    orvanta::scheduler::TScheduler sched;
    orvanta::scheduler::TSchedulerCommands commands(sched);
    orvanta::remote::SetRemoteScheduler(&sched, nullptr);
    const QString gone = DataFolder + QStringLiteral("Playlist/gone.m3u");
    const QString outside = QStringLiteral("Playlist refused (outside the allowed folders): /etc/x.m3u");
    struct Case
    {
        const char *Lines; // the event's FileName; empty: the command instead
        const char *Command;
        int LoadCount; // what the frame's load answers
        QString Reply;
    };
    // A line refused after an earlier line has run still makes the reply an error. In the third
    // case, setvol 40 follows the failed load, yet the load's error is what the reply carries. A
    // relative name such as gone.m3u is reported under DataFolder's Playlist folder.
    const Case cases[] = {
        {"setvol 50\r\nload /etc/x.m3u", nullptr, 1, QStringLiteral("E002: ") + outside},
        {"load /etc/x.m3u", nullptr, 1, QStringLiteral("E002: ") + outside},
        {"setvol 50\r\nload gone.m3u\r\nsetvol 40", nullptr, -1, QStringLiteral("E002: Unable to load playlist ") + gone},
        {"setvol 50\r\nsetvol 40", nullptr, 0, QStringLiteral("OK")},
        {nullptr, "load gone.m3u", -1, QStringLiteral("E002: Unable to load playlist ") + gone},
        {nullptr, "load gone.m3u", 0, QStringLiteral("OK")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Lines ? c.Lines : c.Command);
        FEnv.Log.clear();
        FFrame.LoadCount = c.LoadCount;
        QByteArray reply;
        if (c.Lines) {
            // Events are removed first so exactly one event with the id LINES exists for each
            // case.
            while (sched.Events().Count() > 0)
                sched.DeleteScheduleEvent(0);
            auto e = std::make_unique<TSchedule>();
            e->Id = QStringLiteral("LINES");
            e->FileName = QString::fromUtf8(c.Lines);
            sched.Events().Add(std::move(e));
            reply = ask("action=schedule&type=run&id=lines");
        } else {
            reply = ask("cmd=" + QUrl::toPercentEncoding(QString::fromUtf8(c.Command)));
        }
        EXPECT_TRUE(QString::fromUtf8(reply).startsWith(c.Reply)) << reply.toStdString();
        playertest::spin(50);
        if (!reply.startsWith("OK")) {
            // Dropping the six characters of "E002: " leaves the error text, which the log must
            // contain word for word.
            const QString error = QString::fromUtf8(reply.mid(6));
            EXPECT_TRUE(FEnv.Log.join(u'|').contains(error)) << FEnv.Log.join(u'|').toStdString();
        }
    }
    // Resetting LoadCount keeps the frame's load answering normally after this test.
    FFrame.LoadCount = 0;
    orvanta::remote::SetRemoteScheduler(nullptr, nullptr);
}

// What the remote interface puts into a playlist keeps its origin, by every route: a command item of a
// playlist it inserted or loaded, or one its event (or a remote run of the operator's event) loaded into the
// main or an overlay player, runs under the remote rule even where playlist items may run system commands.
// The same playlist put in by the operator, or loaded by the operator's own event, runs its item.
TEST_F(RemoteActionsTest, ItemsTheRemoteInterfacePutInKeepItsOrigin)
{
    orvanta::scheduler::TScheduler sched;
    orvanta::scheduler::TSchedulerCommands commands(sched);
    orvanta::remote::SetRemoteScheduler(&sched, nullptr);
    TOverlayManager overlays;
    // Overlay events need a manager, so this local one is installed and removed again at the end.
    OverlayManager = &overlays;
    const QString made = FEnv.Dir + QStringLiteral("item-made");
    const QString list = DataFolder + QStringLiteral("Playlist/commands.m3u8");
    {
        // The list holds one command line and the allowed tone, written with CRLF line ends.
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("run touch " + made + ".command\r\n" + FAllowed + "\r\n").toUtf8());
    }
    // The frame's load (a stand-in) puts in the list's command item.
    FFrame.LoadItem = QStringLiteral("run touch ") + made + QStringLiteral(".command");
    FFrame.LoadCount = 1;
    // Playlist items may run system commands but the remote interface may not, so only an item's
    // origin decides whether it runs.
    PlayerIni->AllowPlaylistSystemCommands = true;
    PlayerIni->AllowRemoteSystemCommands = false;
    // Returns to a stopped, empty state with no events, no marker file and an empty log, then
    // applies the case. It starts playback at the first item if the case did not, and waits for up
    // to 3 s until the file exists or a refusal is logged.
    const auto startFromTop = [&](const std::function<void()> &AInsert) {
        PlaybackControl->DoStop(msNone, 0);
        overlays.CloseAll();
        playertest::spin(50);
        pl()->ClearPlaylist(cfAll);
        while (sched.Events().Count() > 0)
            sched.DeleteScheduleEvent(0);
        QFile::remove(made);
        FEnv.Log.clear();
        AInsert();
        if (MainPlayer->PlaybackState() != psPlay && pl()->Count() > 0)
            PlaybackControl->DoStartPlayback(0, 0);
        commands.WaitWorkers();
        const auto settled = [&] {
            return QFileInfo::exists(made) || !FEnv.Log.filter(QStringLiteral("Command refused")).isEmpty();
        };
        for (int i = 0; i < 150 && !settled(); ++i)
            playertest::spin(20);
        playertest::spin(100);
    };
    // The event gets no RemoteOrigin, so it counts as the operator's. Above sends its playlist to
    // an overlay, which the overlay cases depend on.
    const auto addOperatorEvent = [&](const QString &AFile, bool AAbove) {
        auto e = std::make_unique<TSchedule>();
        e->Id = QStringLiteral("OPERATOR");
        e->FileName = AFile;
        e->Above = AAbove;
        sched.Events().Add(std::move(e));
    };
    // Adds the operator's event, then runs it through the remote interface, which makes the run
    // the remote interface's.
    const auto runOperatorEvent = [&](const QString &AFile, bool AAbove, const char *AReply) {
        addOperatorEvent(AFile, AAbove);
        EXPECT_EQ(ask("action=schedule&type=run&id=operator"), QByteArray(AReply));
    };
    struct Case
    {
        const char *Name;
        std::function<void()> Insert;
        bool Made;
    };
    // Made is true only for the last three cases, where the operator or the operator's own event
    // puts the list in.
    const Case cases[] = {
        {"inserted", [&] { EXPECT_EQ(ask("action=inserttrack&pos=1&filename=" + QUrl::toPercentEncoding(list)), QByteArray("OK")); },
         false},
        {"remote event",
         [&] {
             const QString ev = QStringLiteral("<item TaskName=\"r\" FileName=\"%1\"/>").arg(list);
             ASSERT_EQ(ask("action=schedule&type=add&event=" + QUrl::toPercentEncoding(ev)), QByteArray("OK"));
             ASSERT_EQ(ask("action=schedule&type=run&id=" + sched.Events().At(0).Id.toUtf8()), QByteArray("OK"));
         },
         false},
        {"remote event into an overlay",
         [&] {
             const QString ev = QStringLiteral("<item TaskName=\"o\" Above=\"True\" FileName=\"%1\"/>").arg(list);
             ASSERT_EQ(ask("action=schedule&type=add&event=" + QUrl::toPercentEncoding(ev)), QByteArray("OK"));
             ASSERT_EQ(ask("action=schedule&type=run&id=" + sched.Events().At(0).Id.toUtf8()), QByteArray("OK"));
             ASSERT_EQ(overlays.PageCount(), 1);
         },
         false},
        {"remote run of the operator's event", [&] { runOperatorEvent(list, false, "OK"); }, false},
        {"remote run of the operator's overlay event", [&] { runOperatorEvent(list, true, "OK"); }, false},
        {"load command", [&] { EXPECT_EQ(ask("cmd=" + QUrl::toPercentEncoding(QStringLiteral("load ") + list)), QByteArray("OK")); },
         false},
        {"remote event's load line",
         [&] {
             const QString ev = QStringLiteral("<item TaskName=\"l\" FileName=\"load %1\"/>").arg(list);
             ASSERT_EQ(ask("action=schedule&type=add&event=" + QUrl::toPercentEncoding(ev)), QByteArray("OK"));
             ASSERT_EQ(ask("action=schedule&type=run&id=" + sched.Events().At(0).Id.toUtf8()), QByteArray("OK"));
         },
         false},
        {"operator",
         [&] {
             // Added straight to the playlist with no request, as the operator would add it.
             TPlaylistAddParams p;
             p.Position = 0;
             pl()->AddTrack(list, p);
         },
         true},
        {"operator's event",
         [&] {
             addOperatorEvent(list, false);
             sched.RunEventNow(0);
         },
         true},
        {"operator's overlay event",
         [&] {
             addOperatorEvent(list, true);
             sched.RunEventNow(0);
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        startFromTop(c.Insert);
        EXPECT_EQ(QFileInfo::exists(made), c.Made);
        // A refusal is logged exactly in the cases where no file is made, and each refusal names
        // AllowRemoteSystemCommands.
        EXPECT_EQ(FEnv.Log.join(u'|').contains(QStringLiteral("Command refused: \"run touch ")), !c.Made)
            << FEnv.Log.join(u'|').toStdString();
        if (!c.Made) {
            EXPECT_TRUE(FEnv.Log.join(u'|').contains(QStringLiteral("AllowRemoteSystemCommands")));
        }
    }
    // Playback and overlays are stopped before the global manager pointer is cleared and the
    // settings are restored.
    PlaybackControl->DoStop(msNone, 0);
    overlays.CloseAll();
    OverlayManager = nullptr;
    FFrame.LoadCount = 0;
    PlayerIni->AllowPlaylistSystemCommands = false;
    orvanta::remote::SetRemoteScheduler(nullptr, nullptr);
}

// "://" in a name skips the folder check only for a real stream address the player plays: for every action
// that takes a file name, a path with "://" in it, another scheme, an address without host and a name with
// a line break are refused; a stream address passes.
TEST_F(RemoteActionsTest, OnlyRealStreamAddressesSkipTheFolderCheck)
{
    orvanta::scheduler::TScheduler sched;
    orvanta::remote::SetRemoteScheduler(&sched, nullptr);
    // The event template takes the name under test as its FileName.
    const QString ev = QStringLiteral("<item TaskName=\"t\" FileName=\"%1\"/>");
    struct Action
    {
        const char *Name;
        std::function<QByteArray(const QString &)> Ask;
    };
    // Every route that takes a file name, so each bad name is tried against all of them. The
    // schedule reply is cut to its first four characters to compare the code alone.
    const Action actions[] = {
        {"inserttrack", [&](const QString &N) { return ask("action=inserttrack&filename=" + QUrl::toPercentEncoding(N)); }},
        {"readtag", [&](const QString &N) { return ask("action=readtag&fn=" + QUrl::toPercentEncoding(N)); }},
        {"writetag", [&](const QString &N) { return ask("action=writetag&data=%3CTags%2F%3E&fn=" + QUrl::toPercentEncoding(N)); }},
        {"songrequest", [&](const QString &N) { return ask("action=songrequest&filename=" + QUrl::toPercentEncoding(N)); }},
        {"load", [&](const QString &N) { return ask("cmd=" + QUrl::toPercentEncoding(QStringLiteral("load ") + N)); }},
        {"schedule add",
         [&](const QString &N) { return ask("action=schedule&type=add&event=" + QUrl::toPercentEncoding(ev.arg(N))).left(4); }},
    };
    // In order: "://" inside a plain path; "://" behind a ".." that leaves the allowed folder; the
    // file scheme; a scheme with an empty host; a scheme that is not a stream address; and an http
    // address with a line break in it.
    const QString names[] = {
        QStringLiteral("/etc/passwd://x"),
        DataFolder + QStringLiteral("Playlist/../../etc://passwd.m3u"),
        QStringLiteral("file:///etc/passwd"),
        QStringLiteral("ftp:///etc/passwd"),
        QStringLiteral("smb://host/share/a.mp3"),
        QStringLiteral("http://h/a.mp3\n[x]"),
    };
    for (const Action &a : actions)
        for (const QString &n : names) {
            SCOPED_TRACE(std::string(a.Name) + " " + n.toStdString());
            EXPECT_TRUE(a.Ask(n).startsWith("E102")) << a.Ask(n).toStdString();
        }
    // No refused add left an event behind.
    EXPECT_EQ(sched.Events().Count(), 0);
    // A loopback http address passes the check without lying inside any folder.
    EXPECT_EQ(ask("action=inserttrack&filename=" + QUrl::toPercentEncoding(QStringLiteral("http://127.0.0.1:1/live"))),
              QByteArray("OK"));
    orvanta::remote::SetRemoteScheduler(nullptr, nullptr);
}

TEST_F(RemoteActionsTest, OutputsMaskedLimitedAndKept)
{
    TBroadcastOutputs *o = PlayerIni->BOutputs;
    // Removes every output so that index 0 is the output made below.
    while (o->Count() > 0)
        o->Delete(0);
    TBroadcastOutput *a = o->Add();
    a->sServer = QStringLiteral("127.0.0.1:8000/a&b");
    a->sPassword = QStringLiteral("source-secret");
    a->sAdminPassword = QStringLiteral("admin-secret");
    a->iBitrate = 128;
    a->bPublic = true;
    // The password appears as eight asterisks and the server address is escaped. The check that
    // follows ensures no stored secret shows anywhere in the reply.
    const QByteArray enc = ask("action=getencoder&id=0");
    EXPECT_TRUE(enc.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Encoder Server=\"127.0.0.1:8000/a&amp;b\" "
                               "Password=\"********\" Public=\"True\" Format=\"0\" Bitrate=\"128\""));
    EXPECT_FALSE(enc.contains("secret"));
    // An id past the end gives the leading bytes alone, with no Encoder element.
    EXPECT_EQ(ask("action=getencoder&id=5"), QByteArray("\xEF\xBB\xBF"));

    // The placeholder and a missing password keep the stored ones.
    EXPECT_EQ(ask("action=setencoder&id=0&data=" +
                  QUrl::toPercentEncoding(QStringLiteral("<Encoder Server=\"127.0.0.1:8000/a\" Password=\"********\" "
                                                         "Public=\"true\" Format=\"x\" Bitrate=\"64\" DisplayName=\"A\" />"))),
              QByteArray("OK"));
    EXPECT_EQ(a->sPassword, QStringLiteral("source-secret"));
    EXPECT_EQ(a->sAdminPassword, QStringLiteral("admin-secret"));
    EXPECT_EQ(a->iBitrate, 64);
    EXPECT_EQ(a->iFormat, 0);
    EXPECT_TRUE(a->bPublic);
    EXPECT_EQ(a->sDisplayName, QStringLiteral("A"));

    // A limit of 2 admits exactly two outputs.
    const QByteArray one = "action=setencoder&limit=2&data=" + QUrl::toPercentEncoding(QStringLiteral("<Encoder Server=\"s\" />"));
    EXPECT_EQ(ask(one), QByteArray("OK"));
    EXPECT_EQ(o->Count(), 2);
    EXPECT_EQ(ask(one), QByteArray("Limit reached"));
    EXPECT_EQ(o->Count(), 2);
    // Two elements with id -1 add one output and apply both.
    EXPECT_EQ(ask("action=setencoder&data=" + QUrl::toPercentEncoding(QStringLiteral(
                                                  "<x><Encoder Server=\"first\" /><Encoder Server=\"second\" /></x>"))),
              QByteArray("OK"));
    ASSERT_EQ(o->Count(), 3);
    // The new output ends with the values of the later element.
    EXPECT_EQ(o->Items(2)->sServer, QStringLiteral("second"));
    // Broken data answers an error text.
    EXPECT_EQ(ask("action=setencoder&id=0&data=%3CEncoder%20Server%3D"), QByteArray("E102: incorrect parameter"));

    QStringList deleted;
    // Records the EncoderID of each deleted output. The id is read before deletion because the
    // item is gone afterwards.
    orvanta::remote::SetEncoderStatsDeleter([&deleted](const QString &AId) { deleted << AId; });
    const QString firstId = o->Items(0)->EncoderID;
    EXPECT_EQ(ask("action=deleteencoder&id=0"), QByteArray("OK"));
    // An id with no output still answers OK and removes nothing.
    EXPECT_EQ(ask("action=deleteencoder&id=7"), QByteArray("OK"));
    // The loop is turned before counting so any queued work from the deletion has finished.
    playertest::spin(50);
    EXPECT_EQ(o->Count(), 2);
    EXPECT_EQ(o->Items(1)->sServer, QStringLiteral("second"));
    EXPECT_EQ(deleted, QStringList{firstId});
    orvanta::remote::SetEncoderStatsDeleter(nullptr);
}

TEST_F(RemoteActionsTest, StopWhileARequestWaitsForTheMainThread)
{
    // One request waiting for the main thread; two asking for a new copy of the playlist, one of them
    // waiting for the other's copy.
    const QList<QStringList> rounds = {{QStringLiteral("getplaylist")},
                                       {QStringLiteral("getplaylist2"), QStringLiteral("getplaylist2&cnt=2")}};
    // The first round has one request waiting on the main thread. The second has two copy
    // requests, where the second waits for the first's copy.
    for (const QStringList &actions : rounds) {
        // The previous round stopped the server, so it is started again on whatever port it now
        // gets.
        if (!orvanta::remote::RemoteServer()) {
            StartRemoteServer();
            ASSERT_NE(orvanta::remote::RemoteServer(), nullptr);
            FPort = orvanta::remote::RemoteServer()->Port();
        }
        fill(3, 0); // the playlist copy is stale
        std::vector<std::unique_ptr<QProcess>> clients;
        for (const QString &action : actions) {
            clients.push_back(std::make_unique<QProcess>());
            // The requests come from separate curl processes with a 20 s limit. Only this thread
            // blocks on the main thread, and the requests stay open while it does.
            clients.back()->start(QStringLiteral("curl"),
                                  {QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("20"),
                                   QStringLiteral("http://127.0.0.1:%1/?pass=pw&action=%2").arg(FPort).arg(action)});
            ASSERT_TRUE(clients.back()->waitForStarted());
        }
        // The main thread does not turn its event loop here, so the requests wait for it.
        const int n = int(actions.size());
        // Waits for up to 5 s until the server counts every client as connected.
        for (int i = 0; i < 500 && orvanta::remote::RemoteServer()->ActiveConnections() < n; ++i)
            QThread::msleep(10);
        ASSERT_EQ(orvanta::remote::RemoteServer()->ActiveConnections(), n) << actions.join(u' ').toStdString();
        // The extra 100 ms lets the requests reach the point where they wait for the main thread.
        QThread::msleep(100);
        QElapsedTimer t;
        t.start();
        // Stopping must return within 3 s even though the requests cannot finish.
        StopRemoteServer();
        EXPECT_LT(t.elapsed(), 3000) << actions.join(u' ').toStdString();
        for (const auto &client : clients) {
            ASSERT_TRUE(client->waitForFinished(20000));
            // Each client ends without receiving any playlist, and the playlist is left as it was.
            EXPECT_FALSE(client->readAllStandardOutput().contains("<TRACK"));
        }
        EXPECT_EQ(pl()->Count(), 3);
    }
}

TEST_F(RemoteActionsTest, RestartOnlyForANewPort)
{
    // Only the address is compared, so the test can tell whether the server object was replaced.
    const orvanta::remote::TRemoteServer *before = orvanta::remote::RemoteServer();
    PlayerIni->RemotePassword = QStringLiteral("new");
    // With the port unchanged, the same server stays in place and the new password applies at
    // once: "pw" is refused and "new" is accepted.
    StartRemoteServer();
    EXPECT_EQ(orvanta::remote::RemoteServer(), before);
    EXPECT_EQ(get(FPort, "pass=pw&action=mic").Body, QByteArray("E001: Wrong password"));
    EXPECT_EQ(get(FPort, "pass=new&action=mic").Body, QByteArray("0"));
    PlayerIni->RemotePort = 9001;
    // A new port brings up a server on another port, and nothing answers on the old one any more.
    StartRemoteServer();
    ASSERT_NE(orvanta::remote::RemoteServer(), nullptr);
    EXPECT_TRUE(orvanta::remote::RemoteServer()->Active());
    EXPECT_NE(orvanta::remote::RemoteServer()->Port(), FPort);
    EXPECT_NE(get(FPort, "pass=new&action=mic").Exit, 0);
    EXPECT_EQ(get(orvanta::remote::RemoteServer()->Port(), "pass=new&action=mic").Body, QByteArray("0"));
    // Puts back the RemotePort value this test replaced.
    PlayerIni->RemotePort = 9000;
}

// Without a password anything on the computer could drive the player: the server does not listen at all,
// and a running one stops, each time saying so in the log.
TEST_F(RemoteActionsTest, EmptyPasswordDoesNotListen)
{
    // Confirms the server was answering before the password is cleared.
    ASSERT_EQ(ask("action=mic"), QByteArray("0"));
    PlayerIni->RemotePassword.clear();
    orvanta::remote::SetRemoteBindOverride(QString(), 0);
    StartRemoteServer();
    // With no password no server exists, and the old port gets no answer.
    EXPECT_EQ(orvanta::remote::RemoteServer(), nullptr);
    EXPECT_NE(get(FPort, "action=mic").Exit, 0);
    // The reason is logged exactly once.
    EXPECT_EQ(FEnv.Log.filter(QStringLiteral("Remote control does not listen: no remote-control password is set."))
                  .size(),
              1)
        << FEnv.Log.join(u'|').toStdString();
}

} // namespace
