#include "mainwindow/ui/playlist_page_view.h"

#include "audio/playlist/playlist.h"
#include "mainwindow/pages/page_frame.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>

TPlaylistPageView::TPlaylistPageView(QWidget *AParent, TPlaylistPageFrame *AFrame)
    : QListWidget(AParent), FFrame(AFrame)
{
    setObjectName(QStringLiteral("lvPlaylist"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    pmFrame = new QMenu(this);
    Moveto1 = pmFrame->addMenu(QStringLiteral("Move to"));
    Moveto1->setObjectName(QStringLiteral("Moveto1"));
    Copyto1 = pmFrame->addMenu(QStringLiteral("Copy to"));
    Copyto1->setObjectName(QStringLiteral("Copyto1"));
    Moveunderplayingtrack1 = pmFrame->addAction(QStringLiteral("Move under playing track"));
    Moveunderplayingtrack1->setObjectName(QStringLiteral("Moveunderplayingtrack1"));
    connect(this, &QListWidget::itemSelectionChanged, this, [this] { SelectionToFrame(); });
    connect(this, &QListWidget::currentRowChanged, this, [this](int) { SelectionToFrame(); });
    FFrame->OnViewChange = [this] { Refresh(); };
    FFrame->OnScrollRequest = [this](int ARow) {
        if (QListWidgetItem *row = item(ARow))
            scrollToItem(row, QAbstractItemView::PositionAtCenter);
    };
    Refresh();
}

TPlaylistPageView::~TPlaylistPageView()
{
    blockSignals(true);
    FFrame->OnViewChange = nullptr;
    FFrame->OnScrollRequest = nullptr;
}

void TPlaylistPageView::Refresh()
{
    if (FRefreshing)
        return;
    FRefreshing = true;
    const QSignalBlocker blocker(this);
    const TPlaylist *pl = FFrame->Playlist();
    const TPlaylistItem *current = pl->CurrentTrack();
    clear();
    for (int i = 0; i < pl->Count(); ++i) {
        const TPlaylistItem *it = pl->GetPlaylistItem(i);
        QString text = it->T.Title.isEmpty() ? QFileInfo(it->FN).completeBaseName() : it->T.Title;
        if (!it->T.Artist.isEmpty())
            text = it->T.Artist + QStringLiteral(" - ") + text;
        auto *row = new QListWidgetItem(text, this);
        if (it == current) {
            QFont f = row->font();
            f.setBold(true);
            row->setFont(f);
        }
    }
    const int focused = FFrame->FocusedRow();
    if (focused >= 0)
        setCurrentRow(focused, QItemSelectionModel::NoUpdate);
    for (int r : FFrame->SelectedRows())
        item(r)->setSelected(true);
    FRefreshing = false;
}

void TPlaylistPageView::SelectionToFrame()
{
    if (FRefreshing)
        return;
    QVector<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedIndexes())
        rows.append(i.row());
    FRefreshing = true;
    FFrame->SetSelection(rows, currentRow());
    FRefreshing = false;
}

void TPlaylistPageView::contextMenuEvent(QContextMenuEvent *AEvent)
{
    if (OnPrepareMenu)
        OnPrepareMenu(this);
    pmFrame->popup(AEvent->globalPos());
}
