#include "mainwindow/pages/page_frame.h"

#include "audio/playlist/m3u.h"
#include "audio/playlist/playlist.h"
#include "core/items/ov_macros.h"
#include "remote/services/uac.h"

#include <algorithm>

TPlaylistPageFrame::TPlaylistPageFrame() : FPlaylist(std::make_unique<TPlaylist>())
{
    FPlaylist->OnPlaylistChange = [this] { ViewChanged(); };
}

TPlaylistPageFrame::~TPlaylistPageFrame()
{
    FPlaylist->OnPlaylistChange = nullptr;
}

void TPlaylistPageFrame::ViewChanged()
{
    if (OnViewChange)
        OnViewChange();
}

int TPlaylistPageFrame::FocusedRow() const
{
    return FFocused < FPlaylist->Count() ? FFocused : -1;
}

QVector<int> TPlaylistPageFrame::SelectedRows() const
{
    QVector<int> rows;
    for (int r : FSelected)
        if (r >= 0 && r < FPlaylist->Count())
            rows.append(r);
    return rows;
}

void TPlaylistPageFrame::SetSelection(const QVector<int> &ARows, int AFocused)
{
    if (ARows == FSelected && AFocused == FFocused)
        return;
    FSelected = ARows;
    FFocused = AFocused;
    ViewChanged();
    if (OnSelectionChange)
        OnSelectionChange(this);
}

void TPlaylistPageFrame::SelectOnly(int ARow)
{
    SetSelection(ARow >= 0 ? QVector<int>{ARow} : QVector<int>{}, ARow);
}

void TPlaylistPageFrame::AddToSelection(int ARow)
{
    if (ARow < 0)
        return;
    QVector<int> rows = FSelected;
    if (!rows.contains(ARow))
        rows.append(ARow);
    SetSelection(rows, ARow);
}

void TPlaylistPageFrame::SelectRows(const QVector<int> &ARows, int AFocused)
{
    SetSelection(ARows, AFocused >= 0 ? AFocused : ARows.isEmpty() ? -1 : ARows.last());
}

void TPlaylistPageFrame::ScrollIntoView(int ARow)
{
    if (OnScrollRequest)
        OnScrollRequest(ARow);
}

void TPlaylistPageFrame::SetCurrentTrack()
{
    const int row = FocusedRow();
    if (row >= 0)
        FPlaylist->SetCurrentTrack(FPlaylist->GetPlaylistItem(row));
    ViewChanged();
}

void TPlaylistPageFrame::RunMenuCommand(const QString &ACaption)
{
    if (OnMenuCommand)
        OnMenuCommand(ACaption);
}

void TPlaylistPageFrame::RepaintTree()
{
    ViewChanged();
}

bool TPlaylistPageFrame::DeleteSelected()
{
    QVector<int> rows = SelectedRows();
    if (rows.isEmpty() || !UACHasPerm(ucEditPlaylist, true))
        return false;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    FPlaylist->AddUndo();
    FPlaylist->BeginUpdate();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        FPlaylist->DelTrack(*it);
    FPlaylist->EndUpdate(false);
    ClearSelection();
    return true;
}

bool TPlaylistPageFrame::SavePlaylist(const QString &AFileName)
{
    QVector<orvanta::M3UWriteItem> items;
    for (int i = 0; i < FPlaylist->Count(); ++i) {
        const TPlaylistItem *it = FPlaylist->GetPlaylistItem(i);
        items.append({it->FN, it->T.Title, it->T.Duration});
    }
    QString error;
    return orvanta::saveM3UFile(AFileName, items, false, true, error);
}

int TPlaylistPageFrame::LoadFromPlaylist(const QString &AFileName, bool)
{
    TPlaylistEntryArr entries;
    if (LoadM3UPlaylist(AFileName, entries) != M3U_OK)
        return -1;
    FPlaylist->BeginUpdate();
    FPlaylist->ClearPlaylist(cfAll);
    for (const TPlaylistEntry &e : entries) {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = e.Filename;
        it->T = e;
        it->TrackTitle = GetTrackDisplayTitle(e, QString(), false);
        FPlaylist->AddItem(std::move(it));
    }
    FPlaylist->EndUpdate(false);
    FPlaylist->SetLoadedFileName(AFileName);
    ClearSelection();
    return FPlaylist->Count();
}
