/*
 * Runs the "download" command. ParseDownloadCommand splits the text, and Execute passes the
 * request with its size limit to transfer. transfer resolves a podcast feed if asked, picks HTTP
 * or FTP, and streams into a QSaveFile that is committed only on success. A failure goes to the
 * error report; a success becomes a queued event-log line with the size in kilobytes.
 */
#include "player/download/thrd_download.h"

#include "audio/playback/eventlog_hook.h"
#include "audio/stream/http_fetch.h"
#include "audio/stream/podcast_feed.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "player/core/worker_report.h"
#include "player/download/download_transfer.h"

#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <cmath>
#include <memory>

namespace orvanta {

TDownloadRequest ParseDownloadCommand(const QString &ACmd)
{
    TDownloadRequest r;
    QString rest = ACmd.mid(9);
    if (rest.startsWith(QLatin1String("podcast "))) {
        r.Podcast = true;
        rest = rest.mid(8);
    }
    const int blank = int(rest.indexOf(u' '));
    r.Url = blank < 0 ? rest : rest.left(blank);
    r.FileName = blank < 0 ? QString() : rest.mid(blank + 1);
    return r;
}

QString DownloadCompleteText(const QString &AUrl, std::int64_t ASize, const QString &AFileName)
{
    QLocale locale;
    // Group separators are forced on, so 1500 KB reads "1,500" in an English locale.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    // Rounded to the nearest kilobyte: 1536 bytes are 1.5 KB, which gives 2.
    const qint64 kbytes = qint64(std::llround(double(ASize) / 1024.0));
    return QStringLiteral("Download complete [%1] (%2 Kbytes saved to %3)")
        .arg(RedactUrl(AUrl), locale.toString(kbytes), AFileName);
}

} // namespace orvanta

TDownloadThrd::TDownloadThrd(const QString &ACmd) : TDetachedThread(QStringLiteral("Download")), InCmd(ACmd)
{
    // The player setting DownloadMaxMB, in MiB; 1024 when it is not set.
    const QVariant mb = PlayerIni ? PlayerIni->property("DownloadMaxMB") : QVariant();
    // MiB times 2^20: 50 gives 52428800 bytes. A value that does not convert reads as 0, and like
    // any non-positive value it falls back to 1024 MiB.
    MaxBytes = std::int64_t(mb.isValid() ? mb.toInt() : 1024) << 20;
    if (MaxBytes <= 0)
        MaxBytes = std::int64_t(1024) << 20;
}

void TDownloadThrd::Start(const QString &ACmd)
{
    (new TDownloadThrd(ACmd))->Launch();
}

namespace {

// Why a download failed; the text never holds the URL's password.
QString transfer(const orvanta::TDownloadRequest &ARequest, QString &AUrl, std::int64_t &ASize,
                 const std::atomic<bool> &AAbort)
{
    using namespace orvanta;
    if (ARequest.Podcast) {
        QString feedTitle, episodeTitle;
        // AUrl becomes the episode's address, so the completion line names the episode, not the
        // feed.
        AUrl = ResolvePodcastUrl(ARequest.Url, feedTitle, episodeTitle, &AAbort);
        if (AUrl.isEmpty())
            return QStringLiteral("no episode found in the podcast feed %1").arg(RedactUrl(ARequest.Url));
    }
    const QString lower = AUrl.toLower();
    // The prefix "http" also covers https and "ftp" covers ftps; anything else is refused.
    const bool http = lower.startsWith(QLatin1String("http"));
    if (!http && !lower.startsWith(QLatin1String("ftp")))
        return QStringLiteral("unsupported address %1 (only http, https and ftp)").arg(RedactUrl(AUrl));
    // The old file stays in place until the new one has arrived whole.
    std::unique_ptr<QSaveFile> file;
    if (!ARequest.FileName.isEmpty()) {
        file = std::make_unique<QSaveFile>(ARequest.FileName);
        if (!file->open(QIODevice::WriteOnly))
            return QStringLiteral("cannot create %1: %2").arg(ARequest.FileName, file->errorString());
    }
    std::int64_t received = 0;
    bool tooLarge = false;
    // The count rises before the write, so the chunk that crosses the limit is not written. With a
    // 1 MiB limit and 16 KiB chunks, the 65th chunk stops the transfer.
    const TDownloadSink sink = [&](const char *AData, std::size_t ASize) {
        received += std::int64_t(ASize);
        if (ARequest.MaxBytes > 0 && received > ARequest.MaxBytes) {
            tooLarge = true;
            return false;
        }
        // Without a file the data is dropped. A short write returns false and stops the transfer.
        return !file || file->write(AData, qint64(ASize)) == qint64(ASize);
    };
    const TDownloadResult r = http ? HttpDownload(AUrl, sink, &AAbort) : FtpDownload(AUrl, sink, &AAbort);
    if (tooLarge) {
        if (file)
            file->cancelWriting(); // the partial file is removed, the old one stays
        return QStringLiteral("%1 is larger than %2 bytes (DownloadMaxMB); nothing was kept")
            .arg(RedactUrl(AUrl))
            .arg(ARequest.MaxBytes);
    }
    // A write error on the file is reported before the transfer's text, since the sink's refusal
    // shows up as a failed transfer.
    if (!r.Ok)
        return file && file->error() != QFileDevice::NoError
                   ? QStringLiteral("cannot write %1: %2").arg(ARequest.FileName, file->errorString())
                   : r.Error;
    // Only commit puts the new file in place of the old one.
    if (file && !file->commit())
        return QStringLiteral("cannot write %1: %2").arg(ARequest.FileName, file->errorString());
    ASize = r.Size;
    return {};
}

} // namespace

void TDownloadThrd::Execute()
{
    orvanta::TDownloadRequest request = orvanta::ParseDownloadCommand(InCmd);
    request.MaxBytes = MaxBytes;
    QString url = request.Url;
    std::int64_t size = 0;
    const QString error = transfer(request, url, size, Aborted());
    if (!error.isEmpty()) {
        orvanta::ReportErrorLine(QStringLiteral("Download file error: ") + error);
        return;
    }
    const QString line =
        orvanta::DownloadCompleteText(url, size, request.FileName.isEmpty() ? QStringLiteral("NUL") : request.FileName);
    orvanta::QueueEventLogLine(line, rtNone);
}
