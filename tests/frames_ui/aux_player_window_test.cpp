// An aux player tab on a ":decode" main player that the test pulls: the output "None", the volume slider,
// seeking from the now-playing bar, Loop and Stop-after across a profile reload, and the programme's level
// while the aux player and a cart play over it (rendered samples), also when the tab is deleted.

#include "frames/ui/fr_auxplayer.h"
#include "frames/ui/frm_auxsettings.h"

#include "audio/engine/audio_engine.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "cart_fixture.h"
#include "controls/mz_button.h"
#include "controls/mz_track.h"
#include "controls/now_playing_bar.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "frames/auxplayer/aux_player.h"
#include "frames/cart/cart_machine.h"
#include "frames/ui/fr_playlist.h"
#include "modal_dialogs.h"
#include "player/cart/cart_panel.h"
#include "player/ov_overlay_list.h"
#include "qstring_print.h"
#include "screenshots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using playertest::spin;
using playertest::toneFile;

namespace {

class AuxPlayerTab : public carttest::CartFixture
{
protected:
    AuxPlayerTab() : CartFixture(QStringLiteral("auxplayertab")) {}
    void SetUp() override
    {
        CartFixture::SetUp();
        SetReportWindow(&ReportWnd);
        Profile->NextTrackFadeOut = 0;
        Profile->StopFadeDuration = 0;
        Profile->CPPlaylistVol = 40;
    }
    void TearDown() override
    {
        Page.reset();
        SetReportWindow(nullptr);
        CartFixture::TearDown();
    }
    // The page of a zone with the aux tab's frame built as the work zones build it.
    TAuxPlayerFr &build(TPlaylistTab &ATab)
    {
        Page = std::make_unique<QWidget>();
        TAuxPlayerFr *fr = CreateAuxTabFrame(Page.get(), &ATab);
        Page->resize(640, 360);
        Page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Page.get()));
        return *fr;
    }
    static void addTone(TAuxPlayerFr &AFr, int AHz)
    {
        AFr.ListFrame().Playlist()->AddTrack(toneFile(QStringLiteral("aux%1").arg(AHz), AHz, 20), TPlaylistAddParams());
    }
    double level(double AHz) { return tail(renderLive(300), AHz) / 0.25; }
    // Plays from the list's start and lets the track's fade-in pass.
    void start(TAuxPlayerFr &AFr)
    {
        AFr.btPlayClick();
        renderLive(2500);
    }

    QObject ReportWnd;
    TPlaylistTab Tab;
    std::unique_ptr<QWidget> Page;
};

} // namespace

// "None": no transport, no bar, and neither Play nor a double click plays; the list can still be edited.
// "Main soundcard": the aux player is heard in the main mix.
TEST_F(AuxPlayerTab, OutputNoneHidesTheTransportAndPlaysNothing)
{
    Tab.AuxOutput = orvanta::aoNone;
    TAuxPlayerFr &fr = build(Tab);
    addTone(fr, 1000);
    EXPECT_FALSE(fr.Panel3->isVisible());
    EXPECT_FALSE(fr.NowPlayingBar1->isVisible());
    EXPECT_FALSE(fr.btPrevTrack->isVisible());
    fr.btPlayClick();
    fr.ListFrame().SelectOnly(0);
    fr.View()->OnPlaylistDoubleClick(fr.View());
    EXPECT_EQ(fr.Playback()->PlaybackState(), psNone);
    EXPECT_LT(tail(renderLive(200), 1000), 0.005);
    EXPECT_EQ(fr.ListFrame().Playlist()->Count(), 1);

    Tab.AuxOutput = orvanta::aoMain;
    TAuxPlayerFr &heard = build(Tab);
    addTone(heard, 1000);
    EXPECT_TRUE(heard.Panel3->isVisible());
    EXPECT_FALSE(heard.btPrevTrack->isVisible()) << "it has no action";
    QTest::mouseClick(heard.btPlay, Qt::LeftButton);
    EXPECT_EQ(heard.Playback()->PlaybackState(), psPlay);
    renderLive(2500);
    EXPECT_NEAR(level(1000), 1.0, 0.05);
    orvanta::test::saveScreenshots(*Page, QStringLiteral("aux_player_tab"));
}

// The slider's 0..999 gives 0..100 %; a new tab's stored 1000 shows as 999.
TEST_F(AuxPlayerTab, VolumeSliderEnds)
{
    TAuxPlayerFr &fr = build(Tab);
    EXPECT_EQ(fr.tbVol->Position(), 999);
    EXPECT_EQ(fr.Playback()->StreamVolume(), 100);
    addTone(fr, 1000);
    start(fr);
    for (const auto &[pos, volume] : {std::pair{0, 0}, std::pair{999, 100}, std::pair{499, 50}}) {
        SCOPED_TRACE(pos);
        fr.tbVol->SetPosition(pos);
        EXPECT_EQ(fr.Playback()->StreamVolume(), volume);
        EXPECT_NEAR(level(1000), volume / 100.0, 0.04);
    }
    fr.SaveSettings();
    EXPECT_EQ(Tab.AuxVolume, 499);
}

// A right click at three quarters of the bar seeks to three quarters of the track; stopped, it does nothing.
TEST_F(AuxPlayerTab, RightClickOnTheBarSeeks)
{
    TAuxPlayerFr &fr = build(Tab);
    addTone(fr, 1000);
    fr.btPlayClick();
    spin(250);
    const int len = fr.Playback()->PlaybackLen();
    ASSERT_GT(len, 0);
    ASSERT_EQ(fr.NowPlayingBar1->Len(), len);
    const int w = fr.NowPlayingBar1->width();
    QTest::mouseClick(fr.NowPlayingBar1, Qt::RightButton, {}, QPoint(w * 3 / 4, 5));
    EXPECT_NEAR(fr.Playback()->PlaybackPos(), double(len) * (w * 3 / 4) / w, 300);
    EXPECT_GT(fr.Playback()->PlaybackPos(), len / 2);

    fr.btStopClick();
    QTest::mouseClick(fr.NowPlayingBar1, Qt::RightButton, {}, QPoint(w / 4, 5));
    EXPECT_NE(fr.Playback()->PlaybackState(), psPlay);
    EXPECT_EQ(fr.NowPlayingBar1->Pos(), 0);
}

// The two are never down together; the state saved with the profile comes back in a frame built anew.
TEST_F(AuxPlayerTab, LoopAndStopAfterAreExclusiveAndSurviveAReload)
{
    TAuxPlayerFr &fr = build(Tab);
    EXPECT_TRUE(fr.btBreak->Down()) << "Stop after playing track is on in a new tab";
    QTest::mouseClick(fr.btRepeat, Qt::LeftButton);
    EXPECT_TRUE(fr.btRepeat->Down());
    EXPECT_FALSE(fr.btBreak->Down());
    EXPECT_TRUE(fr.Playback()->Options().RepeatTrack());
    EXPECT_FALSE(fr.Playback()->Options().Break());
    addTone(fr, 2000);

    SaveAuxTabState(Page.get(), &Tab);
    TPlaylistTab reloaded;
    reloaded.AuxRepeat = Tab.AuxRepeat;
    reloaded.AuxBreak = Tab.AuxBreak;
    reloaded.PlaylistContents = Tab.PlaylistContents;
    TAuxPlayerFr &again = build(reloaded);
    LoadAuxTabState(&again, &reloaded);
    EXPECT_TRUE(again.btRepeat->Down());
    EXPECT_FALSE(again.btBreak->Down());
    EXPECT_TRUE(again.Playback()->Options().RepeatTrack());
    EXPECT_EQ(again.ListFrame().Playlist()->Count(), 1);

    QTest::mouseClick(again.btBreak, Qt::LeftButton);
    EXPECT_TRUE(again.btBreak->Down());
    EXPECT_FALSE(again.btRepeat->Down());
    EXPECT_TRUE(again.Playback()->Options().Break());
    QTest::mouseClick(again.btBreak, Qt::LeftButton);
    EXPECT_FALSE(again.btBreak->Down());
    EXPECT_FALSE(again.btRepeat->Down());
}

// An aux player with attenuation and a cart both hold the programme at CPPlaylistVol 40: it comes back only
// when both have stopped. A start that fails takes nothing; deleting the tab gives the level back.
TEST_F(AuxPlayerTab, TheProgrammeComesBackOnlyWhenAuxAndCartHaveStopped)
{
    Tab.AuxAttMainPlaylist = true;
    TAuxPlayerFr &fr = build(Tab);
    addTone(fr, 1000);
    orvanta::TCartMachine cart;
    TCartItem2 *it = cart.CP()->Items()->Items(0);
    it->SetFN(toneFile(QStringLiteral("auxcart"), 2000, 30));
    it->SetTitle(QStringLiteral("Cart"));

    playMain();
    ASSERT_NEAR(level(440), 1.0, 0.05);
    fr.btPlayClick();
    cart.CP()->Button(0)->MouseUp(Qt::LeftButton);
    ASSERT_TRUE(waitVolume(40));
    EXPECT_NEAR(level(440), 0.40, 0.03);
    EXPECT_TRUE(fr.Attenuating());

    fr.btStopClick();
    EXPECT_FALSE(fr.Attenuating());
    auto s = renderLive(400);
    EXPECT_NEAR(tail(s, 440) / 0.25, 0.40, 0.03) << "the cart still holds the programme down";
    EXPECT_LT(tail(s, 1000), 0.005);

    fr.btPlayClick();
    cart.CP()->Button(0)->MouseUp(Qt::LeftButton);
    s = renderLive(400);
    EXPECT_NEAR(tail(s, 440) / 0.25, 0.40, 0.03) << "the aux player still holds the programme down";
    EXPECT_LT(tail(s, 2000), 0.005);

    fr.btPauseClick();
    ASSERT_TRUE(waitVolume(100)) << "paused, it gives the level back";
    fr.btPauseClick();
    ASSERT_TRUE(waitVolume(40));

    Page.reset();
    ASSERT_TRUE(waitVolume(100)) << "the deleted tab released its entry";
    EXPECT_NEAR(level(440), 1.0, 0.05);
    EXPECT_EQ(OverlayList().Count(), 0);

    TAuxPlayerFr &failing = build(Tab);
    failing.ListFrame().Playlist()->AddTrack(FEnv.Dir + QStringLiteral("missing.wav"), TPlaylistAddParams());
    failing.btPlayClick();
    renderLive(200);
    EXPECT_FALSE(failing.Attenuating());
    EXPECT_EQ(OverlayList().Count(), 0);
    EXPECT_NEAR(Main->StreamVolume(), 100, 0.5);
}

// The dialog shows the tab's values; OK stores them and builds the player on the chosen output, Cancel
// changes nothing.
TEST_F(AuxPlayerTab, SettingsDialog)
{
    TAuxPlayerFr &fr = build(Tab);
    TPlayback *before = fr.Playback();
    orvanta::test::whenModal<TAuxSettingsFrm>([](TAuxSettingsFrm &ADlg) {
        EXPECT_EQ(ADlg.windowTitle(), QStringLiteral("AUX"));
        EXPECT_EQ(ADlg.chOutIdx->currentIndex(), 1);
        orvanta::test::saveScreenshots(ADlg, QStringLiteral("aux_settings_dialog"));
        ADlg.chOutIdx->setCurrentIndex(0);
        ADlg.chAttMainPlaylist->setChecked(true);
        ADlg.reject();
    });
    fr.ToolButton7Click();
    EXPECT_EQ(Tab.AuxOutput, 1);
    EXPECT_FALSE(Tab.AuxAttMainPlaylist);
    EXPECT_EQ(fr.Playback(), before);

    orvanta::test::whenModal<TAuxSettingsFrm>([](TAuxSettingsFrm &ADlg) {
        ADlg.chOutIdx->setCurrentIndex(0);
        ADlg.chAttMainPlaylist->setChecked(true);
        ADlg.accept();
    });
    fr.ToolButton7Click();
    EXPECT_EQ(Tab.AuxOutput, 0);
    EXPECT_TRUE(Tab.AuxAttMainPlaylist);
    EXPECT_TRUE(fr.tmrPlaylistAtt->isActive());
    EXPECT_FALSE(fr.Panel3->isVisible());
}

// Opening records the file in the profile's history (ten at most, newest first) and its drop-down; a
// history item opens its file without touching the history; opening never moves the save dialog's start.
TEST_F(AuxPlayerTab, OpenedPlaylistsFillTheHistoryMenu)
{
    TAuxPlayerFr &fr = build(Tab);
    QStringList files;
    for (int i = 0; i < 11; ++i) {
        addTone(fr, 1000 + i);
        const QString f = FEnv.Dir + QStringLiteral("list%1.m3u8").arg(i);
        ASSERT_TRUE(fr.ListFrame().SavePlaylist(f));
        files << f;
    }
    for (const QString &f : files)
        fr.OpenAuxPlaylist(f, true);
    ASSERT_EQ(Profile->AuxPlaylistHistory.size(), 10);
    EXPECT_EQ(Profile->AuxPlaylistHistory.first(), files.last());
    EXPECT_FALSE(Profile->AuxPlaylistHistory.contains(files.first()));
    EXPECT_EQ(fr.PopupMenu2->actions().size(), 10);
    EXPECT_EQ(fr.ListFrame().Playlist()->Count(), 11);

    const QStringList before = Profile->AuxPlaylistHistory;
    fr.PopupMenu2->actions().at(9)->trigger();
    EXPECT_EQ(fr.ListFrame().Playlist()->Count(), 2) << "the oldest entry kept: the second file saved";
    EXPECT_EQ(Profile->AuxPlaylistHistory, before);
    fr.mLoadHistoryListClick(10);
    EXPECT_EQ(fr.ListFrame().Playlist()->Count(), 2);
    EXPECT_TRUE(fr.FCurPlaylist.isEmpty());
}
