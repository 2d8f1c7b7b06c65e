#pragma once

// Bounded HTTP(S) downloads for feeds and artwork, and file uploads, on the calling worker thread (never the main thread).
// TLS 1.2 or later with peer and host verification; only http and https, also on redirects.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace orvanta {

struct THttpFetchOptions
{
    std::int64_t MaxBytes = 0;        // the transfer stops when more arrive (0 = no limit)
    bool RequireLength = false;       // refuse a response that announces no length
    bool FollowRedirects = false;
    int ConnectTimeoutMs = 15000;
    int ReadTimeoutMs = 15000;        // no data for this long ends the transfer
    QString UserAgent;
    const std::atomic<bool> *Abort = nullptr; // set by another thread: the transfer stops soon after
    // A multipart/form-data POST of one file part instead of a GET, when PostFileField is set.
    QString PostFileField;
    QString PostFilePath;
    QString PostFileContentType = QStringLiteral("application/octet-stream");
    // An application/x-www-form-urlencoded POST of FormBody (sent as given) instead of a GET.
    bool FormPost = false;
    QByteArray FormBody;
    // When set, the body goes here piece by piece instead of into Body; false stops the transfer.
    std::function<bool(const char *AData, std::size_t ASize)> Sink;
    // Answers an authentication challenge with the URL's user name and password (Basic or Digest).
    bool AnyAuth = false;
    // HTTP credentials, sent when the server asks for them; used only when both are set.
    QString UserName;
    QString Password;
    // Certificates to trust instead of the system's (a station's own authority); empty: TrustedCaFile().
    QString CaFile;
};

struct THttpFetchResult
{
    bool Ok = false;       // a 2xx response read completely within the limits
    long Status = 0;       // HTTP status, 0 without a response
    QByteArray Body;       // also the reply of an error status
    std::int64_t Received = 0; // body bytes received (also those handed to a Sink)
    QString Error;         // why it failed, never holding the URL's credentials
};

THttpFetchResult HttpFetch(const QString &AUrl, const THttpFetchOptions &AOptions);

// An authority file trusted instead of the system's by every transfer that names none of its own (a
// station's own authority; tests). Set before any worker starts; empty: the system's.
void SetTrustedCaFile(const QString &AFileName);
QString TrustedCaFile();

// The URL as it may appear in a log line or a status text: user name and password removed.
QString RedactUrl(const QString &AUrl);

} // namespace orvanta
