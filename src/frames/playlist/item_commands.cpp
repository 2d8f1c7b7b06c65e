#include "frames/playlist/item_commands.h"

#include "audio/playlist/playlist.h"

namespace orvanta::playlistview {

int ExpandPlaylistItem(TPlaylist &APlaylist, int ARow)
{
    if (ARow < 0 || ARow >= APlaylist.Count())
        return -1;
    const TPlaylistItem *item = APlaylist.GetPlaylistItem(ARow);
    TPlaylistAddParams params;
    params.Position = ARow;
    params.BroadcastTitle = item->BroadcastTitle;
    params.Scheduled = item->Scheduled;
    const QString name = item->FN;
    APlaylist.BeginUpdate();
    APlaylist.Remove(item);
    const int count = APlaylist.InsertTracks(name, params);
    APlaylist.EndUpdate(false);
    return count;
}

void RemoveCustomCrossfade(TPlaylist &APlaylist, const QVector<int> &ARows)
{
    for (int row : ARows) {
        if (row < 0 || row >= APlaylist.Count())
            continue;
        TPlaylistItem &it = *APlaylist.GetPlaylistItem(row);
        it.CueOut = it.CueIn = it.FadeIn = it.FadeOut = it.Mix = -1;
        it.Level = 0;
    }
}

} // namespace orvanta::playlistview
