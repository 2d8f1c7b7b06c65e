#pragma once

// The names a drop brings to a playlist view: the rows dragged out of another view (their own data
// format), and the files and folders from the desktop. Main thread only.

#include <QStringList>

#include <memory>

class QMimeData;

namespace orvanta {

// The format of rows dragged out of a playlist view: the file names in row order and the view they came from.
extern const char PlaylistRowsMimeType[];

// What a view's drag carries: ANames (also as local file addresses, for other programs and the cart wall)
// and ASource, which identifies the view within this process.
std::unique_ptr<QMimeData> MakePlaylistRowsMime(const QStringList &ANames, const void *ASource);
// False when AData holds no rows of a view of this process. ASource gets the view's identity.
bool ReadPlaylistRowsMime(const QMimeData &AData, QStringList &ANames, const void *&ASource);

// Folders compared ignoring case in the user's locale, then the names within a folder in natural order
// ("2.mp3" before "10.mp3").
void SortByFolderThenName(QStringList &ANames);

// The desktop's dropped names a playlist takes: existing playable files, folders and M3U playlists; names
// longer than 260 characters and everything else skipped. Sorted as above.
QStringList DesktopDropNames(const QStringList &ANames);
// The local file names of AData's addresses (none when it has none).
QStringList LocalFileNames(const QMimeData &AData);

} // namespace orvanta
