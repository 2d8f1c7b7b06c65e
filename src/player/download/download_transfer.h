#pragma once

// The transfers of the "download" command, on the calling worker thread: HTTP(S) and FTP into a sink.

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace orvanta {

// Receives the body piece by piece; false stops the transfer.
using TDownloadSink = std::function<bool(const char *AData, std::size_t ASize)>;

struct TDownloadResult
{
    bool Ok = false;
    std::int64_t Size = 0; // bytes received
    QString Error;         // never holding the URL's password
};

// GET with redirects followed (http and https only), no cookies, Basic or Digest authentication from the
// URL, 15 s connect and read time-outs; an answer outside 2xx is a failure.
TDownloadResult HttpDownload(const QString &AUrl, const TDownloadSink &ASink, const std::atomic<bool> *AAbort);

// The parts of an FTP address, "%20" read as a blank first.
struct TFtpAddress
{
    QString Host;
    int Port = 21;       // also when the address's port is missing or not a number
    QString User;        // "anonymous" when the address has none
    QString Password;
    bool HasPassword = false;
    QString Path;        // the folder, from "/"
    QString Document;    // the file name in it
};
bool ParseFtpAddress(const QString &AUrl, TFtpAddress &AAddress);

// Binary retrieval without resuming; passive mode only when the address carries a password, else active.
// "ftps:" requires TLS (1.2 or later, certificate verified) before the login.
TDownloadResult FtpDownload(const QString &AUrl, const TDownloadSink &ASink, const std::atomic<bool> *AAbort);

} // namespace orvanta
