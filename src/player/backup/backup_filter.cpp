/*
 * Picks the data-folder files a settings backup holds and checks archive entry names on restore.
 * ListSettingsBackupFiles walks the data folder recursively, keeps what IsFileInSettingsBackup
 * accepts and returns sorted relative paths. SafeEntryPath normalizes an entry name and refuses
 * one that could land outside the folder.
 */
#include "player/backup/backup_filter.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace orvanta {

bool IsFileInSettingsBackup(const QString &AFileName, const QString &ADataFolder)
{
    const QFileInfo info(AFileName);
    const QString name = info.fileName();
    // The folder is made relative to the data folder, compared case-insensitively: with data
    // "/d/", "/d/Log/a.txt" gives folder "Log/" and top "log", so it is left out; "/d/~tmp" gives
    // an empty folder and is left out too.
    QString folder = QDir::cleanPath(info.path()) + QLatin1Char('/');
    const QString data = QDir::cleanPath(ADataFolder) + QLatin1Char('/');
    const bool inData = folder.startsWith(data, Qt::CaseInsensitive);
    if (inData)
        folder = folder.mid(data.size());
    if (inData && folder.isEmpty()
        && (name == QLatin1String("~tmp") || name == QLatin1String("~tmp_ad") || name.endsWith(QLatin1String(".bak"))))
        return false;
    // Bug reports are left out in any folder, not only in the data folder.
    if (name.startsWith(QLatin1String("bugreport_")))
        return false;
    // Whole folder names: a "Logos" or "Templates" folder is settings, not a log or temporary folder.
    const QString top = folder.section(u'/', 0, 0).toLower();
    if (inData && (top == QLatin1String("temp") || top == QLatin1String("log") || top == QLatin1String("edgedata")))
        return false;
    // The track database files are left out wherever they lie.
    return name != QLatin1String("tracks.db") && name != QLatin1String("tracks.db-shm")
           && name != QLatin1String("tracks.db-wal");
}

QStringList ListSettingsBackupFiles(const QString &ADataFolder, const QString &AExclude)
{
    const QString data = QDir::cleanPath(ADataFolder) + QLatin1Char('/');
    const QString exclude = AExclude.isEmpty() ? QString() : QFileInfo(AExclude).absoluteFilePath();
    QStringList files;
    QDirIterator it(data, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == exclude || !IsFileInSettingsBackup(path, data))
            continue;
        // Cutting the data-folder prefix gives the relative name that becomes the archive entry.
        files << path.mid(data.size());
    }
    std::sort(files.begin(), files.end());
    return files;
}

QString SafeEntryPath(const QString &AEntryName)
{
    QString name = AEntryName;
    name.replace(u'\\', u'/');
    // A second character ":" marks a drive name such as "C:x" and is refused like an absolute
    // path.
    if (name.isEmpty() || name.startsWith(u'/') || (name.size() >= 2 && name.at(1) == u':'))
        return {};
    const bool folder = name.endsWith(u'/');
    // For example "a\./b/" becomes "a/./b/", then parts a, ., b, then a and b, and the result is
    // "a/b/"; "a/../b" contains ".." and gives an empty string.
    QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return {};
    return parts.join(u'/') + (folder ? QStringLiteral("/") : QString());
}

} // namespace orvanta
