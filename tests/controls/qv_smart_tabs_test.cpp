/*
 * Exercises TqvSmartTabs: how the bar shares its width among tabs, hit tests on the slanted
 * outlines and on the close and add buttons, the rules for the active and second tab, keyboard
 * steps, drag reordering, right clicks, hints and colour blending. TabsFixture puts a 400×27 bar
 * with three captions on a shown form and stops unless ScaleValue is the identity. Every
 * coordinate below is worked out at 96 dpi from the geometry in the comment above the fixture.
 * Events arrive through sendEvent and the press, moveHeld and release helpers. OnCloseTab and
 * OnHint are callbacks that fill a reference argument, while OnTabChange, OnTabMove and OnAddClick
 * are signals watched with QSignalSpy.
 */
#include "controls/qv_smart_tabs.h"

#include "widget_input.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvanta::test;

namespace {

// 400 × 27 at 96 dpi: three tabs share 358 pixels, 119 each plus an 18-pixel overlap, so tab i spans
// 119 × i .. 119 × i + 137 and the add button follows at 375.
struct TabsFixture : ::testing::Test
{
    QWidget form;
    TqvSmartTabs *tabs = new TqvSmartTabs(&form);
    void SetUp() override
    {
        form.resize(420, 40);
        tabs->resize(400, 27);
        tabs->SetCaptions({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
        form.show();
        ASSERT_EQ(tabs->ScaleValue(100), 100) << "tests assume 96 dpi";
    }
    // Sends only a key press, with no release, straight to the bar.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(tabs, &e);
    }
};

TEST_F(TabsFixture, TabWidthSharesTheBarUpToMaxWidth)
{
    // 137 is the 119-pixel step plus the 18-pixel overlap, and tab 2 starts at 2 × 119 = 238.
    EXPECT_EQ(tabs->TabWidth(), 137);
    EXPECT_EQ(tabs->Step(), 119);
    EXPECT_EQ(tabs->TabRect(2).left(), 238);

    struct Case { int width; int count; int tabWidth; };
    const Case cases[] = {
        {1000, 3, 120 + 18}, // capped at MaxWidth
        {200, 20, 20 + 18},  // minimum width, still fits
        {80, 20, 120 + 18},  // even the minimum overflows: every tab takes MaxWidth and is clipped
    };
    for (const Case &c : cases) {
        QStringList names;
        for (int i = 0; i < c.count; ++i)
            names << QString::number(i);
        tabs->resize(c.width, 27);
        // The bar is resized before SetCaptions, so each case's width is recalculated from the new
        // size and count.
        tabs->SetCaptions(names);
        EXPECT_EQ(tabs->TabWidth(), c.tabWidth) << c.width << " px, " << c.count << " tabs";
    }
}

TEST_F(TabsFixture, HitTestFollowsTheSlantedOutlines)
{
    struct Case { QPoint pt; int active; int expected; };
    // Tab 1 spans 119 to 256 and tab 2 spans 238 to 375. x = 179 lies only in tab 1, while x = 247
    // falls in their 238 to 256 overlap, where the active tab decides which one is hit.
    const Case cases[] = {
        {{60, 15}, 0, 0},
        {{179, 15}, 0, 1},
        {{300, 15}, 0, 2},
        {{5, 5}, 0, -1},     // above the left slope
        {{0, 20}, 0, -1},    // at the offset
        {{380, 15}, 0, -1},  // past the last tab
        {{60, 2}, 0, -1},    // above the tabs
        {{247, 20}, 0, 1},   // overlap of tabs 1 and 2: the left one lies on top
        {{247, 20}, 2, 2},   // unless the right one is active
        {{247, 20}, 1, 1},
    };
    for (const Case &c : cases) {
        tabs->SetActiveTab(c.active);
        EXPECT_EQ(tabs->GetTabAtXY(c.pt.x(), c.pt.y()), c.expected) << c.pt.x() << "," << c.pt.y();
    }
    // With no captions, every point misses.
    tabs->SetCaptions({});
    for (int x = -5; x < 400; x += 7)
        EXPECT_EQ(tabs->GetTabAtXY(x, 15), -1);
}

TEST_F(TabsFixture, CloseAndAddButtonHitTests)
{
    // Close box of tab 1: x 227..238, y 9..20.
    EXPECT_EQ(tabs->GetCloseButtonAt(232, 14), 1);
    EXPECT_EQ(tabs->GetCloseButtonAt(239, 14), -1);
    EXPECT_EQ(tabs->GetCloseButtonAt(232, 21), -1);
    // The first tab's box reacts although no button is drawn there: the host decides.
    EXPECT_EQ(tabs->GetCloseButtonAt(113, 14), 0);
    // The add button starts at 375. At x = 385, y = 12 is inside it and y = 22 is below it.
    EXPECT_TRUE(tabs->IsOverAddButton(385, 12));
    EXPECT_FALSE(tabs->IsOverAddButton(385, 22));
    EXPECT_FALSE(tabs->IsOverAddButton(300, 12));

    // Narrow tabs with AutoHideClose: only the active tab's close area reacts.
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << QString::number(i);
    tabs->SetCaptions(names);
    tabs->SetAutoHideClose(true);
    // Ten tabs in 358 pixels make each tab narrow, which is the case where AutoHideClose limits
    // the close box to the active tab.
    ASSERT_LT(tabs->TabWidth(), 60);
    tabs->SetActiveTab(3);
    const int step = tabs->Step();
    auto closeAt = [&](int t) {
        const int right = t * step + tabs->TabWidth();
        // The same offset as above: 5 pixels into the box that starts 29 pixels before tab t's
        // right end.
        return tabs->GetCloseButtonAt(right - 29 + 5, 14);
    };
    EXPECT_EQ(closeAt(3), 3);
    EXPECT_EQ(closeAt(4), -1);
}

TEST_F(TabsFixture, SelectionRules)
{
    QSignalSpy change(tabs, &TqvSmartTabs::OnTabChange);
    tabs->SetActiveTab(7); // out of range: 0, silently
    EXPECT_EQ(tabs->ActiveTab(), 0);
    EXPECT_EQ(change.count(), 0);

    tabs->SkipTabChangeEvent = true;
    // Index 9 is out of range, so nothing is set and the flag is kept for the next in-range write,
    // which it silences.
    tabs->SetActiveTab(9);
    EXPECT_TRUE(tabs->SkipTabChangeEvent) << "only an in-range write consumes the flag";
    tabs->SetActiveTab(2);
    EXPECT_EQ(change.count(), 0);
    EXPECT_FALSE(tabs->SkipTabChangeEvent);
    tabs->SetActiveTab(2);
    tabs->SetActiveTab(2);
    EXPECT_EQ(change.count(), 2) << "the same value fires again";

    tabs->InsertTab(3, QStringLiteral("x"));
    EXPECT_EQ(tabs->Count(), 3) << "inserting at Count does nothing";
    // The inserted tab becomes the active one: index 1, "New".
    tabs->InsertTab(1, QStringLiteral("New"));
    EXPECT_EQ(tabs->Captions(), QStringList({"One", "New", "Two", "Three"}));
    EXPECT_EQ(tabs->ActiveTab(), 1);

    // ActiveTab2 takes any index below Count (4 here), and an index out of range gives -1 rather
    // than the 0 that ActiveTab falls back to.
    tabs->SetActiveTab2(3);
    EXPECT_EQ(tabs->ActiveTab2(), 3);
    tabs->SetActiveTab2(4);
    EXPECT_EQ(tabs->ActiveTab2(), -1);

    TqvSmartTabs empty;
    QSignalSpy emptyChange(&empty, &TqvSmartTabs::OnTabChange);
    // On an empty bar the first tab added becomes active and fires OnTabChange. Deleting it leaves
    // -1 and fires again.
    empty.AddTab(QStringLiteral("Only"));
    EXPECT_EQ(empty.ActiveTab(), 0);
    EXPECT_EQ(emptyChange.count(), 1);
    EXPECT_TRUE(empty.accessibleName().isEmpty()) << "adding does not refresh the window text";
    empty.DeleteTab(0);
    EXPECT_EQ(empty.ActiveTab(), -1);
    EXPECT_EQ(emptyChange.count(), 2);
}

TEST_F(TabsFixture, KeyboardStepsWrapAndNameTheTab)
{
    tabs->SetActiveTab(2);
    // Right from the last tab wraps to 0, and the accessible name becomes the caption followed by
    // " Tab".
    key(Qt::Key_Right);
    EXPECT_EQ(tabs->ActiveTab(), 0);
    EXPECT_EQ(tabs->accessibleName(), QStringLiteral("One Tab"));
    key(Qt::Key_Left);
    EXPECT_EQ(tabs->ActiveTab(), 2);
    // Ctrl+Tab steps like Right, and Ctrl+Shift+Backtab steps like Left.
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->ActiveTab(), 0);
    key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->ActiveTab(), 2);

    // A blank caption takes its name from the hint handler.
    tabs->SetCaptions({QStringLiteral("A"), QStringLiteral("  ")});
    // The blank caption "  " counts as empty, so the name comes from OnHint for that index.
    tabs->OnHint = [](TqvSmartTabs *, int t, QString &text) { text = QStringLiteral("Hint %1").arg(t); };
    tabs->SetActiveTab(1);
    EXPECT_EQ(tabs->accessibleName(), QStringLiteral("Hint 1 Tab"));

    QSignalSpy add(tabs, &TqvSmartTabs::OnAddClick);
    // Plus, unshifted Equal and keypad Plus each fire OnAddClick.
    key(Qt::Key_Plus);
    EXPECT_EQ(add.count(), 1);
    key(Qt::Key_Equal); // the same key without Shift
    EXPECT_EQ(add.count(), 2);
    key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(add.count(), 3);
    int asked = -1;
    tabs->OnCloseTab = [&](TqvSmartTabs *, int i, bool &close) { asked = i; close = true; };
    // Minus asks OnCloseTab about the active tab, 1, and removes it because the handler allows it.
    key(Qt::Key_Minus);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tabs->Captions(), QStringList({"A"}));

    // A new bar without tabs reports 0, and Right leaves it at 0.
    TqvSmartTabs none;
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&none, &right);
    EXPECT_EQ(none.ActiveTab(), 0);
}

TEST_F(TabsFixture, CloseButtonClosesOnlyWhenReleasedOverItAndAllowed)
{
    bool allow = false;
    QList<int> asked;
    tabs->OnCloseTab = [&](TqvSmartTabs *, int i, bool &close) { asked << i; close = allow; };
    // The handler is asked only when the release lands on the same close box as the press.
    press(tabs, {232, 14});
    release(tabs, {60, 15});
    EXPECT_TRUE(asked.isEmpty()) << "released elsewhere";
    press(tabs, {232, 14});
    release(tabs, {232, 14});
    EXPECT_EQ(asked, QList<int>({1}));
    EXPECT_EQ(tabs->Count(), 3) << "the handler kept it";
    allow = true;
    press(tabs, {232, 14});
    // (233, 15) still lies inside tab 1's box, from 227 to 238 across and 9 to 20 down.
    release(tabs, {233, 15});
    EXPECT_EQ(tabs->Captions(), QStringList({"One", "Three"}));
    EXPECT_EQ(tabs->ActiveTab(), 0) << "a close press selects nothing";

    QSignalSpy add(tabs, &TqvSmartTabs::OnAddClick);
    press(tabs, {tabs->AddButtonPolygon().boundingRect().center()});
    release(tabs, {tabs->AddButtonPolygon().boundingRect().center()});
    EXPECT_EQ(add.count(), 1);
}

TEST_F(TabsFixture, DragMovesTheTabAndFollowsThePointer)
{
    tabs->SetAllowTabDrag(true);
    QSignalSpy moved(tabs, &TqvSmartTabs::OnTabMove);
    QSignalSpy change(tabs, &TqvSmartTabs::OnTabChange);

    // A first move of 10 pixels or more does not start a drag.
    press(tabs, {60, 15});
    // The first held move is 12 pixels.
    moveHeld(tabs, {72, 15});
    EXPECT_FALSE(tabs->isDragging());
    // Coming back into the 6..9 band while the button is held does.
    moveHeld(tabs, {64, 15});
    EXPECT_FALSE(tabs->isDragging()) << "4 pixels";
    // Seven pixels lies within the 6 to 9 band, so the drag starts.
    moveHeld(tabs, {67, 15});
    EXPECT_TRUE(tabs->isDragging());
    change.clear();

    // x = 186 is inside tab 1 beyond the overlap, so tab 0 moves to index 1. OnTabMove carries the
    // old and new index, and the active tab follows the moved tab.
    moveHeld(tabs, {186, 15});
    EXPECT_EQ(tabs->Captions(), QStringList({"Two", "One", "Three"}));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 0);
    EXPECT_EQ(moved[0][1].toInt(), 1);
    EXPECT_EQ(tabs->ActiveTab(), 1);
    EXPECT_EQ(change.count(), 0) << "moves do not announce a change";

    // x = 300 lies in tab 2, so "One" moves to index 2 and a second OnTabMove fires.
    moveHeld(tabs, {300, 15});
    EXPECT_EQ(tabs->Captions(), QStringList({"Two", "Three", "One"}));
    EXPECT_EQ(moved.count(), 2);
    moveHeld(tabs, {399, 15}); // beyond the tabs: no move, the tab stays within the bar
    EXPECT_EQ(moved.count(), 2);
    release(tabs, {399, 15});
    EXPECT_FALSE(tabs->isDragging());

    tabs->SetAllowTabDrag(false);
    press(tabs, {60, 15});
    moveHeld(tabs, {67, 15});
    EXPECT_FALSE(tabs->isDragging());
    release(tabs, {67, 15});
}

TEST_F(TabsFixture, RightClickAndHints)
{
    // x = 179 is tab 1. The right click records that index without changing the active tab.
    press(tabs, {179, 15}, Qt::RightButton);
    release(tabs, {179, 15}, Qt::RightButton);
    EXPECT_EQ(tabs->RightClickTabIdx(), 1);
    EXPECT_EQ(tabs->ActiveTab(), 0) << "a right click selects nothing";
    // (390, 25) is past the tabs and below the add button, so the recorded index becomes -1.
    press(tabs, {390, 25}, Qt::RightButton);
    EXPECT_EQ(tabs->RightClickTabIdx(), -1);
    release(tabs, {390, 25}, Qt::RightButton);
    tabs->SetActiveTab(2);
    // The Menu key records the active tab as the right-click index.
    key(Qt::Key_Menu);
    EXPECT_EQ(tabs->RightClickTabIdx(), 2);

    QList<int> asked;
    // The handler receives the tab's caption already in text and appends to it, so the tooltip
    // becomes "Two (3 tracks)".
    tabs->OnHint = [&](TqvSmartTabs *, int t, QString &text) {
        asked << t;
        text += QStringLiteral(" (3 tracks)");
    };
    QHelpEvent help(QEvent::ToolTip, QPoint(179, 15), tabs->mapToGlobal(QPoint(179, 15)));
    // sendEvent returns true because the bar handles the tooltip event.
    EXPECT_TRUE(QApplication::sendEvent(tabs, &help));
    EXPECT_EQ(asked, QList<int>({1}));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Two (3 tracks)"));
    QToolTip::hideText();

    // AddBtnPos is set only by painting, so grab() has to run before the check.
    tabs->grab(); // painting places the add button's menu point under it
    EXPECT_EQ(tabs->AddBtnPos(), tabs->mapToGlobal(QPoint(375, 4 + 4 - 2 + 15 + 2)));
}

TEST_F(TabsFixture, BlendColorsStaysBetweenItsInputs)
{
    // At 80 percent the weight is 204. 255 × 204 / 256 = 203.2, floored to 203, which is 0xCB.
    EXPECT_EQ(TqvSmartTabs::BlendColors(0xFFFFFF, 0x000000, 80), 0xCBCBCBu); // floor(204 × 255 / 256)
    EXPECT_EQ(TqvSmartTabs::BlendColors(0x000000, 0xFFFFFF, 80), 0x333333u); // 255 + floor(-203.2)
    // Blending a colour with itself returns it unchanged.
    EXPECT_EQ(TqvSmartTabs::BlendColors(0x102030, 0x102030, 40), 0x102030u);
    EXPECT_EQ(TqvSmartTabs::BlendColors(0x0000FF, 0x00FF00, 100), 0x0000FEu); // w = 255: never quite the first colour
}

} // namespace
