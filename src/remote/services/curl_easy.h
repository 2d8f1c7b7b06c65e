#pragma once

// One libcurl transfer handle with the program's TLS rules (1.2 or later, peer and host verified, the
// trusted authority file) and the error text of the last perform. Internal to the HTTP and mail senders.

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

namespace orvanta {

class TCurlEasy
{
public:
    // Raises EHttpError when libcurl has no handle to give.
    TCurlEasy();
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
