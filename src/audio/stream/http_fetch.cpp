/*
 * Runs one bounded HTTP(S) request on the caller's thread. HttpFetch checks the scheme, configures
 * a TCurlEasy handle and gives a TTransfer record to the write and progress callbacks. WriteCb
 * applies the length rule and the byte limit, and records why it refused. After Perform, those
 * flags, the curl code and the status become one result, checked in a fixed order.
 */
#include "audio/stream/http_fetch.h"

#include "audio/stream/curl_easy.h"

#include <QUrl>

namespace orvanta {

namespace {

// Per-request state that both callbacks reach through the user pointer; the flags record which
// refusal ended the transfer, since libcurl then reports only a generic write error.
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
    // Done only on the first data block, when the headers are in; with RequireLength, a missing or
    // zero length refuses the response.
    if (!t->LengthChecked) {
        t->LengthChecked = true;
        curl_off_t len = -1;
        if (t->Options->RequireLength
            && (curl_easy_getinfo(t->Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) != CURLE_OK || len <= 0)) {
            t->NoLength = true;
            return 0;
        }
    }
    // Checked before anything is counted: with a limit of 1000 and 900 received, a 200-byte block
    // is refused whole and Received stays 900.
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

struct TMime
{
    curl_mime *M = nullptr;
    TMime() = default;
    TMime(const TMime &) = delete;
    TMime &operator=(const TMime &) = delete;
    ~TMime()
    {
        if (M)
            curl_mime_free(M);
    }
};

// A nonzero return makes libcurl abort the transfer; this callback runs only because HttpFetch
// sets NOPROGRESS to 0.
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
    TMime mime; // before the handle, so it is freed after it
    TCurlEasy easy(AOptions.CaFile);
    CURL *c = easy.Handle();
    if (!c) {
        r.Error = QStringLiteral("HTTP client unavailable");
        return r;
    }
    TTransfer t;
    t.Options = &AOptions;
    t.Curl = c;
    const QByteArray url = AUrl.toUtf8();
    const QByteArray agent = AOptions.UserAgent.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, AOptions.FollowRedirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(AOptions.ConnectTimeoutMs));
    // A read time-out: fewer than 1 byte/s over the whole interval ends the transfer.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // ReadTimeoutMs becomes whole seconds, at least 1: 15000 gives 15, and 500 gives 1.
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
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    // Replaces the ANY choice set above with Basic or Digest only.
    if (AOptions.AnyAuth)
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC | CURLAUTH_DIGEST));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteCb);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, ProgressCb);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    // Lets libcurl refuse early a response whose declared size is over the limit; WriteCb still
    // guards bodies of unknown length.
    if (AOptions.MaxBytes > 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(AOptions.MaxBytes));
    if (!AOptions.PostFileField.isEmpty()) {
        mime.M = curl_mime_init(c);
        curl_mimepart *part = curl_mime_addpart(mime.M);
        const QByteArray field = AOptions.PostFileField.toUtf8();
        const QByteArray path = AOptions.PostFilePath.toLocal8Bit();
        const QByteArray type = AOptions.PostFileContentType.toUtf8();
        curl_mime_name(part, field.constData());
        // A file that cannot be read ends the request before anything is sent.
        if (curl_mime_filedata(part, path.constData()) != CURLE_OK) {
            r.Error = QStringLiteral("cannot read %1").arg(AOptions.PostFilePath);
            return r;
        }
        curl_mime_type(part, type.constData());
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.M);
    }
    if (AOptions.FormPost) {
        // The size is passed explicitly, so the body is sent as given, zero bytes included, rather
        // than measured as a C string.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(AOptions.FormBody.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, AOptions.FormBody.constData());
    }
    const CURLcode rc = easy.Perform();
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.Status);
    r.Received = t.Received;
    // The callback refusals are checked before the curl code because each of them also shows up as
    // a write error; a sink returning false yields the storage message, not curl's text.
    if (t.SinkFailed) {
        r.Error = QStringLiteral("the received data could not be stored");
    } else if (t.NoLength) {
        r.Error = QStringLiteral("response without a declared length");
    } else if (t.Limited || rc == CURLE_FILESIZE_EXCEEDED) {
        r.Error = QStringLiteral("response larger than %1 bytes").arg(AOptions.MaxBytes);
    } else if (rc != CURLE_OK) {
        // curl's message may quote the host, never the user info: the URL is not part of it.
        r.Error = easy.ErrorText();
    } else if (r.Status < 200 || r.Status > 299) {
        // A non-2xx reply still hands back its body for the caller, but Ok stays false.
        r.Error = QStringLiteral("HTTP status %1").arg(r.Status);
        r.Body = std::move(t.Body);
    } else {
        r.Ok = true;
        r.Body = std::move(t.Body);
    }
    return r;
}

} // namespace orvanta
