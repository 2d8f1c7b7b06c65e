#pragma once

// Playlist files of the main window's pages: reading a file into a page's playlist (the items are replaced
// only after the whole file was read, with an undo point), saving a page (written to a temporary file and
// renamed, with its ".state" companion), the recent-file list and the names the dialogs use. Main thread only.

#include <QString>
#include <QStringList>

class TPlaylist;
struct TPlaylistAddParams;

namespace orvanta {

constexpr int RecentPlaylistsMax = 9;

// Reads AFileName completely into a scratch playlist first; only when that succeeded the playlist gets an
// undo point and its items are replaced. The number of items read, or -1 (the playlist is then unchanged).
// With AReport the event log gets "Open playlist: " + the name as a system entry.
int ReplaceFromPlaylistFile(TPlaylist &APlaylist, const QString &AFileName, bool AReport);
// The same with the insertion's options (user folder for relative names, shuffle).
int ReplaceFromPlaylistFile(TPlaylist &APlaylist, const QString &AFileName, const TPlaylistAddParams &AParams,
                            bool AReport);

// Writes the playlist with its ".state" file, names relative to the playlist's folder where they share it,
// in UTF-8 for ".m3u8" and the ANSI code page for ".m3u". The old file stays whole when writing fails.
bool SavePagePlaylistFile(TPlaylist &APlaylist, const QString &AFileName, QString &AError);

// AFileName at the top of AHistory unless already listed (ignoring case; a listed entry keeps its place);
// at most RecentPlaylistsMax entries stay.
void AddToRecentPlaylists(QStringList &AHistory, const QString &AFileName);
// The File menu captions of the entries: "1. name" ...
QStringList RecentPlaylistCaptions(const QStringList &AHistory);

// The question before a page is emptied: ALangText, and " (name)" when the page has a file.
QString NewPlaylistQuestion(const QString &ALangText, const QString &AFileName);

// A name chosen in the save dialog: without an extension ".m3u8" is added.
QString SaveAsFileName(const QString &AChosen);

// A cart wall's file: the chosen name with its extension replaced by ".cart".
QString CartWallFileName(const QString &AChosen);

} // namespace orvanta
