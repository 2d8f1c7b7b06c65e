#pragma once

// Item commands of the playlist view's menu that change only the playlist.

#include <QVector>

class TPlaylist;

namespace orvanta::playlistview {

// The playlist-file item at ARow gives way to the file's items, with its broadcast title and scheduled mark,
// in one update. The count inserted; the item is gone also when the file could not be read (-1).
int ExpandPlaylistItem(TPlaylist &APlaylist, int ARow);

// The rows' cue, fade and mix overrides back to unset and their level to 0.
void RemoveCustomCrossfade(TPlaylist &APlaylist, const QVector<int> &ARows);

} // namespace orvanta::playlistview
