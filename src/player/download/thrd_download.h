#pragma once

// The "download" command's worker: fetches one file over HTTP, HTTPS or FTP (or a podcast feed's newest
// episode) into a local file and reports the result to the event log. One thread per command, freeing
// itself when done; nothing is returned to the command executor.

#include "player/core/detached_thread.h"

#include <QString>

#include <cstdint>

namespace orvanta {

// The command text split: "download " + ["podcast "] + URL + [" " + target file].
struct TDownloadRequest
{
    bool Podcast = false;
    QString Url;
    QString FileName; // empty: the data is received and dropped
    std::int64_t MaxBytes = 0; // more stops the transfer and keeps nothing; 0: no limit
};
TDownloadRequest ParseDownloadCommand(const QString &ACmd);

// "Download complete [%s] (%.0n Kbytes saved to %s)": the kilobytes rounded, with group separators.
QString DownloadCompleteText(const QString &AUrl, std::int64_t ASize, const QString &AFileName);

} // namespace orvanta

class TDownloadThrd : public TDetachedThread
{
public:
    explicit TDownloadThrd(const QString &ACmd);

    // Starts a thread for the whole command text.
    static void Start(const QString &ACmd);

    QString InCmd;
    std::int64_t MaxBytes = 0; // from DownloadMaxMB when made

protected:
    void Execute() override;
};
