/*
 * Downloads into a caller's sink. HTTP goes through HttpFetch with fixed options; FTP goes through
 * libcurl after ParseFtpAddress splits the address. The FTP callbacks share a TFtpTransfer: it
 * counts the bytes received, notes when the sink refused data, and lets the abort flag stop curl
 * through the progress callback.
 */
#include "player/download/download_transfer.h"

#include "audio/stream/http_fetch.h"

#include <QUrl>

#include <curl/curl.h>

#include <algorithm>

namespace orvanta {

namespace {

// The same 15 s is used for the connect, read and accept time-outs and the low-speed window (15000
// / 1000 = 15 s).
constexpr int TimeoutMs = 15000;

struct TFtpTransfer
{
    const TDownloadSink *Sink = nullptr;
    const std::atomic<bool> *Abort = nullptr;
    std::int64_t Received = 0;
    bool SinkFailed = false;
};

size_t FtpWrite(char *AData, size_t ASize, size_t ANmemb, void *AUser)
{
    auto *t = static_cast<TFtpTransfer *>(AUser);
    const size_t n = ASize * ANmemb;
    // Returning 0 instead of n makes curl end with a write error. SinkFailed lets FtpDownload
    // report the storage failure instead of curl's text.
    if (!(*t->Sink)(AData, n)) {
        t->SinkFailed = true;
        return 0;
    }
    t->Received += std::int64_t(n);
    return n;
}

int FtpProgress(void *AUser, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *t = static_cast<TFtpTransfer *>(AUser);
    // A nonzero return makes curl abort the transfer.
    return t->Abort && t->Abort->load() ? 1 : 0;
}

} // namespace

TDownloadResult HttpDownload(const QString &AUrl, const TDownloadSink &ASink, const std::atomic<bool> *AAbort)
{
    THttpFetchOptions o;
    o.FollowRedirects = true;
    o.ConnectTimeoutMs = TimeoutMs;
    o.ReadTimeoutMs = TimeoutMs;
    o.UserAgent = QStringLiteral("Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)");
    o.Abort = AAbort;
    o.Sink = ASink;
    o.AnyAuth = true;
    const THttpFetchResult r = HttpFetch(AUrl, o);
    return {r.Ok, r.Received, r.Error};
}

bool ParseFtpAddress(const QString &AUrl, TFtpAddress &A)
{
    QString rest = QString(AUrl).replace(QLatin1String("%20"), QLatin1String(" "));
    const int scheme = int(rest.indexOf(QLatin1String("://")));
    if (scheme < 0)
        return false;
    rest = rest.mid(scheme + 3);
    const int slash = int(rest.indexOf(u'/'));
    QString authority = slash < 0 ? rest : rest.left(slash);
    const QString path = slash < 0 ? QStringLiteral("/") : rest.mid(slash);
    const int at = int(authority.lastIndexOf(u'@'));
    A.User = QStringLiteral("anonymous");
    A.Password.clear();
    A.HasPassword = false;
    if (at >= 0) {
        const QString info = authority.left(at);
        authority = authority.mid(at + 1);
        // The first colon splits user from password, so a password may itself contain ':'.
        const int colon = int(info.indexOf(u':'));
        const QString user = QUrl::fromPercentEncoding((colon < 0 ? info : info.left(colon)).toUtf8());
        if (!user.isEmpty())
            A.User = user;
        if (colon >= 0) {
            A.Password = QUrl::fromPercentEncoding(info.mid(colon + 1).toUtf8());
            // A colon followed by nothing counts as no password.
            A.HasPassword = !A.Password.isEmpty();
        }
    }
    // The last colon gives the port. "host:abc", "host:0" or "host" all give Port 21.
    const int colon = int(authority.lastIndexOf(u':'));
    A.Host = colon < 0 ? authority : authority.left(colon);
    bool ok = false;
    const int port = colon < 0 ? 0 : authority.mid(colon + 1).toInt(&ok);
    A.Port = ok && port > 0 && port < 65536 ? port : 21;
    // "/music/a.mp3" gives Path "/music/" and Document "a.mp3". A path ending in '/' leaves
    // Document empty, and the parse fails.
    const int last = int(path.lastIndexOf(u'/'));
    A.Path = path.left(last + 1);
    A.Document = path.mid(last + 1);
    return !A.Host.isEmpty() && !A.Document.isEmpty();
}

TDownloadResult FtpDownload(const QString &AUrl, const TDownloadSink &ASink, const std::atomic<bool> *AAbort)
{
    TDownloadResult r;
    TFtpAddress a;
    if (!ParseFtpAddress(AUrl, a)) {
        r.Error = QStringLiteral("invalid FTP address %1").arg(RedactUrl(AUrl));
        return r;
    }
    CURL *c = curl_easy_init();
    if (!c) {
        r.Error = QStringLiteral("FTP client unavailable");
        return r;
    }
    // The credentials go to curl on their own, so no address it may quote in a message holds them.
    const QByteArray url = QByteArrayLiteral("ftp://") + QUrl::toAce(a.Host) + ':' + QByteArray::number(a.Port)
                           + QUrl::toPercentEncoding(a.Path + a.Document, "/");
    const QByteArray user = a.User.toUtf8();
    const QByteArray password = a.Password.toUtf8();
    // Holds pointers to the caller's sink and abort flag; both outlive the curl_easy_perform call
    // below.
    TFtpTransfer t{&ASink, AAbort};
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    // One CWD to the whole folder path, then the retrieval.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    // FTPPORT "-" selects active mode with the default local address; with a password curl's
    // passive default stays.
    if (!a.HasPassword)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    // "ftps:" asks for TLS: never fall back to sending the password in the clear.
    if (AUrl.startsWith(QLatin1String("ftps:"), Qt::CaseInsensitive)) {
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    }
    // Keeps curl from using signals for its time-outs, since this runs on a worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(TimeoutMs));
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, long(TimeoutMs));
    // Less than 1 byte per second for 15 s ends the transfer.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(TimeoutMs / 1000));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, FtpWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, FtpProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    // curl calls the progress function only with NOPROGRESS off, so the abort check depends on
    // this line.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_cleanup(c);
    r.Size = t.Received;
    // A refused sink is checked first, because curl then also fails with its own, less telling,
    // write error.
    if (t.SinkFailed)
        r.Error = QStringLiteral("the received data could not be stored");
    else if (rc != CURLE_OK)
        r.Error = QString::fromUtf8(*errbuf ? errbuf : curl_easy_strerror(rc));
    else
        r.Ok = true;
    return r;
}

} // namespace orvanta
