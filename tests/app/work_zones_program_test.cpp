// The work zones in the running program: the tabs of zones 2 and 3 and of the "Additional" window, the
// frames' state and the window's place are kept by the profile, so another profile shows its own zones and
// the first profile brings them all back.

#include "mainwindow/ui/plmain_stages.h"
#include "controls/frm_myinputquery.h"
#include "controls/mz_page_control.h"
#include "controls/qv_smart_tabs.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/startup_log.h"
#include "services/frames/zone_handler.h"
#include "services/frames/zone_tab_kinds.h"
#include "frames/ui/frm_zone.h"
#include "frames/ui/work_zones.h"
#include "frames/ui/fr_auxplayer.h"
#include "frames/ui/fr_notepad.h"
#include "frames/ui/fr_webbrowser.h"
#include "frames/ui/zone_view.h"
#include "library/ui/fr_fileexplorer.h"
#include "library/ui/fr_fileexplorertree.h"
#include "mainwindow/ui/work_zone_strips.h"
#include "controls/mz_button.h"
#include "scheduler/page/event_page_model.h"
#include "scheduler/ui/fr_scheduler.h"
#include "mainwindow/ui/plmain.h"
#include "modal_dialogs.h"
#include "player/cart/cart_panel.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "test_env.h"
#include "player/core/player_globals.h"
#include "recording_boxes.h"
#include "main_window_harness.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QTreeView>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture for the "Additional" zone window. The recorded message boxes are set to answer IDOK
// before the program opens, and the window is created only after the settings are started.
class AdditionalZone : public orvanta::test::MainWindowHarness
{
protected:
    void SetUp() override
    {
        Boxes.Answer = orvanta::IDOK;
        openProgram(QStringLiteral("additionalzone"));
        startSettings();
        createWindow();
    }
    // Returns the first top-level widget that is a TZoneFrm, or nullptr if there is none. The
    // tests assert that it is non-null before using it, because every helper below dereferences
    // it.
    TZoneFrm *window() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *z = qobject_cast<TZoneFrm *>(w))
                return z;
        return nullptr;
    }
    // The handler for TRenameFrm is registered before the click, so the rename dialog that adding
    // a tab opens is confirmed with OK and keeps its default caption. That caption is the kind's
    // prefix plus the tab's index, as in "CART0". Without the handler the modal dialog would block
    // the click.
    void addTab(int AKind)
    {
        orvanta::test::whenModal<TRenameFrm>([](TRenameFrm &ADlg) { ADlg.btOK()->click(); });
        window()->AddTabClick(AKind);
    }
    // An Additional window with no tabs reports one empty placeholder caption rather than an empty
    // list, as the Night profile check below expects.
    QStringList captions() const { return window()->qvSmartTabs3->Captions(); }
};

} // namespace

// Fills the Additional window with a cart wall and a search tab, changes the wall, moves the
// window and saves it as Studio. It then builds a Night profile with an empty zone and loads it,
// and finally loads Studio and checks that tabs, wall and place all come back.
TEST_F(AdditionalZone, ItsTabsCartWallAndPlaceComeBackWithTheProfile)
{
    Form->resize(1280, 800);
    Form->show();
    // Waits up to 20000 ms for the main window to finish building its interface before any zone is
    // touched.
    ASSERT_TRUE(orvanta::test::settleUntil([this] { return Form->UIInitialized; }, 20000));
    ASSERT_NE(window(), nullptr);
    // Zone(2) of this handler is the Additional window's zone, the same numbering the
    // MainWindowZones fixture uses.
    auto *handler = dynamic_cast<TZoneHandler *>(orvanta::ZoneHandler());
    ASSERT_NE(handler, nullptr) << "the main window's zone menus reach the handler";

    // The DZone check box is set before its click handler runs, so the handler sees it checked and
    // shows the Additional window.
    Form->DZone->setChecked(true);
    Form->DZoneClick();
    ASSERT_TRUE(window()->isVisible());
    addTab(ttCartWall);
    addTab(ttSearch);
    ASSERT_EQ(captions(), (QStringList{QStringLiteral("CART0"), QStringLiteral("SEARCH1")}));
    TCartPanel *cp = handler->Zone(2)->CartPanel(0);
    ASSERT_NE(cp, nullptr);
    // A 2 by 2 wall has four items, indices 0 to 3, so item 3 is the last one whose title is
    // stored.
    cp->SetSize(2, 2);
    cp->Items()->Items(3)->SetTitle(QStringLiteral("station id"));
    window()->move(60, 70);
    const QString first = Prog + QStringLiteral("Profile/Studio.prf");
    Form->SaveProfile(first, TScheduleSaveOptions(), true);
    orvanta::test::saveScreenshots(*window(), QStringLiteral("zone_additional_program"));

    // Another profile: its own (empty) zone.
    window()->move(300, 200);
    const QString other = Prog + QStringLiteral("Profile/Night.prf");
    Form->SaveProfile(other, TScheduleSaveOptions(), true);
    Profile->ZoneDTabs->Clear();
    Profile->CartPanelSetZD->Clear();
    Form->SaveProfile(other, TScheduleSaveOptions(), true);
    ASSERT_TRUE(Form->LoadProfile(other));
    // Loading Night leaves the zone with only the empty placeholder caption.
    EXPECT_EQ(captions(), QStringList{QString()});

    ASSERT_TRUE(Form->LoadProfile(first));
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("CART0"), QStringLiteral("SEARCH1")}));
    // The panel is looked up again because loading a profile can replace the zone's frames, so the
    // earlier pointer may be stale.
    cp = handler->Zone(2)->CartPanel(0);
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->ColCount(), 2);
    EXPECT_EQ(cp->Items()->Items(3)->Title(), QStringLiteral("station id"));
    EXPECT_EQ(window()->pos(), QPoint(60, 70)) << "the window's place of that profile";
}

namespace {

// The main window's zones 2 and 3 beside the "Additional" window, with every tab kind on them.
class MainWindowZones : public AdditionalZone
{
protected:
    // Dereferences ZoneStrips with no check; the tests only use it after the window is
    // initialized.
    TWorkZoneStrips &strips() const { return *Form->ZoneStrips; }
    // The cast is dereferenced unchecked; the test asserts that the handler is a TZoneHandler
    // before the first use.
    TZoneHandler &handler() const { return *dynamic_cast<TZoneHandler *>(orvanta::ZoneHandler()); }
    // Zone numbers here are 0 and 1 for the main window's strips and 2 for the Additional window.
    // Zone 2 goes through the window's own AddTabClick. For the strips, MenuZone must be set
    // before AddTabClick, because it picks the strip that receives the tab.
    void addTo(int AZone, int AKind)
    {
        orvanta::test::whenModal<TRenameFrm>([](TRenameFrm &ADlg) { ADlg.btOK()->click(); });
        if (AZone == 2) {
            window()->AddTabClick(AKind);
            return;
        }
        strips().MenuZone = AZone;
        strips().AddTabClick(AKind);
    }
    // Returns nullptr when the frame at AIndex is not a T, so a wrong tab kind fails the test's
    // non-null asserts.
    template <class T> T *frame(int AZone, int AIndex) const
    {
        return qobject_cast<T *>(handler().Zone(AZone)->Frame(AIndex));
    }
    // Uses the same 0, 1, 2 numbering as addTo, so captions(2) reads the Additional window's
    // strip.
    QStringList captions(int AZone) const
    {
        return AZone == 2 ? window()->qvSmartTabs3->Captions() : strips().Strip(AZone)->Captions();
    }
    // The explorer tab may be a tree or a list frame, so both are tried. Any other frame gives an
    // invalid QColor, which matches no expected colour.
    static QColor explorerBase(QWidget *AFrame)
    {
        if (auto *tree = qobject_cast<orvanta::library::TFileExplorerTreeFr *>(AFrame))
            return tree->Tree()->palette().color(QPalette::Base);
        if (auto *list = qobject_cast<orvanta::library::TFileExplorerFr *>(AFrame))
            return list->List()->palette().color(QPalette::Base);
        return QColor();
    }
    // Canonical paths make the folder comparison independent of how the path was spelled. Frames
    // that are not explorers give an empty string.
    static QString explorerFolder(QWidget *AFrame)
    {
        if (auto *tree = qobject_cast<orvanta::library::TFileExplorerTreeFr *>(AFrame))
            return QFileInfo(tree->Folder()).canonicalFilePath();
        if (auto *list = qobject_cast<orvanta::library::TFileExplorerFr *>(AFrame))
            return QFileInfo(list->Folder()).canonicalFilePath();
        return QString();
    }
};

} // namespace

// Puts tabs of every kind on the two main-window strips and the Additional window and changes each
// frame's state. It saves that as Studio, loads an empty Night profile, then loads Studio and
// checks the tabs, state, pages, sizes and window place. Menus, colours, screenshots and odd
// stored scheduler values are checked after that.
TEST_F(MainWindowZones, ThreeZonesComeBackWithTheProfile)
{
    Form->resize(1400, 900);
    Form->show();
    ASSERT_TRUE(orvanta::test::settleUntil([this] { return Form->UIInitialized; }, 20000));
    ASSERT_NE(dynamic_cast<TZoneHandler *>(orvanta::ZoneHandler()), nullptr);
    // The web tabs use the text browser (this build has no WebEngine).
    PlayerIni->UseEdgeBrowser = false;
    // The sizes are set before miWz1Click(3) shows the zones; the two asserts check that both
    // strip panels are then visible.
    Profile->WorkZone2Size = 520;
    Profile->WorkZone3Size = 330;
    Form->miWz1Click(3);
    ASSERT_TRUE(strips().pnlZ2->isVisible());
    ASSERT_TRUE(strips().pnlZ3->isVisible());
    EXPECT_EQ(captions(0), QStringList{QString()}) << "an empty zone shows the placeholder";
    Form->DZone->setChecked(true);
    Form->DZoneClick();

    // Captions are numbered per strip from 0, so each strip's list starts again at CART0, WEB0 or
    // NOTE0.
    for (int kind : {ttCartWall, ttAuxPlayer, ttPlaybackQueue})
        addTo(0, kind);
    for (int kind : {ttWebBrowser, ttNotepad, ttScheduler, ttFileExplorer})
        addTo(1, kind);
    for (int kind : {ttNotepad, ttSearch, ttStatistics, ttSongRequests})
        addTo(2, kind);
    const QStringList zone2{QStringLiteral("CART0"), QStringLiteral("AUX1"), QStringLiteral("QUEUE2")};
    const QStringList zone3{QStringLiteral("WEB0"), QStringLiteral("NOTE1"), QStringLiteral("SCHEDULER2"),
                            QStringLiteral("FILE3")};
    const QStringList zoneD{QStringLiteral("NOTE0"), QStringLiteral("SEARCH1"), QStringLiteral("STATS2"),
                            QStringLiteral("REQ3")};
    ASSERT_EQ(captions(0), zone2);
    ASSERT_EQ(captions(1), zone3);
    ASSERT_EQ(captions(2), zoneD);
    for (int zone = 0; zone < 3; ++zone)
        for (int i = 0; i < captions(zone).size(); ++i)
            EXPECT_NE(handler().Zone(zone)->Frame(i), nullptr) << "zone " << zone << " tab " << i << " has its frame";

    // The state of every frame.
    TCartPanel *cp = handler().Zone(0)->CartPanel(0);
    ASSERT_NE(cp, nullptr);
    cp->SetSize(2, 2);
    cp->Items()->Items(3)->SetTitle(QStringLiteral("station id"));
    auto *aux = frame<TAuxPlayerFr>(0, 1);
    ASSERT_NE(aux, nullptr);
    aux->btRepeat->SetDown(true);
    // The QFile lives in its own block, so it is closed and its bytes written before the web tab
    // is pointed at the page.
    const QString page = Prog + QStringLiteral("studio.html");
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body><h1>Studio page</h1></body></html>");
    }
    const QString address = QUrl::fromLocalFile(page).toString();
    auto *web = frame<TWebBrowserFr>(1, 0);
    ASSERT_NE(web, nullptr);
    web->SetLastNavAddress(address);
    auto *notes = frame<TNotepadFr>(1, 1);
    ASSERT_NE(notes, nullptr);
    // "Call" is bold, and after reload the character at position 2 inside it must still be bold.
    notes->RichEdit1->setHtml(QStringLiteral("<p><b>Call</b> the studio</p>"));
    auto *sched = frame<orvanta::scheduler::TSchedulerFr>(1, 2);
    ASSERT_NE(sched, nullptr) << "the scheduler tab shows the program's scheduler";
    // Day 0 is unchecked, the filters are shown, the groups are hidden and the model sorts column
    // 1 descending. After reload these are read back as cb_day, Filter1/pnFilter, Showgroups1,
    // SortColumn and SortDescending.
    sched->cb_day[0]->setChecked(false);
    sched->ShowFilters(true);
    sched->ShowGroups(false);
    sched->Model().SetSort(1, true);
    QWidget *explorer = handler().Zone(1)->Frame(3);
    ASSERT_TRUE(qobject_cast<orvanta::library::TFileExplorerFr *>(explorer) ||
                qobject_cast<orvanta::library::TFileExplorerTreeFr *>(explorer))
        << "the explorer tab shows a file explorer";
    if (auto *list = qobject_cast<orvanta::library::TFileExplorerFr *>(explorer))
        list->SetFolder(Prog);
    else if (auto *tree = qobject_cast<orvanta::library::TFileExplorerTreeFr *>(explorer))
        tree->SetFolder(Prog);
    const QString folder = QFileInfo(Prog).canonicalFilePath();
    ASSERT_EQ(explorerFolder(explorer), folder);
    frame<TNotepadFr>(2, 0)->RichEdit1->setPlainText(QStringLiteral("additional notes"));
    // Zone 2 shows its second page and zone 3 its first, so the reload check can tell a restored
    // page index from a default.
    strips().pcZone2->SetPageIndex(1);
    strips().pcZone3->SetPageIndex(0);
    window()->move(60, 70);
    // Stores the width of the side panel pnlZ2 and the height of pnlZ3, so they can be compared
    // after the reload.
    const QSize zoneSizes(strips().pnlZ2->width(), strips().pnlZ3->height());

    const QString first = Prog + QStringLiteral("Profile/Studio.prf");
    Form->SaveProfile(first, TScheduleSaveOptions(), true);
    // Another profile with empty zones, and its own place for the window.
    window()->move(300, 200);
    const QString other = Prog + QStringLiteral("Profile/Night.prf");
    Form->SaveProfile(other, TScheduleSaveOptions(), true);
    // All three stored tab lists and cart-wall sets are cleared, so Night saves three empty zones
    // while keeping its own window place.
    for (TPlaylistTabs *tabs : {Profile->Zone2Tabs, Profile->Zone3Tabs, Profile->ZoneDTabs})
        tabs->Clear();
    for (TCartPanelSet *set : {Profile->CartPanelSetZ2, Profile->CartPanelSetZ3, Profile->CartPanelSetZD})
        set->Clear();
    Form->SaveProfile(other, TScheduleSaveOptions(), true);
    ASSERT_TRUE(Form->LoadProfile(other));
    for (int zone = 0; zone < 3; ++zone)
        EXPECT_EQ(captions(zone), QStringList{QString()}) << zone;
    EXPECT_EQ(window()->pos(), QPoint(300, 200));

    ASSERT_TRUE(Form->LoadProfile(first));
    EXPECT_EQ(captions(0), zone2);
    EXPECT_EQ(captions(1), zone3);
    EXPECT_EQ(captions(2), zoneD);
    EXPECT_EQ(strips().pcZone2->ActivePageIndex(), 1) << "the page shown in zone 2";
    EXPECT_EQ(strips().pcZone3->ActivePageIndex(), 0) << "the page shown in zone 3";
    cp = handler().Zone(0)->CartPanel(0);
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->ColCount(), 2);
    EXPECT_EQ(cp->Items()->Items(3)->Title(), QStringLiteral("station id"));
    aux = frame<TAuxPlayerFr>(0, 1);
    ASSERT_NE(aux, nullptr);
    EXPECT_TRUE(aux->btRepeat->Down());
    EXPECT_NE(frame<QWidget>(0, 2), nullptr) << "the queue tab";
    web = frame<TWebBrowserFr>(1, 0);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->LastNavAddress(), address);
    EXPECT_EQ(web->cbURL->currentText(), address);
    notes = frame<TNotepadFr>(1, 1);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->RichEdit1->toPlainText(), QStringLiteral("Call the studio"));
    // Positions 0 to 4 span "Call", so the cursor at 2 reads the format of the bold run.
    QTextCursor bold(notes->RichEdit1->document());
    bold.setPosition(2);
    EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold) << "the notes keep their format";
    sched = frame<orvanta::scheduler::TSchedulerFr>(1, 2);
    ASSERT_NE(sched, nullptr);
    EXPECT_FALSE(sched->cb_day[0]->isChecked());
    // Only day 0 was unchecked, so day 1 stays checked and the "all" box is off.
    EXPECT_TRUE(sched->cb_day[1]->isChecked());
    EXPECT_FALSE(sched->cb_all->isChecked());
    EXPECT_TRUE(sched->Filter1->isChecked());
    EXPECT_FALSE(sched->pnFilter->isHidden());
    EXPECT_FALSE(sched->Showgroups1->isChecked());
    EXPECT_EQ(sched->Model().SortColumn(), 1);
    EXPECT_TRUE(sched->Model().SortDescending());
    EXPECT_EQ(explorerFolder(handler().Zone(1)->Frame(3)), folder);
    EXPECT_EQ(frame<TNotepadFr>(2, 0)->RichEdit1->toPlainText(), QStringLiteral("additional notes"));
    EXPECT_EQ(window()->pos(), QPoint(60, 70)) << "the window's place of that profile";

    EXPECT_EQ(QSize(strips().pnlZ2->width(), strips().pnlZ3->height()), zoneSizes) << "the zones' sizes";

    // The zone menu offers the cart items on the cart tab only, with that wall's settings.
    cp->SetHotKeyBase(3);
    // A right click at the tab's centre opens pmZone2Control, which is hidden again straight away.
    // Load2's visibility then tells whether the menu offered cart items for that tab.
    const auto zoneMenuOn = [this](int ATab) {
        TqvSmartTabs *strip = strips().qvSmartTabs3;
        QTest::mouseClick(strip, Qt::RightButton, {}, strip->TabRect(ATab).center());
        strips().pmZone2Control->hide();
        return strips().Load2->isVisible();
    };
    EXPECT_TRUE(zoneMenuOn(0));
    EXPECT_TRUE(strips().pmZone2Control->findChild<QAction *>(QStringLiteral("Shift3"))->isChecked());
    EXPECT_FALSE(zoneMenuOn(1)) << "no cart items on the aux tab";

    // The profile's look reaches the frames that paint their own colours.
    Profile->ListsColor = 0x00336699;
    Profile->TabsColor = 0x0000AA00;
    Form->UpdateInterfaceFromProfile(false);
    EXPECT_EQ(explorerBase(handler().Zone(1)->Frame(3)), QColor(0x99, 0x66, 0x33));
    // The three zone strips must take the same colour and font as the main window's qvSmartTabs1
    // after the profile update.
    for (const TqvSmartTabs *strip : {strips().qvSmartTabs3, strips().qvSmartTabs4, window()->qvSmartTabs3}) {
        EXPECT_EQ(strip->Color(), Form->qvSmartTabs1->Color()) << strip->objectName().toStdString();
        EXPECT_EQ(strip->font(), Form->qvSmartTabs1->font());
    }
    EXPECT_TRUE(orvanta::test::settleUntil(
        [web] { return web->TextView() && web->TextView()->toPlainText().contains(QStringLiteral("Studio page")); },
        5000))
        << "the web tab shown by the profile loads its page";

    orvanta::test::saveScreenshots(*Form, QStringLiteral("zones_main_window"));
    // Each tab kind on its page, as the profile brought it back.
    const struct
    {
        int Zone;
        const char *Name;
    } grabs[] = {{0, "cart"}, {0, "aux"}, {0, "queue"}, {1, "web"}, {1, "notes"}, {1, "scheduler"}, {1, "explorer"},
                 {2, "notes_additional"}, {2, "search"}, {2, "statistics"}, {2, "requests"}};
    int index[3] = {};
    for (const auto &g : grabs) {
        handler().Zone(g.Zone)->ShowPage(index[g.Zone]++);
        // The predicate is never true, so this only lets events run for 150 ms before the grab.
        orvanta::test::settleUntil([] { return false; }, 150);
        // Zone 2 is captured on the Additional window; the strips are captured on the parent of
        // their pages.
        QWidget *host = g.Zone == 2 ? static_cast<QWidget *>(window()) : strips().Pages(g.Zone)->parentWidget();
        orvanta::test::saveScreenshots(*host, QStringLiteral("zone_tab_") + QLatin1String(g.Name));
    }

    // Stored scheduler values that are not sound: the day boxes stay, sort direction 5 sorts descending.
    TPlaylistTab stored;
    stored.ScheduleFilterDays = QStringLiteral("101");
    stored.ScheduleSortColumn = 2;
    stored.ScheduleSortDirection = 5;
    orvanta::ZoneTabKind(ttScheduler)->Load(sched, &stored);
    EXPECT_FALSE(sched->cb_day[0]->isChecked());
    EXPECT_TRUE(sched->cb_day[1]->isChecked());
    EXPECT_EQ(sched->Model().SortColumn(), 2);
    EXPECT_TRUE(sched->Model().SortDescending());
}
