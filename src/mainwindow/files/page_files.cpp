/*
 * Helpers for the main window's page files. A playlist file is loaded through a scratch playlist.
 * Also covered are saving, the recent list, and small name rules for the dialogs.
 */
#include "mainwindow/files/page_files.h"

#include "audio/playback/eventlog_hook.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/playlist_m3u.h"

#include <QFileInfo>

namespace orvanta {

int ReplaceFromPlaylistFile(TPlaylist &APlaylist, const QString &AFileName, bool AReport)
{
    return ReplaceFromPlaylistFile(APlaylist, AFileName, TPlaylistAddParams(), AReport);
}

int ReplaceFromPlaylistFile(TPlaylist &APlaylist, const QString &AFileName, const TPlaylistAddParams &AParams,
                            bool AReport)
{
    if (AReport)
        WriteLog(QStringLiteral("Open playlist: ") + AFileName, rtSystem);
    TPlaylistAddParams params = AParams;
    // Position is forced to -1 for the scratch list, whatever the caller passed.
    params.Position = -1;
    TPlaylist scratch;
    const int count = scratch.InsertTracks(AFileName, params);
    // A negative count means the read failed. Returning before AddUndo leaves the page and its
    // undo history untouched.
    if (count < 0)
        return -1;
    APlaylist.AddUndo();
    APlaylist.BeginUpdate();
    APlaylist.ClearPlaylist(cfAll);
    for (int i = 0; i < scratch.Count(); ++i)
        APlaylist.AddItem(scratch.GetPlaylistItem(i)->Clone());
    APlaylist.EndUpdate(false);
    APlaylist.SetLoadedFileName(AFileName);
    return count;
}

bool SavePagePlaylistFile(TPlaylist &APlaylist, const QString &AFileName, QString &AError)
{
    return SavePlaylistM3U(APlaylist, AFileName, false, true, false, true, AError);
}

void AddToRecentPlaylists(QStringList &AHistory, const QString &AFileName)
{
    if (AFileName.isEmpty())
        return;
    if (!AHistory.contains(AFileName, Qt::CaseInsensitive))
        AHistory.insert(0, AFileName);
    // Trimming at index RecentPlaylistsMax drops the oldest entries; with the limit at 9, a tenth
    // entry at index 9 goes.
    while (AHistory.size() > RecentPlaylistsMax)
        AHistory.removeAt(RecentPlaylistsMax);
}

QStringList RecentPlaylistCaptions(const QStringList &AHistory)
{
    QStringList out;
    for (int i = 0; i < AHistory.size() && i < RecentPlaylistsMax; ++i)
        out << QStringLiteral("%1. %2").arg(i + 1).arg(AHistory[i]);
    return out;
}

QString NewPlaylistQuestion(const QString &ALangText, const QString &AFileName)
{
    return AFileName.isEmpty() ? ALangText : ALangText + QStringLiteral(" (%1)").arg(AFileName);
}

QString SaveAsFileName(const QString &AChosen)
{
    // A name that already has any extension is kept as typed; for example, "list.txt" stays
    // "list.txt".
    if (AChosen.isEmpty() || !QFileInfo(AChosen).suffix().isEmpty())
        return AChosen;
    return AChosen + QStringLiteral(".m3u8");
}

QString CartWallFileName(const QString &AChosen)
{
    if (AChosen.isEmpty())
        return AChosen;
    const QFileInfo fi(AChosen);
    // The suffix and its dot are cut off, so "show.m3u8" becomes "show" and then "show.cart". A
    // name without a suffix is kept whole.
    const QString base = fi.suffix().isEmpty() ? AChosen : AChosen.left(AChosen.size() - fi.suffix().size() - 1);
    return base + QStringLiteral(".cart");
}

} // namespace orvanta
