// Video items of a playlist through the main player's controller: with libVLC they play through the video
// engine, their sound in our own mixer, and the next item follows when the video ends. Without libVLC
// (ORVANTA_LIBVLC names a library that is not there, see CMakeLists.txt) a video plays through the default
// engine; a plug-in folder whose library does not load is reported and skipped.

#include "player_env.h"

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

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

using namespace playertest;

namespace {

bool waitFor(const std::function<bool()> &ACondition, int AMs)
{
    QElapsedTimer t;
    t.start();
    while (!ACondition()) {
        if (t.elapsed() > AMs)
            return false;
        spin(10);
    }
    return true;
}

QString currentFile(Frame &AFrame)
{
    const TPlaylistItem *it = AFrame.Playlist()->CurrentTrack();
    return it ? it->FN : QString();
}

} // namespace

using VideoItem = PlayerFixture;
using VideoItemWithoutLibVlc = PlayerFixture;

TEST_F(VideoItem, PlaysThroughTheVideoEngineAndTheNextItemFollows)
{
    if (!orvanta::test::requireLibVlc())
        GTEST_SKIP() << "libVLC is not installed";
    const QString clip = orvanta::test::makeTestVideo(QStringLiteral("clip.avi"), 2);
    ASSERT_FALSE(clip.isEmpty());
    const QString tone = toneFile(QStringLiteral("after.wav"), 440, 3);
    Frame frame;
    Pages pages;
    addTracks(frame, {clip, tone});
    auto dm = build(frame, pages);
    PlaybackControl->DoStartPlayback(0, 0);
    ASSERT_NE(MainPlayer->MainStream(), nullptr);
    EXPECT_EQ(MainPlayer->MainStream()->GetKind(), pkVideo);
    auto *video = dynamic_cast<TPlaybackEngineVideoVLC *>(MainPlayer->MainStream());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->ErrorCode(), 0u);
    // VLC's sound comes through our push stream; the length is known once VLC plays.
    ASSERT_TRUE(waitFor([&] { return video->AudioData().SampleCount.load() > 10 && video->GetPlaybackLen() > 0; },
                        10000));
    EXPECT_NEAR(video->GetPlaybackLen(), 2000, 100);
    EXPECT_EQ(MainPlayer->PlaybackState(), psPlay);
    // The video ends by itself and the next item follows on the default engine.
    ASSERT_TRUE(waitFor([&] { return currentFile(frame) == tone && MainPlayer->MainStream()
                                     && MainPlayer->MainStream()->GetKind() == pkDefault; },
                        15000));
    EXPECT_EQ(MainPlayer->PlaybackState(), psPlay);
    EXPECT_TRUE(FEnv.Log.filter(QStringLiteral("Unable to play")).isEmpty()) << FEnv.Log.join(QLatin1Char('\n')).toStdString();
    teardown(dm, frame);
}

TEST_F(VideoItemWithoutLibVlc, AVideoPlaysThroughTheDefaultEngine)
{
    const QString clip = orvanta::test::makeTestVideo(QStringLiteral("clip.avi"), 2);
    ASSERT_FALSE(clip.isEmpty());
    EXPECT_FALSE(IsLibVLCPresent(TPlaybackEngineVideoVLC::LibraryFolder()));
    Frame frame;
    Pages pages;
    addTracks(frame, {clip});
    auto dm = build(frame, pages);
    PlaybackControl->DoStartPlayback(0, 0);
    ASSERT_NE(MainPlayer->MainStream(), nullptr);
    EXPECT_EQ(MainPlayer->MainStream()->GetKind(), pkDefault);
    EXPECT_EQ(MainPlayer->MainStream()->ErrorCode(), 0u);
    EXPECT_EQ(MainPlayer->PlaybackState(), psPlay);
    EXPECT_EQ(LibVlc(), nullptr);
    teardown(dm, frame);
}

TEST_F(VideoItemWithoutLibVlc, ABrokenPluginIsReportedAndTheNextItemPlays)
{
    // The plug-in folder holds libraries that are no libraries.
    const QString old = ProgramFolder;
    ProgramFolder = orvanta::test::makeScratchDir(QStringLiteral("brokenvlc")) + QLatin1Char('/');
    const QString folder = ProgramFolder + QStringLiteral("Plugins/vlc-video/");
    QDir().mkpath(folder);
    for (const char *name : {"libvlc.so.5", "libvlccore.so.9"}) {
        QFile f(folder + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a library");
    }
    const QString clip = orvanta::test::makeTestVideo(QStringLiteral("clip.avi"), 2);
    ASSERT_FALSE(clip.isEmpty());
    const QString tone = toneFile(QStringLiteral("after.wav"), 440, 3);
    Frame frame;
    Pages pages;
    addTracks(frame, {clip, tone});
    auto dm = build(frame, pages);
    PlaybackControl->DoStartPlayback(0, 0);
    ASSERT_TRUE(waitFor([&] { return currentFile(frame) == tone && MainPlayer->PlaybackState() == psPlay; }, 5000));
    EXPECT_EQ(MainPlayer->MainStream()->GetKind(), pkDefault);
    EXPECT_EQ(FEnv.Log.filter(QStringLiteral("Unable to play! Error code 4001 (unable to load video playback plugin).")).size(), 1)
        << FEnv.Log.join(QLatin1Char('\n')).toStdString();
    teardown(dm, frame);
    ProgramFolder = old;
}
