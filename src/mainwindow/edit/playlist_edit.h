#pragma once

// The insertion and playlist-wide commands of the main window's Playlist menu, on the displayed playlist
// page's frame or its playlist. The window asks the rights and runs the dialogs; these do the edits.
// Main thread only.

#include "frames/edit/file_jobs.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class IPlaylistFrame;
class TPlaylist;

namespace orvanta {

// The lowest selected row (the first selected item of the list), -1 without a selection.
int FirstSelectedRow(const IPlaylistFrame &AFrame);

// An undo point, then AFiles after the first selected item (appended without a selection), each with
// ABroadcastTitle; the first new item joins the selection. The index of the first inserted item.
int InsertAfterSelected(IPlaylistFrame &AFrame, const QStringList &AFiles, const QString &ABroadcastTitle);
int InsertFileAfterSelected(IPlaylistFrame &AFrame, const QString &AFileName, const QString &ABroadcastTitle);

// Draws a number in 0 .. ACount - 1.
using TRandomIndex = std::function<int(int ACount)>;

// An undo point, then for every position i in order an exchange with a position drawn from the whole list
// (n draws of n), inside one update. Items keep their identity, so the playing item stays the current one.
void RandomizePlaylist(TPlaylist &APlaylist, const TRandomIndex &ARandom);

// Every item not played.
void ResetPlayedState(TPlaylist &APlaylist);

// The comment item made of a typed text.
QString CommentItemName(const QString &AText);

// "Copy to folder...": the file names of the selected rows in playlist order, numbered when every item of
// the playlist is selected.
struct TCopySelection
{
    QStringList Files;
    bool AddNumbers = false;
};
TCopySelection CopySelection(const TPlaylist &APlaylist, const QVector<int> &ASelectedRows);

} // namespace orvanta
