#include "controls/mz_virtual_trees.h"

#include "controls/dpi_scale.h"

#include <QCursor>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int kAutoScrollMs = 80;
constexpr int kMaxZone = 50;
} // namespace

TMzVirtualTree::TMzVirtualTree(QWidget *parent)
    : QTreeView(parent)
    , FAutoScrollTimer(new QTimer(this))
{
    FAutoScrollTimer->setInterval(kAutoScrollMs);
    connect(FAutoScrollTimer, &QTimer::timeout, this, &TMzVirtualTree::DoAutoScroll);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (FHeldHorizontal >= 0 && value != FHeldHorizontal)
            horizontalScrollBar()->setValue(FHeldHorizontal);
    });
}

TMzVirtualTree::~TMzVirtualTree() = default;

bool TMzVirtualTree::autoScrollActive() const
{
    return FAutoScrollTimer->isActive();
}

int TMzVirtualTree::scrollZone(int clientHeight, int ppi)
{
    return orvanta::scaleToDpi(std::min(clientHeight / 4, kMaxZone), ppi);
}

int TMzVirtualTree::autoScrollDirection(const QPoint &pos, const QSize &client, int ppi)
{
    if (pos.x() < 0 || pos.x() > client.width())
        return 0;
    const int zone = scrollZone(client.height(), ppi);
    if (pos.y() < zone)
        return -1;
    if (pos.y() > client.height() - zone)
        return 1;
    return 0;
}

void TMzVirtualTree::DoAutoScroll()
{
    const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
    const int dir = autoScrollDirection(pos, viewport()->size(), orvanta::widgetPpi(this));
    if (dir != 0)
        verticalScrollBar()->triggerAction(dir < 0 ? QAbstractSlider::SliderSingleStepSub
                                                   : QAbstractSlider::SliderSingleStepAdd);
}

QModelIndex TMzVirtualTree::intDragItem() const
{
    if (FIntDragRow < 0 || !model())
        return {};
    return model()->index(FIntDragRow, 0, FIntDragParent);
}

void TMzVirtualTree::mousePressEvent(QMouseEvent *e)
{
    const QModelIndex hit = indexAt(e->position().toPoint()).siblingAtColumn(0);
    const bool left = e->button() == Qt::LeftButton;
    const bool ctrlOrAlt = e->modifiers() & (Qt::AltModifier | Qt::ControlModifier);
    if (left) {
        FHeldHorizontal = horizontalScrollBar()->value();
        FIntDragPickedUp = false;
    }
    // Without a handler to ask, no drag starts.
    const bool mayDrag = left && FInternalDrag && OnIntDragAllow && state() != DraggingState && hit.isValid();
    const auto allowed = [this] {
        bool allow = false;
        OnIntDragAllow(this, allow);
        return allow;
    };
    // A press on a selected row picks the whole selection up: Qt would select that row alone.
    const bool pickUp = mayDrag && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        && selectionModel() && selectionModel()->isSelected(hit) && allowed();
    if (pickUp) {
        selectionModel()->setCurrentIndex(hit, QItemSelectionModel::NoUpdate);
    } else if (hit.isValid() || !ctrlOrAlt) {
        // Alt and Ctrl keep the selection on a click beside the rows (Qt's own handling would clear it).
        QTreeView::mousePressEvent(e);
    }
    if (!left)
        return;
    if (!ctrlOrAlt && !hit.isValid())
        clearSelection();
    // A row pulled from outside the selection becomes the selection, as in any list, and is what moves. The
    // tree's own press does not always select it (it left an empty selection empty), so it is selected here,
    // before the owner is asked whether the rows may move.
    if (mayDrag && !pickUp && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) && selectionModel()
        && !selectionModel()->isSelected(hit))
        selectionModel()->setCurrentIndex(hit, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const bool dragging = pickUp || (mayDrag && allowed());
    if (dragging) {
        FNowIntDragging = true;
        FIntDragHeld = true;
        FIntDragMoved = false;
        FIntDragPickedUp = pickUp;
        FAutoScrollTimer->start();
        FIntDragRow = hit.row();
        FIntDragParent = hit.parent();
        FIntDragBlock.clear();
        if (selectionModel())
            for (const QModelIndex &i : selectionModel()->selectedRows())
                FIntDragBlock.append(i);
        if (!FIntDragBlock.contains(hit))
            FIntDragBlock.append(hit);
        std::sort(FIntDragBlock.begin(), FIntDragBlock.end());
        // Qt's drag-to-select would grow the selection row by row while the rows move.
        setState(NoState);
    }
}

void TMzVirtualTree::mouseReleaseEvent(QMouseEvent *e)
{
    const bool held = FIntDragHeld && e->button() == Qt::LeftButton;
    if (held && FIntDragPickedUp && !FIntDragMoved) {
        // A click on a selected row without moving selects that row alone, as a plain click does, and is a
        // click: Qt never saw the press, so it would not report one.
        const QModelIndex row = intDragItem();
        if (row.isValid() && selectionModel())
            selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const QModelIndex cell = indexAt(e->position().toPoint());
        if (cell.isValid() && cell.siblingAtColumn(0) == row)
            Q_EMIT clicked(cell);
    } else if (!(held && FIntDragPickedUp)) {
        QTreeView::mouseReleaseEvent(e);
    }
    if (held && FIntDragMoved && selectionModel()) {
        // The rows the owner moved stay the selection, wherever the model took them.
        QItemSelection moved;
        for (const QPersistentModelIndex &i : std::as_const(FIntDragBlock))
            if (i.isValid())
                moved.select(i, i);
        selectionModel()->select(moved, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    if (held) {
        FIntDragHeld = false;
        FIntDragBlock.clear();
    }
    FHeldHorizontal = -1;
    FNowIntDragging = false;
    FAutoScrollTimer->stop();
}

bool TMzVirtualTree::viewportEvent(QEvent *e)
{
    const bool result = QTreeView::viewportEvent(e);
    // Leaving ends the drag but not the scrolling, which goes on until the button is released.
    if (e->type() == QEvent::Leave)
        FNowIntDragging = false;
    return result;
}

void TMzVirtualTree::mouseDoubleClickEvent(QMouseEvent *e)
{
    // A press that picked the selection up went past Qt, which then takes the second press of a double
    // click for a first one; the row under it was pressed twice all the same.
    const QModelIndex cell = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && FIntDragPickedUp && cell.isValid() && cell.siblingAtColumn(0) == intDragItem()) {
        Q_EMIT doubleClicked(cell);
        return;
    }
    QTreeView::mouseDoubleClickEvent(e);
}

void TMzVirtualTree::mouseMoveEvent(QMouseEvent *e)
{
    // While an internal drag holds the button, even outside the list, Qt must not select by dragging.
    if (!(FIntDragHeld && (e->buttons() & Qt::LeftButton)))
        QTreeView::mouseMoveEvent(e);
    const QModelIndex dragItem = intDragItem();
    if (!FInternalDrag || !FNowIntDragging || !dragItem.isValid())
        return;
    const QModelIndex node = indexAt(e->position().toPoint()).siblingAtColumn(0);
    if (!node.isValid() || node == dragItem)
        return;
    // Qt delivers no exception through its event loop: a missing handler is reported, and the drag state
    // stays as it is until the button is released.
    if (!OnIntDragging) {
        qCritical("Internal drag error 1");
        Q_EMIT OnIntDragError(QStringLiteral("Internal drag error 1"));
        return;
    }
    FIntDragRow = node.row();
    FIntDragParent = node.parent();
    FIntDragMoved = true;
    OnIntDragging(this, dragItem, node);
    if (OnIntDragDone) {
        OnIntDragDone(this);
    } else {
        qCritical("Internal drag error 2");
        Q_EMIT OnIntDragError(QStringLiteral("Internal drag error 2"));
    }
}
