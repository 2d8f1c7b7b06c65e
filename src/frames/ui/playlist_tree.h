#pragma once

// The list of a playlist view: marks duplicate and missing files with a frame around the row, and hands
// drags out and drops in to the view's editor.

#include "controls/mz_virtual_trees.h"

#include <functional>

class IPlaylistEditor;
class TPlaylistRowDelegate;

class TPlaylistTree : public TVirtualTreePlaylist
{
    Q_OBJECT
public:
    explicit TPlaylistTree(QWidget *AParent);

    TPlaylistRowDelegate *RowDelegate = nullptr;
    // The editor of the view (null: none), asked at each drag.
    std::function<IPlaylistEditor *()> EditorOf;
    // A mouse press on the list; the left button released with Alt held.
    std::function<void()> OnMouseDown;
    std::function<void()> OnAltClick;
    // After a drag inside the list moved rows: the owner's selection holds again.
    std::function<void()> OnRowsDragged;
    // Set by the owner while the mouse moves rows.
    bool RowsMoved = false;
    // While the button that moved rows comes up: the list's own release handling reselects rows that the
    // owner has already moved away, so the owner ignores what the list selects then.
    bool FinishingDrag = false;
    // Grid lines between the rows and between the columns.
    bool GridHorizontal = false;
    bool GridVertical = false;

protected:
    void dataChanged(const QModelIndex &ATopLeft, const QModelIndex &ABottomRight, const QList<int> &ARoles) override;
    void drawRow(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void dragEnterEvent(QDragEnterEvent *AEvent) override;
    void dragMoveEvent(QDragMoveEvent *AEvent) override;
    void dropEvent(QDropEvent *AEvent) override;

private:
    bool FPressedOnRow = false;
    bool FDraggedOut = false;
};
