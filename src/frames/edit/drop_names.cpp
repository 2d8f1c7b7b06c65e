/*
 * Builds and reads the private drag format for playlist rows, and filters the names dropped from
 * the desktop. The private payload is a QDataStream holding the process id, the source pointer as
 * an integer, and the name list. Reading checks the process id before handing back the pointer, so
 * a pointer written by another process is never returned. Absolute names also travel as file URLs,
 * which LocalFileNames reads back when the drop comes from elsewhere.
 */
#include "frames/edit/drop_names.h"

#include "core/items/ov_filetypes.h"
#include "core/util/mz_text.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDataStream>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace orvanta {

const char PlaylistRowsMimeType[] = "application/x-orvanta-playlist-rows";

namespace {
constexpr int MaxDroppedNameLength = 260;
} // namespace

std::unique_ptr<QMimeData> MakePlaylistRowsMime(const QStringList &ANames, const void *ASource)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The process id keeps a view of another running instance from being taken for one of ours.
    out << qint64(QCoreApplication::applicationPid()) << quint64(reinterpret_cast<quintptr>(ASource)) << ANames;
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(PlaylistRowsMimeType), bytes);
    QList<QUrl> urls;
    // Only names starting with "/" become file URLs; streams and other names travel in the private
    // data alone.
    for (const QString &n : ANames)
        if (n.startsWith(QLatin1Char('/')))
            urls << QUrl::fromLocalFile(n);
    if (!urls.isEmpty())
        data->setUrls(urls);
    return data;
}

bool ReadPlaylistRowsMime(const QMimeData &AData, QStringList &ANames, const void *&ASource)
{
    const QString type = QString::fromLatin1(PlaylistRowsMimeType);
    if (!AData.hasFormat(type))
        return false;
    QDataStream in(AData.data(type));
    qint64 pid = 0;
    quint64 source = 0;
    QStringList names;
    in >> pid >> source >> names;
    // A truncated or foreign payload leaves the stream status not Ok, so ANames and ASource are
    // untouched on every false return.
    if (in.status() != QDataStream::Ok || pid != QCoreApplication::applicationPid())
        return false;
    ANames = names;
    ASource = reinterpret_cast<const void *>(quintptr(source));
    return true;
}

void SortByFolderThenName(QStringList &ANames)
{
    QCollator folders;
    folders.setCaseSensitivity(Qt::CaseInsensitive);
    // stable_sort keeps the incoming order of names that compare equal.
    std::stable_sort(ANames.begin(), ANames.end(), [&folders](const QString &A, const QString &B) {
        const QFileInfo a(A), b(B);
        // Folders are compared through QFileInfo::path, so a bare name with no folder part has the
        // path "." and sorts among other such names.
        if (const int c = folders.compare(a.path(), b.path()); c != 0)
            return c < 0;
        return CompareStrLogical(a.fileName(), b.fileName()) < 0;
    });
}

QStringList DesktopDropNames(const QStringList &ANames)
{
    QStringList kept;
    for (const QString &n : ANames) {
        if (n.isEmpty() || n.size() > MaxDroppedNameLength)
            continue;
        const QFileInfo info(n);
        // The suffix gets its dot back before IsPlayableExt sees it; folders and M3U files pass
        // whatever their extension.
        if (info.exists() && (IsPlayableExt(QLatin1Char('.') + info.suffix()) || info.isDir() || IsM3UFile(n)))
            kept << n;
    }
    SortByFolderThenName(kept);
    return kept;
}

QStringList LocalFileNames(const QMimeData &AData)
{
    QStringList out;
    for (const QUrl &u : AData.urls())
        if (u.isLocalFile())
            out << u.toLocalFile();
    return out;
}

} // namespace orvanta
