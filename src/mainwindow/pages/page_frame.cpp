#include "mainwindow/pages/page_frame.h"

#include "audio/playlist/m3u.h"
#include "audio/playlist/playlist.h"
#include "remote/services/uac.h"

#include <algorithm>

void TPlaylistPageFrame::RunMenuCommand(const QString &ACaption)
{
    if (OnMenuCommand)
        OnMenuCommand(ACaption);
}

bool TPlaylistPageFrame::DeleteSelected()
{
    QVector<int> rows = SelectedRows();
    if (rows.isEmpty() || !UACHasPerm(ucEditPlaylist, true))
        return false;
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
    QVector<orvanta::M3UWriteItem> items;
    for (int i = 0; i < Playlist()->Count(); ++i) {
        const TPlaylistItem *it = Playlist()->GetPlaylistItem(i);
        items.append({it->FN, it->T.Title, it->T.Duration});
    }
    QString error;
    return orvanta::saveM3UFile(AFileName, items, false, true, error);
}
