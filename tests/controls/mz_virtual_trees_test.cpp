/*
 * Drives TMzVirtualTree's internal row drag, its click selection and its auto-scrolling with
 * synthetic mouse events on the viewport, then checks the results. prepareDragList gives each list
 * the same start: shown, headerless, extended selection, internal drag on, and an allow handler
 * that always agrees. Each fixture then installs an OnIntDragging handler that moves the owner's
 * data. The tree calls that handler each time the held pointer reaches a new row, passing the
 * previous target as the source. TreeFixture swaps item texts and counts OnIntDragDone calls,
 * BlockDragFixture moves the selected block of a QStringListModel, and the last tests call the
 * static zone and direction helpers and DoAutoScroll directly.
 */
#include "controls/mz_virtual_trees.h"

#include "widget_input.h"

#include <QCursor>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>

#include <gtest/gtest.h>

using namespace orvanta::test;

namespace {

// A shown list of rows whose internal drag is on and always allowed.
void prepareDragList(TMzVirtualTree &tree, QAbstractItemModel *model)
{
    tree.setModel(model);
    tree.setHeaderHidden(true);
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The 300-pixel height leaves room below the six rows, so a point 60 pixels under the last
    // row's centre lies on no row.
    tree.resize(200, 300);
    tree.show();
    tree.SetInternalDrag(true);
    // Both the drag switch and this handler are needed:
    // NoDragWithoutPermissionOrRowAndLeavingEndsIt shows that a missing or refusing handler stops
    // the drag at the press.
    tree.OnIntDragAllow = [](TMzVirtualTree *, bool &allow) { allow = true; };
}

// Six rows, "Row 0" to "Row 5". Every exchange is recorded as a (source, target) row pair, and
// OnIntDragDone calls are counted in done.
struct TreeFixture : ::testing::Test
{
    QStandardItemModel model;
    TVirtualTreePlaylist tree;
    QList<QPair<int, int>> exchanges;
    // One call is expected per exchange: three after crossing rows 2 to 4, then four after the
    // jump back.
    int done = 0;
    void SetUp() override
    {
        for (int i = 0; i < 6; ++i)
            model.appendRow(new QStandardItem(QStringLiteral("Row %1").arg(i)));
        prepareDragList(tree, &model);
        // The owner moves its data: the dragged row's text goes to the target row.
        tree.OnIntDragging = [this](TMzVirtualTree *, const QModelIndex &s, const QModelIndex &t) {
            exchanges.append({s.row(), t.row()});
            const QString a = model.item(s.row())->text();
            model.item(s.row())->setText(model.item(t.row())->text());
            model.item(t.row())->setText(a);
        };
        tree.OnIntDragDone = [this](TMzVirtualTree *) { ++done; };
    }
    // visualRect is in viewport coordinates, which are what press and moveHeld on vp() expect.
    QPoint rowCenter(int row) { return tree.visualRect(model.index(row, 0)).center(); }
    QWidget *vp() { return tree.viewport(); }
    QStringList texts()
    {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i)
            out << model.item(i)->text();
        return out;
    }
};

TEST_F(TreeFixture, ClickOnEmptySpaceClearsTheSelectionUnlessCtrlOrAlt)
{
    // The ASSERT guards the layout assumption that this point hits no row.
    const QPoint empty(20, rowCenter(5).y() + 60);
    ASSERT_FALSE(tree.indexAt(empty).isValid());
    // Row 2 is re-selected on each pass so that each modifier is checked on its own.
    for (Qt::KeyboardModifier mod : {Qt::ControlModifier, Qt::AltModifier}) {
        tree.selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select);
        press(vp(), empty, Qt::LeftButton, mod);
        release(vp(), empty);
        EXPECT_TRUE(tree.selectionModel()->isSelected(model.index(2, 0))) << mod;
    }
    // With no modifier, the same click on empty space drops the whole selection.
    press(vp(), empty);
    release(vp(), empty);
    EXPECT_FALSE(tree.selectionModel()->hasSelection());

    press(vp(), rowCenter(3));
    release(vp(), rowCenter(3));
    EXPECT_TRUE(tree.selectionModel()->isSelected(model.index(3, 0)));
    // A press and release on one row with no move leaves no drag running.
    EXPECT_FALSE(tree.nowIntDragging());
}

TEST_F(TreeFixture, EachRowCrossedIsOneExchangeFromThePreviousTarget)
{
    // A Ctrl press on a row still starts the drag, and auto-scroll starts with it at the press.
    press(vp(), rowCenter(1), Qt::LeftButton, Qt::ControlModifier); // Ctrl still drags
    EXPECT_TRUE(tree.nowIntDragging());
    EXPECT_TRUE(tree.autoScrollActive());
    // Two pixels down stays within row 1, so no exchange is reported.
    moveHeld(vp(), rowCenter(1) + QPoint(0, 2)); // same row: nothing
    for (int row : {2, 3, 4})
        moveHeld(vp(), rowCenter(row));
    EXPECT_EQ(exchanges, (QList<QPair<int, int>>{{1, 2}, {2, 3}, {3, 4}}));
    EXPECT_EQ(done, 3);
    EXPECT_EQ(texts(), QStringList({"Row 0", "Row 2", "Row 3", "Row 4", "Row 1", "Row 5"}));
    // The last target was row 4, so moving to row 2 swaps rows 4 and 2. "Row 1" and "Row 3" change
    // places, giving Row 0, Row 2, Row 1, Row 4, Row 3, Row 5.
    moveHeld(vp(), rowCenter(2)); // a jump is one exchange with the row reported, not one per row passed
    EXPECT_EQ(exchanges.last(), qMakePair(4, 2));
    EXPECT_EQ(texts(), QStringList({"Row 0", "Row 2", "Row 1", "Row 4", "Row 3", "Row 5"}));
    release(vp(), rowCenter(2));
    EXPECT_FALSE(tree.nowIntDragging());
    EXPECT_FALSE(tree.autoScrollActive());
    // A move after the release must not reach the handlers, so done stays at 4.
    moveHeld(vp(), rowCenter(4));
    EXPECT_EQ(done, 4) << "no exchanges after the release";
}

TEST_F(TreeFixture, NoDragWithoutPermissionOrRowAndLeavingEndsIt)
{
    // With no allow handler there is no one to ask, and the press does not start a drag.
    tree.OnIntDragAllow = nullptr;
    press(vp(), rowCenter(1));
    EXPECT_FALSE(tree.nowIntDragging()) << "no handler to ask";
    release(vp(), rowCenter(1));

    tree.OnIntDragAllow = [](TMzVirtualTree *, bool &allow) { allow = false; };
    press(vp(), rowCenter(1));
    EXPECT_FALSE(tree.nowIntDragging());
    release(vp(), rowCenter(1));

    tree.OnIntDragAllow = [](TMzVirtualTree *, bool &allow) { allow = true; };
    press(vp(), QPoint(20, rowCenter(5).y() + 60));
    EXPECT_FALSE(tree.nowIntDragging()) << "no row under the press";
    release(vp(), QPoint(20, rowCenter(5).y() + 60));

    press(vp(), rowCenter(1));
    // A Leave event on the viewport ends the drag, while auto-scroll keeps running until the
    // button is released.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(vp(), &leave);
    EXPECT_FALSE(tree.nowIntDragging());
    EXPECT_TRUE(tree.autoScrollActive()) << "scrolling goes on until the release";
    moveHeld(vp(), rowCenter(3));
    EXPECT_TRUE(exchanges.isEmpty()) << "re-entering does not resume";
    release(vp(), rowCenter(3));
    EXPECT_FALSE(tree.autoScrollActive());
}

TEST_F(TreeFixture, MissingHandlersAreReportedAtTheFirstRowCrossed)
{
    // OnIntDragError is a signal whose first argument is the message text.
    QSignalSpy errors(&tree, &TMzVirtualTree::OnIntDragError);
    tree.OnIntDragging = nullptr;
    press(vp(), rowCenter(1));
    // The missing handler is reported at the first row crossed, not at the press, and the drag
    // stays active.
    moveHeld(vp(), rowCenter(2));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toString(), QStringLiteral("Internal drag error 1"));
    EXPECT_TRUE(tree.nowIntDragging());
    release(vp(), rowCenter(2));

    // Running SetUp again re-installs every handler and appends six more rows. Only rows 1 and 2
    // are used, so the longer model does not change the outcome.
    SetUp();
    tree.OnIntDragDone = nullptr;
    press(vp(), rowCenter(1));
    moveHeld(vp(), rowCenter(2));
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors[1][0].toString(), QStringLiteral("Internal drag error 2"));
    // With OnIntDragDone missing, the exchange still happens before error 2 is raised.
    EXPECT_EQ(exchanges.size(), 1) << "the exchange itself happened";
    release(vp(), rowCenter(2));
}

// A playlist-like owner: a real model whose rows move, and a handler that moves the selected block so
// that the dragged row lands on the target row.
struct BlockDragFixture : ::testing::Test
{
    // Seven one-letter rows, so the order after each move can be read straight from stringList.
    QStringListModel model{{"A", "B", "C", "D", "E", "F", "G"}};
    TVirtualTreePlaylist tree;
    void SetUp() override
    {
        prepareDragList(tree, &model);
        // The handler moves the whole sorted selection, or only the source row when nothing is
        // selected, by the distance from the source to the target.
        tree.OnIntDragging = [this](TMzVirtualTree *t, const QModelIndex &s, const QModelIndex &target) {
            QList<int> rows;
            for (const QModelIndex &i : t->selectionModel()->selectedRows())
                rows.append(i.row());
            std::sort(rows.begin(), rows.end());
            if (rows.isEmpty())
                rows = {s.row()};
            const int first = rows.first();
            const int count = int(rows.size());
            // The clamp keeps the block inside the list. Example: C and D sit at rows 0 and 1 of
            // seven, and the source is 3 with the target 5. Delta 2 is clamped to at most 7 - 5 =
            // 2, and the block at 3 moves to 5. A further move from 5 to 6 clamps to 0, and
            // nothing moves.
            const int delta = std::clamp(target.row() - s.row(), -first, model.rowCount() - (first + count));
            // For a downward move, Qt's destination row counts from before the removal, so it lies
            // past the block's end: first + count + delta.
            if (delta > 0)
                model.moveRows({}, first, count, {}, first + count + delta);
            else if (delta < 0)
                model.moveRows({}, first, count, {}, first + delta);
        };
        tree.OnIntDragDone = [](TMzVirtualTree *) {};
    }
    QPoint rowCenter(int row) { return tree.visualRect(model.index(row, 0)).center(); }
    QWidget *vp() { return tree.viewport(); }
    QList<int> selectedRows()
    {
        QList<int> rows;
        for (const QModelIndex &i : tree.selectionModel()->selectedRows())
            rows.append(i.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

TEST_F(BlockDragFixture, OneRowAndBlockDragsMoveTheSelectionInItsOrder)
{
    // One row: press, drag two rows down.
    press(vp(), rowCenter(1));
    for (int row : {2, 3})
        moveHeld(vp(), rowCenter(row));
    // The selection follows the dragged row to row 3 rather than spreading over the rows it
    // crossed.
    EXPECT_EQ(selectedRows(), QList<int>{3}) << "dragging does not grow the selection";
    release(vp(), rowCenter(3));
    EXPECT_EQ(model.stringList(), QStringList({"A", "C", "D", "B", "E", "F", "G"}));
    EXPECT_EQ(selectedRows(), QList<int>{3});

    // A block: C and D selected, picked up at D (a selected row) and dragged up past A.
    press(vp(), rowCenter(1));
    release(vp(), rowCenter(1));
    press(vp(), rowCenter(2), Qt::LeftButton, Qt::ShiftModifier);
    release(vp(), rowCenter(2));
    ASSERT_EQ(selectedRows(), (QList<int>{1, 2}));
    press(vp(), rowCenter(2));
    EXPECT_EQ(selectedRows(), (QList<int>{1, 2})) << "pressing on a selected row keeps the block";
    // Source 2, target 1: the block {1, 2} moves up one. The next move, from 1 to 0, clamps to
    // zero because the block already starts at row 0.
    moveHeld(vp(), rowCenter(1));
    moveHeld(vp(), rowCenter(0));
    release(vp(), rowCenter(0));
    EXPECT_EQ(model.stringList(), QStringList({"C", "D", "A", "B", "E", "F", "G"}));
    EXPECT_EQ(selectedRows(), (QList<int>{0, 1}));

    // Down to the end, clamped there, and across rows far below the block.
    press(vp(), rowCenter(0));
    // The first move, from 0 to 3, moves the block by 3. The move from 3 to 5 reaches the end, and
    // 5 to 6 clamps to no move.
    for (int row : {3, 5, 6})
        moveHeld(vp(), rowCenter(row));
    release(vp(), rowCenter(6));
    EXPECT_EQ(model.stringList(), QStringList({"A", "B", "E", "F", "G", "C", "D"}));
    EXPECT_EQ(selectedRows(), (QList<int>{5, 6}));
}

TEST_F(BlockDragFixture, AClickOnASelectedRowWithoutMovingSelectsItAlone)
{
    // Rows 2 to 4 are selected directly through the selection model, so no click is involved.
    tree.selectionModel()->select(QItemSelection(model.index(2, 0), model.index(4, 0)),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    press(vp(), rowCenter(3));
    // At the press the block is still whole, so a drag could take all three rows. Only a release
    // without a move narrows it to the clicked row.
    EXPECT_EQ(selectedRows(), (QList<int>{2, 3, 4}));
    release(vp(), rowCenter(3));
    EXPECT_EQ(selectedRows(), QList<int>{3});
    EXPECT_EQ(model.stringList(), QStringList({"A", "B", "C", "D", "E", "F", "G"}));
}

TEST(VirtualTree, ScrollZonesAreAQuarterOfTheHeightUpTo50)
{
    // A quarter of the height, capped at 50 at 96 dpi. The cap scales with dpi: 400 at 192 dpi
    // gives 100.
    EXPECT_EQ(TMzVirtualTree::scrollZone(120, 96), 30);
    EXPECT_EQ(TMzVirtualTree::scrollZone(400, 96), 50);
    EXPECT_EQ(TMzVirtualTree::scrollZone(400, 192), 100);

    // With the height at 120 the zone is 30: y below 30 scrolls up and y above 120 - 30 = 90
    // scrolls down, so 29, 30, 90 and 91 mark the edges.
    const QSize client(200, 120);
    struct Case { QPoint pos; int dir; };
    const Case cases[] = {
        {{100, 29}, -1}, {{100, 30}, 0}, {{100, 90}, 0}, {{100, 91}, 1},
        {{100, -500}, -1}, {{100, 900}, 1},             // beyond the edges keeps scrolling
        {{0, 5}, -1}, {{200, 5}, -1},                    // both ends of the width count
        {{-1, 5}, 0}, {{201, 115}, 0}, {{-50, -50}, 0}, // beside the list: nothing
    };
    for (const Case &c : cases)
        EXPECT_EQ(TMzVirtualTree::autoScrollDirection(c.pos, client, 96), c.dir) << c.pos.x() << "," << c.pos.y();
}

TEST(VirtualTree, ScrollsByItselfOnlyVertically)
{
    QStandardItemModel model;
    for (int i = 0; i < 50; ++i)
        model.appendRow(new QStandardItem(QString(300, QLatin1Char('w'))));
    TVirtualTreePlaylist tree;
    tree.setModel(&model);
    tree.setHeaderHidden(true);
    // The fixed 2000-pixel column with no stretch gives the view a horizontal scroll range to test
    // against.
    tree.header()->setStretchLastSection(false);
    tree.setColumnWidth(0, 2000);
    tree.resize(150, 150);
    tree.show();
    // Processing events lets the view lay out and give its scroll bars their ranges before the
    // ASSERT reads them.
    QApplication::processEvents();
    QScrollBar *h = tree.horizontalScrollBar();
    ASSERT_GT(h->maximum(), 0);
    h->setValue(10);
    const QPoint row = tree.visualRect(model.index(1, 0)).center();
    orvanta::test::press(tree.viewport(), QPoint(20, row.y()));
    // While the button is held, a change to the horizontal bar is undone and the value stays 10.
    // After the release the same change holds.
    h->setValue(40); // what the view's own drag scrolling would do
    EXPECT_EQ(h->value(), 10);
    orvanta::test::release(tree.viewport(), QPoint(20, row.y()));
    h->setValue(40);
    EXPECT_EQ(h->value(), 40);
}

TEST(VirtualTree, AutoScrollTickMovesOneLineTowardsThePointer)
{
    QStandardItemModel model;
    for (int i = 0; i < 200; ++i)
        model.appendRow(new QStandardItem(QString::number(i)));
    TVirtualTreeScheduler tree;
    tree.setModel(&model);
    tree.setHeaderHidden(true);
    tree.resize(200, 150);
    tree.show();
    QScrollBar *bar = tree.verticalScrollBar();
    bar->setValue(50);
    // DoAutoScroll reads the global cursor rather than an event, so the pointer is placed for
    // real. Where it cannot be placed, the test is skipped.
    QCursor::setPos(tree.viewport()->mapToGlobal(QPoint(50, 2)));
    if (tree.viewport()->mapFromGlobal(QCursor::pos()) != QPoint(50, 2))
        GTEST_SKIP() << "the platform does not place the pointer";
    // Two pixels from the top lies in the upper zone, so one call scrolls one line up, from 50 to
    // 49.
    tree.DoAutoScroll();
    EXPECT_EQ(bar->value(), 49);
    QCursor::setPos(tree.viewport()->mapToGlobal(QPoint(50, tree.viewport()->height() - 2)));
    // Two calls near the bottom edge move two lines down, from 49 to 51.
    tree.DoAutoScroll();
    tree.DoAutoScroll();
    EXPECT_EQ(bar->value(), 51);
    QCursor::setPos(tree.viewport()->mapToGlobal(QPoint(-5, -5)));
    // A pointer beside the viewport is in no zone, and the bar stays at 51.
    tree.DoAutoScroll();
    EXPECT_EQ(bar->value(), 51);
}

} // namespace
