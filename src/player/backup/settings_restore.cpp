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
    zip_t *zip = zip_open(QFile::encodeName(AFileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip)
        return QStringLiteral("%1 (archive)\r\n\r\n").arg(ZipErrorText(code));
    QString errors;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        QString error = AStage.Check(name);
        if (error.isEmpty() && !AStage.Skipped(name)) {
            if (name.endsWith(u'/') || name.endsWith(u'\\')) {
                error = AStage.AddFolder(name);
            } else if (zip_file_t *f = zip_fopen_index(zip, zip_uint64_t(i), 0)) {
                error = AStage.AddFile(name, [f](char *ABuffer, qint64 ASize) {
                    return qint64(zip_fread(f, ABuffer, zip_uint64_t(ASize)));
                });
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
            AProgress->Message(bpmPosition, int(i * 100 / count));
            QCoreApplication::processEvents();
        }
    }
    zip_close(zip);
    return errors;
}

void finishRestore(const QString &AErrors, const QString &AFailText, TStagedRestore &AStage,
                   IBackupProgress *AProgress, const TRestoreOptions &AOptions)
{
    QString errors = AErrors;
    if (errors.isEmpty())
        errors = AStage.Commit();
    AStage.Discard();
    if (AProgress)
        AProgress->Message(bpmComplete);
    if (!errors.isEmpty()) {
        MyMessageBox(AFailText.arg(errors.trimmed()) + QStringLiteral("\r\n\r\n") + UnchangedText,
                     QStringLiteral("Backup"), MB_ICONERROR);
        if (AProgress)
            AProgress->Message(bpmClose);
        return;
    }
    MyMessageBox(QStringLiteral("Settings backup restored successfully! ") + RestartText, Caption, MB_ICONINFORMATION);
    if (AOptions.Restart)
        AOptions.Restart();
    else
        RestartThroughGuard();
}

} // namespace

void SettingsBackupRestore(const QString &AFileName, const TRestoreOptions &AOptions)
{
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
        TStatsPause stats;
        errors = extractZip(AFileName, stage, progress.get());
    }
    finishRestore(errors, QStringLiteral("Some files can not be restored: %1"), stage, progress.get(), AOptions);
}

void RestoreSettingsWith7za(const QString &AFileName, const TRestoreOptions &AOptions)
{
    std::unique_ptr<IBackupProgress> progress = ShowBackupProgress(false);
    TStagedRestore stage(DataFolder);
    QString errors = stage.Error();
    int exitCode = 0;
    if (errors.isEmpty()) {
        TStatsPause stats;
        // Entry names are checked before anything is extracted.
        errors = Check7zEntries(AFileName, stage);
        std::unique_ptr<TProcessHandle> process;
        const QString osError =
            errors.isEmpty()
                ? StartProgram(QStringLiteral("7z"),
                               {QStringLiteral("x"), AFileName, QStringLiteral("-o") + stage.Folder(),
                                QStringLiteral("-y"), QStringLiteral("-r"), QStringLiteral("-aoa"),
                                QStringLiteral("-x!~tmp")},
                               &process)
                : QString();
        if (!osError.isEmpty()) {
            MyMessageBox(QStringLiteral("Unable to restore from backup. Error: %1").arg(osError), Caption, MB_ICONERROR);
            if (progress)
                progress->Message(bpmClose);
            return;
        }
        if (process) {
            process->Wait(-1);
            exitCode = process->ExitCode();
            if (exitCode == 0)
                errors = stage.AdoptExtracted();
        }
    }
    if (exitCode != 0) {
        errors = QStringLiteral("Unable to restore from backup. Error code: %1.").arg(exitCode);
        finishRestore(errors, QStringLiteral("%1"), stage, progress.get(), AOptions);
        return;
    }
    finishRestore(errors, QStringLiteral("Unable to restore from backup. Error: %1"), stage, progress.get(), AOptions);
}

void RestartThroughGuard()
{
    TerminateGuardProcess();
    const QString error = StartProgram(GuardProgramFileName(),
                                       {QStringLiteral("--restart"), QString::number(::getpid()),
                                        QCoreApplication::applicationFilePath()});
    if (!error.isEmpty())
        throw std::runtime_error(QStringLiteral("Cannot start %1: %2").arg(GuardProgramFileName(), error).toStdString());
    std::_Exit(0);
}

} // namespace orvanta
