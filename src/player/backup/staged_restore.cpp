/*
 * Stages a restore inside a temporary folder under the data folder's Temp. New files go to its
 * "new" subfolder, either written through AddFile or found there after an outside extractor
 * through AdoptExtracted, and each relative path is recorded in FFiles. Commit moves each recorded
 * file into the data folder, putting replaced files aside under "old", and undoes every move at
 * the first failure. Discard, like destruction, deletes the temporary folder with whatever it
 * still holds.
 */
#include "player/backup/staged_restore.h"

#include "player/backup/backup_filter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orvanta {

namespace {

QString systemError()
{
    // errno is read right after the failing rename, before another call can change it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool moveFile(const QString &AFrom, const QString &ATo)
{
    // The target's parent folders are made first, so a nested relative path can be renamed into
    // place; std::rename moves without copying.
    QDir().mkpath(QFileInfo(ATo).path());
    return std::rename(QFile::encodeName(AFrom).constData(), QFile::encodeName(ATo).constData()) == 0;
}

} // namespace

TStagedRestore::TStagedRestore(const QString &ADataFolder) : FData(QDir::cleanPath(ADataFolder) + QLatin1Char('/'))
{
    // Temp is created first, since the template's parent must exist for QTemporaryDir.
    QDir().mkpath(FData + QStringLiteral("Temp"));
    // QTemporaryDir replaces the XXXXXX with random characters, so several restores never share a
    // folder.
    FDir = std::make_unique<QTemporaryDir>(FData + QStringLiteral("Temp/restore-XXXXXX"));
    // A failure is kept in FError and Folder() then returns empty; callers check Error() before
    // staging anything.
    if (!FDir->isValid())
        FError = QStringLiteral("Cannot create a staging folder in %1: %2 (folder)\r\n\r\n")
                     .arg(FData + QStringLiteral("Temp"), FDir->errorString());
    else
        QDir().mkpath(Folder());
}

TStagedRestore::~TStagedRestore() = default;

QString TStagedRestore::Folder() const
{
    return FDir && FDir->isValid() ? FDir->path() + QStringLiteral("/new") : QString();
}

QString TStagedRestore::Check(const QString &AEntryName)
{
    return SafeEntryPath(AEntryName).isEmpty() ? QStringLiteral("refused, the name leads outside the data folder")
                                               : QString();
}

bool TStagedRestore::Skipped(const QString &AEntryName)
{
    // Only a top-level "~tmp" is skipped; "sub/~tmp" is restored.
    return SafeEntryPath(AEntryName) == QLatin1String("~tmp");
}

QString TStagedRestore::AddFolder(const QString &AEntryName)
{
    const QString path = Folder() + QLatin1Char('/') + SafeEntryPath(AEntryName);
    return QDir().mkpath(path) ? QString() : QStringLiteral("cannot create folder %1").arg(path);
}

QString TStagedRestore::AddFile(const QString &AEntryName,
                                const std::function<qint64(char *ABuffer, qint64 ASize)> &ARead)
{
    const QString rel = SafeEntryPath(AEntryName);
    const QString path = Folder() + QLatin1Char('/') + rel;
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    // Settings may hold passwords: a new file is readable by its owner only; one replaced keeps its rights.
    const QFileInfo old(FData + rel);
    // A file that replaces one keeps that file's rights; a new one gets owner read and write only.
    const QFileDevice::Permissions rights =
        old.exists() ? old.permissions() : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || !out.setPermissions(rights))
        return out.errorString();
    // The entry is copied in 64 KiB chunks: a negative count is a read error, zero is its end.
    char buffer[65536];
    for (;;) {
        const qint64 n = ARead(buffer, qint64(sizeof buffer));
        if (n < 0)
            return QStringLiteral("cannot read the entry");
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return out.errorString();
    }
    if (!out.flush())
        return out.errorString();
    // An entry name seen twice overwrites its staged file and is listed once.
    if (!FFiles.contains(rel))
        FFiles << rel;
    return {};
}

QString TStagedRestore::AdoptExtracted()
{
    QString errors;
    const QString root = Folder() + QLatin1Char('/');
    // The iterator follows no links, so a link planted by the extractor is reported by itself
    // rather than walked into.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString rel = path.mid(root.size());
        // Folders pass without being listed, because Commit creates the parents of each file it
        // moves.
        if (info.isSymLink() || (!info.isFile() && !info.isDir()))
            errors += QStringLiteral("%1: refused, a link or special file (entry)\r\n\r\n").arg(rel);
        else if (info.isFile())
            FFiles << rel;
    }
    return errors;
}

QString TStagedRestore::Commit()
{
    // Files put aside keep their relative paths under "old", so they can be moved back to the same
    // names.
    const QString oldRoot = FDir->path() + QStringLiteral("/old/");
    const QString newRoot = Folder() + QLatin1Char('/');
    QStringList moved;  // old files put aside
    QStringList placed; // new files in place
    QString error;
    for (const QString &rel : FFiles) {
        const QString target = FData + rel;
        const QFileInfo info(target);
        // A real folder at the target is refused; a link to a folder is put aside like a file.
        if (info.isDir() && !info.isSymLink()) {
            error = QStringLiteral("%1: a folder of that name exists (entry)").arg(rel);
            break;
        }
        // isSymLink is checked too, since exists() follows a link and is false for a broken one.
        if (info.exists() || info.isSymLink()) {
            if (!moveFile(target, oldRoot + rel)) {
                error = QStringLiteral("%1: %2 (file)").arg(rel, systemError());
                break;
            }
            moved << rel;
        }
        if (!moveFile(newRoot + rel, target)) {
            error = QStringLiteral("%1: %2 (file)").arg(rel, systemError());
            break;
        }
        placed << rel;
    }
    if (error.isEmpty())
        return {};
    // Put the data folder back as it was.
    for (const QString &rel : placed)
        QFile::remove(FData + rel);
    for (const QString &rel : moved)
        moveFile(oldRoot + rel, FData + rel);
    return error + QStringLiteral("\r\n\r\n");
}

void TStagedRestore::Discard()
{
    // Dropping the QTemporaryDir deletes the whole staging folder, including "new" and the
    // replaced files under "old".
    FDir.reset();
}

QString Check7zEntries(const QString &AArchive, const TStagedRestore &)
{
    QProcess lister;
    // "-slt" prints each entry's properties on separate lines, and "-ba" leaves out the header
    // text; the listing gets up to 60 seconds.
    lister.start(QStringLiteral("7z"), {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-ba"), AArchive});
    if (!lister.waitForFinished(60000) || lister.exitStatus() != QProcess::NormalExit || lister.exitCode() != 0) {
        lister.kill();
        lister.waitForFinished(1000);
        // A program that never started reports QProcess's text; otherwise the listing's standard
        // error gives the reason.
        const QString why = lister.error() == QProcess::FailedToStart
                                ? lister.errorString()
                                : QString::fromLocal8Bit(lister.readAllStandardError()).trimmed();
        return QStringLiteral("Cannot list %1: %2 (archive)\r\n\r\n").arg(AArchive, why);
    }
    QString errors;
    const QStringList lines = QString::fromUtf8(lister.readAllStandardOutput()).split(u'\n');
    for (QString line : lines) {
        line.remove(u'\r');
        // Only "Path = " lines carry names: "Path = a/b.txt" gives "a/b.txt", which faces the same
        // check as a ZIP entry.
        if (!line.startsWith(QLatin1String("Path = ")))
            continue;
        const QString name = line.mid(7);
        if (const QString why = TStagedRestore::Check(name); !why.isEmpty())
            errors += QStringLiteral("%1: %2 (entry)\r\n\r\n").arg(name, why);
    }
    return errors;
}

} // namespace orvanta
