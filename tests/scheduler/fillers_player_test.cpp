// Fillers on the ":decode" main player: the scheduler's evaluation, through the installed scheduler
// services, puts the chosen sweeper after the playing track of the real playlist.

#include "player_env.h"
#include "qstring_print.h"
#include "scheduler_test_util.h"

#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "core/items/ov_specialitems.h"
#include "core/schedule/schedule.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "scheduler/commands/sched_commands.h"
#include "scheduler/engine/scheduler.h"

#include <gtest/gtest.h>

using namespace orvanta::scheduler;
using namespace playertest;
using schedtest::at;
using schedtest::seconds;

namespace {

// Fixture with a real main player over two 3 s tone tracks, a scheduler whose clock returns FNow,
// and scheduler commands constructed over that scheduler.
class FillersOnPlayer : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        addTracks(FFrame, {toneFile("song1.wav", 440, 3), toneFile("song2.wav", 550, 3)});
        FDm = build(FFrame, FPages);
        FSched = std::make_unique<TScheduler>();
        // Each test chooses the moment of evaluation by assigning FNow before calling
        // StartDueEvents.
        FSched->Clock = [this] { return FNow; };
        FCmds = std::make_unique<TSchedulerCommands>(*FSched);
    }
    void TearDown() override
    {
        // The commands were built from *FSched, so they are released first; resetting the
        // scheduler before them would leave the commands referring to a freed scheduler.
        FCmds.reset();
        FSched.reset();
        // Playback is stopped only when a main player exists, before the frame is torn down.
        if (MainPlayer)
            PlaybackControl->DoStop(msNone, 0);
        teardown(FDm, FFrame);
        PlayerFixture::TearDown();
    }
    // Reads the playlist from top to bottom, keeping each item's name part, so a test can compare
    // the order of tracks by name.
    QStringList names() const
    {
        QStringList n;
        for (int i = 0; i < FFrame.Playlist()->Count(); ++i)
            n << orvanta::itemNamePart(FFrame.Playlist()->GetPlaylistItem(i)->FN);
        return n;
    }

    Frame FFrame;
    Pages FPages;
    std::unique_ptr<TdmPlayer> FDm;
    std::unique_ptr<TScheduler> FSched;
    std::unique_ptr<TSchedulerCommands> FCmds;
    TDateTime FNow = 0;
};

TEST_F(FillersOnPlayer, SweeperGoesAfterThePlayingTrack)
{
    const QString sweeper = toneFile("sweep12.wav", 880, 12);
    TSchedule &e = FSched->Events().Add(std::make_unique<TSchedule>());
    e.FileName = toneFile("news.wav", 660, 1);
    e.Time = at(2026, 1, 1, 10, 0, 0);
    e.UseFillers = true;
    e.FillerAllowMax = true; // the next song (3 s) would fit into the gap
    // Now is 10 s before the event's 10:00 time of day; the test later expects IntTimeToStart to
    // be under 12 s.
    FNow = at(2026, 12, 7, 9, 59, 50);
    // The filler list is stamped as read 10 minutes ago, so the single entry set in D below is the
    // one offered.
    e.FillerData.TS = FNow - seconds(600);
    TPlaylistEntry f;
    f.Filename = sweeper;
    // 12000 ms with MixPoint 0: the sweeper's full 12 s counts toward the gap.
    f.Duration = 12000;
    f.MixPoint = 0;
    e.FillerData.D = {f};

    // Stopped: nothing.
    FSched->StartDueEvents();
    EXPECT_FALSE(e.FillerData.FillerInserted);
    // Starts playback at the first track and spins 300 ms so the player reaches psPlay before the
    // second evaluation.
    PlaybackControl->DoStartPlayback(0, 0);
    spin(300);
    ASSERT_EQ(MainPlayer->PlaybackState(), psPlay);
    FSched->StartDueEvents();
    EXPECT_LT(e.IntTimeToStart, seconds(12)); // the due rule's figure the trigger works from
    EXPECT_TRUE(e.FillerData.FillerInserted);
    // The sweeper lands directly after the playing song1 and ahead of song2.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("song1.wav"), QStringLiteral("sweep12.wav"), QStringLiteral("song2.wav")}));
    EXPECT_EQ(FEnv.Log.filter(QStringLiteral("Inserted sweeper: sweep12.wav")).size(), 1) << FEnv.Log.join(u'|').toStdString();
    // The inserted item at index 1 carries the Scheduled flag.
    EXPECT_TRUE(FFrame.Playlist()->GetPlaylistItem(1)->Scheduled);
}

} // namespace
