#include "mainwindow/files/tool_playlist.h"

#include "audio/playlist/playlist.h"
#include "core/settings/com_datafolder.h"
#include "services/frames/playlist_frame.h"
#include "mainwindow/edit/playlist_edit.h"
#include "mainwindow/files/page_files.h"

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
    TPlaylistAddParams params;
    // The insertion reads a name with one leading separator as relative to UserDir (a Windows rule), which
    // would misplace an absolute path here.
    if (!QDir::isAbsolutePath(AFileName))
        params.UserDir = AUserDir;
    if (ALParam == 4) {
        const int count = ReplaceFromPlaylistFile(*pl, AFileName, params, false);
        AFrame.RepaintTree();
        return count;
    }
    if (ALParam == 2) {
        const int cur = pl->CurrentTrack() ? pl->CurrentTrackIndex() : -1;
        params.Position = cur >= 0 ? cur + 1 : -1;
    } else if (ALParam == 3) {
        const int first = FirstSelectedRow(AFrame);
        params.Position = first >= 0 ? first + 1 : -1;
    }
    const int count = pl->InsertTracks(AFileName, params);
    if (ALParam == 3 && params.Position >= 0 && count > 0) {
        const int last = params.Position + count - 1;
        if (last < pl->Count())
            AFrame.AddToSelection(last);
    }
    AFrame.RepaintTree();
    return count;
}

} // namespace orvanta
