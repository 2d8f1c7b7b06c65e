#pragma once

// One libcurl transfer handle with the program's TLS rules (1.2 or later, peer and host verified, the
// trusted authority file) and the error text of the last perform. The one place the program sets up
// libcurl for HTTP (HttpFetch) and for mail.

#include "audio/stream/http_fetch.h"

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

namespace orvanta {

class TCurlEasy
{
public:
    // ACaFile: the authorities to trust for this transfer; empty: TrustedCaFile(). Handle() is null when
    // libcurl has no handle to give.
    explicit TCurlEasy(const QString &ACaFile = QString());
    ~TCurlEasy();
    TCurlEasy(const TCurlEasy &) = delete;
    TCurlEasy &operator=(const TCurlEasy &) = delete;

    CURL *Handle() const { return FCurl; }
    // Runs the transfer; returns the result code and leaves the text in ErrorText.
    CURLcode Perform();
    QString ErrorText() const { return FErrorText; }

private:
    CURL *FCurl = nullptr;
    QByteArray FCaFile;
    char FErrorBuf[CURL_ERROR_SIZE] = {0};
    QString FErrorText;
};

} // namespace orvanta
