// The work zones of the running program under the operator's keys: Enter in a web tab's address box,
// Ctrl+F in a notepad tab, the aux player's transport, the cart wall in a narrow zone, and the "Additional"
// window's first place and menus.

#include "app/ui/plmain_stages.h"
#include "controls/frm_myinputquery.h"
#include "controls/mz_button.h"
#include "controls/mz_page_control.h"
#include "controls/qv_smart_tabs.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/startup_log.h"
#include "frames/services/zone_handler.h"
#include "frames/services/zone_tab_kinds.h"
#include "frames/ui/fr_auxplayer.h"
#include "frames/ui/fr_cartmachine.h"
#include "frames/ui/fr_notepad.h"
#include "frames/ui/fr_webbrowser.h"
#include "frames/ui/frm_zone.h"
#include "frames/ui/work_zones.h"
#include "frames/ui/zone_view.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/work_zone_strips.h"
#include "modal_dialogs.h"
#include "player/cart/cart_panel.h"
#include "player/ui/cart/cart_panel_view.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "test_env.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

class QuietBoxes : public orvanta::IMessageBoxUi
{
public:
    int ShowMessageBox(const QString &, const QString &, int) override { return orvanta::IDOK; }
};

class WorkAreaKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QApplication::setQuitOnLastWindowClosed(false);
        Prog = orvanta::test::makeScratchDir(QStringLiteral("workareakeys")) + QLatin1Char('/');
        QDir().mkpath(Prog + QStringLiteral("Profile"));
        QDir().mkpath(Prog + QStringLiteral("Log"));
        orvanta::InitSettingsUnit(Prog);
        orvanta::resetStartupLog(QString());
        orvanta::SetMessageBoxUi(&Boxes);
        ExitMode = 0;
        Form = std::make_unique<TForm1>();
        Stages = new TMainFormStages(Form.get(), nullptr, {});
        Stages->StartExitWatchdogProc = [] {};
        Form->resize(1400, 900);
        Form->show();
        ASSERT_TRUE(orvanta::test::settleUntil([this] { return Form->UIInitialized; }, 20000));
        PlayerIni->UseEdgeBrowser = false;
        Form->miWz1Click(3);
    }
    void TearDown() override
    {
        Form.reset();
        orvanta::SetMessageBoxUi(nullptr);
        orvanta::FinalizeSettingsUnit();
        ExitMode = 0;
    }
    TWorkZoneStrips &strips() const { return *Form->ZoneStrips; }
    TZoneHandler &handler() const { return *dynamic_cast<TZoneHandler *>(orvanta::ZoneHandler()); }
    void addTo(int AZone, int AKind)
    {
        orvanta::test::whenModal<TRenameFrm>([](TRenameFrm &ADlg) { ADlg.btOK()->click(); });
        strips().MenuZone = AZone;
        strips().AddTabClick(AKind);
    }
    template <class T> T *frame(int AZone, int AIndex) const
    {
        return qobject_cast<T *>(handler().Zone(AZone)->Frame(AIndex));
    }
    TZoneFrm *additional() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *z = qobject_cast<TZoneFrm *>(w))
                return z;
        return nullptr;
    }
    void focus(QWidget *AWidget)
    {
        QApplication::setActiveWindow(AWidget->window());
        AWidget->setFocus();
        orvanta::test::settleUntil([] { return false; }, 20);
        ASSERT_EQ(QApplication::focusWidget(), AWidget);
    }

    QString Prog;
    QuietBoxes Boxes;
    std::unique_ptr<TForm1> Form;
    TMainFormStages *Stages = nullptr; // owned by the form
};

} // namespace

// Enter in the address box loads the typed address, and that address is what the profile keeps; Ctrl+F in
// the notes opens their Find and leaves the playlist's search closed.
TEST_F(WorkAreaKeys, EnterInAWebTabAndCtrlFInANotepadTab)
{
    addTo(1, ttWebBrowser);
    addTo(1, ttNotepad);
    auto *web = frame<TWebBrowserFr>(1, 0);
    ASSERT_NE(web, nullptr);
    strips().pcZone3->SetPageIndex(0);
    orvanta::test::settleUntil([] { return false; }, 30);
    const QString page = Prog + QStringLiteral("studio.html");
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body><h1>Studio page</h1></body></html>");
    }
    const QString typed = QUrl::fromLocalFile(page).toString();
    focus(web->cbURL);
    QTest::keyClicks(QApplication::focusWidget(), typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return web->TextView() != nullptr; }, 3000)) << "Enter loads";
    EXPECT_TRUE(orvanta::test::settleUntil(
        [&] { return web->TextView()->toPlainText().contains(QStringLiteral("Studio page")); }, 3000));
    EXPECT_EQ(web->LastNavAddress(), typed);
    Form->SaveProfile(Prog + QStringLiteral("Profile/Web.prf"), TScheduleSaveOptions(), true);
    EXPECT_EQ(Profile->Zone3Tabs->Items(0)->FileName, typed) << "the profile keeps the typed address";

    auto *notes = frame<TNotepadFr>(1, 1);
    ASSERT_NE(notes, nullptr);
    strips().pcZone3->SetPageIndex(1);
    orvanta::test::settleUntil([] { return false; }, 30);
    ASSERT_TRUE(notes->RichEdit1->isVisible());
    focus(notes->RichEdit1);
    QTest::keyClick(notes->RichEdit1, Qt::Key_F, Qt::ControlModifier);
    orvanta::test::settleUntil([] { return false; }, 30);
    EXPECT_TRUE(notes->ReplaceDialog1->isVisible()) << "the notes' Find";
    EXPECT_FALSE(Form->lvPlaylist && Form->lvPlaylist->pnSearch->isVisible()) << "not the playlist's search";
    notes->ReplaceDialog1->hide();
}

// The aux transport wears the main window's button style: no caption runs into another and the time shows
// at the zone's default width. The cart wall in a zone 300 pixels wide cuts long titles at their end only.
TEST_F(WorkAreaKeys, AuxTransportAndACartWallInANarrowZone)
{
    addTo(0, ttAuxPlayer);
    auto *aux = frame<TAuxPlayerFr>(0, 0);
    ASSERT_NE(aux, nullptr);
    orvanta::test::settleUntil([] { return false; }, 50);
    ASSERT_TRUE(aux->Panel3->isVisible());
    QList<QRect> placed;
    for (TMzButton *b : {aux->btPlay, aux->btNext, aux->btPause, aux->btStop, aux->btRepeat, aux->btBreak}) {
        ASSERT_TRUE(b->isVisible()) << qPrintable(b->objectName());
        EXPECT_FALSE(b->Img_Normal().isNull()) << qPrintable(b->objectName()) << " wears the style";
        const QRect r = b->geometry();
        for (const QRect &other : placed)
            EXPECT_FALSE(r.intersects(other)) << qPrintable(b->objectName());
        placed << r;
    }
    EXPECT_TRUE(aux->pnTime->isVisible()) << "the time shows at the zone's width " << aux->width();
    orvanta::test::saveScreenshots(*aux, QStringLiteral("aux_player_tab"));

    Profile->WorkZone2Size = 300;
    Form->miWz1Click(3);
    addTo(0, ttCartWall);
    strips().pcZone2->SetPageIndex(1);
    orvanta::test::settleUntil([] { return false; }, 50);
    EXPECT_EQ(strips().pnlZ2->width(), 300);
    TCartPanel *cp = handler().Zone(0)->CartPanel(1);
    ASSERT_NE(cp, nullptr);
    const QString title = QStringLiteral("Morning show opener with the long station jingle and the bed under it");
    cp->Items()->Items(0)->SetTitle(title);
    cp->Items()->Items(1)->SetTitle(QStringLiteral("News"));
    orvanta::test::settleUntil([] { return false; }, 50);
    auto *wall = frame<TCartMachineFr>(0, 1);
    ASSERT_NE(wall, nullptr);
    orvanta::test::saveScreenshots(*wall, QStringLiteral("cart_wall_300px_zone"));
    QWidget *cell = wall->View()->View(0);
    const QStringList lines = CartCaptionLines(title, cell->font(), cell->width() - 12, cell->height() / 2);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(title.startsWith(lines.first())) << "the beginning stays: " << qPrintable(lines.first());
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << "the end is cut: " << qPrintable(lines.last());
    EXPECT_EQ(CartCaptionLines(QStringLiteral("News"), cell->font(), cell->width(), cell->height()),
              QStringList{QStringLiteral("News")});
}

// Without a stored place the "Additional" window opens on the screen, clear of the main window's menu bar;
// its menus take the main window's translated words.
TEST_F(WorkAreaKeys, TheAdditionalWindowsFirstPlaceAndItsMenus)
{
    TZoneFrm *zone = additional();
    ASSERT_NE(zone, nullptr);
    Form->move(0, 0);
    Form->DZone->setChecked(true);
    Form->DZoneClick();
    ASSERT_TRUE(zone->isVisible());
    const QRect menuBar(Form->menuBar()->mapToGlobal(QPoint(0, 0)), Form->menuBar()->size());
    EXPECT_FALSE(zone->frameGeometry().intersects(menuBar)) << "clear of the menu bar";
    ASSERT_NE(zone->screen(), nullptr);
    EXPECT_TRUE(zone->screen()->availableGeometry().contains(zone->frameGeometry())) << "on the screen";

    auto *rename = Form->findChild<QAction *>(QStringLiteral("Rename2"));
    ASSERT_NE(rename, nullptr);
    rename->setText(QStringLiteral("Umbenennen..."));
    zone->Init();
    EXPECT_EQ(zone->MenuItem1->text(), QStringLiteral("Umbenennen..."));
}
