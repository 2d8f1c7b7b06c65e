/*
 * Carries out the Playlist menu edits. Insertion is delegated to the playlist editor. The shuffle
 * works in place and avoids giving back the same order. There is also clearing of played flags and
 * gathering of selected file names for copying.
 */
#include "mainwindow/edit/playlist_edit.h"

#include "audio/playlist/playlist.h"
#include "frames/edit/playlist_editing.h"
#include "services/frames/playlist_frame.h"

#include <algorithm>
#include <vector>

namespace orvanta {

int FirstSelectedRow(const IPlaylistFrame &AFrame)
{
    const QVector<int> rows = AFrame.SelectedRows();
    // Selected rows may arrive in any order, so the minimum is taken instead of the first element.
    return rows.isEmpty() ? -1 : *std::min_element(rows.begin(), rows.end());
}

int InsertAfterSelected(IPlaylistFrame &AFrame, const QStringList &AFiles, const QString &ABroadcastTitle)
{
    return TPlaylistEditing(AFrame).InsertAfterSelected(AFiles, ABroadcastTitle);
}

int InsertFileAfterSelected(IPlaylistFrame &AFrame, const QString &AFileName, const QString &ABroadcastTitle)
{
    return InsertAfterSelected(AFrame, QStringList{AFileName}, ABroadcastTitle);
}

void RandomizePlaylist(TPlaylist &APlaylist, const TRandomIndex &ARandom)
{
    APlaylist.AddUndo();
    const int n = APlaylist.Count();
    std::vector<const TPlaylistItem *> before;
    for (int i = 0; i < n; ++i)
        before.push_back(APlaylist.GetPlaylistItem(i));
    // Compares item pointers, since exchanges move the items without copying them.
    const auto unchanged = [&APlaylist, &before, n] {
        for (int i = 0; i < n; ++i)
            if (APlaylist.GetPlaylistItem(i) != before[std::size_t(i)])
                return false;
        return true;
    };
    APlaylist.BeginUpdate();
    // A shuffle that gives the order back as it was looks like no shuffle at all: drawn again, a few times.
    for (int attempt = 0; attempt < 8 && (attempt == 0 || (n >= 2 && unchanged())); ++attempt)
        for (int i = 0; i < n; ++i) {
            // Draws outside 0 .. n - 1 are ignored, and so are draws equal to i.
            const int j = ARandom(n);
            if (j != i && j >= 0 && j < n)
                APlaylist.Exchange(j, i);
        }
    // If eight shuffles all restored the old order, moving the first item to the end forces a
    // change. With fewer than two items no change is possible.
    if (n >= 2 && unchanged())
        APlaylist.Move(0, n - 1);
    APlaylist.EndUpdate(n < 2);
}

void ResetPlayedState(TPlaylist &APlaylist)
{
    for (int i = 0; i < APlaylist.Count(); ++i)
        APlaylist.GetPlaylistItem(i)->Played = false;
    APlaylist.NotifyUpdated();
}

QString CommentItemName(const QString &AText)
{
    return AText + QStringLiteral(".comment");
}

TCopySelection CopySelection(const TPlaylist &APlaylist, const QVector<int> &ASelectedRows)
{
    QVector<int> rows = ASelectedRows;
    std::sort(rows.begin(), rows.end());
    // Sorting and then removing duplicates means a row listed twice is copied once. Rows outside
    // the playlist are skipped below.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    TCopySelection out;
    for (int row : rows)
        if (row >= 0 && row < APlaylist.Count())
            out.Files << APlaylist.GetPlaylistItem(row)->FN;
    // Numbering needs every item selected, and an empty playlist never numbers. Example: 3
    // selected of 3 items sets it; 2 of 3 does not.
    out.AddNumbers = APlaylist.Count() > 0 && out.Files.size() == APlaylist.Count();
    return out;
}

} // namespace orvanta
