#pragma once

// Item commands of the playlist view's menu that change only the playlist.

#include <QString>
#include <QVector>

class TPlaylist;
class TPlaylistItem;

namespace orvanta::playlistview {

// The playlist-file item at ARow gives way to the file's items, with its broadcast title and scheduled mark,
// in one update. The count inserted; the item is gone also when the file could not be read (-1).
int ExpandPlaylistItem(TPlaylist &APlaylist, int ARow);

// The rows' cue, fade and mix overrides back to unset and their level to 0.
void RemoveCustomCrossfade(TPlaylist &APlaylist, const QVector<int> &ARows);

// The file a rating or file-type change goes to: the item's own, or for a track-list item the track on air
// (when it is the player's current item) or the one its source picked; empty when the source has none.
QString ItemTrackFile(const TPlaylist &APlaylist, int ARow);

// Each row's file gets ARating (0 to 10) in its stored information, which alone is written back; the rows'
// information is read again. The number of files written.
int SetItemsRating(TPlaylist &APlaylist, const QVector<int> &ARows, int ARating);
// The same with the file-type identifier (empty: the default type, "Music").
int SetItemsIdentifier(TPlaylist &APlaylist, const QVector<int> &ARows, const QString &AIdentifier);

// Moves AFrom to ATo on the same disk, never over an existing file. Empty on success, else the system's
// reason.
QString RenameFileNoReplace(const QString &AFrom, const QString &ATo);

enum class TRenameResult { Same, Renamed, ListOnly, Failed };
// The input box's answer for a file item: the file is renamed when it exists (the item follows it), else
// only the item takes the name (its title too, its broadcast title is cleared). An unchanged name does
// nothing; a failure leaves the item as it was, with the reason in AError.
TRenameResult RenameItemFile(TPlaylistItem &AItem, const QString &ANewName, QString *AError = nullptr);

} // namespace orvanta::playlistview
