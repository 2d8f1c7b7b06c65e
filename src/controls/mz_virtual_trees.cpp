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
    if (e->button() == Qt::LeftButton)
        FHeldHorizontal = horizontalScrollBar()->value();
    // Alt and Ctrl keep the selection on a click beside the rows (Qt's own handling would clear it).
    if (hit.isValid() || !(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier)))
        QTreeView::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    if (!(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) && !hit.isValid())
        clearSelection();
    // Without a handler to ask, no drag starts.
    bool allowDrag = false;
    if (FInternalDrag && OnIntDragAllow)
        OnIntDragAllow(this, allowDrag);
    if (FInternalDrag && allowDrag && state() != DraggingState && hit.isValid()) {
        FNowIntDragging = true;
        FAutoScrollTimer->start();
        FIntDragRow = hit.row();
        FIntDragParent = hit.parent();
    }
}

void TMzVirtualTree::mouseReleaseEvent(QMouseEvent *e)
{
    QTreeView::mouseReleaseEvent(e);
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

void TMzVirtualTree::mouseMoveEvent(QMouseEvent *e)
{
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
    OnIntDragging(this, dragItem, node);
    if (OnIntDragDone) {
        OnIntDragDone(this);
    } else {
        qCritical("Internal drag error 2");
        Q_EMIT OnIntDragError(QStringLiteral("Internal drag error 2"));
    }
}
