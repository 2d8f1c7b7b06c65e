/*
 * Keeps the process-wide trusted authority file and builds libcurl easy handles with fixed TLS
 * options; Perform turns each result into an error text. Global libcurl setup runs once, on the
 * first construction, under a once flag so worker threads do not race it.
 */
#include "audio/stream/curl_easy.h"

#include <mutex>

namespace orvanta {

namespace {

QString &trustedCaFile()
{
    static QString file;
    return file;
}

} // namespace

void SetTrustedCaFile(const QString &AFileName)
{
    trustedCaFile() = AFileName;
}

QString TrustedCaFile()
{
    return trustedCaFile();
}

TCurlEasy::TCurlEasy(const QString &ACaFile)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    FCurl = curl_easy_init();
    if (!FCurl)
        return;
    curl_easy_setopt(FCurl, CURLOPT_ERRORBUFFER, FErrorBuf);
    curl_easy_setopt(FCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(FCurl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(FCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(FCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    // A per-transfer file wins over the global one; when both are empty, CAINFO stays unset.
    FCaFile = (ACaFile.isEmpty() ? TrustedCaFile() : ACaFile).toLocal8Bit();
    if (!FCaFile.isEmpty())
        curl_easy_setopt(FCurl, CURLOPT_CAINFO, FCaFile.constData());
}

TCurlEasy::~TCurlEasy()
{
    if (FCurl)
        curl_easy_cleanup(FCurl);
}

CURLcode TCurlEasy::Perform()
{
    // Cleared so an earlier transfer's message is not reported again; with no message, the generic
    // text for the code is used.
    FErrorBuf[0] = 0;
    const CURLcode rc = curl_easy_perform(FCurl);
    FErrorText = rc == CURLE_OK ? QString()
                 : FErrorBuf[0] ? QString::fromUtf8(FErrorBuf)
                                : QString::fromUtf8(curl_easy_strerror(rc));
    return rc;
}

} // namespace orvanta
