#pragma once

#include <QString>

#include <functional>

struct TPlaylistEntry;

// The kind of an event-log line.
enum TReportType { rtNone, rtSystem, rtBroadcast, rtError, rtScheduler, rtPlayback };

// Appends one line to the station's event log: message, kind, an optional file name and an optional
// track (copied by the writer). Installed by the subsystem that keeps the event log.
using TWriteLogFn =
    std::function<void(const QString &AMsg, TReportType AType, const QString &AFileName, const TPlaylistEntry *ATrack)>;

namespace orvanta {
// An empty function removes the writer.
void setEventLogWriter(TWriteLogFn AWriter);
} // namespace orvanta

// Writes through the installed event log; without one the line goes to the program log, so it is not lost.
// Called on the main thread.
void WriteLog(const QString &AMsg, TReportType AType = rtNone, const QString &AFileName = QString(),
              const TPlaylistEntry *ATrack = nullptr);
