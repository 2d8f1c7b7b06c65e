#include "audio/stream/http_fetch.h"

#include <QUrl>

#include <curl/curl.h>

#include <chrono>
#include <mutex>

namespace orvanta {

namespace {

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TTransfer
{
    const THttpFetchOptions *Options = nullptr;
    QByteArray Body;
    bool Limited = false;
    bool NoLength = false;
    bool LengthChecked = false;
    bool SinkFailed = false;
    std::int64_t Received = 0;
    CURL *Curl = nullptr;
};

size_t WriteCb(char *AData, size_t ASize, size_t ANmemb, void *AUser)
{
    auto *t = static_cast<TTransfer *>(AUser);
    const size_t n = ASize * ANmemb;
    if (!t->LengthChecked) {
        t->LengthChecked = true;
        curl_off_t len = -1;
        if (t->Options->RequireLength
            && (curl_easy_getinfo(t->Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) != CURLE_OK || len <= 0)) {
            t->NoLength = true;
            return 0;
        }
    }
    if (t->Options->MaxBytes > 0 && t->Received + qint64(n) > t->Options->MaxBytes) {
        t->Limited = true;
        return 0;
    }
    t->Received += qint64(n);
    if (t->Options->Sink) {
        if (!t->Options->Sink(AData, n)) {
            t->SinkFailed = true;
            return 0;
        }
        return n;
    }
    t->Body.append(AData, qsizetype(n));
    return n;
}

int ProgressCb(void *AUser, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *t = static_cast<TTransfer *>(AUser);
    return t->Options->Abort && t->Options->Abort->load() ? 1 : 0;
}

} // namespace

QString RedactUrl(const QString &AUrl)
{
    QUrl u(AUrl);
    if (!u.isValid() || (u.userName().isEmpty() && u.password().isEmpty()))
        return AUrl;
    u.setUserInfo(QString());
    return u.toString();
}

THttpFetchResult HttpFetch(const QString &AUrl, const THttpFetchOptions &AOptions)
{
    THttpFetchResult r;
    const QString scheme = QUrl(AUrl).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        r.Error = QStringLiteral("unsupported address");
        return r;
    }
    GlobalInit();
    CURL *c = curl_easy_init();
    if (!c) {
        r.Error = QStringLiteral("HTTP client unavailable");
        return r;
    }
    TTransfer t;
    t.Options = &AOptions;
    t.Curl = c;
    const QByteArray url = AUrl.toUtf8();
    const QByteArray agent = AOptions.UserAgent.toUtf8();
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, AOptions.FollowRedirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(AOptions.ConnectTimeoutMs));
    // A read time-out: fewer than 1 byte/s over the whole interval ends the transfer.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(std::max(1, AOptions.ReadTimeoutMs / 1000)));
    if (!agent.isEmpty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    const QByteArray user = AOptions.UserName.toUtf8();
    const QByteArray password = AOptions.Password.toUtf8();
    if (!user.isEmpty() && !password.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_ANY));
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    const QByteArray caFile = AOptions.CaFile.toLocal8Bit();
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    if (AOptions.AnyAuth)
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC | CURLAUTH_DIGEST));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteCb);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, ProgressCb);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    if (AOptions.MaxBytes > 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(AOptions.MaxBytes));
    curl_mime *mime = nullptr;
    if (!AOptions.PostFileField.isEmpty()) {
        mime = curl_mime_init(c);
        curl_mimepart *part = curl_mime_addpart(mime);
        const QByteArray field = AOptions.PostFileField.toUtf8();
        const QByteArray path = AOptions.PostFilePath.toLocal8Bit();
        const QByteArray type = AOptions.PostFileContentType.toUtf8();
        curl_mime_name(part, field.constData());
        if (curl_mime_filedata(part, path.constData()) != CURLE_OK) {
            curl_mime_free(mime);
            curl_easy_cleanup(c);
            r.Error = QStringLiteral("cannot read %1").arg(AOptions.PostFilePath);
            return r;
        }
        curl_mime_type(part, type.constData());
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime);
    }
    if (AOptions.FormPost) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(AOptions.FormBody.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, AOptions.FormBody.constData());
    }
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.Status);
    curl_easy_cleanup(c);
    if (mime)
        curl_mime_free(mime);
    r.Received = t.Received;
    if (t.SinkFailed) {
        r.Error = QStringLiteral("the received data could not be stored");
    } else if (t.NoLength) {
        r.Error = QStringLiteral("response without a declared length");
    } else if (t.Limited || rc == CURLE_FILESIZE_EXCEEDED) {
        r.Error = QStringLiteral("response larger than %1 bytes").arg(AOptions.MaxBytes);
    } else if (rc != CURLE_OK) {
        // curl's message may quote the host, never the user info: the URL is not part of it.
        r.Error = QString::fromUtf8(*errbuf ? errbuf : curl_easy_strerror(rc));
    } else if (r.Status < 200 || r.Status > 299) {
        r.Error = QStringLiteral("HTTP status %1").arg(r.Status);
        r.Body = std::move(t.Body);
    } else {
        r.Ok = true;
        r.Body = std::move(t.Body);
    }
    return r;
}

} // namespace orvanta
