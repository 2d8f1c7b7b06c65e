#include "player/backup/settings_backup.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/backup/backup_common.h"
#include "player/backup/backup_filter.h"
#include "player/backup/backup_progress.h"
#include "player/core/worker_report.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <zip.h>

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {

namespace {

// Opened now, so that an unreadable file is left out here instead of failing the whole archive when it is
// written; a pipe or device is never opened.
QString checkReadable(const QString &APath)
{
    const QByteArray path = QFile::encodeName(APath);
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(strerror(errno));
    struct stat st{};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular ? QString() : QStringLiteral("not a regular file");
}

// libzip writes an archive to "<name>.XXXXXX" (mkstemp's six letters and digits) and renames it when done.
bool isZipTempOf(const QString &AName, const QString &ABase)
{
    if (AName.size() != ABase.size() + 7 || !AName.startsWith(ABase) || AName.at(ABase.size()) != u'.')
        return false;
    for (qsizetype i = ABase.size() + 1; i < AName.size(); ++i) {
        const char16_t c = AName.at(i).unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

// Regular files only: a link or folder of that shape is not ours.
void removeZipTemps(const QString &AFolder, const std::function<bool(const QString &)> &AMatches)
{
    const QDir dir(AFolder);
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks))
        if (AMatches(fi.fileName()))
            QFile::remove(fi.absoluteFilePath());
}

void progressCallback(zip_t *, double AProgress, void *AUser)
{
    static_cast<std::atomic<int> *>(AUser)->store(int(AProgress * 100), std::memory_order_relaxed);
}

// zip_close compresses every file: it runs on a worker while the main thread keeps handling its events
// (remote requests, timers, the progress window); the caller still gets the result in order.
int closeOnWorker(zip_t *AZip, IBackupProgress *AProgress)
{
    std::atomic<int> percent{-1};
    if (AProgress)
        zip_register_progress_callback_with_state(AZip, 0.01, progressCallback, nullptr, &percent);
    int rc = 0;
    std::unique_ptr<QThread> worker(QThread::create([AZip, &rc] { rc = zip_close(AZip); }));
    worker->setObjectName(QStringLiteral("SettingsBackup"));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer tick;
    int shown = -1;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const int p = percent.load(std::memory_order_relaxed);
        if (AProgress && p != shown) {
            shown = p;
            AProgress->Message(bpmPosition, p);
        }
    });
    tick.start(50);
    worker->start();
    loop.exec();
    // A program quitting meanwhile ends the loop early: the archive is still finished whole.
    worker->wait();
    return rc;
}

} // namespace

QString SettingsBackupFolder()
{
    if (Profile && !Profile->SettingsBackupPath.isEmpty())
        return Profile->SettingsBackupPath;
    return DataFolder + QStringLiteral("Backup");
}

void RemoveBackupLeftovers(const QString &AFolder)
{
    if (AFolder.isEmpty())
        return;
    removeZipTemps(AFolder, [](const QString &AName) {
        const qsizetype zip = AName.lastIndexOf(QLatin1String(".zip."), -1, Qt::CaseInsensitive);
        return zip > 0 && isZipTempOf(AName, AName.left(zip + 4));
    });
}

void ReportBackupError(const QString &AText, bool ASilent, bool AWarning)
{
    QString text = QStringLiteral("Backup error: ") + AText;
    if (!ASilent) {
        MyMessageBox(text, QStringLiteral("Backup"), AWarning ? MB_ICONWARNING : MB_OK);
        return;
    }
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    ReportErrorLine(text);
}

TBackupResult SettingsBackupCreate(const QString &AFileName, bool ASilent)
{
    TBackupResult result;
    // The main thread serves events while an archive is written; a second backup meanwhile is refused.
    static bool running = false;
    if (running) {
        result.Error = QStringLiteral("Unable to save backup. Error: another backup is being written");
        ReportBackupError(result.Error, ASilent, false);
        return result;
    }
    running = true;
    const auto done = qScopeGuard([] { running = false; });
    std::unique_ptr<IBackupProgress> progress = ASilent ? nullptr : ShowBackupProgress(true);
    auto fail = [&](const QString &AText) {
        result.Error = QStringLiteral("Unable to save backup. Error: %1").arg(AText);
        ReportBackupError(result.Error, ASilent, false);
        if (progress)
            progress->Message(bpmClose);
        return result;
    };
    QString errors;
    {
        // A backup killed while writing left its temporary archive here; this one replaces it.
        const QFileInfo target(AFileName);
        removeZipTemps(target.absolutePath(),
                       [base = target.fileName()](const QString &AName) { return isZipTempOf(AName, base); });
        // The new archive takes the older one's mode: private from the start.
        ::chmod(QFile::encodeName(AFileName).constData(), 0600);
        int code = 0;
        // An existing archive is replaced only by a whole new one: libzip writes a temporary file beside it
        // and renames it when closing.
        zip_t *zip = zip_open(QFile::encodeName(AFileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!zip)
            return fail(QStringLiteral("%1 (archive)").arg(ZipErrorText(code)));
        TStatsPause stats;
        const QString data = DataFolder;
        const QStringList files = ListSettingsBackupFiles(data, AFileName);
        int added = 0;
        for (const QString &name : files) {
            const QString path = data + name;
            QString error = checkReadable(path);
            if (error.isEmpty()) {
                zip_error_t ze;
                zip_error_init(&ze);
                zip_source_t *src = zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, &ze);
                const zip_int64_t idx = src ? zip_file_add(zip, name.toUtf8().constData(), src,
                                                           ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
                                            : -1;
                if (idx < 0) {
                    error = src ? QString::fromUtf8(zip_strerror(zip)) : QString::fromUtf8(zip_error_strerror(&ze));
                    if (src)
                        zip_source_free(src);
                } else {
                    zip_set_file_compression(zip, zip_uint64_t(idx), ZIP_CM_DEFLATE, 0);
                    ++added;
                }
                zip_error_fini(&ze);
            }
            if (!error.isEmpty())
                errors += QStringLiteral("Cannot add \"%1\": %2 (file)\r\n\r\n").arg(name, error);
        }
        if (added == 0) {
            zip_discard(zip);
            // libzip writes no empty archive; an older one is kept.
            return fail(QStringLiteral("the data folder holds no file to back up (archive)"));
        }
        if (closeOnWorker(zip, progress.get()) != 0) {
            const QString error = QString::fromUtf8(zip_strerror(zip));
            zip_discard(zip);
            return fail(QStringLiteral("%1 (archive)").arg(error));
        }
    }
    // The archive holds the passwords of the settings: its owner's alone (libzip gave the new file the older
    // archive's mode, made private before it was opened, or the default one).
    if (::chmod(QFile::encodeName(AFileName).constData(), 0600) != 0)
        errors += QStringLiteral("Cannot make \"%1\" private: %2 (archive)\r\n\r\n")
                      .arg(AFileName, QString::fromLocal8Bit(strerror(errno)));
    result.Ok = true;
    if (progress)
        progress->Message(bpmComplete);
    if (!errors.isEmpty()) {
        result.Error = QStringLiteral("Some files can not be included in a backup. \r\n\r\n") + errors;
        ReportBackupError(result.Error, ASilent, true);
    } else if (!ASilent) {
        MyMessageBox(QStringLiteral("Backup successfully created!"), QStringLiteral("Settings backup/restore"),
                     MB_ICONINFORMATION);
    }
    if (progress)
        progress->Message(bpmClose);
    return result;
}

} // namespace orvanta
