// The work zones through the "Additional" window and the zone handler: tab commands over their edge cases,
// the frames' view state through a profile written out and read back, and the window's position and rights.

#include "frames/ui/frm_zone.h"
#include "frames/ui/work_zones.h"
#include "frames/ui/zone_view.h"

#include "cart_fixture.h"
#include "controls/frm_myinputquery.h"
#include "controls/mz_page_control.h"
#include "controls/qv_smart_tabs.h"
#include "core/components/component_stream.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "frames/edit/drop_names.h"
#include "services/frames/zone_tab_kinds.h"
#include "frames/ui/fr_cartmachine.h"
#include "frames/zones/zone_state.h"
#include "player/cart/cart_panel.h"
#include "qstring_print.h"
#include "services/remote/uac.h"
#include "screenshots.h"

#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QDragMoveEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class WorkZones : public carttest::CartFixture
{
protected:
    // The name handed to CartFixture is the only thing this fixture adds to the base construction;
    // everything else happens in SetUp.
    WorkZones() : CartFixture(QStringLiteral("workzones")) {}
    void SetUp() override
    {
        CartFixture::SetUp();
        // Every permission check goes through this hook. A check that asks for a message appends
        // its right to Shown, so tests can count refusal messages in order. A right is granted
        // unless it is listed in Refused.
        orvanta::SetPermissionCheck([this](TUACPerm P, bool AMsg) {
            if (AMsg)
                Shown << P;
            return !Refused.contains(P);
        });
        // Both cart wall callbacks are installed as empty handlers; RemoveCartWalls in TearDown
        // takes them away again.
        orvanta::InstallCartWalls([] {}, [](const QString &) {});
        // A stand-in notes frame behind the seam the notepad's owner fills.
        orvanta::RegisterZoneTabKind(
            ttNotepad, {[](QWidget *APage, TPlaylistTab *, bool) { return new QPlainTextEdit(APage); },
                        [](QWidget *AFrame, TPlaylistTab *ATab) {
                            // The second callback copies the editor's text into the tab and the
                            // third puts it back. The reload test depends on this pair to carry
                            // notes through the profile.
                            ATab->NotepadContents = static_cast<QPlainTextEdit *>(AFrame)->toPlainText();
                        },
                        [](QWidget *AFrame, TPlaylistTab *ATab) {
                            static_cast<QPlainTextEdit *>(AFrame)->setPlainText(ATab->NotepadContents);
                        }});
        Frm = std::make_unique<TZoneFrm>(Handler);
        // PosName is read each time PositionsFile is called, so a test that changes PosName before
        // Init gets the other positions file.
        Frm->PositionsFile = [this] { return FEnv.Dir + PosName; };
        Frm->ChangeUIUserRights();
        Frm->ZoneShow(true);
        Handler.RebuildZones();
    }
    void TearDown() override
    {
        // Tag 1 lets close go through even when a test left ucMoveUI refused (see the last test),
        // so destroying the window here is not held up.
        Frm->Tag = 1;
        Frm.reset();
        orvanta::RegisterZoneTabKind(ttNotepad, {});
        orvanta::RegisterZoneTabKind(ttStatistics, {});
        orvanta::RemoveCartWalls();
        // The hook captures this, so it must be removed before the fixture goes away.
        orvanta::SetPermissionCheck(nullptr);
        CartFixture::TearDown();
    }

    // Zone 2's pages are the pages of pcZone2, and its tabs are Profile->ZoneDTabs; pageOrder and
    // tabs() rely on this pairing.
    TZoneView &zone() { return *Handler.Zone(2); }
    TPlaylistTabs &tabs() { return *Profile->ZoneDTabs; }
    // captions() reads the strip's texts while tabCaptions() reads the profile's tab list. The
    // tests compare both to show the two stay in step.
    QStringList captions() { return Frm->qvSmartTabs3->Captions(); }
    QStringList tabCaptions()
    {
        QStringList c;
        for (int i = 0; i < tabs().Count(); ++i)
            c << tabs().Items(i)->Caption;
        return c;
    }
    // The name dialog answered with its proposal kept (AText null) or replaced; Proposed keeps the proposal.
    void answerName(const QString &AText = QString(), bool AOk = true)
    {
        // singleShot 0 runs once the dialog's modal loop has started, because AddTabClick and the
        // rename command wait for the dialog to close. The ASSERT returns only from this lambda.
        QTimer::singleShot(0, [this, AText, AOk] {
            auto *dlg = qobject_cast<TRenameFrm *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            Proposed = dlg->edString()->text();
            if (!AText.isNull())
                dlg->edString()->setText(AText);
            AOk ? dlg->btOK()->click() : dlg->Button7()->click();
        });
    }
    void add(int AKind)
    {
        // The proposal is kept, so captions come out as a kind word plus the tab's index, e.g.
        // CART0, then NOTE1.
        answerName();
        Frm->AddTabClick(AKind);
    }
    void rightClick(int ATab)
    {
        // A right click at the tab's centre picks that tab for the popup commands; hiding pmZone
        // afterwards lets the test trigger menu items directly.
        QTest::mouseClick(Frm->qvSmartTabs3, Qt::RightButton, {}, Frm->qvSmartTabs3->TabRect(ATab).center());
        Frm->pmZone->hide();
    }
    QList<QWidget *> pageOrder()
    {
        // Pages are compared by pointer, so a move shows up as the same widgets reordered, not as
        // new pages.
        QList<QWidget *> p;
        for (int i = 0; i < zone().PageCount(); ++i)
            p << Frm->pcZone2->GetPage(i);
        return p;
    }

    TZoneHandler Handler;
    std::unique_ptr<TZoneFrm> Frm;
    // Rights listed in Refused are denied by the hook. Shown collects, in order, each right whose
    // check asked for a message.
    QList<TUACPerm> Refused;
    QList<TUACPerm> Shown;
    QString Proposed;
    QString PosName = QStringLiteral("Default.notespos");
};

TEST_F(WorkZones, TabCommandsKeepCaptionsTabsAndPagesTogether)
{
    // An empty zone keeps one tab with an empty caption but has no page.
    EXPECT_EQ(captions(), QStringList{QString()}) << "an empty zone shows the placeholder";
    EXPECT_EQ(zone().PageCount(), 0);

    add(ttCartWall);
    EXPECT_EQ(Proposed, QStringLiteral("CART0"));
    EXPECT_EQ(captions(), QStringList{QStringLiteral("CART0")}) << "the first tab replaces the placeholder";
    EXPECT_NE(qobject_cast<TCartMachineFr *>(zone().Frame(0)), nullptr);
    add(ttNotepad);
    add(ttSearch);
    EXPECT_EQ(Proposed, QStringLiteral("SEARCH2"));
    EXPECT_EQ(zone().Frame(2), nullptr) << "a kind nobody registered gets an empty page";
    add(ttPlaybackQueue);
    ASSERT_EQ(tabs().Count(), 4);
    EXPECT_EQ(Frm->pcZone2->ActivePageIndex(), 3) << "the new tab is shown";

    // The strip moved the caption itself; tab and page follow.
    const QList<QWidget *> pages = pageOrder();
    // The strip reorders its own captions before it emits OnTabMove, so the test does both. Moving
    // 0 to 3 sends CART0 to the end, and the handler must then move only the profile tab and the
    // page.
    QList<TqvSmartTabs::TTab> strip = Frm->qvSmartTabs3->Tabs();
    strip.move(0, 3);
    Frm->qvSmartTabs3->SetTabs(strip);
    Q_EMIT Frm->qvSmartTabs3->OnTabMove(0, 3);
    const QStringList moved{QStringLiteral("NOTE1"), QStringLiteral("SEARCH2"), QStringLiteral("QUEUE3"),
                            QStringLiteral("CART0")};
    EXPECT_EQ(captions(), moved);
    EXPECT_EQ(tabCaptions(), moved);
    EXPECT_EQ(pageOrder(), (QList<QWidget *>{pages[1], pages[2], pages[3], pages[0]}));
    // With 4 tabs, -1 and 4 are out of range, so each call leaves tabs and pages as they were.
    for (auto [from, to] : {std::pair{-1, 2}, {0, 4}, {4, 0}, {2, -1}}) {
        Handler.MoveTab(2, from, to);
        EXPECT_EQ(tabCaptions(), moved) << from << "->" << to;
        EXPECT_EQ(pageOrder(), (QList<QWidget *>{pages[1], pages[2], pages[3], pages[0]}));
    }

    rightClick(1);
    answerName(QStringLiteral("Find"));
    Frm->MenuItem1->trigger();
    EXPECT_EQ(captions()[1], QStringLiteral("Find"));
    EXPECT_EQ(tabs().Items(1)->Caption, QStringLiteral("Find"));

    // Deleting down to the last tab, then the placeholder that is left takes no command.
    Boxes.Answer = orvanta::IDYES;
    // Boxes answers the delete confirmation with yes, and each pass deletes whatever tab is first,
    // until none is left.
    while (tabs().Count() > 0) {
        rightClick(0);
        Frm->MenuItem2->trigger();
    }
    EXPECT_EQ(captions(), QStringList{QString()});
    EXPECT_EQ(zone().PageCount(), 0);
    // On the placeholder the delete command does nothing; pmZonePopup then rebuilds the menu state
    // for that tab.
    rightClick(0);
    Frm->MenuItem2->trigger();
    Frm->pmZonePopup();
    EXPECT_FALSE(Frm->Load3->isVisible()) << "cart items stay hidden on the placeholder";
    EXPECT_EQ(captions(), QStringList{QString()});
}

TEST_F(WorkZones, RefusedRightGivesTheMessageAndChangesNothing)
{
    add(ttCartWall);
    Refused = {ucAddDelTabs};
    Shown.clear();
    Frm->AddTabClick(ttNotepad); // no dialog: a dialog would wait for an answer nobody gives
    rightClick(0);
    Frm->MenuItem2->trigger();
    Frm->MenuItem1->trigger();
    // Add, delete (MenuItem2) and rename (MenuItem1) each check ucAddDelTabs with a message, which
    // gives three entries, and none of them changes the tab.
    EXPECT_EQ(Shown, (QList<TUACPerm>{ucAddDelTabs, ucAddDelTabs, ucAddDelTabs}));
    EXPECT_EQ(tabCaptions(), QStringList{QStringLiteral("CART0")});
    EXPECT_EQ(captions(), QStringList{QStringLiteral("CART0")});

    Frm->pmZonePopup();
    EXPECT_TRUE(Frm->Load3->isVisible()) << "a cart tab shows the cart items";
    EXPECT_TRUE(Frm->Load3->isEnabled());
    // Load3's visibility follows the tab kind; only its enabled state follows ucCartWall.
    Refused = {ucCartWall};
    Frm->pmZonePopup();
    EXPECT_TRUE(Frm->Load3->isVisible());
    EXPECT_FALSE(Frm->Load3->isEnabled()) << "enabled only with the cart right";
}

// Saves the zone, writes the profile out, reads it into a fresh profile that becomes current, rebuilds.
class WorkZonesReload : public WorkZones
{
protected:
    // The order matters. The frames' state is first saved into the current profile so the text
    // carries it. A fresh profile then becomes current, and the zones are rebuilt from its tabs
    // before their state is loaded into the new frames.
    void reload()
    {
        Handler.SaveZonesState();
        QByteArray text;
        ASSERT_TRUE(ComponentToText(Profile, text).ok());
        Reloaded = std::make_unique<TProfileStd>();
        ASSERT_TRUE(TextToComponent(text, Reloaded.get()).ok());
        Profile = Reloaded.get();
        Handler.RebuildZones();
        Handler.LoadZonesState();
    }
    void TearDown() override
    {
        WorkZones::TearDown();
        Profile = FEnv.ProfileObj.get();
        Reloaded.reset();
    }
    std::unique_ptr<TProfileStd> Reloaded;
};

TEST_F(WorkZonesReload, EveryKindsStateComesBackFromTheProfile)
{
    // A stand-in statistics frame: its period is kept by the tabs of zones 2 and 3 only.
    orvanta::RegisterZoneTabKind(
        ttStatistics, {[](QWidget *APage, TPlaylistTab *, bool) { return new QSpinBox(APage); },
                       [](QWidget *AFrame, TPlaylistTab *ATab) {
                           ATab->StatPeriodIndex = static_cast<QSpinBox *>(AFrame)->value();
                       },
                       [](QWidget *AFrame, TPlaylistTab *ATab) {
                           static_cast<QSpinBox *>(AFrame)->setValue(ATab->StatPeriodIndex);
                       }});
    add(ttNotepad);
    add(ttCartWall);
    add(ttStatistics);
    static_cast<QSpinBox *>(zone().Frame(2))->setValue(3);
    static_cast<QPlainTextEdit *>(zone().Frame(0))->setPlainText(QStringLiteral("call the studio"));
    TCartPanel *cp = zone().CartPanel(1);
    // A 3-by-2 wall holds 6 carts, so the loop names carts 0 to 5 and the check after reload reads
    // item 5.
    cp->SetSize(3, 2);
    for (int i = 0; i < 6; ++i)
        cp->Items()->Items(i)->SetTitle(QStringLiteral("cart %1").arg(i));
    cp->SetHotKeyBase(3);
    cp->OneAtATime = true;
    Frm->pcZone2->SetPageIndex(1);

    reload();
    ASSERT_EQ(tabCaptions(), (QStringList{QStringLiteral("NOTE0"), QStringLiteral("CART1"),
                                          QStringLiteral("STATS2")}));
    // The set gets an item for every tab, cart or not, so 3 tabs give 3 items.
    EXPECT_EQ(Profile->CartPanelSetZD->Count(), 3) << "one cart set item per tab";
    EXPECT_EQ(static_cast<QPlainTextEdit *>(zone().Frame(0))->toPlainText(), QStringLiteral("call the studio"));
    cp = zone().CartPanel(1);
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->ColCount(), 3);
    EXPECT_EQ(cp->RowCount(), 2);
    EXPECT_EQ(cp->Items()->Items(5)->Title(), QStringLiteral("cart 5"));
    EXPECT_EQ(cp->HotKeyBase(), 3);
    EXPECT_TRUE(cp->OneAtATime);
    EXPECT_EQ(Frm->pcZone2->ActivePageIndex(), 1) << "the saved page is shown";
    EXPECT_EQ(static_cast<QSpinBox *>(zone().Frame(2))->value(), 0)
        << "the Additional window's statistics tab does not keep its period";
}

TEST_F(WorkZonesReload, CartSetsLongerAndShorterThanTheWall)
{
    add(ttCartWall);
    add(ttCartWall);
    struct Case
    {
        const char *Name;
        int StoredCarts; // carts in the stored item of tab 0
        int SetItems;    // items in the zone's set
    };
    // Tab 0's stored item holds 12 carts (more than the 4 of a 2-by-2 wall), 2 carts (fewer), or
    // the set has one item for two tabs.
    for (const Case c : {Case{"longer", 12, 2}, Case{"shorter", 2, 2}, Case{"fewer items than tabs", 4, 1}}) {
        SCOPED_TRACE(c.Name);
        // Both walls are reset to 2-by-2 with old titles on each pass, so a case never sees the
        // previous case's result.
        for (int t = 0; t < 2; ++t) {
            zone().CartPanel(t)->SetSize(2, 2);
            for (int i = 0; i < 4; ++i)
                zone().CartPanel(t)->Items()->Items(i)->SetTitle(QStringLiteral("old %1").arg(i));
        }
        TCartPanelSet &set = *Profile->CartPanelSetZD;
        set.Clear();
        for (int s = 0; s < c.SetItems; ++s) {
            TCartPanelSetItem *item = set.Add();
            item->Cols = 2;
            item->Rows = 2;
            for (int i = 0; i < (s == 0 ? c.StoredCarts : 4); ++i)
                item->CartItems->Add()->SetTitle(QStringLiteral("new %1").arg(i));
        }
        Handler.LoadZonesState();
        // The grid is set again first (a fresh wall); the stored carts fill it as far as both reach.
        const int taken = std::min(c.StoredCarts, 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(zone().CartPanel(0)->Items()->Items(i)->Title(),
                      i < taken ? QStringLiteral("new %1").arg(i) : QString());
        // The second set item always holds 4 carts, so tab 1 shows "new 0" only when that item
        // exists.
        EXPECT_EQ(zone().CartPanel(1)->Items()->Items(0)->Title(),
                  QString::fromLatin1(c.SetItems > 1 ? "new 0" : "old 0"))
            << "a wall without its set item stays as it was";
    }
}

TEST(ZoneStoredValues, OnlySoundValuesReachTheFrames)
{
    std::array<bool, 7> days{true, true, true, true, true, true, true};
    // Empty, 6-character and 8-character texts are refused, and days stays all true. A text of 7
    // characters is needed, one per day.
    for (const char *bad : {"", "101010", "10101010"}) {
        EXPECT_FALSE(orvanta::ScheduleFilterDaysFromText(QLatin1String(bad), days)) << bad;
        EXPECT_EQ(orvanta::ScheduleFilterDaysText(days), QStringLiteral("1111111"));
    }
    EXPECT_TRUE(orvanta::ScheduleFilterDaysFromText(QStringLiteral("0100011"), days));
    EXPECT_EQ(orvanta::ScheduleFilterDaysText(days), QStringLiteral("0100011"));
    // Any positive stored direction becomes 1 and anything else becomes 0: 5 gives 1, -2 gives 0.
    for (auto [stored, applied] : {std::pair{5, 1}, {1, 1}, {0, 0}, {-2, 0}})
        EXPECT_EQ(orvanta::StoredSortDirection(stored), applied) << stored;

    TPlaylistTab tab;
    int library = 4;
    QString folder = QStringLiteral("/own");
    // With LibraryId -1, both the library and the folder passed in stay untouched; any other id
    // replaces both with the tab's values.
    tab.LibraryId = -1;
    orvanta::ApplyStoredSearchSource(tab, library, folder);
    EXPECT_EQ(library, 4) << "LibraryId -1 keeps the frame's own source";
    EXPECT_EQ(folder, QStringLiteral("/own"));
    tab.LibraryId = 2;
    tab.Folder = QStringLiteral("/music");
    orvanta::ApplyStoredSearchSource(tab, library, folder);
    EXPECT_EQ(library, 2);
    EXPECT_EQ(folder, QStringLiteral("/music"));
}

TEST_F(WorkZones, AdditionalWindowPositionPerProfileAndRights)
{
    const auto writePos = [this](const QString &AName, const QByteArray &AText) {
        QFile f(FEnv.Dir + AName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AText);
    };
    // A holds all keys, B has a zero size, and C lacks the OV.ZoneD section altogether.
    writePos(QStringLiteral("A.notespos"), "[OV.ZoneD]\nX=40\nY=50\nW=500\nH=300\nS=0\n");
    writePos(QStringLiteral("B.notespos"), "[OV.ZoneD]\nX=120\nY=90\nW=0\nH=0\nS=0\n");
    writePos(QStringLiteral("C.notespos"), "[Other]\nX=1\n");
    PosName = QStringLiteral("A.notespos");
    // Init reads the positions file again on each call.
    Frm->Init();
    EXPECT_EQ(QRect(Frm->pos(), Frm->size()), QRect(40, 50, 500, 300));
    PosName = QStringLiteral("B.notespos");
    Frm->Init();
    EXPECT_EQ(Frm->pos(), QPoint(120, 90));
    EXPECT_EQ(Frm->size(), QSize(200, 200)) << "a stored size of 0 becomes 200";
    PosName = QStringLiteral("C.notespos");
    Frm->Init();
    // Without keys the window keeps its size and is placed whole on the screen, as windows opened from menus are.
    EXPECT_EQ(Frm->size(), QSize(200, 200));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(QRect(Frm->pos(), Frm->size())));

    add(ttCartWall);
    add(ttNotepad);
    orvanta::test::saveScreenshots(*Frm, QStringLiteral("zone_additional_window"));

    // A playlist track dragged over a tab shows that tab's page; other drags change nothing.
    const auto dragOver = [this](QMimeData &AData, int ATab) {
        // A drag enter and then a drag move are sent at the tab's centre; the result is whether
        // the move was accepted.
        const QPoint at = Frm->qvSmartTabs3->TabRect(ATab).center();
        QDragEnterEvent enter(at, Qt::CopyAction, &AData, Qt::LeftButton, {});
        QApplication::sendEvent(Frm->qvSmartTabs3, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &AData, Qt::LeftButton, {});
        QApplication::sendEvent(Frm->qvSmartTabs3, &move);
        return move.isAccepted();
    };
    QMimeData plain;
    plain.setText(QStringLiteral("text"));
    dragOver(plain, 0);
    // The notepad was added last, so page 1 stays shown under a plain-text drag.
    EXPECT_EQ(Frm->pcZone2->ActivePageIndex(), 1);
    const std::unique_ptr<QMimeData> rows = orvanta::MakePlaylistRowsMime({QStringLiteral("/a.mp3")}, this);
    EXPECT_TRUE(dragOver(*rows, 0));
    EXPECT_EQ(Frm->qvSmartTabs3->ActiveTab(), 0);
    EXPECT_EQ(Frm->pcZone2->ActivePageIndex(), 0);
    orvanta::test::saveScreenshots(*Frm, QStringLiteral("zone_additional_cart_wall"));

    Refused = {ucMoveUI};
    // The rights are applied again and Init places the window once more, with ucMoveUI refused.
    Frm->ChangeUIUserRights();
    Frm->Init();
    const QPoint placed = Frm->pos();
    Frm->move(placed + QPoint(37, 23));
    EXPECT_EQ(Frm->pos(), placed) << "a move without the right is put back";
    Shown.clear();
    // Without ucMoveUI, close is refused and the window stays, and the refusal message is recorded
    // exactly once.
    EXPECT_FALSE(Frm->close());
    EXPECT_TRUE(Frm->isVisible());
    EXPECT_EQ(Shown, QList<TUACPerm>{ucMoveUI}) << "the refusal is told";
    Frm->Tag = 1;
    EXPECT_TRUE(Frm->close()) << "at exit the window closes";
}

} // namespace
