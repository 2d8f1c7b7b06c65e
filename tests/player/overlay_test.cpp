#include "player/overlay/ov_overlay.h"

#include "audio/engine/audio_engine.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "engine_test_util.h"
#include "platform/soundlib/soundlib.h"
#include "player/commands/command_exec.h"
#include "player/core/secondary_env.h"
#include "player/ov_overlay_list.h"
#include "player_env.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

using enginetest::toneLevel;
using playertest::spin;
using playertest::toneFile;

namespace {

class FakeTabs : public IOverlayTabsView
{
public:
    void PageAdded(TOverlayPlaybackFr *, const QString &ATabName) override { Tabs << ATabName; }
    void PageDeleted(int AIndex) override { Tabs.removeAt(AIndex - 1); }
    int ActivePageIndex() const override { return Active; }
    void SetActiveTab(int AIndex) override { Active = AIndex; }
    QStringList Tabs; // overlay tabs 1..n
    int Active = 0;
};

// The main player on a decoding mixer that the test pulls; overlays play into the same mixer.
class OverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainList.SetPlayback(Main);
        Manager = std::make_unique<TOverlayManager>(&View);
        Manager->OnGetEvent = [this](int AIdx) { return AIdx == 0 ? &Event : nullptr; };
        Profile->ScheduleFadeTime = 300;
        Profile->OverlayFadeOut = 100;
    }
    void TearDown() override
    {
        Manager.reset();
        MainList.SetPlayback(nullptr);
    }

    void playMain(double ASeconds = 30)
    {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = it->T.Filename = toneFile(QStringLiteral("main440"), 440, ASeconds);
        MainList.AddItem(std::move(it));
        Main->SetCurrentPlaylist(&MainList);
        MainList.SetCurrentTrack(MainList.GetPlaylistItem(0));
        Main->Play(0, true);
    }

    // Renders AMs of the mix in blocks of 441 frames, delivering messages between them.
    std::vector<float> render(int AMs) { return enginetest::pump(Mixer, AMs * enginetest::kRate / 1000, 441); }
    // Renders roughly in real time, so that the players' timers and volume slides run alongside.
    std::vector<float> renderLive(int AMs)
    {
        std::vector<float> all;
        for (int t = 0; t < AMs; t += 50) {
            const auto part = enginetest::pump(Mixer, enginetest::kRate / 20, 441);
            all.insert(all.end(), part.begin(), part.end());
            QCoreApplication::processEvents();
            QThread::msleep(40);
        }
        return all;
    }
    // Level of a tone over the last 200 ms of ASamples.
    static double tail(const std::vector<float> &ASamples, double AHz)
    {
        const int n = enginetest::kRate / 5;
        return toneLevel(ASamples, int(ASamples.size() / 2) - n, n, AHz);
    }
    bool waitVolume(double AVol)
    {
        for (int i = 0; i < 100 && std::abs(Main->StreamVolume() - AVol) > 0.5; ++i)
            spin(20);
        return std::abs(Main->StreamVolume() - AVol) <= 0.5;
    }
    int logged(const QString &AText) const { return int(FEnv.Log.filter(AText).size()); }

    playertest::Env FEnv{QStringLiteral("overlay")};
    playertest::MainOnMixer FMain;
    const sl::Handle Mixer = FMain.Mixer;
    TPlayback *const Main = FMain.Main.get();
    TPlaylist MainList;
    FakeTabs View;
    TSchedule Event;
    std::unique_ptr<TOverlayManager> Manager;
};

} // namespace

// A jingle ducks the main playlist to the requested level and plays at the jingle volume; a second overlay
// with a higher level changes nothing; when the first one stops the playlist rises to the second one's level,
// and at the natural end of the last one back to full level, measured on the rendered mix.
TEST_F(OverlayTest, DucksAndRestoresTheMainPlaylistOnRenderedSamples)
{
    playMain();
    const double full = tail(render(400), 440);
    ASSERT_NEAR(full, 0.25, 0.02);

    Profile->JinglVolume = 60;
    TOverlayPlaybackFr *a = Manager->NewPlaybackWnd(toneFile(QStringLiteral("jingleA"), 1000, 30),
                                                    QStringLiteral("Jingle"), 40, 150, stJingle, -1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->VolumePos(), 60);
    ASSERT_TRUE(waitVolume(40));
    auto s = render(400);
    EXPECT_NEAR(tail(s, 440), full * 0.40, 0.01);
    EXPECT_NEAR(tail(s, 1000), 0.25 * 0.60, 0.02);

    TOverlayPlaybackFr *b = Manager->NewPlaybackWnd(toneFile(QStringLiteral("jingleB"), 2000, 1.5),
                                                    QStringLiteral("Jingle"), 70, 150, stJingle, -1);
    EXPECT_EQ(Manager->GetPlaylistVolume(nullptr), 40);
    EXPECT_EQ(Manager->GetPlaylistVolume(a), 70);
    EXPECT_EQ(View.Tabs, (QStringList{QStringLiteral("jingleA"), QStringLiteral("jingleB")}));
    EXPECT_EQ(View.Active, 2);

    a->StopOverlayPlayer();
    ASSERT_TRUE(waitVolume(70));
    s = render(300);
    EXPECT_NEAR(tail(s, 440), full * 0.70, 0.01);
    EXPECT_LT(tail(s, 1000), 0.005) << "the stopped jingle faded out";
    spin(120);
    EXPECT_EQ(Manager->PageCount(), 1);
    EXPECT_EQ(View.Tabs, QStringList{QStringLiteral("jingleB")});

    // The second one plays to its end: the playlist comes back, its page goes.
    s = renderLive(3000);
    EXPECT_NEAR(tail(s, 440), full, 0.01);
    EXPECT_LT(tail(s, 2000), 0.005);
    EXPECT_EQ(Manager->PageCount(), 0);
    EXPECT_EQ(Manager->List().Count(), 0);
    EXPECT_EQ(logged(QStringLiteral("[A] Jingle jingleB")), 1);
    (void)b;
}

// An event that pauses the playlist registers volume 100 and a pause, pauses the main player at the start and
// resumes it at the end.
TEST_F(OverlayTest, PausingEventPausesAndResumesTheMainPlayer)
{
    playMain();
    render(200);
    Event.PausePlaylist = true;
    Event.TaskName = QStringLiteral("News");
    TOverlayPlaybackFr *f = Manager->NewPlaybackWnd(toneFile(QStringLiteral("news"), 1000, 30),
                                                    QStringLiteral("Schedule:"), 30, 100, stSchedule, 0);
    EXPECT_EQ(Manager->GetPlaylistVolume(nullptr), 100);
    EXPECT_TRUE(Manager->GetPlaylistPause(nullptr));
    EXPECT_EQ(f->TabName, QStringLiteral("News"));
    EXPECT_EQ(Main->PlaybackState(), psPause);
    auto s = render(600);
    EXPECT_LT(tail(s, 440), 0.005);
    EXPECT_NEAR(tail(s, 1000), 0.25, 0.03);

    f->StopOverlayPlayer();
    EXPECT_EQ(Main->PlaybackState(), psPlay);
    s = render(800);
    EXPECT_NEAR(tail(s, 440), 0.25, 0.02);
    EXPECT_LT(tail(s, 1000), 0.005);
}

// A waiting overlay whose wait runs out with action 0 is deleted with its log line and never plays; with
// Expires 1.0 and action 1 it starts at the first tick without the line.
TEST_F(OverlayTest, MaximumWaitDeletesOrStarts)
{
    playMain();
    Event.MaxTimeWaitOn = true;
    TOverlayPlaybackFr *f = Manager->NewPlaybackWnd(toneFile(QStringLiteral("late"), 1000, 5),
                                                    QStringLiteral("Schedule:"), 30, 100, stSchedule, 0);
    EXPECT_EQ(f->MainPlCurrentTrack, MainList.GetPlaylistItem(0));
    f->Expires = StationNow() - 1.0 / 86400;
    f->ExpireAction = 0;
    f->tmrWait.start();
    spin(300);
    EXPECT_EQ(logged(QStringLiteral("Deleting overlay event according to the \"maximum time wait\" option.")), 1);
    EXPECT_EQ(Manager->PageCount(), 0);
    EXPECT_EQ(Main->StreamVolume(), 100);

    TOverlayPlaybackFr *g = Manager->NewPlaybackWnd(toneFile(QStringLiteral("now"), 1000, 5),
                                                    QStringLiteral("Schedule:"), 30, 100, stSchedule, 0);
    g->Expires = 1.0;
    g->ExpireAction = 1;
    g->tmrWait.start();
    ASSERT_TRUE(waitVolume(30));
    EXPECT_EQ(g->Playback()->PlaybackState(), psPlay);
    EXPECT_EQ(logged(QStringLiteral("Starting overlay event playback")), 0);
}

// The list rules and the tabs: custom entries survive CloseAll, a DTMF close asks each frame once, deleting
// the active page selects tab 0 and deleting one left of it keeps the same page active.
TEST_F(OverlayTest, ListRulesTabsAndClosing)
{
    EXPECT_EQ(Manager->GetPlaylistVolume(nullptr), 100);
    EXPECT_FALSE(Manager->GetPlaylistPause(nullptr));
    EXPECT_FALSE(Manager->GetOverrideRelayState(nullptr));

    const QString one = toneFile(QStringLiteral("One 100%"), 1000, 5);
    TOverlayPlaybackFr *f1 = Manager->NewPlaybackWnd(one, QStringLiteral("Jingle"), 50, 50, stJingle, -1);
    TOverlayPlaybackFr *f2 = Manager->NewPlaybackWnd(toneFile(QStringLiteral("two"), 1000, 5), QStringLiteral("Jingle"),
                                                     50, 50, stJingle, -1);
    Manager->NewPlaybackWnd(toneFile(QStringLiteral("three"), 1000, 5), QStringLiteral("Jingle"), 50, 50, stJingle, -1);
    EXPECT_EQ(logged(QStringLiteral("[A] Jingle One 100%")), 1);
    EXPECT_EQ(Manager->CheckIsPlaying(one.toUpper()), f1->RefOverlay);
    EXPECT_EQ(View.Active, 3);

    // The active page (3) goes: tab 0.
    Manager->Page(3)->StopOverlayPlayer();
    Manager->UpdateOverlayTabs();
    EXPECT_EQ(View.Active, 0);
    // A page left of the active one goes: the same page stays active at its new index.
    View.Active = 2;
    f1->StopOverlayPlayer();
    Manager->UpdateOverlayTabs();
    EXPECT_EQ(View.Active, 1);
    EXPECT_EQ(Manager->Page(1), f2);

    f2->DtmfOut = QStringLiteral("12A");
    Manager->CloseByDtmf(QStringLiteral("12a"));
    Manager->CloseByDtmf(QStringLiteral("12A"));
    EXPECT_EQ(logged(QStringLiteral("Event stopped by DTMF [12a]")), 1);
    EXPECT_EQ(logged(QStringLiteral("Event stopped by DTMF")), 1);
    spin(150);
    EXPECT_EQ(Manager->PageCount(), 0);

    TOverlayItem *cart = Manager->AddToList(20, false, nullptr);
    cart->IsCustomItem = true;
    Manager->NewPlaybackWnd(toneFile(QStringLiteral("four"), 1000, 5), QStringLiteral("Jingle"), 50, 50, stJingle, -1);
    Manager->CloseAll();
    EXPECT_EQ(Manager->PageCount(), 0);
    EXPECT_EQ(Manager->List().Count(), 1);
    EXPECT_EQ(Manager->GetPlaylistVolume(nullptr), 20);
    Manager->DelFromList(cart, false);
}

// A jingles device that cannot be opened ends the overlay with an error line; nothing plays and the main
// playlist is not touched.
TEST_F(OverlayTest, FailedJinglesDeviceEndsTheOverlay)
{
    playMain();
    SystemIni->OutputDevice->Items(3)->DevType = TSoundDevice::odRegular;
    TOverlayPlaybackFr *f = Manager->NewPlaybackWnd(toneFile(QStringLiteral("j"), 1000, 5), QStringLiteral("Jingle"), 30,
                                                    50, stJingle, -1);
    EXPECT_EQ(f->Playback(), nullptr);
    spin(200);
    EXPECT_EQ(Manager->PageCount(), 0);
    EXPECT_EQ(logged(QStringLiteral("Overlay not played: the Jingles output device could not be opened")), 1);
    EXPECT_EQ(Main->StreamVolume(), 100);
    SystemIni->OutputDevice->Items(3)->DevType = TSoundDevice::odMixer;
}

// "stopoverlays" through the command executor stops every overlay the manager made and gives the main
// playlist its full level back.
TEST_F(OverlayTest, StopOverlaysCommandClosesThePlayingOverlays)
{
    playMain();
    Manager->NewPlaybackWnd(toneFile(QStringLiteral("long1"), 1000, 30), QStringLiteral("Jingle"), 40, 50, stJingle, -1);
    Manager->NewPlaybackWnd(toneFile(QStringLiteral("long2"), 2000, 30), QStringLiteral("Jingle"), 60, 50, stJingle, -1);
    ASSERT_TRUE(waitVolume(40));
    TCommandExecutor exec;
    EXPECT_TRUE(exec.ExecCmd(QStringLiteral("stopoverlays"), -1, coOperator).ErrMsg.isEmpty());
    spin(150);
    EXPECT_EQ(Manager->PageCount(), 0);
    EXPECT_EQ(Manager->List().Count(), 0);
    EXPECT_TRUE(waitVolume(100));
    const auto s = render(400);
    EXPECT_LT(tail(s, 1000), 0.005);
    EXPECT_LT(tail(s, 2000), 0.005);
}

// The last track of an overlay hands the main playlist back while it still plays, one schedule fade before
// its end, not when the overlay is removed.
TEST_F(OverlayTest, HandsThePlaylistBackBeforeItsEnd)
{
    Profile->ScheduleFadeTime = 1200;
    playMain();
    TOverlayPlaybackFr *f = Manager->NewPlaybackWnd(toneFile(QStringLiteral("tail"), 1000, 3), QStringLiteral("Jingle"),
                                                    30, 100, stJingle, -1);
    ASSERT_TRUE(waitVolume(30));
    bool duckedEarly = false;
    int posWhenBack = -1;
    for (int i = 0; i < 120 && posWhenBack < 0 && Manager->PageCount() == 1; ++i) {
        renderLive(50);
        if (Manager->PageCount() != 1)
            break; // the frame is gone
        TPlayback *o = f->Playback();
        const int pos = o->PlaybackPos();
        if (pos > 0 && pos < 1300 && Main->StreamVolume() < 31)
            duckedEarly = true;
        if (Main->StreamVolume() > 99.5 && o->PlaybackState() == psPlay)
            posWhenBack = pos;
    }
    EXPECT_TRUE(duckedEarly) << "ducked while far from the end";
    EXPECT_GE(posWhenBack, 1500);
    EXPECT_LT(posWhenBack, 2950) << "back at full level while the overlay still played";
}
