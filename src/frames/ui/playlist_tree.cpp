#include "frames/ui/playlist_tree.h"

#include "frames/services/playlist_editor.h"
#include "frames/ui/playlist_row_delegate.h"

#include <QDrag>
#include <QHeaderView>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

TPlaylistTree::TPlaylistTree(QWidget *AParent) : TVirtualTreePlaylist(AParent)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

void TPlaylistTree::drawRow(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
    TVirtualTreePlaylist::drawRow(APainter, AOption, AIndex);
    if (GridHorizontal || GridVertical) {
        APainter->save();
        APainter->setPen(QColor(0xF3, 0xF3, 0xF3));
        const QRect r = AOption.rect;
        if (GridHorizontal)
            APainter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        if (GridVertical)
            for (int v = 0; v < header()->count(); ++v) {
                const int c = header()->logicalIndex(v);
                if (!header()->isSectionHidden(c)) {
                    const int x = header()->sectionViewportPosition(c) + header()->sectionSize(c) - 1;
                    APainter->drawLine(x, r.top(), x, r.bottom());
                }
            }
        APainter->restore();
    }
    if (!RowDelegate)
        return;
    const TPlaylistRowLook look = RowDelegate->RowLook(AIndex.row(), 0, false, false, AOption.font);
    if (!look.Frame.isValid())
        return;
    APainter->save();
    APainter->setPen(QPen(look.Frame, 1));
    APainter->setBrush(Qt::NoBrush);
    QRect r = AOption.rect;
    r.setLeft(0);
    r.setRight(std::min(r.right(), viewport()->width() - 1));
    APainter->drawRect(r.adjusted(2, 2, -3, -3));
    APainter->restore();
}

void TPlaylistTree::mousePressEvent(QMouseEvent *AEvent)
{
    if (OnMouseDown)
        OnMouseDown();
    FPressedOnRow = AEvent->button() == Qt::LeftButton && indexAt(AEvent->position().toPoint()).isValid();
    FDraggedOut = false;
    RowsMoved = false;
    TVirtualTreePlaylist::mousePressEvent(AEvent);
}

void TPlaylistTree::mouseReleaseEvent(QMouseEvent *AEvent)
{
    FPressedOnRow = false;
    FinishingDrag = RowsMoved;
    TVirtualTreePlaylist::mouseReleaseEvent(AEvent);
    FinishingDrag = false;
    if (RowsMoved) {
        RowsMoved = false;
        if (OnRowsDragged)
            OnRowsDragged();
    }
    if (AEvent->button() == Qt::LeftButton && (AEvent->modifiers() & Qt::AltModifier) && OnAltClick)
        OnAltClick();
}

void TPlaylistTree::mouseMoveEvent(QMouseEvent *AEvent)
{
    TVirtualTreePlaylist::mouseMoveEvent(AEvent);
    // Rows dragged beyond the list leave it as a drag other views and programs can take.
    IPlaylistEditor *editor = EditorOf ? EditorOf() : nullptr;
    if (!FPressedOnRow || FDraggedOut || !editor || !(AEvent->buttons() & Qt::LeftButton)
        || viewport()->rect().contains(AEvent->position().toPoint()))
        return;
    std::unique_ptr<QMimeData> data = editor->DragData();
    if (!data)
        return;
    FDraggedOut = true;
    auto *drag = new QDrag(this);
    drag->setMimeData(data.release());
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void TPlaylistTree::dragEnterEvent(QDragEnterEvent *AEvent)
{
    dragMoveEvent(AEvent);
}

void TPlaylistTree::dragMoveEvent(QDragMoveEvent *AEvent)
{
    IPlaylistEditor *editor = EditorOf ? EditorOf() : nullptr;
    if (editor && AEvent->mimeData() && editor->CanDrop(*AEvent->mimeData(), AEvent->source()))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TPlaylistTree::dropEvent(QDropEvent *AEvent)
{
    IPlaylistEditor *editor = EditorOf ? EditorOf() : nullptr;
    if (!editor || !AEvent->mimeData()) {
        AEvent->ignore();
        return;
    }
    const QModelIndex at = indexAt(AEvent->position().toPoint());
    if (editor->Drop(*AEvent->mimeData(), AEvent->source(), at.isValid() ? at.row() : -1))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}
