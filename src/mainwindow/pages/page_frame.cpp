/*
 * Implements the playlist page frame's menu hook, its multi-row delete and its save. Deletion asks
 * for the edit right, records an undo point and removes the rows in one update batch; saving
 * writes M3U and logs the error text when the write fails.
 */
#include "mainwindow/pages/page_frame.h"

#include "audio/playback/eventlog_hook.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/playlist_m3u.h"
#include "services/remote/uac.h"

#include <algorithm>

void TPlaylistPageFrame::RunMenuCommand(const QString &ACaption)
{
    if (OnMenuCommand)
        OnMenuCommand(ACaption);
}

bool TPlaylistPageFrame::DeleteSelected()
{
    QVector<int> rows = SelectedRows();
    // Nothing is asked when the selection is empty; the permission check comes only after that.
    if (rows.isEmpty() || !UACHasPerm(ucEditPlaylist, true))
        return false;
    // The selection keeps the order it was made in, so the rows are sorted and deduplicated, then
    // deleted from the highest index down so that each deletion leaves the rows still to go at the
    // same index.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    Playlist()->AddUndo();
    Playlist()->BeginUpdate();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        Playlist()->DelTrack(*it);
    Playlist()->EndUpdate(false);
    ClearSelection();
    return true;
}

bool TPlaylistPageFrame::SavePlaylist(const QString &AFileName)
{
    // Profile pages and the resume point keep their items' marks and overrides in the ".state" beside them.
    QString error;
    if (SavePlaylistM3U(*Playlist(), AFileName, false, false, true, true, error))
        return true;
    // The failure reaches the user only through the log; the caller just sees false.
    WriteLog(error, rtError);
    return false;
}
