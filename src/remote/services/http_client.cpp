/*
 * Fetches an http or https address with libcurl and returns the reply body. It raises EHttpError
 * on a refused scheme, a transport failure or an HTTP error status. TCurlEasy puts the shared TLS
 * rules on each new handle and reads the trusted authority file at that moment, so
 * SetTrustedCaFile affects only handles made afterwards. HttpGet adds the address, redirect,
 * time-out and agent settings and collects the body through appendReply into a local array.
 */
#include "remote/services/http_client.h"

#include "remote/services/curl_easy.h"

#include <QUrl>

#include <mutex>

namespace {

std::once_flag CurlInitOnce;
QString &trustedCaFile()
{
    static QString file;
    return file;
}

// Returning the full byte count even when nothing is kept tells libcurl the data was taken, since
// a smaller return would end the transfer with an error. The size check comes before appending, so
// a 1,000,000-byte reply followed by a 16,384-byte block keeps both and ends past 1 MiB.
size_t appendReply(char *AData, size_t ASize, size_t ACount, void *AUser)
{
    auto *reply = static_cast<QByteArray *>(AUser);
    // Replies are read and dropped by the callers; a large one is not kept whole.
    if (reply->size() < 1024 * 1024)
        reply->append(AData, qsizetype(ASize * ACount));
    return ASize * ACount;
}

} // namespace

namespace orvanta {

void SetTrustedCaFile(const QString &AFileName)
{
    trustedCaFile() = AFileName;
}

QString TrustedCaFile()
{
    return trustedCaFile();
}

TCurlEasy::TCurlEasy()
{
    // curl_global_init must run once before any handle is made, and call_once also keeps
    // concurrent first constructions from both running it.
    std::call_once(CurlInitOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    FCurl = curl_easy_init();
    if (!FCurl)
        throw EHttpError("HTTP client unavailable");
    curl_easy_setopt(FCurl, CURLOPT_ERRORBUFFER, FErrorBuf);
    curl_easy_setopt(FCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(FCurl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(FCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(FCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    FCaFile = TrustedCaFile().toLocal8Bit();
    if (!FCaFile.isEmpty())
        curl_easy_setopt(FCurl, CURLOPT_CAINFO, FCaFile.constData());
}

TCurlEasy::~TCurlEasy()
{
    curl_easy_cleanup(FCurl);
}

CURLcode TCurlEasy::Perform()
{
    FErrorBuf[0] = 0;
    const CURLcode rc = curl_easy_perform(FCurl);
    FErrorText = rc == CURLE_OK ? QString()
                 : FErrorBuf[0] ? QString::fromUtf8(FErrorBuf)
                                : QString::fromUtf8(curl_easy_strerror(rc));
    return rc;
}

QByteArray HttpGet(const QString &AUrl, const THttpClientSettings &ASettings)
{
    const QString scheme = QUrl(AUrl).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        // The query and user part may hold keys: they stay out of the message.
        throw EHttpError(QStringLiteral("unsupported address: %1")
                             .arg(QUrl(AUrl).toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo))
                             .toStdString());
    TCurlEasy t;
    CURL *c = t.Handle();
    const QByteArray url = AUrl.toUtf8();
    const QByteArray agent = ASettings.UserAgent.toUtf8();
    QByteArray reply;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(ASettings.ConnectTimeoutMs));
    // The read time-out: no byte for the whole interval ends the transfer.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The time is in whole seconds, at least one: 30000 ms gives 30 seconds, while 500 ms rounds
    // down to 0 and is raised to 1.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(std::max(1, ASettings.ReadTimeoutMs / 1000)));
    if (!agent.isEmpty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendReply);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
    if (t.Perform() != CURLE_OK)
        throw EHttpError(t.ErrorText().toStdString());
    return reply;
}

} // namespace orvanta
