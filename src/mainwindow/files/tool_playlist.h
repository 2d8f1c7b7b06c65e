#pragma once

// WM_APP+0x69 from the playlist generator and the library tool: the tool has written a playlist file of its
// own in the data folder's Temp folder and asks the main window to put its tracks into the displayed
// playlist page. The message names no path: WParam picks one of the two fixed files, which is read as a
// playlist, never run. Main thread only.

#include <QString>

class IPlaylistFrame;

namespace orvanta {

// WParam 0: the generator's "Temp/LWTemp_000000.m3u8"; 1: the library tool's "Temp/TVTemp.m3u8"; any other
// value: empty (nothing is inserted).
QString ToolPlaylistFileName(qint64 AWParam);

// Where the tracks go, by LParam: 2 after the current track of the page's playlist (the end without one),
// 3 after the first selected item (the end without a selection; the last inserted item is then added to the
// selection and focused), 4 instead of the page's items (read first, replaced only when the read
// succeeded, with an undo point), anything else at the end. Relative names in the file are taken from
// AUserDir. The number of tracks inserted, -1 when the file cannot be read (nothing changes).
int AddToolPlaylist(IPlaylistFrame &AFrame, const QString &AFileName, qint64 ALParam, const QString &AUserDir);

} // namespace orvanta
