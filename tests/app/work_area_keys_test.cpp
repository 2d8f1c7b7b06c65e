// The work zones of the running program under the operator's hands, with keys sent through the main window's
// key filter: Enter in a web tab's address box, Ctrl+F and Ctrl+H in a notepad tab, the aux player's
// transport at the zone's default width, a cart wall in a zone 300 pixels wide, and the "Additional" window's
// first place and its menus' words.

#include "mainwindow/ui/plmain_stages.h"
#include "controls/frm_myinputquery.h"
#include "controls/mz_button.h"
#include "controls/mz_page_control.h"
#include "core/settings/com_font.h"
#include "core/ui/com_translate.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/startup_log.h"
#include "services/frames/zone_handler.h"
#include "services/frames/zone_tab_kinds.h"
#include "frames/ui/fr_auxplayer.h"
#include "frames/ui/fr_cartmachine.h"
#include "frames/ui/fr_notepad.h"
#include "frames/ui/fr_webbrowser.h"
#include "frames/ui/frm_zone.h"
#include "frames/ui/playlist_tree.h"
#include "frames/ui/work_zones.h"
#include "frames/ui/zone_view.h"
#include "core/settings/profile_files.h"
#include "mainwindow/ui/playlist_page_view.h"
#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/work_zone_strips.h"
#include "modal_dialogs.h"
#include "player/cart/cart_panel.h"
#include "player/core/player_globals.h"
#include "player/ui/cart/cart_panel_view.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "test_env.h"
#include "recording_boxes.h"
#include "main_window_harness.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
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

class WorkAreaKeys : public orvanta::test::MainWindowHarness
{
protected:
    void SetUp() override
    {
        Boxes.Answer = orvanta::IDOK;
        openProgram(QStringLiteral("workareakeys"));
        // The transport style the installer puts beside the program.
        const QString style = QStringLiteral(ORVANTA_PROGRAM_DIR "/Style/Minimal/");
        QDir().mkpath(Prog + QStringLiteral("Style/Minimal"));
        for (const QString &f : QDir(style).entryList(QDir::Files))
            QFile::copy(style + f, Prog + QStringLiteral("Style/Minimal/") + f);
        startSettings();
    }
    void start(QSize ASize = QSize(1400, 900))
    {
        createWindow();
        ASSERT_TRUE(showWindow(ASize, [this] { return Form->UIInitialized; }));
        PlayerIni->UseEdgeBrowser = false;
        Form->miWz1Click(3);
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
        orvanta::test::settleFor(20);
        ASSERT_EQ(QApplication::focusWidget(), AWidget);
    }

};

} // namespace

// Enter in the address box loads the typed address, and that address is what the profile keeps.
TEST_F(WorkAreaKeys, EnterInAWebTabLoadsTheTypedAddress)
{
    start();
    addTo(1, ttWebBrowser);
    auto *web = frame<TWebBrowserFr>(1, 0);
    ASSERT_NE(web, nullptr);
    strips().pcZone3->SetPageIndex(0);
    orvanta::test::settleFor(30);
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
    const QString saved = Prog + QStringLiteral("Profile/Web.prf");
    Form->SaveProfile(saved, TScheduleSaveOptions(), true);
    TProfileStd stored;
    stored.Read(saved);
    ASSERT_EQ(stored.Zone3Tabs->Count(), 1);
    EXPECT_EQ(stored.Zone3Tabs->Items(0)->FileName, typed) << "the profile keeps the typed address";
}

// Ctrl+F and Ctrl+H in the notes open their Find and leave the playlist's search closed.
TEST_F(WorkAreaKeys, CtrlFInANotepadTabOpensTheNotesFind)
{
    start();
    addTo(1, ttNotepad);
    auto *notes = frame<TNotepadFr>(1, 0);
    ASSERT_NE(notes, nullptr);
    strips().pcZone3->SetPageIndex(0);
    orvanta::test::settleFor(30);
    ASSERT_TRUE(notes->RichEdit1->isVisible());
    ASSERT_NE(Form->lvPlaylist, nullptr);
    for (const Qt::Key key : {Qt::Key_F, Qt::Key_H}) {
        SCOPED_TRACE(key == Qt::Key_F ? "Ctrl+F" : "Ctrl+H");
        Form->lvPlaylist->HideSearchPane();
        notes->ReplaceDialog1->hide();
        focus(notes->RichEdit1);
        QTest::keyClick(notes->RichEdit1, key, Qt::ControlModifier);
        orvanta::test::settleFor(30);
        EXPECT_TRUE(notes->ReplaceDialog1->isVisible()) << "the notes' Find";
        EXPECT_FALSE(Form->lvPlaylist->pnSearch->isVisible()) << "not the playlist's search";
    }
    notes->ReplaceDialog1->hide();
    // The same keys in the playlist open its search.
    focus(Form->lvPlaylist->FLV);
    QTest::keyClick(Form->lvPlaylist->FLV, Qt::Key_F, Qt::ControlModifier);
    orvanta::test::settleFor(30);
    EXPECT_TRUE(Form->lvPlaylist->pnSearch->isVisible()) << "the playlist's search";
    EXPECT_FALSE(notes->ReplaceDialog1->isVisible());
}

// The aux transport wears the same style pictures as the main window's; no button runs into another and the
// time shows at the zone's default width.
TEST_F(WorkAreaKeys, AuxTransportWearsTheStyleAndShowsTheTime)
{
    start();
    addTo(0, ttAuxPlayer);
    auto *aux = frame<TAuxPlayerFr>(0, 0);
    ASSERT_NE(aux, nullptr);
    orvanta::test::settleFor(50);
    EXPECT_EQ(strips().pnlZ2->width(), Profile->WorkZone2Size);
    ASSERT_TRUE(aux->Panel3->isVisible());
    const struct
    {
        TMzButton *Aux, *Main;
    } pairs[] = {{aux->btPlay, Form->Transport->SpeedButton2}, {aux->btPause, Form->Transport->SpeedButton3},
                 {aux->btStop, Form->Transport->SpeedButton4}, {aux->btNext, Form->Transport->SpeedButton8},
                 {aux->btRepeat, Form->Transport->btRepeat},   {aux->btBreak, Form->Transport->btBreak}};
    QList<QRect> placed;
    for (const auto &p : pairs) {
        SCOPED_TRACE(p.Aux->objectName().toStdString());
        ASSERT_TRUE(p.Aux->isVisible());
        ASSERT_FALSE(p.Main->Img_Normal().isNull());
        EXPECT_EQ(p.Aux->Img_Normal().toImage(), p.Main->Img_Normal().toImage()) << "the main window's picture";
        const QRect r = p.Aux->geometry();
        for (const QRect &other : placed)
            EXPECT_FALSE(r.intersects(other)) << "overlaps another button";
        placed << r;
    }
    EXPECT_TRUE(aux->pnTime->isVisible()) << "the time shows at the zone's width " << aux->width();
    EXPECT_GE(aux->pnTime->x(), placed.last().right()) << "the time is right of the buttons";
    orvanta::test::saveScreenshots(*aux, QStringLiteral("aux_player_tab"));
}

// A cart wall in a zone 300 pixels wide: long titles keep their beginning and are cut at their end only, and
// a font change from the main window reaches the wall that already exists.
TEST_F(WorkAreaKeys, CartWallInANarrowZone)
{
    start();
    Profile->WorkZone2Size = 300;
    Form->miWz1Click(3);
    addTo(0, ttCartWall);
    strips().pcZone2->SetPageIndex(0);
    orvanta::test::settleFor(50);
    EXPECT_EQ(strips().pnlZ2->width(), 300);
    TCartPanel *cp = handler().Zone(0)->CartPanel(0);
    ASSERT_NE(cp, nullptr);
    const QString title = QStringLiteral("Morning show opener with the long station jingle and the bed under it");
    cp->Items()->Items(0)->SetTitle(title);
    cp->Items()->Items(1)->SetTitle(QStringLiteral("News"));
    orvanta::test::settleFor(50);
    auto *wall = frame<TCartMachineFr>(0, 0);
    ASSERT_NE(wall, nullptr);
    orvanta::test::saveScreenshots(*wall, QStringLiteral("cart_wall_300px_zone"));
    QWidget *cell = wall->View()->View(0);
    // The caption's room as the cell paints it: between the number line and the time line.
    const QFontMetrics fm(cell->font());
    const QStringList lines =
        CartCaptionLines(title, cell->font(), cell->width() - 6, cell->height() - 2 * fm.height() - 8);
    ASSERT_FALSE(lines.isEmpty());
    const QString shown = lines.join(QLatin1Char('|'));
    QString first = lines.first();
    if (first.endsWith(QChar(0x2026)))
        first.chop(1);
    EXPECT_TRUE(title.startsWith(first)) << "the beginning stays: " << qPrintable(shown);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << "the end is cut: " << qPrintable(shown);
    EXPECT_EQ(CartCaptionLines(QStringLiteral("News"), cell->font(), cell->width(), cell->height()),
              QStringList{QStringLiteral("News")});

    // The style page changes the cart wall's font and the main window takes the profile's look again.
    const int before = cell->font().pixelSize();
    Profile->CartWallFont->Height = -(before + 6);
    Profile->CartWallFont->Name = QStringLiteral("DejaVu Serif");
    const QFont wanted = orvanta::toQFont(*Profile->CartWallFont);
    ASSERT_NE(wanted.pixelSize(), before);
    Form->UpdateInterfaceFromProfile(true);
    orvanta::test::settleFor(20);
    EXPECT_EQ(cell->font().pixelSize(), wanted.pixelSize());
    EXPECT_EQ(cell->font().family(), wanted.family());
}

// Without a stored place the "Additional" window opens on the screen, clear of the main window's menu bar,
// whatever the main window's size; its menus take the main window's translated words.
TEST_F(WorkAreaKeys, TheAdditionalWindowsFirstPlaceAndItsMenus)
{
    QDir().mkpath(Prog + QStringLiteral("Lang/En"));
    {
        QFile lang(Prog + QStringLiteral("Lang/En/lang.ini"));
        ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
        lang.write("[Form1.MenuItems]\nRename1=Umbenennen...\nDelete2=Entfernen\nLoad2=Laden...\n"
                   "Cartmachine1=Jingle-Wand\nWebbrowser1=Netz\nNotepad1=Notizen\n");
    }
    start(QSize(640, 380));
    TZoneFrm *zone = additional();
    ASSERT_NE(zone, nullptr);
    const struct
    {
        QSize Main, Zone;
    } cases[] = {{QSize(640, 380), QSize(539, 352)}, {QSize(1400, 900), QSize(539, 352)},
                 {QSize(1400, 700), QSize(539, 760)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Main.height());
        SCOPED_TRACE(c.Zone.height());
        // The profile keeps no place for the window.
        QFile::remove(orvanta::ProfilePositionsFile(ProfileFileName));
        Form->resize(c.Main);
        Form->move(0, 0);
        zone->resize(c.Zone);
        zone->move(0, 0);
        orvanta::test::settleFor(20);
        Form->DZone->setChecked(true);
        Form->DZoneClick();
        ASSERT_TRUE(zone->isVisible());
        const QRect menuBar(Form->menuBar()->mapToGlobal(QPoint(0, 0)), Form->menuBar()->size());
        EXPECT_FALSE(zone->frameGeometry().intersects(menuBar))
            << "clear of the menu bar: " << zone->frameGeometry().y() << " above " << menuBar.bottom() << ", main "
            << Form->frameGeometry().height();
        ASSERT_NE(zone->screen(), nullptr);
        EXPECT_TRUE(zone->screen()->availableGeometry().contains(zone->frameGeometry())) << "on the screen";
        Form->DZone->setChecked(false);
        Form->DZoneClick();
    }

    EXPECT_EQ(zone->MenuItem1->text(), QStringLiteral("Umbenennen..."));
    EXPECT_EQ(zone->MenuItem2->text(), QStringLiteral("Entfernen"));
    EXPECT_EQ(zone->Load3->text(), QStringLiteral("Laden..."));
    const auto addItem = [zone](const char *AName) {
        auto *a = zone->pmAddPlaylist2->findChild<QAction *>(QLatin1String(AName));
        return a ? a->text() : QString();
    };
    EXPECT_EQ(addItem("Cartmachine2"), QStringLiteral("Jingle-Wand"));
    EXPECT_EQ(addItem("Webbrowser2"), QStringLiteral("Netz"));
    EXPECT_EQ(addItem("Notepad1"), QStringLiteral("Notizen"));
}
