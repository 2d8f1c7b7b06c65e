// Video items of a playlist through the main player's controller: with libVLC they play through the video
// engine, their sound in our own mixer, and the next item follows when the video ends. Without libVLC
// (ORVANTA_LIBVLC names a library that is not there, see CMakeLists.txt) a video plays through the default
// engine; a plug-in folder whose library does not load is reported and skipped.

#include "player_env.h"
#include "audio_test_util.h"

#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "audio/video/audio_enginevideo.h"
#include "audio/video/vlc_library.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_systemini.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "test_env.h"
#include "wait.h"
#include "require_service.h"

#include <gtest/gtest.h>

using namespace playertest;

namespace {

// A 2-second video, then (when AWithTone) a 3-second tone, played from the top by the controller.
class VideoList : public PlayerFixture
{
protected:
    void start(bool AWithTone)
    {
        const QString clip = orvanta::test::makeTestVideo(QStringLiteral("clip.avi"), 2);
        ASSERT_FALSE(clip.isEmpty());
        QStringList files{clip};
        if (AWithTone)
            files << (Tone = toneFile(QStringLiteral("after.wav"), 440, 3));
        addTracks(FFrame, files);
        FDm = build(FFrame, FPages);
        PlaybackControl->DoStartPlayback(0, 0);
    }
    void TearDown() override
    {
        if (FDm)
            teardown(FDm, FFrame);
        PlayerFixture::TearDown();
    }
    bool toneFollows(int AMs)
    {
        return orvanta::test::settleUntil(
            [&] {
                const TPlaylistItem *it = FFrame.Playlist()->CurrentTrack();
                return it && it->FN == Tone && MainPlayer->PlaybackState() == psPlay && MainPlayer->MainStream()
                       && MainPlayer->MainStream()->GetKind() == pkDefault;
            },
            AMs);
    }

    QString Tone;
    Frame FFrame;
    Pages FPages;
    std::unique_ptr<TdmPlayer> FDm;
};

} // namespace

using VideoItem = VideoList;
using VideoItemWithoutLibVlc = VideoList;

TEST_F(VideoItem, PlaysThroughTheVideoEngineAndTheNextItemFollows)
{
    ORVANTA_REQUIRE_SERVICE(orvanta::test::haveLibVlc(), "libVLC is not installed");
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_NE(MainPlayer->MainStream(), nullptr);
    EXPECT_EQ(MainPlayer->MainStream()->GetKind(), pkVideo);
    auto *video = dynamic_cast<TPlaybackEngineVideoVLC *>(MainPlayer->MainStream());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->ErrorCode(), 0u);
    // VLC's sound comes through our push stream; the length is known once VLC plays.
    ASSERT_TRUE(orvanta::test::settleUntil(
        [&] { return video->AudioData().SampleCount.load() > 10 && video->GetPlaybackLen() > 0; }, 10000));
    EXPECT_NEAR(video->GetPlaybackLen(), 2000, 100);
    EXPECT_EQ(MainPlayer->PlaybackState(), psPlay);
    // The video ends by itself and the next item follows on the default engine.
    ASSERT_TRUE(toneFollows(15000));
    EXPECT_TRUE(FEnv.Log.filter(QStringLiteral("Unable to play")).isEmpty()) << FEnv.Log.join(QLatin1Char('\n')).toStdString();
}

TEST_F(VideoItemWithoutLibVlc, AVideoPlaysThroughTheDefaultEngine)
{
    EXPECT_FALSE(IsLibVLCPresent(TPlaybackEngineVideoVLC::LibraryFolder()));
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_NE(MainPlayer->MainStream(), nullptr);
    EXPECT_EQ(MainPlayer->MainStream()->GetKind(), pkDefault);
    EXPECT_EQ(MainPlayer->MainStream()->ErrorCode(), 0u);
    EXPECT_EQ(MainPlayer->PlaybackState(), psPlay);
    EXPECT_EQ(LibVlc(), nullptr);
}

TEST_F(VideoItemWithoutLibVlc, ABrokenPluginIsReportedAndTheNextItemPlays)
{
    const QString old = ProgramFolder;
    ProgramFolder = orvanta::test::makeScratchDir(QStringLiteral("brokenvlc")) + QLatin1Char('/');
    ASSERT_TRUE(orvanta::test::writeBrokenLibVlc(ProgramFolder));
    ASSERT_NO_FATAL_FAILURE(start(true));
    EXPECT_TRUE(toneFollows(5000));
    EXPECT_EQ(FEnv.Log.filter(QStringLiteral("Unable to play! Error code 4001 (unable to load video playback plugin).")).size(), 1)
        << FEnv.Log.join(QLatin1Char('\n')).toStdString();
    ProgramFolder = old;
}
