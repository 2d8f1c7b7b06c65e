#pragma once

// The insertion and playlist-wide commands of the main window's Playlist menu, on the displayed playlist
// page's frame or its playlist. The window asks the rights and runs the dialogs; these do the edits.
// Main thread only.

#include "frames/services/playlist_insert.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class IPlaylistFrame;
class TPlaylist;

namespace orvanta {

// Draws a number in 0 .. ACount - 1.
using TRandomIndex = std::function<int(int ACount)>;

// An undo point, then for every position i in order an exchange with a position drawn from the whole list
// (n draws of n), inside one update. Items keep their identity, so the playing item stays the current one.
void RandomizePlaylist(TPlaylist &APlaylist, const TRandomIndex &ARandom);

// Every item not played.
void ResetPlayedState(TPlaylist &APlaylist);

// The comment item made of a typed text.
QString CommentItemName(const QString &AText);

// "Copy to folder...": the file names of the selected rows in selection order, numbered when every item of
// the playlist is selected.
struct TCopySelection
{
    QStringList Files;
    bool AddNumbers = false;
};
TCopySelection CopySelection(const TPlaylist &APlaylist, const QVector<int> &ASelectedRows);

// The name a copy gets in the target folder: with AAddNumbers its position in the list (from 1) as three
// digits, a point and a blank before the file's name.
QString CopyTargetName(const QString &AFileName, int APosition, bool AAddNumbers);

// Copies AFiles into AFolder. AOnError is asked for each failing copy with the file and the error text and
// answers IDABORT (stop), IDRETRY or IDIGNORE (go on with the next file). The number of files copied.
int CopyFilesToFolder(const QStringList &AFiles, const QString &AFolder, bool AAddNumbers,
                      const std::function<int(const QString &AFile, const QString &AError)> &AOnError);

} // namespace orvanta

namespace orvanta {

// The playable files of AFolder and its subfolders, depth first, in name order within each folder.
QStringList ScanPlayableFiles(const QString &AFolder);

} // namespace orvanta
