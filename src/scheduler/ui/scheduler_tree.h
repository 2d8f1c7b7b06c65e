#pragma once

// The event tree of a scheduler page. Rows are moved by dragging them inside the tree: the drag never
// leaves the tree, and the drop reports the row under the pointer and whether the pointer was above, on or
// below it.

#include "controls/mz_virtual_trees.h"

#include <QPoint>

namespace orvanta::scheduler {

enum TDropMode { dmNowhere, dmAbove, dmOnNode, dmBelow };

class TSchedulerTree : public TVirtualTreeScheduler
{
    Q_OBJECT
public:
    explicit TSchedulerTree(QWidget *AParent = nullptr);

    // Asked when a drag would start (the page asks for the permission, silently).
    std::function<bool()> CanStartDrag;
    bool Dragging() const { return FDragging; }
    // The row and drop mode at a point of the viewport.
    TDropMode DropModeAt(const QPoint &APos, QModelIndex *ATarget) const;

Q_SIGNALS:
    void RowsDropped(const QModelIndex &ATarget, int AMode);

protected:
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    QPoint FPressPos;
    bool FPressOnSelected = false;
    bool FDragging = false;
};

} // namespace orvanta::scheduler
