// A video in the main window's playlist: the play button starts it through the video engine, the video
// window opens (made through the main window's own wiring), and the next item follows when it ends.
// Offscreen there is no X11 window for VLC's picture: VLC plays without video output and the grab shows the
// black window; the sound still passes through our mixer.

#include "main_window_fixture.h"

#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "audio/ui/video_window.h"
#include "audio/video/audio_enginevideo.h"
#include "controls/mz_button.h"
#include "mainwindow/pages/page_frame.h"
#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/plmain.h"
#include "player/core/player_globals.h"
#include "screenshots.h"
#include "test_env.h"
#include "require_service.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using VideoWindowPlayback = MainWindowFixture;

TEST_F(VideoWindowPlayback, TheVideoPlaysInItsWindowThenTheNextItem)
{
    ORVANTA_REQUIRE_SERVICE(orvanta::test::haveLibVlc(), "libVLC is not installed");
    const QString clip = orvanta::test::makeTestVideo(QStringLiteral("clip.avi"), 2);
    ASSERT_FALSE(clip.isEmpty());
    const QString tone = playertest::toneFile(QStringLiteral("after.wav"), 440, 3);
    openShownWindow(QSize(1000, 600));
    TPlaylist &list = *Form->PlaylistPage()->Playlist();
    for (const QString &fn : {clip, tone}) {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = fn;
        it->T.Filename = fn;
        it->TrackTitle = QFileInfo(fn).completeBaseName();
        list.AddItem(std::move(it));
    }
    EXPECT_EQ(VideoWindowInstance(), nullptr) << "made when the first video plays";
    Form->PlaylistPage()->SelectOnly(0);
    Form->Transport->SpeedButton2->Click();

    ASSERT_TRUE(orvanta::test::settleUntil([&] { return MainPlayer->MainStream() && MainPlayer->PlaybackState() == psPlay; }, 5000));
    auto *video = dynamic_cast<TPlaybackEngineVideoVLC *>(MainPlayer->MainStream());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetKind(), pkVideo);
    TVideoWindowFrm *w = VideoWindowInstance();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible()) << "shown with the player setting bShowVideoWindow";
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Video"));
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return video->AudioData().SampleCount.load() > 10 && video->GetPlaybackLen() > 0; },
                              10000));
    EXPECT_NEAR(video->GetPlaybackLen(), 2000, 100);
    const QList<QImage> grabs = orvanta::test::saveScreenshots(*w, QStringLiteral("video_window_playing"));
    ASSERT_FALSE(grabs.isEmpty());
    EXPECT_EQ(grabs.first().size(), QSize(426, 286));

    ASSERT_TRUE(orvanta::test::settleUntil(
        [&] {
            return list.CurrentTrack() && list.CurrentTrack()->FN == tone && MainPlayer->MainStream()
                   && MainPlayer->MainStream()->GetKind() == pkDefault;
        },
        15000));
    EXPECT_EQ(MainPlayer->PlaybackState(), psPlay);
}
