/*
 * Collects the crash-report files of a folder, packs them into a ZIP with libzip and posts the
 * archive through HttpFetch; TBugreportSender runs these steps on its own thread. Each step
 * reports through Status. Status throws EBugReportAbort once a stop was requested and otherwise
 * queues the line to the main-thread callback, so a stop takes effect at the next status line.
 * Failures arrive as std::runtime_error and become an error line and an optional error box. The
 * report files are removed only after the upload returned without error.
 */
#include "app/bugreport/bugreport_sender.h"

#include "audio/stream/http_fetch.h"
#include "core/settings/com_datafolder.h"
#include "core/util/mz_utils_thread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace orvanta {

namespace {

// The inner catch in run takes this as any std::exception, but its Status call throws again
// because the stop is still requested, so it ends up in the outer catch.
class EBugReportAbort : public std::runtime_error
{
public:
    EBugReportAbort() : std::runtime_error("terminated") {}
};

std::runtime_error failure(const QString &AText)
{
    return std::runtime_error(AText.toStdString());
}

} // namespace

QString BugReportZipPath()
{
    return DataFolder + QStringLiteral("Temp/bugreports.zip");
}

QString BugReportUploadUrl()
{
    // An empty value, whether the variable is unset or set to nothing, falls back to the built-in
    // address.
    const QString custom = qEnvironmentVariable("ORVANTA_BUGREPORT_URL");
    return custom.isEmpty() ? QStringLiteral("https://bugreports.orvanta.app/script/bugreport/sendzipbugreport.php")
                            : custom;
}

QStringList FindBugReportFiles(const QString &AFolder)
{
    QStringList out;
    const QDir dir(AFolder);
    // Only plain files directly in the folder are taken, sorted by name.
    for (const QString &name : dir.entryList({QStringLiteral("bugreport*.txt")}, QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

void CreateBugReportZip(const QString &AZipPath, const QStringList &AFiles, const std::function<bool()> &AStop)
{
    // Creates a missing Temp folder; a failure here shows up as zip_open's error.
    QDir().mkpath(QFileInfo(AZipPath).absolutePath());
    int err = 0;
    // ZIP_TRUNCATE replaces an archive left over from an earlier run.
    zip_t *z = zip_open(QFile::encodeName(AZipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        throw failure(QStringLiteral("Cannot create %1: %2").arg(AZipPath, text));
    }
    for (const QString &file : AFiles) {
        if (AStop && AStop())
            break;
        QThread::msleep(10);
        zip_source_t *src = zip_source_file(z, QFile::encodeName(file).constData(), 0, -1);
        const QByteArray name = QFileInfo(file).fileName().toUtf8();
        // A failed source gives -1, so both kinds of failure share one path. The source is freed
        // only when adding failed, because once added the archive owns it.
        zip_int64_t idx = src ? zip_file_add(z, name.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            if (src)
                zip_source_free(src);
            // The text is read before zip_discard, which frees z.
            const QString text = QString::fromLocal8Bit(zip_strerror(z));
            zip_discard(z);
            throw failure(QStringLiteral("Cannot add %1: %2").arg(file, text));
        }
        zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_DEFLATE, 0);
    }
    // After a failed zip_close, z is still open and must be discarded.
    if (zip_close(z) != 0) {
        const QString text = QString::fromLocal8Bit(zip_strerror(z));
        zip_discard(z);
        throw failure(QStringLiteral("Cannot write %1: %2").arg(AZipPath, text));
    }
}

void UploadBugReportZip(const QString &AZipPath, const QString &AUrl)
{
    THttpFetchOptions o;
    o.FollowRedirects = true;
    o.ConnectTimeoutMs = 15000;
    o.ReadTimeoutMs = 15000;
    // Caps the reply at 1 MiB.
    o.MaxBytes = 1 << 20;
    o.PostFileField = QStringLiteral("bugreport_zip");
    o.PostFilePath = AZipPath;
    o.PostFileContentType = QStringLiteral("application/octet-stream");
    const THttpFetchResult r = HttpFetch(AUrl, o);
    if (!r.Ok)
        throw failure(r.Error);
}

} // namespace orvanta

TBugreportSender::TBugreportSender(TBRSCallback ACallback, std::function<void(const QString &)> AErrorBox)
    : Folder(DataFolder), UploadUrl(orvanta::BugReportUploadUrl()), ZipPath(orvanta::BugReportZipPath()),
      FCallback(std::move(ACallback)), FErrorBox(std::move(AErrorBox))
{
    setObjectName(QStringLiteral("BugreportSender"));
}

void TBugreportSender::Status(const QString &S)
{
    // Checked before anything else, so a stop ends the run at the next status line.
    if (isInterruptionRequested())
        throw orvanta::EBugReportAbort();
    FS = S;
    // The stop is checked again on the main thread: a line queued before the window closed never reaches it.
    RunInMainThread([this, S] {
        if (!isInterruptionRequested() && FCallback)
            FCallback(S);
    });
}

void TBugreportSender::run()
{
    orvanta::SetCurrentThreadName(QStringLiteral("BugreportSender"));
    try {
        try {
            const QStringList files = orvanta::FindBugReportFiles(Folder);
            Status(QStringLiteral("%1 bugreports found").arg(files.size()));
            // With nothing to send, no archive is made.
            if (files.isEmpty()) {
                Status(QStringLiteral("No bugreports found."));
                return;
            }
            Status(QStringLiteral("Creating archive..."));
            orvanta::CreateBugReportZip(ZipPath, files, [this] { return isInterruptionRequested(); });
            Status(QStringLiteral("Archive created"));
            Status(QStringLiteral("Sending..."));
            // If a stop came while zipping, the upload is skipped, and the next Status throws.
            if (!isInterruptionRequested())
                orvanta::UploadBugReportZip(ZipPath, UploadUrl);
            Status(QStringLiteral("Complete. Click OK to close the window."));
            Status(QStringLiteral("Thank you!"));
            // Reached only after a successful upload; any failure throws earlier, so the reports
            // are kept for the next attempt.
            for (const QString &f : files)
                QFile::remove(f);
        } catch (const orvanta::EMainThreadCallAborted &) {
            // Passed on untouched so that it is not reported as a sending error.
            throw;
        } catch (const std::exception &e) {
            const QString msg = QString::fromLocal8Bit(e.what());
            // Kept so that Error() still returns it after the thread has ended.
            FError = QStringLiteral("Unable to send bug reports: ") + msg;
            Status(QStringLiteral("Error: %1").arg(msg));
            if (!isInterruptionRequested() && FErrorBox)
                RunInMainThread([this] {
                    if (!isInterruptionRequested())
                        FErrorBox(FError);
                });
        }
    } catch (const std::exception &) {
        // Told to stop: the window is gone, nobody is left to tell.
    }
}
