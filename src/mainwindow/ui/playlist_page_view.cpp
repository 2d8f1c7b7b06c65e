/*
 * Binds one page frame to a full playlist list. The list shows the frame's playlist, pushes the
 * user's selection into the frame and re-raises its own events as the frame's events. In turn the
 * frame gets callbacks to refresh the rows, scroll to a row and run a menu entry by caption; all
 * three capture this view and are cleared by the destructor.
 */
#include "mainwindow/ui/playlist_page_view.h"

#include "audio/playlist/playlist.h"
#include "frames/ui/playlist_item_model.h"
#include "frames/ui/playlist_tree.h"
#include "mainwindow/pages/page_frame.h"
#include "services/remote/uac.h"

#include <QMenu>

TPlaylistPageView::TPlaylistPageView(QWidget *AParent, TPlaylistPageFrame *AFrame)
    : TPlaylistFr(AParent, *AFrame), FPage(AFrame)
{
    setObjectName(QStringLiteral("lvPlaylist"));
    PlaylistMenu->addSeparator();
    Moveto1 = PlaylistMenu->addMenu(QStringLiteral("Move to"));
    Moveto1->setObjectName(QStringLiteral("Moveto1"));
    Copyto1 = PlaylistMenu->addMenu(QStringLiteral("Copy to"));
    Copyto1->setObjectName(QStringLiteral("Copyto1"));
    Moveunderplayingtrack1 = PlaylistMenu->addAction(QStringLiteral("Move under playing track"));
    Moveunderplayingtrack1->setObjectName(QStringLiteral("Moveunderplayingtrack1"));
    // The base class's hook is wrapped so the handler receives this page view rather than the base
    // list.
    TPlaylistFr::OnPrepareMenu = [this](TPlaylistFr *) {
        if (OnPrepareMenu)
            OnPrepareMenu(this);
    };
    OnSelectionPush = [this](const QVector<int> &ARows, int AFocused) { FPage->SetSelection(ARows, AFocused); };
    // The player core listens on the page frame.
    auto forward = [this](IPlaylistFrame::TFrameEvent IPlaylistFrame::*AEvent) {
        return [this, AEvent](TPlaylistFr *) {
            if (const IPlaylistFrame::TFrameEvent &e = FPage->*AEvent; e)
                e(FPage);
        };
    };
    OnPlaylistDoubleClick = forward(&IPlaylistFrame::OnPlaylistDoubleClick);
    // A column change raises the frame's event first, then OnLayoutChange so the other pages can
    // take the layout.
    OnColumnsChange = [this, columns = forward(&IPlaylistFrame::OnColumnsChange)](TPlaylistFr *AView) {
        columns(AView);
        if (OnLayoutChange)
            OnLayoutChange(this);
    };
    OnPlayColumnClick = forward(&IPlaylistFrame::OnPlayColumnClick);
    FPage->OnViewChange = [this] { Refresh(); };
    FPage->OnScrollRequest = [this](int ARow) {
        // A row outside the model is ignored.
        if (ARow >= 0 && ARow < Model()->rowCount())
            FLV->scrollTo(Model()->index(ARow, 0), QAbstractItemView::PositionAtCenter);
    };
    FPage->OnMenuCommand = [this](const QString &ACaption) {
        for (QAction *a : PlaylistMenu->actions())
            if (QString(a->text()).remove(QLatin1Char('&')) == ACaption) {
                a->trigger();
                return;
            }
    };
    // The user's access rights decide whether columns may be changed and tracks dragged.
    SetAllowLayoutModify(UACHasPerm(ucPlaylistLayout, false));
    SetAllowDragTracks(UACHasPerm(ucEditPlaylist, false));
    Init(nullptr);
}

TPlaylistPageView::~TPlaylistPageView()
{
    // The frame may live on after this view, so its callbacks into the view are removed here.
    FPage->OnViewChange = nullptr;
    FPage->OnScrollRequest = nullptr;
    FPage->OnMenuCommand = nullptr;
}

void TPlaylistPageView::Refresh()
{
    RefreshView(false);
}
