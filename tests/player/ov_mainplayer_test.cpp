// The main player controller's status text, silence actions and double-click functions.

#include "player_env.h"

#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_datetime.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace playertest;

using MainPlayerControl = PlayerFixture;

// 2000 items with durations 1000 to 2999 and their info marked as loaded, so the totals depend on
// these items alone.
TEST_F(MainPlayerControl, StatusTextSumsLongPlaylistsInPasses)
{
    Frame frame;
    Pages pages;
    for (int i = 0; i < 2000; ++i) {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = QStringLiteral("/x/%1.wav").arg(i);
        it->T.Duration = 1000 + i;
        it->InfoLoaded = true;
        frame.Playlist()->AddItem(std::move(it));
    }
    auto dm = build(frame, pages);
    QStringList texts;
    PlaybackControl->OnStatsUpdate = [&](const QString &S) { texts << S; };
    // Marking the info state dirty and resetting the stats starts a fresh count.
    frame.Playlist()->SetInfoLoadStateNeedUpdate(true);
    PlaybackControl->ResetStatsData();
    qint64 expected = 0;
    // The expected total passes false for the last item only.
    for (int i = 0; i < 2000; ++i)
        expected += TPlaybackControl::GetItemDuration(*frame.Playlist()->GetPlaylistItem(i), i != 1999);
    const QString head = QStringLiteral("%1: 2000").arg(LangStrings[3]);
    // The sum is built over several calls. The first two report " [...]" while counting, the third
    // the formatted total, and the load state ends at lsDone. The 60 ms sleeps sit between the
    // calls.
    for (int pass = 0; pass < 3; ++pass) {
        QThread::msleep(60);
        PlaybackControl->UpdatePlaylistStats();
    }
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], head + QStringLiteral(" [...]"));
    EXPECT_EQ(texts[1], head + QStringLiteral(" [...]"));
    EXPECT_EQ(texts[2], head + QStringLiteral(" [%1]").arg(FormatDuration(expected, LangStrings[51])));
    EXPECT_EQ(frame.Playlist()->InfoLoadState(), lsDone);
    // Three selected rows add their own sum.
    frame.Selected = {0, 1, 2};
    // Every later update waits 260 ms first. With three rows selected, the text gains "  |  3
    // [sum]" after the whole-list part.
    QThread::msleep(260);
    PlaybackControl->UpdatePlaylistStats();
    EXPECT_EQ(texts.last(), texts[2] + QStringLiteral("  |  3 [%1]").arg(FormatDuration(
                                           qint64(TPlaybackControl::GetItemDuration(*frame.Playlist()->GetPlaylistItem(0), true)) +
                                               TPlaybackControl::GetItemDuration(*frame.Playlist()->GetPlaylistItem(1), true) +
                                               TPlaybackControl::GetItemDuration(*frame.Playlist()->GetPlaylistItem(2), true),
                                           LangStrings[51])));
    // A language read afterwards (as the start-up reads it after the profile's playlists are counted): the
    // counted list is worded again in it, not left in the words it was first counted in.
    const QString oldWord = LangStrings[3];
    LangStrings[3] = QStringLiteral("Tracks");
    frame.Selected.clear();
    QThread::msleep(260);
    PlaybackControl->UpdatePlaylistStats();
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("Tracks: 2000"))) << texts.last().toStdString();
    // The word is restored so later code sees the original string.
    LangStrings[3] = oldWord;
    teardown(dm, frame);
}

// Each case sets the silence action, fills a playlist and may pick a current track. It then fires
// OnSilence and checks the logged action, the new current index and whether the auxiliary list was
// loaded.
TEST_F(MainPlayerControl, SilenceActions)
{
    struct Case {
        const char *name;
        int action;
        bool loadAux;
        int items;
        int current; // -1 none
        int expectCurrent;
        bool expectLoad;
    };
    // Action 1 moves to the next item and wraps from the last to index 0. Action 2 goes back to
    // index 0, and action 0 only logs. With no items and loadAux on, the list is loaded, and
    // LoadCount 2 gives the "loaded 2 tracks" line.
    const Case cases[] = {
        {"next on the last item restarts", 1, false, 3, 2, 0, false},
        {"next", 1, false, 3, 0, 1, false},
        {"from the top", 2, false, 3, 1, 0, false},
        {"log only", 0, false, 3, 1, 1, false},
        {"empty playlist loads the list", 1, true, 0, -1, 0, true},
    };
    const QString file = toneFile("s.wav", 440, 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for every case, since each pass builds and tears down its own controller.
        PlaylistShuttingDown = false;
        FEnv.Log.clear();
        FEnv.ProfileObj->QAction = c.action;
        FEnv.ProfileObj->QLoadAuxWhenEmpty = c.loadAux;
        FEnv.ProfileObj->QList = QStringLiteral("/lists/aux.m3u");
        Frame frame;
        frame.LoadItem = file;
        frame.LoadCount = 2;
        Pages pages;
        QStringList files;
        for (int i = 0; i < c.items; ++i)
            files << file;
        addTracks(frame, files);
        auto dm = build(frame, pages);
        if (c.current >= 0)
            frame.Playlist()->SetCurrentTrack(frame.Playlist()->GetPlaylistItem(c.current));
        PlaybackControl->OnSilence();
        // Gives queued work 100 ms to run before the checks.
        spin(100);
        EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("1:[silence detector]: action %1").arg(c.action)));
        const TPlaylistItem *cur = frame.Playlist()->CurrentTrack();
        EXPECT_EQ(cur ? frame.Playlist()->IndexOf(cur) : -1, c.expectCurrent);
        EXPECT_EQ(!frame.Loaded.isEmpty(), c.expectLoad);
        if (c.expectLoad) {
            EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("1:[silence detector]: loaded 2 tracks")));
        }
        teardown(dm, frame);
    }
}

TEST_F(MainPlayerControl, DoubleClickPlaysOnlyInThePlayingTab)
{
    // Double-click function 3, plus a tab of type 0 added to the profile.
    FEnv.ProfileObj->PlaylistDoubleClickFunction = 3;
    FEnv.ProfileObj->PlaylistTabs->Add()->TabType = 0;
    Frame playing;
    Frame other;
    Pages pages;
    addTracks(playing, {toneFile("a.wav", 440, 2)});
    addTracks(other, {toneFile("b.wav", 440, 2)});
    auto dm = build(playing, pages);
    pages.Frames = {&playing, &other};
    // The second frame becomes a page of the controller. While it is the active page, a
    // double-click there only issues the prelisten command and leaves the playing list without a
    // current track.
    PlaybackControl->InitPage(&other);
    pages.Active = 1;
    other.OnPlaylistDoubleClick(&other);
    EXPECT_EQ(other.Commands, QStringList{QStringLiteral("Prelisten")});
    EXPECT_EQ(playing.Playlist()->CurrentTrack(), nullptr);
    pages.Active = 0;
    playing.Focused = 0;
    // Back on the playing tab, the double-click makes the focused row 0 the current track.
    playing.OnPlaylistDoubleClick(&playing);
    EXPECT_EQ(playing.Playlist()->CurrentTrack(), playing.Playlist()->GetPlaylistItem(0));
    EXPECT_EQ(PlaybackControl->GetPlayablePlaylists(), (QList<TPlaylist *>{playing.Playlist(), other.Playlist()}));
    // Marking tab 1 not playable removes the second frame's list from the playable set.
    FEnv.ProfileObj->PlaylistTabs->Items(1)->NonPlayable = true;
    EXPECT_EQ(PlaybackControl->GetPlayablePlaylists(), QList<TPlaylist *>{playing.Playlist()});
    teardown(dm, playing);
}

TEST_F(MainPlayerControl, MaximumTimeWaitDeletesOrStartsExpiredScheduledItems)
{
    Frame frame;
    Pages pages;
    const QString file = toneFile("m.wav", 440, 3);
    addTracks(frame, {file, file, file, file, file, file});
    // Items 1, 2 and 4 get expiry times already past. The i * 1e-6 offsets make those times rise
    // with the index.
    const TDateTime past = StationNow() - 1.0 / 24;
    TPlaylist *p = frame.Playlist();
    for (int i : {1, 2, 4}) {
        p->GetPlaylistItem(i)->Scheduled = true;
        p->GetPlaylistItem(i)->Expires = past + i * 1e-6;
    }
    TPlaylistItem *start = p->GetPlaylistItem(4);
    // ExpireAction 1 on item 4 makes the check start that item instead of deleting it.
    start->ExpireAction = 1;
    auto dm = build(frame, pages);
    // Two expired items in a row go in one call with one line; the start action ends the scan.
    dm->SchedulerCheckQueue();
    // Items 1 and 2 are gone (6 → 4). Item 4 is current and its expiry is reset to 0.
    EXPECT_EQ(p->Count(), 4);
    EXPECT_EQ(FEnv.Log.count(QStringLiteral("4:Deleting event from the playlist according to the \"maximum time wait\" option.")), 1);
    EXPECT_EQ(p->CurrentTrack(), start);
    EXPECT_EQ(start->Expires, 0.0);
    EXPECT_EQ(FEnv.Log.count(QStringLiteral("4:Starting event playback according to the \"maximum time wait\" option.")), 1);
    // A second pass finds nothing expired, so the count stays at 4.
    dm->SchedulerCheckQueue();
    EXPECT_EQ(p->Count(), 4);
    teardown(dm, frame);
}
