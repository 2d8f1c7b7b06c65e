#pragma once

// The playback-queue tab: the main player's queue as a numbered list with durations and a total; delete,
// clear, pause, reorder by dragging, and a double click shows the entry in its playlist page. Every live
// frame shows the same queue and all are refreshed together.

#include <QFrame>
#include <QTreeWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class TPlaybackQueue;
class TPlayback;
class TPlaylistTab;

// The queue's rows; drags carry the list they came from, so only its own rows are accepted.
class TQueueListView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TQueueListView(QWidget *AParent);
    // What a drag of the selected row carries.
    QMimeData *DragMime() const;
    bool IsOwnDrag(const QMimeData *AMime) const;

Q_SIGNALS:
    void RowDropped(int ATargetRow);
    void DeletePressed();

protected:
    void startDrag(Qt::DropActions ASupported) override;
    void dragEnterEvent(QDragEnterEvent *AEvent) override;
    void dragMoveEvent(QDragMoveEvent *AEvent) override;
    void dropEvent(QDropEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
};

class TPlaybackQueueFr : public QFrame
{
    Q_OBJECT
public:
    explicit TPlaybackQueueFr(QWidget *AParent = nullptr);
    ~TPlaybackQueueFr() override;

    // Binds the frame to the main player (the program's by default) and fills the list.
    void Init(TPlayback *APlayer = nullptr);
    TPlaybackQueue *PlaybackQueue() const;
    void FillList();

    TQueueListView *ListView1 = nullptr;
    QPushButton *btClear = nullptr;
    QPushButton *btDelete = nullptr;
    QCheckBox *chPauseQueue = nullptr;
    QLabel *lbTotalDuration = nullptr;

private:
    void btClearClick();
    void btDeleteClick();
    void chPauseQueueClick();
    void ListView1DblClick();
    void ListView1DragDrop(int ATargetRow);
    int SelectedRow() const;

    TPlayback *FPlayer = nullptr;
};

// Refills every live frame, each keeping its scroll position and selected row.
void RefreshPlaybackQueueFrames();

// The zone handler's seam: the frame of a queue tab on its page (the queue keeps no state in the tab).
TPlaybackQueueFr *CreateQueueTabFrame(QWidget *APage, TPlaylistTab *ATab);
