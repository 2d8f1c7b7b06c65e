/*
 * Shows the player's playback queue as a numbered list of titles and durations with a total below
 * it. Every live frame sits in a file-wide registry, so any change refills all of them. A frame
 * has no queue until Init binds a player; from then on it reads the queue through that player on
 * each call. The button, Delete key, double-click and drop handlers act on that queue and then
 * call RefreshPlaybackQueueFrames. The list accepts a drag only when the payload carries its own
 * address, so rows move only within one list, and a drop reports just the target row.
 */
#include "frames/ui/fr_playbackqueue.h"

#include "audio/playback/audio_playback.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_lang.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "services/frames/playlist_frame.h"
#include "frames/tabs/queue_texts.h"
#include "frames/ui/tab_page_frame.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"
#include "player/core/secondary_env.h"

#include <QCheckBox>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A payload in this format holds the address of the list that started the drag, written as decimal
// text.
const QString kQueueMime = QStringLiteral("application/x-orvanta-queue-row");

// A function-local static, built on first use. Constructors append to it and destructors remove
// from it, so a refresh reaches only frames that still exist.
QList<TPlaybackQueueFr *> &Frames()
{
    static QList<TPlaybackQueueFr *> frames;
    return frames;
}

} // namespace

TQueueListView::TQueueListView(QWidget *AParent) : QTreeWidget(AParent)
{
    // The columns are the position number, the title and the duration. The title stretches and the
    // other two fit their contents. Selection is single-row because a drop moves only the one
    // selected row.
    setColumnCount(3);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
}

QMimeData *TQueueListView::DragMime() const
{
    // For example, a list at address 0x1000 writes "4096", and IsOwnDrag compares against that
    // same text. The returned object goes to the caller, which hands it to the QDrag.
    auto *mime = new QMimeData;
    mime->setData(kQueueMime, QByteArray::number(quintptr(this)));
    return mime;
}

bool TQueueListView::IsOwnDrag(const QMimeData *AMime) const
{
    // A payload without this format yields empty bytes, which never equal the non-empty address
    // text. Payloads from another list, or of another kind, are therefore refused just like a null
    // one.
    return AMime && AMime->data(kQueueMime) == QByteArray::number(quintptr(this));
}

void TQueueListView::startDrag(Qt::DropActions)
{
    // The supported actions passed in are ignored: only a move is offered, and the payload names
    // the list rather than the item. Without a current item no drag starts.
    if (!currentItem())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(DragMime());
    drag->exec(Qt::MoveAction);
}

void TQueueListView::dragEnterEvent(QDragEnterEvent *AEvent)
{
    // Enter and every move accept only this list's own payload, so a foreign drag shows the
    // no-drop cursor throughout.
    if (IsOwnDrag(AEvent->mimeData()))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TQueueListView::dragMoveEvent(QDragMoveEvent *AEvent)
{
    // Repeats the enter test for each move, because a refused move would end the drop even after
    // the enter was accepted.
    if (IsOwnDrag(AEvent->mimeData()))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

// The tree's default drop is never called, so the widget never rearranges items itself. The frame
// moves the queue entry and refills the rows.
void TQueueListView::dropEvent(QDropEvent *AEvent)
{
    if (!IsOwnDrag(AEvent->mimeData())) {
        AEvent->ignore();
        return;
    }
    AEvent->acceptProposedAction();
    // A drop below the last row gives an invalid index: the event is accepted but nothing is
    // emitted, so the queue stays as it was.
    const QModelIndex target = indexAt(AEvent->position().toPoint());
    if (target.isValid())
        Q_EMIT RowDropped(target.row());
}

void TQueueListView::keyPressEvent(QKeyEvent *AEvent)
{
    // Only a bare Delete is taken. With Shift, Ctrl or Alt held, the key goes on to the tree's
    // default handling.
    if (AEvent->key() == Qt::Key_Delete
        && (AEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
        Q_EMIT DeletePressed();
        return;
    }
    QTreeWidget::keyPressEvent(AEvent);
}

TPlaybackQueueFr::TPlaybackQueueFr(QWidget *AParent) : QFrame(AParent)
{
    setObjectName(QStringLiteral("PlaybackQueueFr"));
    setProperty("orvantaFrame", true);
    ListView1 = new TQueueListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    btClear = new QPushButton(QStringLiteral("Clear"), this);
    btClear->setObjectName(QStringLiteral("btClear"));
    btDelete = new QPushButton(QStringLiteral("Delete"), this);
    btDelete->setObjectName(QStringLiteral("btDelete"));
    chPauseQueue = new QCheckBox(QStringLiteral("Pause queue"), this);
    chPauseQueue->setObjectName(QStringLiteral("chPauseQueue"));
    lbTotalDuration = new QLabel(this);
    lbTotalDuration->setObjectName(QStringLiteral("lbTotalDuration"));
    lbTotalDuration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The buttons and checkbox sit on the left and the total on the right, below the list, which
    // takes all spare height.
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btClear);
    bottom->addWidget(btDelete);
    bottom->addWidget(chPauseQueue);
    bottom->addStretch(1);
    bottom->addWidget(lbTotalDuration);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(ListView1, 1);
    lay->addLayout(bottom);

    connect(btClear, &QPushButton::clicked, this, &TPlaybackQueueFr::btClearClick);
    connect(btDelete, &QPushButton::clicked, this, &TPlaybackQueueFr::btDeleteClick);
    connect(chPauseQueue, &QCheckBox::clicked, this, &TPlaybackQueueFr::chPauseQueueClick);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TPlaybackQueueFr::ListView1DblClick);
    connect(ListView1, &TQueueListView::RowDropped, this, &TPlaybackQueueFr::ListView1DragDrop);
    // The Delete key and the Delete button share one handler.
    connect(ListView1, &TQueueListView::DeletePressed, this, &TPlaybackQueueFr::btDeleteClick);
    Frames().append(this);
}

TPlaybackQueueFr::~TPlaybackQueueFr()
{
    Frames().removeAll(this);
}

void TPlaybackQueueFr::Init(TPlayback *APlayer)
{
    TranslateCaptions(this, QStringLiteral("PlaybackQueue.Captions"), false);
    // Without a player argument the main player is used. Every frame installs the same global
    // refresh as the player's callback, so the last Init leaves that same handler in place.
    FPlayer = APlayer ? APlayer : EnvMainPlayer();
    if (FPlayer)
        FPlayer->OnPlaybackQueueChange = RefreshPlaybackQueueFrames;
    FillList();
}

TPlaybackQueue *TPlaybackQueueFr::PlaybackQueue() const
{
    return FPlayer ? FPlayer->PlaybackQueue() : nullptr;
}

int TPlaybackQueueFr::SelectedRow() const
{
    const QList<QTreeWidgetItem *> sel = ListView1->selectedItems();
    // With single selection at most one item is selected; the result is its top-level index, or -1
    // when nothing is selected.
    return sel.isEmpty() ? -1 : ListView1->indexOfTopLevelItem(sel.first());
}

void TPlaybackQueueFr::FillList()
{
    // The selection is remembered by index, not by entry, so after a refill the same position is
    // reselected if it still exists.
    const int selected = SelectedRow();
    TPlaybackQueue *queue = PlaybackQueue();
    qint64 total = 0;
    {
        // Blocking signals and painting keeps the clear and the per-row adds from firing item
        // signals or repainting row by row.
        const QSignalBlocker block(ListView1);
        ListView1->setUpdatesEnabled(false);
        ListView1->clear();
        const int n = queue ? queue->Count() : 0;
        for (int i = 0; i < n; ++i) {
            const TPlaybackQueueItem entry = queue->GetItem(i);
            const qint64 ms = entry.Item ? entry.Item->T.Duration : 0;
            auto *row = new QTreeWidgetItem(
                {QString::number(i + 1), entry.Item ? entry.Item->TrackTitle : QString(), QueueDurationText(ms)});
            row->setSizeHint(0, QSize(0, 20));
            row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            ListView1->addTopLevelItem(row);
            // Negative durations add nothing. For example, rows of 180000, -1 and 60000 ms give a
            // total of 240000.
            total += qMax<qint64>(ms, 0);
        }
        if (selected >= 0 && selected < ListView1->topLevelItemCount())
            ListView1->topLevelItem(selected)->setSelected(true);
        ListView1->setUpdatesEnabled(true);
    }
    lbTotalDuration->setText(QueueTotalText(total));
    // setChecked does not emit clicked, so mirroring the pause flag never calls SetPause back.
    // With no queue the box is unchecked.
    chPauseQueue->setChecked(queue && queue->Pause());
}

void RefreshPlaybackQueueFrames()
{
    for (TPlaybackQueueFr *fr : std::as_const(Frames())) {
        // The offset is read before FillList, whose clear shrinks the scroll range and moves the
        // bar.
        QScrollBar *bar = fr->ListView1->verticalScrollBar();
        const int offset = bar->value();
        fr->FillList();
        // The new rows' range must be known before the old offset fits into it.
        fr->ListView1->doItemsLayout();
        bar->setValue(offset);
    }
}

void TPlaybackQueueFr::btClearClick()
{
    TPlaybackQueue *queue = PlaybackQueue();
    // Nothing is asked when there is no queue or it is already empty.
    if (!queue || queue->Count() == 0)
        return;
    if (MyMessageBox(LangStrings[31], QStringLiteral("Clear queue"), orvanta::MB_YESNO | orvanta::MB_ICONQUESTION)
        != orvanta::IDYES)
        return;
    queue->Clear();
    RefreshPlaybackQueueFrames();
}

void TPlaybackQueueFr::btDeleteClick()
{
    TPlaybackQueue *queue = PlaybackQueue();
    const int row = SelectedRow();
    // Rows are written in queue order, so the selected row index is also the queue index.
    if (!queue || row < 0 || row >= queue->Count())
        return;
    queue->Delete(row);
    queue->Cleanup();
    RefreshPlaybackQueueFrames();
}

void TPlaybackQueueFr::chPauseQueueClick()
{
    if (TPlaybackQueue *queue = PlaybackQueue())
        queue->SetPause(chPauseQueue->isChecked());
}

void TPlaybackQueueFr::ListView1DblClick()
{
    TPlaybackQueue *queue = PlaybackQueue();
    const int row = SelectedRow();
    // Acts on the selected row, which the double click has just made current. It does nothing
    // without a playback control.
    if (!queue || row < 0 || row >= queue->Count() || !PlaybackControl)
        return;
    const TPlaybackQueueItem entry = queue->GetItem(row);
    if (!entry.Playlist || !entry.Item)
        return;
    int page = -1;
    IPlaylistFrame *fr = PlaybackControl->GetPlaylistFrByPlaylist(entry.Playlist, page);
    const int itemRow = entry.Playlist->IndexOf(entry.Item);
    // The entry's playlist may no longer hold the item, or may show on no page; then nothing
    // changes.
    if (!fr || page < 0 || itemRow < 0)
        return;
    PlaybackControl->SetPlaylistIdx(page);
    fr->SelectOnly(itemRow);
    fr->ScrollIntoView(itemRow);
}

void TPlaybackQueueFr::ListView1DragDrop(int ATargetRow)
{
    TPlaybackQueue *queue = PlaybackQueue();
    const int from = SelectedRow();
    // The source is the selected row, because the payload names only the list. When MoveQueueEntry
    // refuses the move, nothing is refreshed.
    if (!queue || from < 0 || !MoveQueueEntry(*queue, from, ATargetRow))
        return;
    RefreshPlaybackQueueFrames();
    // FillList would have reselected the old index. The selection moves to the target so the moved
    // entry stays selected: moving row 0 onto row 3 ends with row 3 selected.
    ListView1->clearSelection();
    if (QTreeWidgetItem *row = ListView1->topLevelItem(ATargetRow)) {
        row->setSelected(true);
        ListView1->setCurrentItem(row);
    }
}

TPlaybackQueueFr *CreateQueueTabFrame(QWidget *APage, TPlaylistTab *)
{
    auto *fr = new TPlaybackQueueFr(APage);
    PlaceOnTabPage(APage, fr, 3);
    // Init with no player binds the main player.
    fr->Init();
    return fr;
}
