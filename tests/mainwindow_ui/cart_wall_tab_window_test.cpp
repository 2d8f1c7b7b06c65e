// A cart-wall page of the main window, built as the program builds it: keys typed into the window reach the
// wall through the window's one key filter, and a playing cart ducks the programme until it ends.

#include "main_window_fixture.h"

#include "audio/playback/audio_playback.h"
#include "audio/playlist/m3u.h"
#include "controls/mz_button.h"
#include "controls/mz_page_control.h"
#include "controls/qv_smart_tabs.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "frames/ui/fr_cartmachine.h"
#include "frames/ui/frm_editcart.h"
#include "frames/ui/frm_resizecart.h"
#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/plmain.h"
#include "player/cart/cart_panel.h"
#include "player/core/player_globals.h"
#include "player/ov_overlay_list.h"
#include "modal_dialogs.h"
#include "qstring_print.h"
#include "screenshots.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// Opens the main window on a profile with a music tab and a cart tab. While a cart plays, the
// programme is turned down to 30 with fades of 100, and a 60-second tone is queued in the first
// playlist.
class CartWallTabWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        TProfileStd p;
        setTabs(p, {"0:Music", "2:Carts"});
        p.CPPlaylistVol = 30;
        p.CPPlaylistFadeOut = 100;
        p.CPPlaylistFadeIn = 100;
        p.CPFadeOut = 0;
        // The profile's folder is created before Save writes into it.
        QDir().mkpath(QFileInfo(ProfileFileName).path());
        p.Save(ProfileFileName, true);
        QString error;
        ASSERT_TRUE(orvanta::saveM3UFile(QFileInfo(ProfileFileName).path() + QStringLiteral("/Default_0.m3u"),
                                         {{playertest::toneFile(QStringLiteral("music.wav"), 440, 60), QStringLiteral("Music"), 60000}},
                                         false, true, error))
            << error.toStdString();
        // As the start-up stages install them.
        orvanta::InstallCartWalls({}, {});
        // The cart walls are installed before the window opens, matching the start-up order, and
        // removed after the fixture's own teardown.
        openShownWindow(QSize(1000, 600));
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        orvanta::RemoveCartWalls();
    }
    // Keys go to the focused widget, as a user's typing would, or to the form when nothing has
    // focus.
    QWidget *target() const
    {
        QWidget *f = QApplication::focusWidget();
        return f ? f : Form.get();
    }
};

} // namespace

TEST_F(CartWallTabWindow, CtrlThenOneFiresTheFirstCartAndTheProgrammeComesBack)
{
    auto *fr = Form->pcPlaylist->GetPage(1)->findChild<TCartMachineFr *>(QStringLiteral("CM1"));
    ASSERT_NE(fr, nullptr);
    TCartPanel &wall = *fr->CP();
    // The wall starts with 5 columns, so the grid change below is visible.
    EXPECT_EQ(wall.ColCount(), 5);
    // The tab menu of the cart page: the Ctrl modifier, a 4 x 2 grid, one cart at a time.
    const QRect tab = Form->qvSmartTabs1->TabRect(1);
    QTest::mouseClick(Form->qvSmartTabs1, Qt::RightButton, {}, tab.center());
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return Form->pmPlaylistControl->isVisible(); }, 5000));
    EXPECT_TRUE(Form->Changegridsize1->isVisible());
    // The second entry of the hot-key modifier submenu is the Ctrl choice.
    Form->Hotkeymodifier1->actions().at(1)->trigger();
    // The handler is registered before the trigger that opens the dialog; it sets 4 columns and 2
    // rows and confirms.
    orvanta::test::whenModal<TResizeCartFrm>([](TResizeCartFrm &ADlg) {
        ADlg.Edit1->setValue(4);
        ADlg.Edit2->setValue(2);
        ADlg.Button1->click();
    });
    Form->Changegridsize1->trigger();
    Form->Playonlyonecart1->trigger();
    Form->pmPlaylistControl->close();
    EXPECT_EQ(wall.HotKeyBase(), 1);
    EXPECT_EQ(wall.ColCount(), 4);
    EXPECT_EQ(wall.RowCount(), 2);
    EXPECT_TRUE(wall.OneAtATime);
    TCartItem2 *it = wall.Items()->Items(0);
    // A 0.8-second tone lets the cart end within the waits below.
    it->SetFN(playertest::toneFile(QStringLiteral("ident.wav"), 1000, 0.8));
    it->SetTitle(QStringLiteral("Ident"));

    // The programme must be playing for the ducking to be measured.
    Form->Transport->SpeedButton2->Click();
    ASSERT_TRUE(orvanta::test::settleUntil([] { return MainPlayer->PlaybackState() == psPlay; }, 5000));
    Form->activateWindow();
    // The Ctrl modifier is pressed and released before the digit, and the wall takes the "1" that
    // follows.
    QTest::keyPress(target(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyRelease(target(), Qt::Key_Control);
    QTest::keyClick(target(), Qt::Key_1);
    EXPECT_EQ(wall.Button(0)->State(), cbsActive);
    // The playlist volume drops to the profile's 30 while the cart plays, and returns above 99.5
    // after the cart ends.
    EXPECT_EQ(OverlayList().GetPlaylistVolume(nullptr), 30);
    EXPECT_TRUE(orvanta::test::settleUntil([] { return MainPlayer->StreamVolume() < 30.5; }, 3000));
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return wall.Button(0)->State() == cbsNormal; }, 5000)) << "the cart ended";
    EXPECT_TRUE(orvanta::test::settleUntil([] { return MainPlayer->StreamVolume() > 99.5; }, 3000));
    // Exactly one log line for the cart, holding its title and file.
    EXPECT_EQ(FEnv.Log.filter(QStringLiteral("Cart: ")), QStringList{QStringLiteral("0:Cart: Ident (%1)").arg(it->FN())});

    // A "1" long after the Ctrl press is the window's again.
    QTest::keyClick(target(), Qt::Key_1);
    // The cart stays idle, because without a fresh Ctrl press the key is not the wall's.
    EXPECT_EQ(wall.Button(0)->State(), cbsNormal);

    // The tab deleted under a playing cart: the programme comes back.
    it->SetLoop(true);
    // The cart now loops, so it is still playing when its tab is deleted.
    QTest::keyPress(target(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyRelease(target(), Qt::Key_Control);
    QTest::keyClick(target(), Qt::Key_1);
    ASSERT_TRUE(orvanta::test::settleUntil([] { return MainPlayer->StreamVolume() < 30.5; }, 3000));
    QTest::mouseClick(Form->qvSmartTabs1, Qt::RightButton, {}, tab.center());
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return Form->pmPlaylistControl->isVisible(); }, 5000));
    Form->Delete1->trigger();
    Form->pmPlaylistControl->close();
    // Deleting the tab removes the page and its overlay, and the programme volume recovers without
    // the cart ending.
    EXPECT_EQ(Form->pcPlaylist->PageCount(), 1);
    EXPECT_EQ(OverlayList().Count(), 0);
    EXPECT_TRUE(orvanta::test::settleUntil([] { return MainPlayer->StreamVolume() > 99.5; }, 3000));
}
