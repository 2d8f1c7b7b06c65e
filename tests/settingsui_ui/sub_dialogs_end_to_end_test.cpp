// From the main window's menus to the air: a hot key, the music fade-out and mix point and an auto-intro
// rule are changed in their dialogs, the profile is saved and loaded again, the new key starts playback
// through the window's key filter, and a rendered two-track mix starts the second track earlier or later
// by exactly the change of the mix point.

#include "main_window_fixture.h"

#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "controls/mz_button.h"
#include "controls/now_playing_bar.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_lists.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_profileitems.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "engine_test_util.h"
#include "mainwindow/pages/page_frame.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "modal_dialogs.h"
#include "player/core/player_globals.h"
#include "settingsui/ui/frm_autointro.h"
#include "settingsui/ui/frm_crossfades.h"
#include "settingsui/ui/frm_hotkey.h"
#include "settingsui/ui/mz_hot_key.h"
#include "settingsui/ui/settings_sub_dialogs.h"
#include "sl_test_util.h"
#include "sub_dialogs_util.h"
#include "wait.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using sdtest::clickIndicator;
using sdtest::typeNumber;

namespace {

constexpr int kTrackMs = 6000;

// The frame at which the second of two constant tracks (0.25, then 0.5, no fades in) enters a mix rendered
// with the profile's file types; -1 when it never does. APull: frames per pull.
int secondTrackStart(TProfileStd &AProfile, int APull)
{
    using namespace enginetest;
    const QString a = constantWav(QStringLiteral("e2e_first.wav"), kTrackMs * kRate / 1000, 0.25f);
    const QString b = constantWav(QStringLiteral("e2e_second.wav"), kTrackMs * kRate / 1000, 0.5f);
    const sl::Handle mixer = playerMixer();
    int at = -1;
    {
        TPlaylist playlist;
        TPlayback player(mixer, nullptr, [] { return 46000.5; });
        player.PlayerSettings = PlayerIni;
        player.ProfileSettings = &AProfile;
        player.FileTypes = AProfile.FileTypes;
        playlist.SetPlayback(&player);
        player.SetCurrentPlaylist(&playlist);
        for (const QString &f : {a, b}) {
            auto it = std::make_unique<TPlaylistItem>();
            it->FN = it->T.Filename = f;
            playlist.AddItem(std::move(it));
        }
        playlist.SetCurrentTrack(playlist.GetPlaylistItem(0));
        player.Play(-1, false);
        const auto out = pumpPaced(mixer, kTrackMs * kRate / 1000, APull, 441, [&](int) {
            orvanta::test::settleUntil([&] { return !player.PreloadPending(); }, 5000);
        });
        // The second track jumps in at full level; the first only fades.
        for (size_t f = 1; 2 * f < out.size(); ++f)
            if (out[2 * f] - out[2 * (f - 1)] > 0.3f) {
                at = int(f);
                break;
            }
        playlist.SetPlayback(nullptr);
    }
    for (int i = 0; i < 5; ++i)
        deliver();
    sl::channelFree(mixer);
    return at;
}

class SubDialogsEndToEnd : public MainWindowFixture
{
};

} // namespace

TEST_F(SubDialogsEndToEnd, ChangedKeyFadeMixAndRuleSurviveTheProfileAndPlay)
{
    openShownWindow({1100, 560});
    TSettingsSubDialogs windows([this](int ACategory, int AChild) { Form->OpenSettingsWindow(ACategory, AChild); });
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Profile->DoNotCrossfadeShortTracks = false;
    TPlFileType &music = *Profile->FileTypes->Items(1);
    music.IsFadeIn = false;
    ASSERT_TRUE(music.IsMix);
    const double oldMix = music.Mix;
    const int before = secondTrackStart(*Profile, 441);
    ASSERT_EQ(before, int(std::lround((kTrackMs - oldMix * 1000) * enginetest::kRate / 1000)));

    // Settings, "Hot keys...": G starts playback.
    Form->ShellMenus->Hotkeys1->trigger();
    QPointer<TfrmHK> hk = OpenHotKeysWindow();
    ASSERT_TRUE(hk);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hk));
    QTest::mouseClick(hk->KeyBoxes.value(1), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G);
    EXPECT_EQ(Profile->HotKeys->Items(1)->Value, 'G');
    QTest::keyClick(hk, Qt::Key_Escape);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return hk.isNull(); }, 2000));

    // Settings, "Crossfades": music fades out 1.5 s and mixes 1.2 s before its end.
    Form->ShellMenus->Crossfades1->trigger();
    QPointer<TCrossfadeFrm> cf = OpenCrossfadesWindow();
    ASSERT_TRUE(cf);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(cf));
    typeNumber(cf->Music.Mix, QStringLiteral("1.2"));
    if (!cf->Music.IsFadeOut->isChecked())
        clickIndicator(cf->Music.IsFadeOut);
    typeNumber(cf->Music.FadeOut, QStringLiteral("1.5"));
    QTest::mouseClick(cf->btnOK, Qt::LeftButton);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return cf.isNull(); }, 2000));

    // Tools, "Auto Intro": one rule.
    bool added = false;
    orvanta::test::whenModal<TAutoIntroFrm>([&](TAutoIntroFrm &d) {
        orvanta::test::whenModal<TAutoIntroRuleFrm>([](TAutoIntroRuleFrm &e) {
            QTest::keyClicks(e.edPath, QStringLiteral("/jingles/morning.wav"));
            QTest::mouseClick(e.btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(d.btAdd, Qt::LeftButton);
        added = d.lvRules->count() == 1;
        d.close();
    });
    Form->ShellMenus->AutoIntro1->trigger();
    ASSERT_TRUE(added);

    // Saved, and loaded again into the window.
    ASSERT_TRUE(Profile->Save(ProfileFileName, false));
    ASSERT_TRUE(Form->LoadProfile(ProfileFileName));
    EXPECT_EQ(Profile->HotKeys->Items(1)->Value, 'G');
    EXPECT_EQ(Profile->HotKeys->Items(9)->Value, 13);
    EXPECT_DOUBLE_EQ(Profile->FileTypes->Items(1)->Mix, 1.2);
    EXPECT_TRUE(Profile->FileTypes->Items(1)->IsFadeOut);
    EXPECT_DOUBLE_EQ(Profile->FileTypes->Items(1)->FadeOut, 1.5);
    ASSERT_EQ(Profile->AutoJingles->Count(), 1);
    EXPECT_EQ(Profile->AutoJingles->Items(0)->Name, QStringLiteral("AutoJingle1"));
    EXPECT_EQ(Profile->AutoJingles->Items(0)->Path, QStringLiteral("/jingles/morning.wav"));

    // G plays through the window's key filter; P no longer does.
    TPlaylist &list = *Form->PlaylistPage()->Playlist();
    auto it = std::make_unique<TPlaylistItem>();
    it->FN = it->T.Filename = playertest::toneFile(QStringLiteral("e2e_key.wav"), 440, 4);
    it->T.Duration = 4000;
    list.AddItem(std::move(it));
    Form->PlaylistPage()->SelectOnly(0);
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Form->OnAir->NPBar->setFocus();
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : Form.get();
    QTest::keyClick(target, Qt::Key_P);
    playertest::spin(100);
    EXPECT_NE(MainPlayer->PlaybackState(), psPlay);
    QTest::keyClick(target, Qt::Key_G);
    EXPECT_TRUE(orvanta::test::settleUntil([] { return MainPlayer->PlaybackState() == psPlay; }, 5000));

    // The reloaded profile's mix: the second track enters later by the change, on its exact frame.
    Profile->DoNotCrossfadeShortTracks = false;
    Profile->FileTypes->Items(1)->IsFadeIn = false;
    for (const int pull : {1, 441, 4096}) {
        SCOPED_TRACE(pull);
        const int after = secondTrackStart(*Profile, pull);
        EXPECT_EQ(after - before, int(std::lround((oldMix - 1.2) * enginetest::kRate)));
    }
}
