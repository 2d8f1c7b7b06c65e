#include "mainwindow/edit/playlist_edit.h"

#include "audio/playlist/playlist.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/services/playlist_frame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace orvanta {

void RandomizePlaylist(TPlaylist &APlaylist, const TRandomIndex &ARandom)
{
    APlaylist.AddUndo();
    const int n = APlaylist.Count();
    APlaylist.BeginUpdate();
    for (int i = 0; i < n; ++i) {
        const int j = ARandom(n);
        if (j != i && j >= 0 && j < n)
            APlaylist.Exchange(j, i);
    }
    APlaylist.EndUpdate(n < 2);
}

void ResetPlayedState(TPlaylist &APlaylist)
{
    for (int i = 0; i < APlaylist.Count(); ++i)
        APlaylist.GetPlaylistItem(i)->Played = false;
    APlaylist.NotifyUpdated();
}

QString CommentItemName(const QString &AText)
{
    return AText + QStringLiteral(".comment");
}

TCopySelection CopySelection(const TPlaylist &APlaylist, const QVector<int> &ASelectedRows)
{
    TCopySelection out;
    for (int row : ASelectedRows)
        if (row >= 0 && row < APlaylist.Count())
            out.Files << APlaylist.GetPlaylistItem(row)->FN;
    out.AddNumbers = APlaylist.Count() > 0 && out.Files.size() == APlaylist.Count();
    return out;
}

QString CopyTargetName(const QString &AFileName, int APosition, bool AAddNumbers)
{
    const QString name = QFileInfo(AFileName).fileName();
    return AAddNumbers ? QStringLiteral("%1. ").arg(APosition, 3, 10, QLatin1Char('0')) + name : name;
}

int CopyFilesToFolder(const QStringList &AFiles, const QString &AFolder, bool AAddNumbers,
                      const std::function<int(const QString &AFile, const QString &AError)> &AOnError)
{
    int copied = 0;
    for (int i = 0; i < AFiles.size(); ++i) {
        const QString target = QDir(AFolder).filePath(CopyTargetName(AFiles[i], i + 1, AAddNumbers));
        for (;;) {
            QString error;
            QFile src(AFiles[i]);
            if (QFileInfo(target).exists() && QFileInfo(target).canonicalFilePath() == QFileInfo(AFiles[i]).canonicalFilePath())
                error = QStringLiteral("The file would be copied onto itself.");
            else if (QFileInfo::exists(target) && !QFile::remove(target))
                error = QStringLiteral("The existing copy cannot be replaced.");
            else if (!src.copy(target))
                error = src.errorString();
            if (error.isEmpty()) {
                ++copied;
                break;
            }
            const int answer = AOnError ? AOnError(AFiles[i], error) : IDIGNORE;
            if (answer == IDABORT)
                return copied;
            if (answer != IDRETRY)
                break;
        }
    }
    return copied;
}

} // namespace orvanta

#include "core/items/ov_filetypes.h"

namespace orvanta {

QStringList ScanPlayableFiles(const QString &AFolder)
{
    QStringList out;
    const QFileInfoList entries = QDir(AFolder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &e : entries) {
        if (e.isSymLink() && e.isDir())
            continue; // a link back up would never end
        if (e.isDir())
            out << ScanPlayableFiles(e.absoluteFilePath());
        else if (IsPlayableExt(QLatin1Char('.') + e.suffix()))
            out << e.absoluteFilePath();
    }
    return out;
}

} // namespace orvanta
