#pragma once

// GET requests of the notification and mail senders over the program's HTTP client (HttpFetch): TLS 1.2
// or later with the peer and host verified, 15 s connect and read time-outs, redirects followed, no
// cookies. Any thread; no shared state.

#include "audio/stream/http_fetch.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace orvanta {

// A failed transfer: the network's, the TLS layer's or the server's error text.
class EHttpError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct THttpClientSettings
{
    // The fixed agent of the shared client; the notification workers pass HTTPRequestUserAgent.
    QString UserAgent = QStringLiteral("Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)");
    int ConnectTimeoutMs = 15000;
    int ReadTimeoutMs = 15000;
};

// One GET; the reply body is returned. Raises EHttpError on a network error and on an HTTP status of 400
// or more. Only http and https addresses.
QByteArray HttpGet(const QString &AUrl, const THttpClientSettings &ASettings = {});

} // namespace orvanta
