// Track-start hooks, titles, the hidden window's messages and the tray tooltip, with the broadcasting side
// as a recording stand-in (the seam to the broadcasting subsystem).

#include "player_env.h"

#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "services/broadcast/broadcast_services.h"
#include "core/settings/com_playerini.h"
#include "core/util/mz_notice.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/ov_wndproc.h"
#include "player/core/player_globals.h"
#include "player/core/player_notices.h"
#include "player/core/tray_host.h"
#include "player/hooks/track_hooks.h"
#include "services/remote/uac.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace playertest;

namespace {

// A recording broadcasting side. Each call appends a tag to Calls, and titles and export lines go
// to their own lists. AddPlayedTrack inserts at the front, so History.front() is always the newest
// entry.
class HookBroadcast : public IBroadcastServices
{
public:
    void LoadPlayedTracks() override { Calls << QStringLiteral("load"); }
    void SavePlayedTracks() override { Calls << QStringLiteral("save"); }
    int AddPlayedTrack(std::unique_ptr<TPlayedTrack> ATrack) override
    {
        History.insert(History.begin(), std::move(ATrack));
        // The returned count is the history size plus HistoryOffset. With HistoryOffset 99, the
        // first track reports 100, which is the count at which the hook saves the history.
        return int(History.size()) + HistoryOffset;
    }
    void UpdateNewestPlayedTitle(const TPlaylistItem *AItem, const QString &ATitle) override
    {
        // Only the newest entry is retitled, and only if it belongs to the same item; a title for
        // any other item is dropped.
        if (!History.empty() && History.front()->PlaylistItem == AItem)
            History.front()->Title = ATitle;
    }
    void SetCastTitle(const QString &ATitle, const TPlaylistEntry *) override { Titles << ATitle; }
    void ResendCastTitle() override { Calls << QStringLiteral("resend"); }
    void UpdateCastArtwork(const QByteArray *) override {}
    void SetCurrentArtwork(const QByteArray *) override {}
    void SetExportArtwork(const QByteArray *) override {}
    void ExportNowPlaying(const TPlaylistEntry &ACurrent, const TPlaylistEntry *ANext, const TPlaylistEntry *) override
    {
        // Recorded as "current title / next identifier", or "-" when there is no next entry.
        Exports << ACurrent.Title + QStringLiteral(" / ") + (ANext ? ANext->Identifier : QStringLiteral("-"));
    }
    // The fixed 5 and 9 come back in the tray tooltip as "(Current: 5 Peak: 9)".
    int GetTotalListeners() override { return 5; }
    int GetPeakListeners() override { return 9; }
    void StartEncoder(int AOutput) override { Calls << QStringLiteral("start %1").arg(AOutput); }
    void StopEncoder(int AOutput) override { Calls << QStringLiteral("stop %1").arg(AOutput); }
    void ResetEncoderFeed(int AOutput) override { Calls << QStringLiteral("feed %1").arg(AOutput); }
    void ApplyBroadcastSource() override { Calls << QStringLiteral("source"); }
    void StartStats() override { Calls << QStringLiteral("stats on"); }
    void StopStats() override { Calls << QStringLiteral("stats off"); }

    QStringList Calls;
    QStringList Titles;
    QStringList Exports;
    std::vector<std::unique_ptr<TPlayedTrack>> History;
    int HistoryOffset = 0;
};

// Show and SetHint both store into Tip and Hint reads it back, so Tip always holds the last text
// the host set.
class Tray : public ITrayIcon
{
public:
    void Show(const QString &AHint) override { Tip = AHint; }
    void SetHint(const QString &AHint) override { Tip = AHint; }
    QString Hint() const override { return Tip; }
    QString Tip;
};

class TrackHooksTest : public PlayerFixture
{
protected:
    // The recorder is installed after the base setup and removed in TearDown before the base
    // teardown, so no hook reaches FBroadcast once the fixture goes away.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        orvanta::SetBroadcastServices(&FBroadcast);
    }
    void TearDown() override
    {
        orvanta::SetBroadcastServices(nullptr);
        PlayerFixture::TearDown();
    }
    HookBroadcast FBroadcast;
};

} // namespace

// Track-list items ("folder*flags") get the StrTrackList prefix, the folder name and the mode
// words in brackets. A ".command" file shows as "(Command)" with its base name, and an ordinary
// file falls back to its TrackTitle.
TEST_F(TrackHooksTest, CaptionsOfSpecialItems)
{
    FEnv.Player->StrTrackList = QStringLiteral("Track list");
    struct Case {
        QString fn;
        QString caption;
    };
    const Case cases[] = {
        {QStringLiteral("/music/Rock*05"), QStringLiteral("Track list Rock (random, subfolders)")},
        {QStringLiteral("/music/Rock*0"), QStringLiteral("Track list Rock (in order)")},
        {QStringLiteral("/music/Rock*1D"), QStringLiteral("Track list Rock (random, subfolders, ignore repeats, series)")},
        {QStringLiteral("next.command"), QStringLiteral("(Command) next")},
        {QStringLiteral("/music/song.mp3"), QStringLiteral("title")},
    };
    for (const Case &c : cases) {
        TPlaylistItem item;
        item.FN = c.fn;
        item.TrackTitle = QStringLiteral("title");
        // The file name is streamed so a failing case can be told apart.
        EXPECT_EQ(GetPlaylistItemCaption(item, nullptr, nullptr), c.caption) << c.fn.toStdString();
    }
}

TEST_F(TrackHooksTest, TrackStartSendsHistoryTitlesInRotationAndTheExport)
{
    // The third format line holds only spaces, so titles rotate over the two non-blank lines.
    // IncludeNextTrack makes the export carry the next entry.
    FEnv.Player->BroadcastTitleFormat = QStringLiteral("%artist - %title\r\nNow: %title\r\n  \r\n");
    FEnv.Player->IncludeNextTrack = true;
    FBroadcast.HistoryOffset = 99;
    Frame frame;
    Pages pages;
    // The tags are read again when a track starts; these untagged files give the same artist and title
    // from their names.
    addTracks(frame, {toneFile("Artist0 - Song0.wav", 440, 4), toneFile("Artist1 - Song1.wav", 660, 4)});
    for (int i = 0; i < 2; ++i) {
        TPlaylistItem *it = frame.Playlist()->GetPlaylistItem(i);
        it->T.Artist = QStringLiteral("Artist%1").arg(i);
        it->T.Title = QStringLiteral("Song%1").arg(i);
    }
    // The second item's broadcast title takes precedence: the export and GetCastTitle both show
    // "Next up" instead of its tags.
    frame.Playlist()->GetPlaylistItem(1)->BroadcastTitle = QStringLiteral("Next up");
    auto dm = build(frame, pages);
    PlaybackControl->DoStartPlayback(0, 0);
    // The wait lets the start hooks run: history, title, export.
    spin(800);
    ASSERT_EQ(MainPlayer->PlaybackState(), psPlay);
    // History at the start; the 100th entry saves the history file.
    ASSERT_EQ(FBroadcast.History.size(), 1u);
    EXPECT_EQ(FBroadcast.History.front()->PlaylistItem, frame.Playlist()->GetPlaylistItem(0));
    EXPECT_TRUE(FBroadcast.Calls.contains(QStringLiteral("save")));
    // Title and export once the next track is known; the export names it by its broadcast title.
    ASSERT_FALSE(FBroadcast.Titles.isEmpty());
    EXPECT_EQ(FBroadcast.Titles.first(), QStringLiteral("Artist0 - Song0"));
    ASSERT_FALSE(FBroadcast.Exports.isEmpty());
    EXPECT_EQ(FBroadcast.Exports.first(), QStringLiteral("Song0 / Next up"));
    EXPECT_EQ(FBroadcast.History.front()->Title, QStringLiteral("Artist0 - Song0"));
    // The repeats alternate between the two non-blank format lines (the tags were read again meanwhile).
    frame.Playlist()->CurrentTrack()->T.Artist = QStringLiteral("Artist0");
    frame.Playlist()->CurrentTrack()->T.Title = QStringLiteral("Song0");
    FBroadcast.Titles.clear();
    // The start already sent line one ("Artist0 - Song0"). Each repeat moves one step on, so three
    // calls give line two, line one and line two.
    for (int i = 0; i < 3; ++i)
        UpdateCastTitle(frame.Playlist()->CurrentTrack(), false);
    EXPECT_EQ(FBroadcast.Titles, (QStringList{"Now: Song0", "Artist0 - Song0", "Now: Song0"}));
    EXPECT_EQ(GetCastTitle(*frame.Playlist()->GetPlaylistItem(1)), QStringLiteral("Next up"));
    teardown(dm, frame);
}

TEST_F(TrackHooksTest, FirstOutputConnectionStartsPlaybackOnce)
{
    // With this set, the first successful output connection starts playback.
    FEnv.Player->StartPlaybackOnConnect = true;
    Frame frame;
    Pages pages;
    addTracks(frame, {toneFile("a.wav", 440, 4)});
    auto dm = build(frame, pages);
    int plays = 0;
    // Each plnAfterPlay adds one, since the bool counts as 0 or 1, so plays counts real starts.
    PlaybackControl->OnPlaybackEvent = [&](TPlaybackControl *, TPlaybackNotifyType T) { plays += T == plnAfterPlay; };
    // The second field is false for a successful connection and true for a failed one, as shown at
    // the end. The log numbers outputs from one, so index 0 appears as "output 1".
    orvanta::SendNotice(OVWndProc, orvanta::player::TOutputConnected{0, false});
    spin(300);
    EXPECT_EQ(MainPlayer->PlaybackState(), psPlay);
    // Stopping first means a start triggered by the second connection would show up as a second
    // plnAfterPlay.
    PlaybackControl->DoStop(msNone, 0);
    spin(200);
    orvanta::SendNotice(OVWndProc, orvanta::player::TOutputConnected{1, false});
    spin(200);
    EXPECT_EQ(plays, 1) << "a later connection leaves the player alone";
    EXPECT_EQ(FEnv.Log.count(QStringLiteral("2:Connected to server! (output 1) ")), 1);
    EXPECT_EQ(FEnv.Log.count(QStringLiteral("2:Connected to server! (output 2) ")), 1);
    // Every connection arms the title timer, so the new output gets the current title.
    EXPECT_TRUE(dm->tmrEncoderSetTitle->isActive());
    // When it fires, the broadcasting side sends its last title again with the track it came with (each
    // output may format it), not the player's bare text.
    FBroadcast.Titles.clear();
    // Restarting with a 1 ms interval makes the timer fire within the short spin.
    dm->tmrEncoderSetTitle->start(1);
    spin(100);
    EXPECT_EQ(FBroadcast.Calls.count(QStringLiteral("resend")), 1);
    EXPECT_TRUE(FBroadcast.Titles.isEmpty()) << FBroadcast.Titles.join('|').toStdString();
    EXPECT_FALSE(dm->tmrEncoderSetTitle->isActive());
    // A failed connection stops only that output, without a line of its own.
    const int lines = int(FEnv.Log.size());
    orvanta::SendNotice(OVWndProc, orvanta::player::TOutputConnected{3, true});
    EXPECT_TRUE(FBroadcast.Calls.contains(QStringLiteral("stop 3")));
    EXPECT_EQ(FEnv.Log.size(), lines);
    teardown(dm, frame);
}

// States 0 and 2 log "Relay activated" and "Relay connected". The same call from a worker thread
// throws std::logic_error instead of touching the player.
TEST_F(TrackHooksTest, RelayStateEventsLogAndRefuseWorkerThreads)
{
    Frame frame;
    Pages pages;
    auto dm = build(frame, pages);
    RelayStateEvent(0);
    RelayStateEvent(2);
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("1:Relay activated")));
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("1:Relay connected")));
    QString error;
    // The worker only writes error; the test reads it after wait(), so the two threads never use
    // it at the same time.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            RelayStateEvent(1);
        } catch (const std::logic_error &e) {
            error = QString::fromLatin1(e.what());
        }
    }));
    worker->start();
    worker->wait();
    EXPECT_EQ(error, QStringLiteral("RelayStateEvent call from background thread."));
    // A relay title becomes a history entry of its own.
    RelayTitleChanged(QStringLiteral("Live from the hall"));
    ASSERT_FALSE(FBroadcast.History.empty());
    EXPECT_EQ(FBroadcast.History.front()->Title, QStringLiteral("Live from the hall"));
    teardown(dm, frame);
}

// With nothing set, the tip is "Orvanta", and a blank hint adds only " (Default)". With
// broadcasting on, UserTrayText comes first and the listener counts from the recorder are
// appended.
TEST_F(TrackHooksTest, TrayTooltip)
{
    Frame frame;
    Pages pages;
    auto dm = build(frame, pages);
    auto tray = std::make_unique<Tray>();
    Tray *t = tray.get();
    dm->SetTrayIconHost(std::move(tray));
    dm->SetTrayIcon();
    EXPECT_EQ(t->Tip, QStringLiteral("Orvanta"));
    dm->UpdateTrayHint(QStringLiteral("   "));
    EXPECT_EQ(t->Tip, QStringLiteral("Orvanta (Default)"));
    FEnv.Player->bEnableBroadcast = true;
    FEnv.Player->UserTrayText = QStringLiteral("Studio A");
    dm->UpdateTrayHint(QStringLiteral("Song"));
    EXPECT_EQ(t->Tip, QStringLiteral("Studio A Song (Default) (Current: 5 Peak: 9)"));
    teardown(dm, frame);
}

// Only the first error in a minute is logged. LastStatsErrorTick is reset so the first report
// counts; moving it back 61000 ms makes the next one more than a minute later.
TEST_F(TrackHooksTest, StatsErrorsReachTheLogOncePerMinute)
{
    Frame frame;
    Pages pages;
    auto dm = build(frame, pages);
    LastStatsErrorTick = 0;
    dm->ReportStatsDatabaseError(QStringLiteral("first"));
    dm->ReportStatsDatabaseError(QStringLiteral("second"));
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("3:Stats database error: first")));
    EXPECT_FALSE(FEnv.Log.join('\n').contains(QStringLiteral("second")));
    LastStatsErrorTick -= 61000;
    dm->ReportStatsDatabaseError(QStringLiteral("third"));
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("3:Stats database error: third")));
    teardown(dm, frame);
}

TEST_F(TrackHooksTest, TrayExitNeedsTheClosePermission)
{
    Frame frame;
    Pages pages;
    auto dm = build(frame, pages);
    int closes = 0;
    dm->OnCloseMainWindow = [&] { ++closes; };
    ExitMode = 0;
    // This check allows every capability except ucClose, so TrayExit must do nothing.
    orvanta::SetPermissionCheck([](TUserCap ACap, bool) { return ACap != ucClose; });
    dm->TrayExit();
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(ExitMode, 0);
    // Without a check, closing is allowed: TrayExit closes the window and sets ExitMode 2, while
    // ExitProgram sets 1.
    orvanta::SetPermissionCheck(nullptr);
    dm->TrayExit();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(ExitMode, 2);
    dm->ExitProgram();
    EXPECT_EQ(ExitMode, 1);
    teardown(dm, frame);
}
