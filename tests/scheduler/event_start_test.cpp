// Starting events on a ":decode" main player: where the content goes, the log lines, manual mode, the
// stopped-playlist rule, multi-line events, the queue, expiry and the once-per-window start.

#include "player_env.h"
#include "scheduler_test_util.h"

#include "audio/engine/audio_engine.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/playlist.h"
#include "core/items/ov_commands.h"
#include "core/items/ov_specialitems.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_playerini.h"
#include "core/util/ini_file.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/command_executor.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/overlay/fr_overlay.h"
#include "player/overlay/ov_overlay.h"
#include "services/remote/uac.h"
#include "scheduler/commands/sched_commands.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/rule/due_rule.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace orvanta::scheduler;
using namespace playertest;
using schedtest::at;
using schedtest::seconds;

namespace {

// Reports a fixed mic state, ignores the other calls and counts scheduler state changes for the
// suspended-scheduler test.
class Form : public IPlayerForm
{
public:
    bool GetMicButtonState() override { return Mic; }
    void SetMicButtonState(bool) override {}
    void AfterExecCmd(const TCommandLine &, QString &) override {}
    void SchedulerStateChanged() override { ++StateChanges; }
    void DoSaveProfile(const QString &, TScheduleSaveOptions, bool) override {}
    void UpdateRelayTitle(const QString &) override {}
    double GetGain() override { return 0; }
    void SetGain(double) override {}
    bool Mic = false;
    int StateChanges = 0;
};

// Records the command lines instead of running them.
class Commands : public ICommandExecutor
{
public:
    // Each line is stored as "command#event index" together with its origin, and nothing runs. The
    // result carries the kind ParseCommandKind reads from the line.
    TScheduleCmdRes ExecCmd(const QString &ACmd, int AEventIdx, TCommandOrigin AOrigin) override
    {
        Lines << QStringLiteral("%1#%2").arg(ACmd).arg(AEventIdx);
        Origins << AOrigin;
        TScheduleCmdRes res;
        res.Code = ParseCommandKind(ACmd);
        return res;
    }
    QStringList Lines;
    QList<TCommandOrigin> Origins;
};

class EventStart : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        SetPlayerForm(&FForm);
        // The playlist holds a, b and c, each a 3 s tone. x and y stay outside it, listed in
        // ev.m3u8 with CRLF line ends.
        addTracks(FFrame, {toneFile("a.wav", 440, 3), toneFile("b.wav", 550, 3), toneFile("c.wav", 660, 3)});
        FX = toneFile("x.wav", 880, 3);
        FY = toneFile("y.wav", 990, 3);
        FList = FEnv.Dir + QStringLiteral("ev.m3u8");
        orvanta::saveFileAtomically(FList, (FX + QStringLiteral("\r\n") + FY + QStringLiteral("\r\n")).toUtf8());
        FDm = build(FFrame, FPages);
        FSched = std::make_unique<TScheduler>();
        // The scheduler reads the time only through Clock, so each tick sees FNow as set just
        // before it.
        FSched->Clock = [this] { return FNow; };
        FNow = at(2026, 12, 7, 9, 59, 0);
    }
    void TearDown() override
    {
        // The scheduler is released first, before the player it ticks against is stopped and torn
        // down.
        FSched.reset();
        if (MainPlayer)
            PlaybackControl->DoStop(msNone, 0);
        teardown(FDm, FFrame);
        SetPlayerForm(nullptr);
        PlayerFixture::TearDown();
    }
    // Events sit at the given time on 1 January 2026. Without UseDate only the time of day counts,
    // so they fall due on 7 December. The reference points into the scheduler's list.
    TSchedule &addEvent(const QString &AFileName, int H = 10, int M = 0)
    {
        auto e = std::make_unique<TSchedule>();
        e->FileName = AFileName;
        e->Time = at(2026, 1, 1, H, M, 0);
        return FSched->Events().Add(std::move(e));
    }
    void play()
    {
        // Starts item 0 and waits 300 ms for playback. Tests that need a stopped player do not
        // call this.
        PlaybackControl->DoStartPlayback(0, 0);
        spin(300);
        ASSERT_EQ(MainPlayer->PlaybackState(), psPlay);
    }
    void tickAt(TDateTime ANow)
    {
        // Sets the injected clock, then runs one tick.
        FNow = ANow;
        FSched->Tick();
    }
    QStringList names() const
    {
        QStringList n;
        for (int i = 0; i < FFrame.Playlist()->Count(); ++i)
            n << orvanta::itemNamePart(FFrame.Playlist()->GetPlaylistItem(i)->FN);
        return n;
    }
    // Log lines carry a level prefix such as "4:".
    bool logged(const QString &ALine) const { return FEnv.Log.contains(ALine); }
    int countLogged(const QString &APrefix) const { return int(FEnv.Log.filter(APrefix).size()); }

    Form FForm;
    Frame FFrame;
    Pages FPages;
    std::unique_ptr<TdmPlayer> FDm;
    std::unique_ptr<TScheduler> FSched;
    TDateTime FNow = 0;
    QString FX, FY, FList;
};

QStringList split(const char *S)
{
    // Empty parts are skipped, so "" gives an empty list.
    return QString::fromLatin1(S).split(u',', Qt::SkipEmptyParts);
}

} // namespace

TEST_F(EventStart, InsertsAfterTheCurrentItemOncePerWindow)
{
    play();
    addEvent(FList);
    // 10:00:00.100 is before the window opens at 0.136 s, so nothing is inserted. At .340, x and y
    // go in right after the playing a, and are marked Scheduled.
    tickAt(at(2026, 12, 7, 10, 0, 0, 100));
    EXPECT_EQ(FFrame.Playlist()->Count(), 3);
    tickAt(at(2026, 12, 7, 10, 0, 0, 340));
    EXPECT_EQ(names(), split("a.wav,x.wav,y.wav,b.wav,c.wav"));
    EXPECT_TRUE(FFrame.Playlist()->GetPlaylistItem(1)->Scheduled);
    EXPECT_TRUE(logged(QStringLiteral("4:Starting event \"%1\"").arg(FList)));
    EXPECT_TRUE(logged(QStringLiteral("4:Schedule: ev.m3u8 (%1)").arg(FList)));
    EXPECT_TRUE(logged(QStringLiteral("4:Inserted 2 tracks from ev.m3u8")));
    // The following ticks of the window do not start it again; after the window it waits for tomorrow.
    for (int ms = 580; ms < 7000; ms += 240)
        tickAt(at(2026, 12, 7, 10, 0, 0) + seconds(ms / 1000.0));
    EXPECT_EQ(FFrame.Playlist()->Count(), 5);
    EXPECT_EQ(countLogged(QStringLiteral("4:Starting event")), 1);
    EXPECT_FALSE(FSched->Events().At(0).StartFlag);
    // The last tick was about 6.8 s after 10:00, so the next start is one day less about 6 s,
    // within 1 s.
    EXPECT_NEAR(FSched->Events().At(0).IntTimeToStart * 86400, 86400 - 6, 1);
}

TEST_F(EventStart, PositionsByOption)
{
    struct Row
    {
        const char *Name;
        std::function<void(TSchedule &)> Setup;
        const char *Expected;
    };
    // Enqueue puts the new items after the x already waiting, and without it they go before that
    // x. DelPrev removes that x and puts the new items in its place.
    const Row rows[] = {
        {"end", [](TSchedule &E) { E.AddToPlaylistEnd = true; }, "a.wav,b.wav,c.wav,x.wav,y.wav"},
        {"clear first", [](TSchedule &E) { E.ClearMainPlaylist = true; }, "x.wav,y.wav"},
        {"after waiting scheduled items", [](TSchedule &E) { E.Enqueue = true; },
         "a.wav,x.wav,x.wav,y.wav,b.wav,c.wav"},
        {"before waiting scheduled items", [](TSchedule &E) { E.Enqueue = false; },
         "a.wav,x.wav,y.wav,x.wav,b.wav,c.wav"},
        {"replacing scheduled items", [](TSchedule &E) { E.DelPrev = true; }, "a.wav,x.wav,y.wav,b.wav,c.wav"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.Name);
        // Each row starts again with a, b and c playing, no events and an empty log, so the log
        // check sees only this row.
        FFrame.Playlist()->ClearPlaylist(cfAll);
        addTracks(FFrame, {toneFile("a.wav", 440, 3), toneFile("b.wav", 550, 3), toneFile("c.wav", 660, 3)});
        play();
        FSched->Events().Clear();
        FEnv.Log.clear();
        // Scheduled items already wait after the current one, except for the first two rows.
        const bool waiting = std::string(r.Name).find("scheduled") != std::string::npos;
        if (waiting) {
            TSchedule &first = addEvent(FX, 9, 0);
            // StartEvent with true starts the 09:00 event at once, leaving one scheduled x after
            // a.
            FSched->StartEvent(FSched->Events().IndexOf(&first), true);
        }
        TSchedule &e = addEvent(FList);
        r.Setup(e);
        tickAt(at(2026, 12, 7, 10, 0, 1));
        EXPECT_EQ(names(), split(r.Expected));
        EXPECT_TRUE(logged(QStringLiteral("4:Inserted 2 tracks from ev.m3u8")));
    }
}

TEST_F(EventStart, GoesToTheTopOfAnActiveQueue)
{
    play();
    TPlaylist *pl = FFrame.Playlist();
    // Before the event the queue holds only c, at index 2.
    MainPlayer->PlaybackQueue()->Add(pl, pl->GetPlaylistItem(2));
    addEvent(FList);
    tickAt(at(2026, 12, 7, 10, 0, 1));
    EXPECT_EQ(names(), split("a.wav,x.wav,y.wav,b.wav,c.wav"));
    // The queue size in the log is the one before the insertion.
    EXPECT_TRUE(logged(QStringLiteral("4:Inserted 2 tracks from ev.m3u8 (queue size: 1)")));
    TPlaybackQueue *q = MainPlayer->PlaybackQueue();
    // The inserted x and y go to the top of the queue, ahead of c, which has moved to index 4.
    ASSERT_EQ(q->Count(), 3);
    EXPECT_EQ(q->GetItem(0).Item, pl->GetPlaylistItem(1));
    EXPECT_EQ(q->GetItem(1).Item, pl->GetPlaylistItem(2));
    EXPECT_EQ(q->GetItem(2).Item, pl->GetPlaylistItem(4));
}

TEST_F(EventStart, StoppedPlayerStartsPlaybackUnlessTheEventSaysNot)
{
    TSchedule &held = addEvent(FList);
    held.DoNotRunIfStopped = true;
    // The player was never started, so this event is refused and the refusal is logged.
    tickAt(at(2026, 12, 7, 10, 0, 1));
    EXPECT_EQ(FFrame.Playlist()->Count(), 3);
    EXPECT_TRUE(logged(QStringLiteral("4:Event was not started because the \"Do not action event when the playlist "
                                      "is stopped\" flag is enabled (%1)")
                           .arg(FList)));
    addEvent(FList, 10, 1);
    tickAt(at(2026, 12, 7, 10, 1, 1));
    // The same list at 10:01 goes to the top of the stopped playlist, and playback starts from its
    // first item.
    EXPECT_EQ(names(), split("x.wav,y.wav,a.wav,b.wav,c.wav"));
    spin(300);
    EXPECT_EQ(MainPlayer->PlaybackState(), psPlay);
    EXPECT_EQ(FFrame.Playlist()->CurrentTrackIndex(), 0);
}

TEST_F(EventStart, ManualModeHoldsEventsBackButRunNowStartsThem)
{
    play();
    // Manual mode holds events back only while it is visible.
    FSched->State().SetManualVisible(true);
    FSched->State().SetManual(true);
    TSchedule &e = addEvent(FList);
    tickAt(at(2026, 12, 7, 10, 0, 1));
    EXPECT_EQ(FFrame.Playlist()->Count(), 3);
    EXPECT_TRUE(logged(QStringLiteral("4:Event was not started because \"Manual\" option is enabled (%1)").arg(FList)));
    // The held event remembers when it fell due; RunEventNow starts it and clears that time.
    EXPECT_EQ(e.ManualStart, at(2026, 12, 7, 10, 0, 1));
    FSched->RunEventNow(0);
    EXPECT_EQ(FFrame.Playlist()->Count(), 5);
    EXPECT_EQ(e.ManualStart, 0);
    // Manual mode is hidden: it does not count.
    FSched->State().SetManualVisible(false);
    addEvent(FList, 10, 5);
    tickAt(at(2026, 12, 7, 10, 5, 1));
    // 3 + 2 + 2 items: the 10:05 event ran while Manual was still set but hidden.
    EXPECT_EQ(FFrame.Playlist()->Count(), 7);
}

TEST_F(EventStart, SkipNextRunAfterRunNow)
{
    play();
    // With this state on, RunEventNow marks the event to skip its next run.
    FSched->State().SetSkipNextRun(true);
    addEvent(FList);
    FSched->RunEventNow(0);
    EXPECT_EQ(FFrame.Playlist()->Count(), 5);
    EXPECT_TRUE(FSched->Events().At(0).SkipNextRun);
    tickAt(at(2026, 12, 7, 10, 0, 6)); // the Run Now mark has gone
    // Adding 1 is one day, so the next day's 10:00 run is skipped and logged, and the mark is
    // cleared.
    tickAt(at(2026, 12, 7, 10, 0, 1) + 1);
    EXPECT_EQ(FFrame.Playlist()->Count(), 5);
    EXPECT_TRUE(logged(QStringLiteral("4:Event was skipped because the \"skip next run\" option is enabled: ev.m3u8")));
    EXPECT_FALSE(FSched->Events().At(0).SkipNextRun);
}

TEST_F(EventStart, TwoDueEventsStartOnConsecutiveTicks)
{
    play();
    addEvent(FList);
    addEvent(FX);
    // One event starts per tick. The second due event starts on the next tick, 240 ms later.
    tickAt(at(2026, 12, 7, 10, 0, 1));
    EXPECT_EQ(FFrame.Playlist()->Count(), 5);
    tickAt(at(2026, 12, 7, 10, 0, 1, 240));
    EXPECT_EQ(FFrame.Playlist()->Count(), 6);
    EXPECT_TRUE(logged(QStringLiteral("4:Schedule: x.wav (%1)").arg(FX)));
}

TEST_F(EventStart, MultiLineEventBecomesAPlaylistWithCommandItems)
{
    play();
    // A file line plus a command line are written to a temporary tmpevent.m3u8, and the command
    // becomes a ".command" item after x.
    addEvent(FX + QStringLiteral("\r\nsetvol 50"));
    tickAt(at(2026, 12, 7, 10, 0, 1));
    EXPECT_EQ(names(), split("a.wav,x.wav,setvol 50.command,b.wav,c.wav"));
    EXPECT_TRUE(logged(QStringLiteral("4:Inserted 2 tracks from tmpevent.m3u8")));
}

TEST_F(EventStart, CommandOnlyEventRunsEachLineOncePlaylistLinesIncluded)
{
    Commands commands;
    FDm->SetCommandExecutor(&commands);
    // With no file line, nothing reaches the playlist. "playlist next" goes out with event index
    // -1, the other lines with the event's index 0.
    addEvent(QStringLiteral("playlist next\r\nsetvol 50\r\nnext"));
    tickAt(at(2026, 12, 7, 10, 0, 1));
    FDm->SetCommandExecutor(nullptr);
    EXPECT_EQ(commands.Lines, QStringList({QStringLiteral("playlist next#-1"), QStringLiteral("setvol 50#0"),
                                           QStringLiteral("next#0")}));
    EXPECT_TRUE(logged(QStringLiteral("4:Command \"setvol 50\"")));
    EXPECT_EQ(FFrame.Playlist()->Count(), 3);
}

// An event runs as whoever made or last changed it: the operator's as a scheduled event, the remote
// interface's as the remote interface. What that origin may not run is refused whole when it starts, also
// when it would go into the playlist as a command item.
TEST_F(EventStart, EventsRunWithTheOriginOfWhoMadeThem)
{
    Commands commands;
    FDm->SetCommandExecutor(&commands);
    // Event 0 is the operator's, and events 1 to 4 are the remote interface's. Events 0 and 1 run
    // in full. Events 2 and 3 hold poweroff and are refused whole, so setvol 30 never runs and x
    // is not inserted. Event 4 names a poweroff command item and is refused too, giving three
    // refusals.
    addEvent(QStringLiteral("setvol 50\r\npoweroff"));
    addEvent(QStringLiteral("setvol 40\r\nnext")).RemoteOrigin = true;
    addEvent(QStringLiteral("setvol 30\r\npoweroff")).RemoteOrigin = true;
    addEvent(FX + QStringLiteral("\r\npoweroff")).RemoteOrigin = true;
    addEvent(QStringLiteral("poweroff.command")).RemoteOrigin = true;
    // RunEventNow starts each event regardless of the clock.
    for (int i = 0; i < FSched->Events().Count(); ++i)
        FSched->RunEventNow(i);
    EXPECT_EQ(commands.Lines, QStringList({QStringLiteral("setvol 50#0"), QStringLiteral("poweroff#0"),
                                           QStringLiteral("setvol 40#1"), QStringLiteral("next#1")}));
    EXPECT_EQ(commands.Origins, QList<TCommandOrigin>({coEvent, coEvent, coRemote, coRemote}));
    EXPECT_EQ(countLogged(QStringLiteral("Command refused: \"poweroff\"")), 3) << FEnv.Log.join(u'|').toStdString();
    EXPECT_EQ(FFrame.Playlist()->Count(), 3) << "no command item reached the playlist";

    // With the setting on, the remote interface's event runs, still as the remote interface.
    commands.Lines.clear();
    commands.Origins.clear();
    // With this setting on, event 2 runs both of its lines, still with origin coRemote.
    FEnv.Player->AllowRemoteSystemCommands = true;
    FSched->RunEventNow(2);
    FDm->SetCommandExecutor(nullptr);
    EXPECT_EQ(commands.Lines, QStringList({QStringLiteral("setvol 30#2"), QStringLiteral("poweroff#2")}));
    EXPECT_EQ(commands.Origins, QList<TCommandOrigin>({coRemote, coRemote}));
}

TEST_F(EventStart, StopEventInsertsAStopItem)
{
    play();
    addEvent(QStringLiteral("stop"));
    tickAt(at(2026, 12, 7, 10, 0, 1));
    // "stop" becomes a stop.command item placed after the current track.
    EXPECT_EQ(names(), split("a.wav,stop.command,b.wav,c.wav"));
}

TEST_F(EventStart, ExpiryDeletesOrDisables)
{
    // Action 1 with its date set to day 0 has long expired, so the first tick deletes the event.
    // Action 2 with only a time disables the remaining event once 14:00 passes each day, and again
    // on the tick after it is enabled.
    TSchedule &gone = addEvent(FList, 23, 0);
    gone.DelTaskAction = 1;
    gone.DelTaskUseDate = true;
    gone.DelTaskTime = 0;
    TSchedule &daily = addEvent(FList, 23, 0);
    daily.DelTaskAction = 2;
    daily.DelTaskTime = at(2026, 1, 1, 14, 0, 0);
    tickAt(at(2026, 12, 7, 13, 59, 0));
    ASSERT_EQ(FSched->Events().Count(), 1);
    EXPECT_TRUE(FSched->Events().At(0).EnabledEvent);
    tickAt(at(2026, 12, 7, 14, 0, 1));
    EXPECT_FALSE(FSched->Events().At(0).EnabledEvent);
    FSched->Events().At(0).EnabledEvent = true;
    tickAt(at(2026, 12, 7, 14, 0, 2));
    EXPECT_FALSE(FSched->Events().At(0).EnabledEvent);
}

TEST_F(EventStart, SuspendedSchedulerStartsOnlySchedulerCommands)
{
    Commands commands;
    FDm->SetCommandExecutor(&commands);
    // Suspended keeps the timer running but starts only scheduler commands. The list event at
    // index 0 is passed over, and "scheduler on" at index 1 runs.
    FSched->State().SetSchedulerOn(sosSuspended);
    EXPECT_TRUE(FSched->TimerActive());
    addEvent(FList);
    addEvent(QStringLiteral("scheduler on"));
    tickAt(at(2026, 12, 7, 10, 0, 1));
    tickAt(at(2026, 12, 7, 10, 0, 1, 240));
    FDm->SetCommandExecutor(nullptr);
    EXPECT_EQ(commands.Lines, QStringList({QStringLiteral("scheduler on#1")}));
    EXPECT_EQ(FFrame.Playlist()->Count(), 3);
    // Switching off stops the timer. Each of the two state changes was reported to the form.
    FSched->State().SetSchedulerOn(sosOff);
    EXPECT_FALSE(FSched->TimerActive());
    EXPECT_GE(FForm.StateChanges, 2);
}

TEST_F(EventStart, RunInTextsAndFlashing)
{
    FSched->State().SetSchedulerOn(sosOn);
    TSchedule &soon = addEvent(FList);
    TSchedule &dtmf = addEvent(FList);
    dtmf.DTMFOn = true;
    dtmf.DTMFOnly = true;
    // 09:59:31 plus 30 s is 10:00:01, yet NextRunStr reads 10:00:00, the same one-second shift
    // NextRunText shows.
    FNow = at(2026, 12, 7, 9, 59, 31);
    soon.IntTimeToStart = seconds(30);
    dtmf.IntTimeToStart = seconds(30);
    // The event 30 s ahead flashes with 30 but not with 28.
    FSched->State().UpdateRunIn(FNow, 30);
    EXPECT_EQ(soon.TimeToStart, QStringLiteral("00:00:30"));
    EXPECT_EQ(soon.NextRunStr, QStringLiteral("10:00:00"));
    EXPECT_TRUE(soon.Flashing);
    EXPECT_FALSE(dtmf.Flashing);
    // A DTMF-only event is shown with a star and never flashes.
    EXPECT_EQ(dtmf.NextRunStr, QStringLiteral("10:00:00*"));
    FSched->State().UpdateRunIn(FNow, 28);
    EXPECT_FALSE(soon.Flashing);
    // A listener-request event flashes only while a request old enough waits.
    soon.FileName = QStringLiteral("playrequestedsong 10");
    FSched->State().UpdateRunIn(FNow, 30);
    EXPECT_FALSE(soon.Flashing);
    qint64 asked = 0;
    // The check is called with 600000 ms, which is 10 minutes; the event flashes only while the
    // check returns true.
    orvanta::SetRequestedSongCheck([&](qint64 ADelayMs) {
        asked = ADelayMs;
        return true;
    });
    FSched->State().UpdateRunIn(FNow, 30);
    orvanta::SetRequestedSongCheck(nullptr);
    EXPECT_TRUE(soon.Flashing);
    EXPECT_EQ(asked, 600000);
    // An event that has already started does not flash.
    soon.StartFlag = true;
    FSched->State().UpdateRunIn(FNow, 30);
    EXPECT_FALSE(soon.Flashing);
    // Off: nothing changes.
    soon.IntTimeToStart = seconds(100);
    FSched->State().SetSchedulerOn(sosOff);
    FSched->State().UpdateRunIn(FNow, 30);
    EXPECT_EQ(soon.TimeToStart, QStringLiteral("00:00:30"));
}

TEST_F(EventStart, DtmfSequencesStartAndEndEvents)
{
    play();
    QStringList exits;
    QString digits;
    // Digits come from this function rather than from a decoder, and OnDtmfExit records each exit
    // sequence.
    FSched->DtmfDigits = [&] { return digits; };
    FSched->OnDtmfExit = [&](const QString &ASeq) { exits << ASeq; };
    TSchedule &e = addEvent(FList);
    e.DTMFOn = true;
    // Two sequences separated by a comma, with spaces ignored. The buffered "x12#y" contains
    // "12#".
    e.DTMFString = QStringLiteral(" 12# , 7");
    TSchedule &ender = addEvent(FX, 12, 0);
    ender.DTMFExitOn = true;
    ender.DTMFExitString = QStringLiteral("99");
    // Ten minutes (DTMFPeriod 5 + DTMFPeriodAfter 5) before its time moved by five: too early.
    FEnv.Player->DTMFPeriod = 5;
    FEnv.Player->DTMFPeriodAfter = 5;
    digits = QStringLiteral("x12#y");
    tickAt(at(2026, 12, 7, 9, 54, 0));
    EXPECT_EQ(FFrame.Playlist()->Count(), 3);
    tickAt(at(2026, 12, 7, 9, 56, 0));
    EXPECT_EQ(FFrame.Playlist()->Count(), 5);
    EXPECT_TRUE(logged(QStringLiteral("4:Starting event by DTMF [ 12# , 7]")));
    EXPECT_TRUE(e.StartedByDtmf);
    // The cooldown runs from 09:56 to 10:05:06, 9 min 6 s, ending 6 s after the moved time.
    EXPECT_NEAR(e.Cooldown * 86400, 9 * 60 + 6, 0.01);
    // The mark holds past the time the rule would have started it, then goes.
    digits.clear();
    // StartFlag stays set through the cooldown, so the rule does not start the event again at
    // 10:05. It is gone by 10:05:07.
    tickAt(at(2026, 12, 7, 10, 5, 1));
    EXPECT_EQ(FFrame.Playlist()->Count(), 5);
    EXPECT_TRUE(e.StartFlag);
    tickAt(at(2026, 12, 7, 10, 5, 5));
    EXPECT_TRUE(e.StartFlag);
    tickAt(at(2026, 12, 7, 10, 5, 7));
    EXPECT_FALSE(e.StartFlag);
    digits = QStringLiteral("99");
    // "99" is the ender's exit sequence. It goes to OnDtmfExit and sets the ender's StartFlag,
    // though the ender's own time is 12:00.
    tickAt(at(2026, 12, 7, 10, 6, 0));
    EXPECT_EQ(exits, QStringList{QStringLiteral("99")});
    EXPECT_TRUE(ender.StartFlag);
    digits.clear();
    tickAt(at(2026, 12, 7, 10, 6, 6));
    EXPECT_FALSE(ender.StartFlag);
}

TEST_F(EventStart, OverlayEventsOpenAPlayerAndTheTickGoesOn)
{
    play();
    TOverlayManager manager;
    // A global manager is set for this test and cleared at its end.
    OverlayManager = &manager;
    TSchedule &over = addEvent(FX);
    over.Above = true;
    over.MuteLev = 30;
    over.DTMFExitOn = true;
    over.DTMFExitString = QStringLiteral("55");
    over.MaxTimeWaitOn = true;
    over.MaxTimeWaitSec = 60;
    addEvent(FY);
    tickAt(at(2026, 12, 7, 10, 0, 1));
    ASSERT_EQ(manager.PageCount(), 1);
    TOverlayPlaybackFr *page = manager.Page(1);
    EXPECT_EQ(page->FN, FX);
    EXPECT_EQ(page->DtmfOut, QStringLiteral("55"));
    // The page expires MaxTimeWaitSec after the tick, and its wait timer is running.
    EXPECT_NEAR((page->Expires - at(2026, 12, 7, 10, 0, 1)) * 86400, 60, 0.01);
    EXPECT_TRUE(page->tmrWait.isActive());
    // The overlay did not end the tick: the next due event went into the playlist.
    EXPECT_EQ(names(), split("a.wav,y.wav,b.wav,c.wav"));
    // Stopped and held by the event itself (the legacy switch moves that rule to the insertion).
    FEnv.Player->DoNotActionWhenStoppedLegacy = true;
    PlaybackControl->DoStop(msNone, 0);
    spin(200);
    TSchedule &held = addEvent(FX, 10, 5);
    held.Above = true;
    // Stopped and held by its own DoNotRunIfStopped, this overlay event opens no page and is
    // logged as skipped.
    held.DoNotRunIfStopped = true;
    const int pages = manager.PageCount();
    tickAt(at(2026, 12, 7, 10, 5, 1));
    EXPECT_EQ(manager.PageCount(), pages);
    EXPECT_TRUE(logged(QStringLiteral("4:Event skipped: x.wav")));
    manager.CloseAll();
    OverlayManager = nullptr;
}

TEST_F(EventStart, PlaylistFetchedByGetfileIsMarkedUsedOnceInserted)
{
    // Bound to the scheduler, this object keeps the list of fetched files to delete.
    TSchedulerCommands commands(*FSched);
    const QString fetched = FEnv.Dir + QStringLiteral("fetched/");
    QDir().mkpath(fetched);
    ASSERT_TRUE(QFile::copy(FList, fetched + QStringLiteral("block.m3u8")));
    FEnv.Player->GetfileDeleteFolders = {fetched};
    play();
    addEvent(QStringLiteral("getfile \"%1\" /newest /delete").arg(fetched));
    // .340 is inside the 10:00 window.
    tickAt(at(2026, 12, 7, 10, 0, 0, 340));
    EXPECT_EQ(names(), split("a.wav,x.wav,y.wav,b.wav,c.wav"));
    // Each entry pairs a file path with whether the file has been used yet.
    ASSERT_EQ(commands.GetfileDeleteList().size(), 1u);
    EXPECT_EQ(commands.GetfileDeleteList().front().first, fetched + QStringLiteral("block.m3u8"));
    // Used: the next getfile deletes it.
    EXPECT_TRUE(commands.GetfileDeleteList().front().second);
}
