/*
 * Scans folders for playable files and copies files into a folder one at a time; both loops poll
 * an optional stop callback. CopyFilesJob names each target through CopyTargetName and copies it
 * with CopyFileExclusive. On failure it lets the Failed hook choose to abort, retry or skip; on
 * success it reports the source and target pair through Copied. An empty std::function in any hook
 * means no stop and no progress, and a failure is skipped.
 */
#include "frames/edit/file_jobs.h"

#include "core/items/ov_filetypes.h"
#include "core/util/mz_utils_msgbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace orvanta {

namespace {

// An empty stop callback means the job never stops early.
bool stopped(const std::function<bool()> &AStop)
{
    return AStop && AStop();
}

} // namespace

void ScanFolderFiles(const QString &AFolder, QStringList &AList, const std::function<bool()> &AStop,
                     const std::function<void(const QString &AFolder)> &AOnFolder)
{
    if (stopped(AStop))
        return;
    if (AOnFolder)
        AOnFolder(AFolder);
    // Hidden and system entries are listed too; "." and ".." are excluded, since following them
    // would make the recursion revisit folders.
    QDirIterator it(AFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (!stopped(AStop) && it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        if (entry.isDir()) {
            // The recursion passes on the same AStop and AOnFolder, so a stop ends every level.
            if (!entry.isSymLink())
                ScanFolderFiles(entry.filePath(), AList, AStop, AOnFolder);
        } else if (IsPlayableExt(QLatin1Char('.') + entry.suffix())) {
            AList << entry.filePath();
        }
    }
}

QString CopyTargetName(const QString &AFileName, int APosition, bool AAddNumbers)
{
    const QString name = QFileInfo(AFileName).fileName();
    // Position 7 gives "007. song.mp3" and 1234 gives "1234. song.mp3"; the source's folder is
    // dropped and only its file name is kept.
    return AAddNumbers ? QStringLiteral("%1. ").arg(APosition, 3, 10, QLatin1Char('0')) + name : name;
}

bool CopyFileExclusive(const QString &ASource, const QString &ATarget, QString &AError)
{
    QFile in(ASource);
    if (!in.open(QIODevice::ReadOnly)) {
        AError = in.errorString();
        return false;
    }
    QFile out(ATarget);
    // NewOnly makes the open fail when the target already exists, which is what keeps an existing
    // file from being overwritten.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        AError = QFileInfo::exists(ATarget) ? QStringLiteral("The file already exists.") : out.errorString();
        return false;
    }
    QByteArray block;
    bool ok = true;
    while (ok && !in.atEnd()) {
        // Copies in 1 MiB blocks; an empty read before atEnd counts as a failure, so a read error
        // cannot loop forever.
        block = in.read(1 << 20);
        ok = !block.isEmpty() && out.write(block) == block.size();
    }
    if (ok && in.error() == QFileDevice::NoError)
        ok = out.flush();
    if (!ok || in.error() != QFileDevice::NoError) {
        AError = in.error() != QFileDevice::NoError ? in.errorString() : out.errorString();
        out.close();
        out.remove(); // ours alone: it was created above
        return false;
    }
    out.close();
    // Permissions are copied after closing, and a failure to set them is not reported.
    out.setPermissions(in.permissions());
    return true;
}

int CopyFilesJob(const QStringList &AFiles, const QString &AFolder, bool AAddNumbers, const TCopyJobHooks &AHooks)
{
    int copied = 0;
    const auto count = AFiles.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Progress is reported before each file is tried: with 4 files the calls give 25, 50, 75
        // and 100.
        if (AHooks.Progress)
            AHooks.Progress(int((i + 1) * 100 / count));
        if (stopped(AHooks.Stop))
            break;
        const QString &source = AFiles[i];
        // The number is the source's place in AFiles (i + 1), so files that were skipped leave
        // gaps in the numbering.
        const QString target = QDir(AFolder).filePath(CopyTargetName(source, int(i + 1), AAddNumbers));
        QString error;
        bool retry = true;
        while (retry) {
            retry = false;
            if (CopyFileExclusive(source, target, error)) {
                ++copied;
                // A stop noticed right after a copy returns before Copied runs, so Copied is not
                // called for that copy.
                if (stopped(AHooks.Stop))
                    return copied;
                if (AHooks.Copied)
                    AHooks.Copied(source, target);
                break;
            }
            // Without a Failed hook, a failure is treated as IDIGNORE and skipped.
            const int answer = AHooks.Failed ? AHooks.Failed(source, error) : IDIGNORE;
            if (answer == IDABORT)
                return copied;
            // IDRETRY repeats the same source and target; any other answer moves on to the next
            // file.
            retry = answer == IDRETRY;
        }
    }
    return copied;
}

} // namespace orvanta
