/*
 * Extends the playlist tree view with a repaint limited to the rows on screen, grid lines, and a
 * frame taken from the row delegate's look. Drags and drops go to the editor that EditorOf
 * returns. A press records whether it began on a row with the left button; a move that then leaves
 * the viewport starts one outgoing drag per press. The owner sets RowsMoved while it moves rows.
 * The release wraps the base handling in FinishingDrag and then calls OnRowsDragged.
 */
#include "frames/ui/playlist_tree.h"

#include "services/frames/playlist_editor.h"
#include "frames/ui/playlist_row_delegate.h"

#include <algorithm>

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

// The view looks for what to repaint row by row from the top of the range, which after a sort or a refresh of
// 20,000 rows costs more than the sort: only the rows on screen can need a repaint.
void TPlaylistTree::dataChanged(const QModelIndex &ATopLeft, const QModelIndex &ABottomRight, const QList<int> &ARoles)
{
    // Single-row changes, invalid indexes and changes during in-place editing go to the base view
    // unchanged.
    if (!ATopLeft.isValid() || !ABottomRight.isValid() || ATopLeft.row() == ABottomRight.row()
        || state() == EditingState) {
        TVirtualTreePlaylist::dataChanged(ATopLeft, ABottomRight, ARoles);
        return;
    }
    // The rows at the top and bottom pixel of the viewport bound the range; below the last row
    // indexAt is invalid, so the list's last row is used instead.
    const QModelIndex top = indexAt(QPoint(0, 0));
    const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
    // A change of rows 0 to 19999 with rows 100 to 130 on screen passes on only 100 to 130; a
    // range wholly off screen gives first > last and is dropped.
    const int first = std::max(ATopLeft.row(), top.isValid() ? top.row() : 0);
    const int last = std::min(ABottomRight.row(), bottom.isValid() ? bottom.row() : model()->rowCount() - 1);
    if (first > last)
        return;
    TVirtualTreePlaylist::dataChanged(model()->index(first, ATopLeft.column()), model()->index(last, ABottomRight.column()),
                                      ARoles);
}

void TPlaylistTree::drawRow(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
    // The base row is drawn first, so the grid lines and the frame lie on top of it.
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
    // The look is asked for column 0, unselected and unhovered, so the frame colour depends on the
    // row alone.
    const TPlaylistRowLook look = RowDelegate->RowLook(AIndex.row(), 0, false, false, AOption.font);
    if (!look.Frame.isValid())
        return;
    APainter->save();
    APainter->setPen(QPen(look.Frame, 1));
    APainter->setBrush(Qt::NoBrush);
    // The frame spans every column, from x 0 to the viewport's right edge, inset 2 pixels at the
    // left and top and 3 at the right and bottom.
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
    // Only a left press on a row can later become an outgoing drag; the flags left by the previous
    // gesture are reset here.
    FPressedOnRow = AEvent->button() == Qt::LeftButton && indexAt(AEvent->position().toPoint()).isValid();
    FDraggedOut = false;
    RowsMoved = false;
    TVirtualTreePlaylist::mousePressEvent(AEvent);
}

void TPlaylistTree::mouseReleaseEvent(QMouseEvent *AEvent)
{
    FPressedOnRow = false;
    // FinishingDrag is true only during the base release handling, so the owner can ignore the
    // selection that handling makes.
    FinishingDrag = RowsMoved;
    TVirtualTreePlaylist::mouseReleaseEvent(AEvent);
    FinishingDrag = false;
    if (RowsMoved) {
        RowsMoved = false;
        if (OnRowsDragged)
            OnRowsDragged();
    }
    // The Alt-click callback runs after any drag finish, on a left release with Alt held.
    if (AEvent->button() == Qt::LeftButton && (AEvent->modifiers() & Qt::AltModifier) && OnAltClick)
        OnAltClick();
}

void TPlaylistTree::mouseMoveEvent(QMouseEvent *AEvent)
{
    TVirtualTreePlaylist::mouseMoveEvent(AEvent);
    // Rows dragged beyond the list leave it as a drag other views and programs can take.
    IPlaylistEditor *editor = EditorOf ? EditorOf() : nullptr;
    // A drag leaves at most once per press, only when the press began on a row, the left button is
    // still down and the pointer is outside the viewport.
    if (!FPressedOnRow || FDraggedOut || !editor || !(AEvent->buttons() & Qt::LeftButton)
        || viewport()->rect().contains(AEvent->position().toPoint()))
        return;
    std::unique_ptr<QMimeData> data = editor->DragData();
    if (!data)
        return;
    FDraggedOut = true;
    // The drag takes the mime data over; exec runs until the drop ends and offers copy or move,
    // copy being the default.
    auto *drag = new QDrag(this);
    drag->setMimeData(data.release());
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void TPlaylistTree::dragEnterEvent(QDragEnterEvent *AEvent)
{
    // Entering is judged like a move, so the same editor check decides both.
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
    // A drop below the last row or on empty space passes -1 as the row.
    const QModelIndex at = indexAt(AEvent->position().toPoint());
    if (editor->Drop(*AEvent->mimeData(), AEvent->source(), at.isValid() ? at.row() : -1))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}
