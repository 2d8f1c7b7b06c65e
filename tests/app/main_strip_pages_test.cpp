// The main window's own pages beside the playlists, through their menus: a web page added from the tab
// strip's "+" gets its browser, a cart tab's "Save..." and "Load..." write and read its wall, and View > FX
// shows the effects page of the left panel.

#include "mainwindow/ui/plmain_stages.h"
#include "controls/frm_myinputquery.h"
#include "controls/mz_page_control.h"
#include "controls/qv_smart_tabs.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/startup_log.h"
#include "frames/ui/fr_cartmachine.h"
#include "frames/ui/fr_webbrowser.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "modal_dialogs.h"
#include "player/cart/cart_items.h"
#include "player/cart/cart_panel.h"
#include "player/core/player_globals.h"
#include "test_env.h"
#include "recording_boxes.h"
#include "main_window_harness.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace main_strip {

class MainStripPages : public orvanta::test::MainWindowHarness
{
protected:
    void SetUp() override
    {
        Boxes.Answer = orvanta::IDOK;
        openProgram(QStringLiteral("mainstrip"));
        startSettings();
        createWindow();
        ASSERT_TRUE(showWindow(QSize(1280, 800), [this] { return Form->UIInitialized; }));
    }
    // Adds a tab of the kind behind the "+" menu's entry AName, named as offered; its index.
    int addTab(const char *AName)
    {
        orvanta::test::whenModal<TRenameFrm>([](TRenameFrm &ADlg) { ADlg.btOK()->click(); });
        Form->pmAddPlaylist->findChild<QAction *>(QLatin1String(AName))->trigger();
        return Form->qvSmartTabs1->Count() - 1;
    }
    // The tab's menu as a right click on the tab opens it; the entry AName of it is then clicked.
    void tabMenuEntry(int ATab, QAction *AEntry)
    {
        TqvSmartTabs *strip = Form->qvSmartTabs1;
        QTest::mouseClick(strip, Qt::RightButton, {}, strip->TabRect(ATab).center());
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_EQ(menu, Form->pmPlaylistControl);
        ASSERT_TRUE(AEntry->isVisible() && AEntry->isEnabled()) << AEntry->objectName().toStdString();
        menu->close();
        AEntry->trigger();
    }
    static void answerFileDialog(const QString &AFile)
    {
        orvanta::test::whenModal<QFileDialog>([AFile](QFileDialog &ADlg) {
            ADlg.selectFile(AFile);
            static_cast<QDialog &>(ADlg).accept();
        });
    }
};

} // namespace main_strip

using namespace main_strip;

TEST_F(MainStripPages, AWebPageGetsItsBrowser)
{
    const int tab = addTab("Addwebbrowser1");
    ASSERT_EQ(Profile->PlaylistTabs->Items(tab)->TabType, ttWebBrowser);
    QWidget *page = Form->pcPlaylist->GetPage(tab);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->findChild<TWebBrowserFr *>(), nullptr);
}

TEST_F(MainStripPages, ACartTabSavesAndLoadsItsWall)
{
    const int tab = addTab("Addcartmachine1");
    auto *frame = Form->pcPlaylist->GetPage(tab)->findChild<TCartMachineFr *>();
    ASSERT_NE(frame, nullptr);
    TCartPanel *wall = frame->CP();
    wall->Items()->Items(2)->SetTitle(QStringLiteral("station id"));

    const QString file = Prog + QStringLiteral("morning.cart");
    answerFileDialog(file);
    tabMenuEntry(tab, Form->SaveCart1);
    ASSERT_TRUE(QFileInfo::exists(file));

    wall->Items()->Items(2)->SetTitle(QStringLiteral("changed"));
    answerFileDialog(file);
    tabMenuEntry(tab, Form->LoadCart1);
    EXPECT_EQ(wall->Items()->Items(2)->Title(), QStringLiteral("station id"));
    EXPECT_EQ(Boxes.Texts, QStringList());
}

TEST_F(MainStripPages, ViewFxShowsTheEffectsPage)
{
    Form->ShellMenus->LeftPanelViews[0]->trigger();
    ASSERT_FALSE(Form->LeftPanel->pnDSP->isVisible());
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::keyClick(Form.get(), Qt::Key_F4);
    EXPECT_EQ(Form->LeftPanel->PageControl1->currentWidget(), Form->LeftPanel->TabSheet5);
    EXPECT_TRUE(Form->LeftPanel->pnDSP->isVisible());
    EXPECT_EQ(Form->LeftPanel->PageControl1->tabText(Form->LeftPanel->PageControl1->indexOf(Form->LeftPanel->TabSheet5)), QStringLiteral("FX"));
}
