/*
 * Implements a windowless playlist frame that keeps its own playlist, an ordered selection and a
 * focused row, and reports changes through OnViewChange. Every selection setter goes through
 * SetSelection, which drops a repeated state and otherwise fires OnViewChange and then
 * OnSelectionChange. Stored rows are not trimmed when the playlist shrinks; FocusedRow and
 * SelectedRows filter them when they are read.
 */
#include "services/frames/selection_playlist_frame.h"

#include "audio/playlist/m3u.h"
#include "audio/playlist/playlist.h"
#include "core/items/ov_macros.h"

TSelectionPlaylistFrame::TSelectionPlaylistFrame() : FPlaylist(std::make_unique<TPlaylist>())
{
    // Any playlist change is passed on as a view change, so the mirroring list widget redraws.
    FPlaylist->OnPlaylistChange = [this] { ViewChanged(); };
}

TSelectionPlaylistFrame::~TSelectionPlaylistFrame()
{
    // The callback captures this, so it is cleared before the playlist member is destroyed with
    // the frame.
    FPlaylist->OnPlaylistChange = nullptr;
}

void TSelectionPlaylistFrame::ViewChanged()
{
    if (OnViewChange)
        OnViewChange();
}

int TSelectionPlaylistFrame::FocusedRow() const
{
    // Only the upper bound is checked: a focus of 7 in a playlist of 5 items reads as -1.
    return FFocused < FPlaylist->Count() ? FFocused : -1;
}

QVector<int> TSelectionPlaylistFrame::SelectedRows() const
{
    QVector<int> rows;
    // Selection order is kept; rows that no longer exist are skipped without changing FSelected.
    for (int r : FSelected)
        if (r >= 0 && r < FPlaylist->Count())
            rows.append(r);
    return rows;
}

void TSelectionPlaylistFrame::SetSelection(const QVector<int> &ARows, int AFocused)
{
    // The same rows in the same order with the same focus fire nothing, but a reordered list
    // counts as a change.
    if (ARows == FSelected && AFocused == FFocused)
        return;
    FSelected = ARows;
    FFocused = AFocused;
    ViewChanged();
    if (OnSelectionChange)
        OnSelectionChange(this);
}

void TSelectionPlaylistFrame::SelectOnly(int ARow)
{
    // A negative row clears the selection and stores that value as the focus.
    SetSelection(ARow >= 0 ? QVector<int>{ARow} : QVector<int>{}, ARow);
}

void TSelectionPlaylistFrame::AddToSelection(int ARow)
{
    // Negative rows are ignored; an already selected row keeps its place and only takes the focus.
    if (ARow < 0)
        return;
    QVector<int> rows = FSelected;
    if (!rows.contains(ARow))
        rows.append(ARow);
    SetSelection(rows, ARow);
}

void TSelectionPlaylistFrame::SelectRows(const QVector<int> &ARows, int AFocused)
{
    // Without a given focus, the last row takes it: {4,1,9} with -1 focuses 9, and an empty list
    // focuses -1.
    SetSelection(ARows, AFocused >= 0 ? AFocused : ARows.isEmpty() ? -1 : ARows.last());
}

void TSelectionPlaylistFrame::ScrollIntoView(int ARow)
{
    if (OnScrollRequest)
        OnScrollRequest(ARow);
}

void TSelectionPlaylistFrame::SetCurrentTrack()
{
    const int row = FocusedRow();
    // With no focused row nothing becomes current, but the view is still told to redraw.
    if (row >= 0)
        FPlaylist->SetCurrentTrack(FPlaylist->GetPlaylistItem(row));
    ViewChanged();
}

void TSelectionPlaylistFrame::RepaintTree()
{
    ViewChanged();
}

int TSelectionPlaylistFrame::Fill(const TPlaylistEntryArr &AEntries)
{
    FPlaylist->BeginUpdate();
    // The playlist is emptied and refilled between BeginUpdate and EndUpdate; each entry becomes
    // an item holding its file name, the entry itself and its display title.
    FPlaylist->ClearPlaylist(cfAll);
    for (const TPlaylistEntry &e : AEntries) {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = e.Filename;
        it->T = e;
        it->TrackTitle = GetTrackDisplayTitle(e, QString(), false);
        FPlaylist->AddItem(std::move(it));
    }
    FPlaylist->EndUpdate(false);
    return FPlaylist->Count();
}

int TSelectionPlaylistFrame::LoadFromPlaylist(const QString &AFileName, bool)
{
    TPlaylistEntryArr entries;
    // Any result other than M3U_OK leaves the playlist as it was and gives -1; the shuffle flag is
    // ignored.
    if (LoadM3UPlaylist(AFileName, entries) != M3U_OK)
        return -1;
    Fill(entries);
    FPlaylist->SetLoadedFileName(AFileName);
    // The old selection is cleared because its rows referred to the previous items.
    ClearSelection();
    return FPlaylist->Count();
}
