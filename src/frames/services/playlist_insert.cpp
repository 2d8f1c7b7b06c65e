/*
 * Inserts files into the playlist shown by a frame, just below the lowest selected row. The first
 * selected row comes from the frame's selected rows. The undo point is taken before the first
 * track is added, and the tree is repainted after the update ends.
 */
#include "frames/services/playlist_insert.h"

#include "audio/playlist/playlist.h"
#include "frames/services/playlist_frame.h"

#include <algorithm>

namespace orvanta {

int FirstSelectedRow(const IPlaylistFrame &AFrame)
{
    const QVector<int> rows = AFrame.SelectedRows();
    // Selected rows may come in any order, so the minimum is taken; for rows {5, 3} the result is
    // 3.
    return rows.isEmpty() ? -1 : *std::min_element(rows.begin(), rows.end());
}

int InsertAfterSelected(IPlaylistFrame &AFrame, const QStringList &AFiles, const QString &ABroadcastTitle)
{
    TPlaylist *pl = AFrame.Playlist();
    if (!pl)
        return -1;
    const int first = FirstSelectedRow(AFrame);
    pl->AddUndo();
    TPlaylistAddParams params;
    params.BroadcastTitle = ABroadcastTitle;
    // -1 means append at the end; otherwise one past the first selected row, capped at Count. With
    // rows {3, 5} selected, files go in from position 4.
    params.Position = first >= 0 ? std::min(first + 1, pl->Count()) : -1;
    const int start = params.Position == -1 ? pl->Count() : params.Position;
    pl->BeginUpdate();
    for (const QString &f : AFiles) {
        pl->AddTrack(f, params);
        // Moving the position on after each file keeps the files in their given order instead of
        // stacking each new one above the previous.
        if (params.Position != -1)
            ++params.Position;
    }
    pl->EndUpdate(AFiles.isEmpty());
    AFrame.RepaintTree();
    return start;
}

int InsertFileAfterSelected(IPlaylistFrame &AFrame, const QString &AFileName, const QString &ABroadcastTitle)
{
    return InsertAfterSelected(AFrame, QStringList{AFileName}, ABroadcastTitle);
}

} // namespace orvanta
