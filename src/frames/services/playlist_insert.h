#pragma once

// Files put into a playlist view after its selection, as the playlist menu and the library pages do it.
// Main thread only.

#include <QString>
#include <QStringList>

class IPlaylistFrame;

namespace orvanta {

// The lowest selected row (the first selected item of the list), -1 without a selection.
int FirstSelectedRow(const IPlaylistFrame &AFrame);

// An undo point, then AFiles after the first selected item (appended without a selection), each with
// ABroadcastTitle. The index of the first inserted item.
int InsertAfterSelected(IPlaylistFrame &AFrame, const QStringList &AFiles, const QString &ABroadcastTitle);
int InsertFileAfterSelected(IPlaylistFrame &AFrame, const QString &AFileName, const QString &ABroadcastTitle);

} // namespace orvanta
