/*
 * Resolves the tool message's WParam to one of two fixed temporary playlist files and inserts that
 * file into the displayed page, at a place chosen by LParam. A page without a playlist, or an
 * empty file name, inserts nothing and returns 0.
 */
#include "mainwindow/files/tool_playlist.h"

#include "audio/playlist/playlist.h"
#include "core/settings/com_datafolder.h"
#include "frames/edit/playlist_editing.h"
#include "mainwindow/files/page_files.h"
#include "services/frames/playlist_frame.h"

#include <QDir>

namespace orvanta {

QString ToolPlaylistFileName(qint64 AWParam)
{
    if (AWParam == 0)
        return GetGeneratorPlaylistFileName(0);
    if (AWParam == 1)
        return GetLibraryToolPlaylistFileName();
    return QString();
}

int AddToolPlaylist(IPlaylistFrame &AFrame, const QString &AFileName, qint64 ALParam, const QString &AUserDir)
{
    TPlaylist *pl = AFrame.Playlist();
    if (!pl || AFileName.isEmpty())
        return 0;
    // The insertion reads a name with one leading separator as relative to UserDir (a Windows rule), which
    // would misplace an absolute path here.
    const QString userDir = QDir::isAbsolutePath(AFileName) ? QString() : AUserDir;
    if (ALParam == 4) {
        TPlaylistAddParams params;
        params.UserDir = userDir;
        const int count = ReplaceFromPlaylistFile(*pl, AFileName, params, false);
        AFrame.RepaintTree();
        return count;
    }
    // LParam 2 and 3 map to their own places, and every other value apart from 4 appends. Only 3
    // asks the editor to select what it inserts.
    const TFilePlace place = ALParam == 2 ? TFilePlace::AfterCurrent
                             : ALParam == 3 ? TFilePlace::AfterSelected
                                            : TFilePlace::End;
    return TPlaylistEditing(AFrame).InsertPlaylistFile(AFileName, place, userDir, ALParam == 3);
}

} // namespace orvanta
