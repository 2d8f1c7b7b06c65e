#pragma once

#include <QList>
#include <QPersistentModelIndex>
#include <QTreeView>

#include <functional>

class QTimer;

// The plain list view the application's lists build on.
using TVirtualStringTree = QTreeView;

// A list whose rows the user reorders by dragging inside it, without drag and drop: while the left button
// is held on a row, each row the pointer reaches asks the owner to move the dragged rows there, and a timer
// scrolls the list while the pointer is near (or beyond) its top or bottom edge.
class TMzVirtualTree : public QTreeView
{
    Q_OBJECT
    Q_PROPERTY(bool InternalDrag READ InternalDrag WRITE SetInternalDrag)
public:
    using TIntDragAllowEvent = std::function<void(TMzVirtualTree *Sender, bool &AllowDrag)>;
    using TIntDragExchangeItemsEvent =
        std::function<void(TMzVirtualTree *Sender, const QModelIndex &Source, const QModelIndex &Target)>;
    using TIntDragDoneEvent = std::function<void(TMzVirtualTree *Sender)>;

    explicit TMzVirtualTree(QWidget *parent = nullptr);
    ~TMzVirtualTree() override;

    TIntDragAllowEvent OnIntDragAllow;
    TIntDragExchangeItemsEvent OnIntDragging;
    TIntDragDoneEvent OnIntDragDone;

    bool InternalDrag() const { return FInternalDrag; }
    void SetInternalDrag(bool v) { FInternalDrag = v; }

    bool nowIntDragging() const { return FNowIntDragging; }
    // The row under the pointer that the drag last moved to (rows keep their place; the owner moves data).
    QModelIndex intDragItem() const;
    bool autoScrollActive() const;

    // Height of the edge zones that scroll, for a viewport of the given height.
    static int scrollZone(int clientHeight, int ppi);
    // -1 scrolls up, +1 down, 0 nothing, for a pointer at pos (viewport coordinates).
    static int autoScrollDirection(const QPoint &pos, const QSize &client, int ppi);

    // One tick of the auto-scroll timer.
    void DoAutoScroll();

Q_SIGNALS:
    // A handler is missing while an internal drag runs ("Internal drag error 1" or "2").
    void OnIntDragError(const QString &message);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    bool FNowIntDragging = false;
    bool FIntDragHeld = false;     // the button that started an internal drag is still down
    bool FIntDragMoved = false;    // the owner was asked to move rows during this press
    bool FIntDragPickedUp = false; // the press was on a selected row, so the selection was kept
    QList<QPersistentModelIndex> FIntDragBlock; // the rows picked up, followed through the owner's moves
    int FIntDragRow = -1;
    QPersistentModelIndex FIntDragParent;
    bool FInternalDrag = false;
    QTimer *FAutoScrollTimer; // child
    // Horizontal position kept while the button is held: the list scrolls by itself only vertically.
    int FHeldHorizontal = -1;
};

// Markers telling drop targets which kind of list a drag came from.
class TVirtualTreePlaylist : public TMzVirtualTree
{
    Q_OBJECT
public:
    using TMzVirtualTree::TMzVirtualTree;
};

class TVirtualTreeScheduler : public TMzVirtualTree
{
    Q_OBJECT
public:
    using TMzVirtualTree::TMzVirtualTree;
};

class TVirtualTreeSearch : public TVirtualStringTree
{
    Q_OBJECT
public:
    using TVirtualStringTree::TVirtualStringTree;
};

class TVirtualTreeLog : public TVirtualStringTree
{
    Q_OBJECT
public:
    using TVirtualStringTree::TVirtualStringTree;
};
