#pragma once

// Event-log lines from any thread; from a worker they are queued for the main thread, never waited for.

#include "audio/playback/eventlog_hook.h"

#include <QString>

namespace orvanta {

// An error report (ReportPlaybackText) from any thread; without a report window, an error line of the event
// log.
void ReportErrorLine(const QString &AText);
// A line of the given kind, written by the main thread.
void QueueEventLogLine(const QString &AText, TReportType AType);

} // namespace orvanta
