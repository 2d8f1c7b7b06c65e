/*
 * Routes report lines from any thread. An error goes to ReportPlaybackText, and if that throws
 * std::runtime_error it becomes an event-log line queued for the main thread.
 */
#include "player/core/worker_report.h"

#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_utils_thread.h"

#include <stdexcept>

namespace orvanta {

void ReportErrorLine(const QString &AText)
{
    try {
        ReportPlaybackText(AText);
    } catch (const std::runtime_error &) {
        QueueEventLogLine(AText, rtError);
    }
}

void QueueEventLogLine(const QString &AText, TReportType AType)
{
    // The text and type are captured by value because the line is written later on the main
    // thread.
    QueueInMainThread([AText, AType] { WriteLog(AText, AType); });
}

} // namespace orvanta
