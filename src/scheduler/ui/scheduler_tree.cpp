/*
 * Moves rows by a hand-made drag inside the tree. A press records where it happened and whether it
 * hit a selected row. Moving past the start distance, when CanStartDrag allows it, enters drag
 * mode. The release then emits RowsDropped with the target row and drop mode and moves nothing
 * itself.
 */
#include "scheduler/ui/scheduler_tree.h"

#include <QApplication>
#include <QMouseEvent>

namespace orvanta::scheduler {

TSchedulerTree::TSchedulerTree(QWidget *AParent) : TVirtualTreeScheduler(AParent)
{
    // Keeps a multiple selection when a selected row is pressed to drag it; Qt's own drag never starts,
    // since the moves below are not passed on while the button is held.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::NoDragDrop);
}

TDropMode TSchedulerTree::DropModeAt(const QPoint &APos, QModelIndex *ATarget) const
{
    const QModelIndex i = indexAt(APos);
    if (ATarget)
        *ATarget = i;
    if (!i.isValid())
        return dmNowhere;
    const QRect r = visualRect(i);
    // Top and bottom quarters of a row, at least 2 px, mean above and below. For a 20 px row at
    // top 100, y < 105 is above, y ≥ 114 (bottom is 119) is below, and the rest is on the node.
    const int band = qMax(2, r.height() / 4);
    if (APos.y() < r.top() + band)
        return dmAbove;
    if (APos.y() >= r.bottom() - band)
        return dmBelow;
    return dmOnNode;
}

void TSchedulerTree::mousePressEvent(QMouseEvent *AEvent)
{
    FDragging = false;
    FPressPos = AEvent->position().toPoint();
    const QModelIndex i = indexAt(FPressPos);
    // Selection is checked before and after the base handling, so a press on an unselected row
    // that the base then selects also counts.
    FPressOnSelected = i.isValid() && selectionModel() && selectionModel()->isSelected(i);
    QTreeView::mousePressEvent(AEvent);
    if (!FPressOnSelected) {
        const QModelIndex now = indexAt(FPressPos);
        FPressOnSelected = now.isValid() && selectionModel()->isSelected(now);
    }
}

void TSchedulerTree::mouseMoveEvent(QMouseEvent *AEvent)
{
    if (!(AEvent->buttons() & Qt::LeftButton)) {
        QTreeView::mouseMoveEvent(AEvent);
        return;
    }
    // An unset CanStartDrag allows the drag.
    if (!FDragging && FPressOnSelected &&
        (AEvent->position().toPoint() - FPressPos).manhattanLength() >= QApplication::startDragDistance() &&
        (!CanStartDrag || CanStartDrag())) {
        FDragging = true;
        viewport()->setCursor(Qt::DragMoveCursor);
    }
}

void TSchedulerTree::mouseReleaseEvent(QMouseEvent *AEvent)
{
    // Outside rows, the drop gives dmNowhere with an invalid target.
    if (!FDragging) {
        QTreeView::mouseReleaseEvent(AEvent);
        return;
    }
    FDragging = false;
    viewport()->unsetCursor();
    QModelIndex target;
    const TDropMode mode = DropModeAt(AEvent->position().toPoint(), &target);
    Q_EMIT RowsDropped(target, int(mode));
}

} // namespace orvanta::scheduler
