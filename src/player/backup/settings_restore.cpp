/*
 * Restores the data folder from a ZIP or 7z settings archive in stages: a TStagedRestore receives
 * every entry, and Commit moves them over the data folder only when all entries succeeded. ZIP
 * archives are read entry by entry through libzip with a percentage bar. 7z archives first have
 * their entry names checked from a listing, then are extracted by the 7z program and adopted from
 * the staging folder. Both paths end in finishRestore, which removes the staging folder and then
 * either reports the failure or restarts.
 */
#include "player/backup/settings_backup.h"

#include "core/settings/com_datafolder.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_utils_process.h"
#include "player/backup/backup_common.h"
#include "player/backup/backup_progress.h"
#include "player/backup/staged_restore.h"
#include "player/core/guard_process.h"

#include <QCoreApplication>
#include <QFile>

#include <zip.h>

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace orvanta {

namespace {

const QString RestartText = QStringLiteral("Click OK to restart Orvanta.");
const QString UnchangedText = QStringLiteral("The settings were left as they were.");
const QString Caption = QStringLiteral("Settings backup/restore");

// The entries of a ZIP archive extracted into AStage; the errors, one "%s (%s)" and a blank line each.
QString extractZip(const QString &AFileName, TStagedRestore &AStage, IBackupProgress *AProgress)
{
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(AFileName).constData(), ZIP_RDONLY, &code);
    if (!zip)
        return QStringLiteral("%1 (archive)\r\n\r\n").arg(ZipErrorText(code));
    QString errors;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // ZIP_FL_ENC_GUESS lets libzip decide the name's encoding, and the name is then read as
        // UTF-8.
        const QString name = QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        QString error = AStage.Check(name);
        // Skipped entries (a top-level "~tmp") give neither a file nor an error.
        if (error.isEmpty() && !AStage.Skipped(name)) {
            // A trailing separator of either kind marks a folder entry.
            if (name.endsWith(u'/') || name.endsWith(u'\\')) {
                error = AStage.AddFolder(name);
            } else if (zip_file_t *f = zip_fopen_index(zip, zip_uint64_t(i), 0)) {
                error = AStage.AddFile(name, [f](char *ABuffer, qint64 ASize) {
                    return qint64(zip_fread(f, ABuffer, zip_uint64_t(ASize)));
                });
                // When the entry's own stream failed, libzip's text replaces AddFile's more
                // general one.
                if (!error.isEmpty() && zip_error_code_zip(zip_file_get_error(f)) != ZIP_ER_OK)
                    error = QString::fromUtf8(zip_file_strerror(f));
                zip_fclose(f);
            } else {
                error = QString::fromUtf8(zip_strerror(zip));
            }
        }
        if (!error.isEmpty())
            errors += QStringLiteral("%1: %2 (entry)\r\n\r\n").arg(name, error);
        if (AProgress) {
            // count is at least 1 inside the loop, so the division is safe; entry 3 of 8 shows 37.
            // processEvents lets the window repaint during the loop.
            AProgress->Message(bpmPosition, int(i * 100 / count));
            QCoreApplication::processEvents();
        }
    }
    // The archive was opened read-only, so closing it writes nothing.
    zip_close(zip);
    return errors;
}

// AFailure: the message when the restore failed (nothing was changed), empty on success (then the restart).
void finishRestore(const QString &AFailure, const QString &AFailCaption, TStagedRestore &AStage,
                   IBackupProgress *AProgress, const TRestoreOptions &AOptions)
{
    // The staging folder is removed before the restart, because std::_Exit in RestartThroughGuard
    // runs no destructors that would remove it.
    AStage.Discard();
    if (AProgress)
        AProgress->Message(bpmComplete);
    if (!AFailure.isEmpty()) {
        MyMessageBox(AFailure + QStringLiteral("\r\n\r\n") + UnchangedText, AFailCaption, MB_ICONERROR);
        if (AProgress)
            AProgress->Message(bpmClose);
        return;
    }
    MyMessageBox(QStringLiteral("Settings backup restored successfully! ") + RestartText, Caption, MB_ICONINFORMATION);
    // A Restart option, as a test sets, takes the place of the guard restart.
    if (AOptions.Restart)
        AOptions.Restart();
    else
        RestartThroughGuard();
}

} // namespace

void SettingsBackupRestore(const QString &AFileName, const TRestoreOptions &AOptions)
{
    // The extension is compared in lower case, so ".7Z" also goes to 7z.
    if (AFileName.toLower().endsWith(QLatin1String(".7z")))
        RestoreSettingsWith7za(AFileName, AOptions);
    else
        RestoreSettingsFromZip(AFileName, AOptions);
}

void RestoreSettingsFromZip(const QString &AFileName, const TRestoreOptions &AOptions)
{
    std::unique_ptr<IBackupProgress> progress = ShowBackupProgress(true);
    TStagedRestore stage(DataFolder);
    QString errors = stage.Error();
    if (errors.isEmpty()) {
        TStatsPause stats; // its database file may be among the files replaced
        errors = extractZip(AFileName, stage, progress.get());
        // Commit runs only when every entry was staged, so a partial archive changes nothing.
        if (errors.isEmpty())
            errors = stage.Commit();
    }
    // trimmed drops the blank lines that end each collected error.
    finishRestore(errors.isEmpty() ? QString() : QStringLiteral("Some files can not be restored: ") + errors.trimmed(),
                  QStringLiteral("Backup"), stage, progress.get(), AOptions);
}

void RestoreSettingsWith7za(const QString &AFileName, const TRestoreOptions &AOptions)
{
    // false asks for a running marquee, since the external extractor reports no percentage here.
    std::unique_ptr<IBackupProgress> progress = ShowBackupProgress(false);
    TStagedRestore stage(DataFolder);
    QString errors = stage.Error();
    QString osError;
    int exitCode = 0;
    if (errors.isEmpty()) {
        TStatsPause stats;
        // Entry names are checked before anything is extracted.
        errors = Check7zEntries(AFileName, stage);
        std::unique_ptr<TProcessHandle> process;
        if (errors.isEmpty())
            osError = StartProgram(QStringLiteral("7z"),
                                   {QStringLiteral("x"), AFileName, QStringLiteral("-o") + stage.Folder(),
                                    QStringLiteral("-y"), QStringLiteral("-r"), QStringLiteral("-aoa"),
                                    QStringLiteral("-x!~tmp")},
                                   &process);
        if (process) {
            process->Wait(-1);
            exitCode = process->ExitCode();
            // AdoptExtracted refuses the links and special files that 7z may have created, before
            // anything reaches the data folder.
            if (exitCode == 0)
                errors = stage.AdoptExtracted();
            if (exitCode == 0 && errors.isEmpty())
                errors = stage.Commit();
        }
    }
    QString failure;
    // A failure to start comes first, then a non-zero exit code, then the collected entry errors.
    if (!osError.isEmpty())
        failure = QStringLiteral("Unable to restore from backup. Error: %1").arg(osError);
    else if (exitCode != 0)
        failure = QStringLiteral("Unable to restore from backup. Error code: %1.").arg(exitCode);
    else if (!errors.isEmpty())
        failure = QStringLiteral("Unable to restore from backup. Error: %1").arg(errors.trimmed());
    finishRestore(failure, Caption, stage, progress.get(), AOptions);
}

void RestartThroughGuard()
{
    const QString error = StartRestartGuard();
    if (!error.isEmpty())
        throw std::runtime_error(QStringLiteral("Cannot start %1: %2").arg(GuardProgramFileName(), error).toStdString());
    // std::_Exit ends the process without destructors or exit handlers, so nothing written during
    // shutdown can overwrite the restored files.
    std::_Exit(0);
}

} // namespace orvanta
