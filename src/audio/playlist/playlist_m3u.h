#pragma once

#include <QString>
#include <QVector>

#include "audio/playlist/m3u.h"

class TPlaylist;

// The items of a playlist as they are saved to a playlist file: all of them, or with ARestOfShow only
// those after the current track. The title is the broadcast title, a pause item's own text, nothing for a
// stream, else the display title.
QVector<orvanta::M3UWriteItem> PlaylistM3UItems(TPlaylist &APlaylist, bool ARestOfShow);

// Saves the playlist as M3U/M3U8 (and, with AWithState, the ".state" file of the written items). False with
// the message "Error saving playlist [...] ..." in AError when the file cannot be written.
bool SavePlaylistM3U(TPlaylist &APlaylist, const QString &AFileName, bool ARestOfShow, bool ARelative, bool AUtf8,
                     bool AWithState, QString &AError);
