#include "mainwindow/edit/frame_commands.h"

#include "audio/playlist/playlist.h"
#include "frames/services/playlist_frame.h"
#include "mainwindow/edit/playlist_edit.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace orvanta {

namespace {

std::vector<std::unique_ptr<TPlaylistItem>> &clipboard()
{
    static std::vector<std::unique_ptr<TPlaylistItem>> items;
    return items;
}

QVector<int> sortedSelection(const IPlaylistFrame &AFrame, int ACount)
{
    QVector<int> rows;
    for (int r : AFrame.SelectedRows())
        if (r >= 0 && r < ACount && !rows.contains(r))
            rows << r;
    std::sort(rows.begin(), rows.end());
    return rows;
}

// An undo point, then the rows (ascending) removed from the end backwards, inside one update.
void removeRows(IPlaylistFrame &AFrame, const QVector<int> &ARows)
{
    TPlaylist &pl = *AFrame.Playlist();
    pl.AddUndo();
    pl.BeginUpdate();
    for (auto i = ARows.size() - 1; i >= 0; --i)
        pl.DelTrack(ARows[i]);
    pl.EndUpdate(ARows.isEmpty());
    AFrame.RepaintTree();
}

} // namespace

bool PlaylistClipboardEmpty()
{
    return clipboard().empty();
}

void ClearPlaylistClipboard()
{
    clipboard().clear();
}

void CopySelectedItems(const IPlaylistFrame &AFrame)
{
    TPlaylist *pl = AFrame.Playlist();
    if (!pl)
        return;
    const QVector<int> rows = sortedSelection(AFrame, pl->Count());
    if (rows.isEmpty())
        return;
    clipboard().clear();
    for (int r : rows)
        clipboard().push_back(pl->GetPlaylistItem(r)->Clone());
}

void CutSelectedItems(IPlaylistFrame &AFrame)
{
    CopySelectedItems(AFrame);
    DeleteSelectedItems(AFrame);
}

void PasteItems(IPlaylistFrame &AFrame)
{
    TPlaylist *pl = AFrame.Playlist();
    if (!pl || clipboard().empty())
        return;
    const int first = FirstSelectedRow(AFrame);
    int pos = first >= 0 ? std::min(first + 1, pl->Count()) : pl->Count();
    pl->AddUndo();
    pl->BeginUpdate();
    for (const auto &it : clipboard())
        pl->InsertItem(it->Clone(), pos++);
    pl->EndUpdate(false);
    AFrame.RepaintTree();
}

void DeleteSelectedItems(IPlaylistFrame &AFrame)
{
    TPlaylist *pl = AFrame.Playlist();
    if (!pl)
        return;
    if (const QVector<int> rows = sortedSelection(AFrame, pl->Count()); !rows.isEmpty())
        removeRows(AFrame, rows);
}

void DeleteAllItems(IPlaylistFrame &AFrame)
{
    TPlaylist *pl = AFrame.Playlist();
    if (!pl)
        return;
    pl->AddUndo();
    pl->ClearPlaylist(cfAll);
    AFrame.RepaintTree();
}

void CropSelectedItems(IPlaylistFrame &AFrame)
{
    TPlaylist *pl = AFrame.Playlist();
    if (!pl)
        return;
    const QVector<int> keep = sortedSelection(AFrame, pl->Count());
    QVector<int> drop;
    for (int i = 0; i < pl->Count(); ++i)
        if (!keep.contains(i))
            drop << i;
    removeRows(AFrame, drop);
}

void SelectAllItems(IPlaylistFrame &AFrame)
{
    TPlaylist *pl = AFrame.Playlist();
    if (!pl || pl->Count() == 0)
        return;
    AFrame.SelectOnly(0);
    for (int i = 1; i < pl->Count(); ++i)
        AFrame.AddToSelection(i);
}

} // namespace orvanta
