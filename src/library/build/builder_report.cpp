/*
 * Hands each report line to the main thread, where it goes to the playback report; if that throws
 * std::runtime_error, it goes to the error log.
 */
#include "library/build/builder_report.h"

#include "audio/playback/eventlog_hook.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_utils_thread.h"

#include <stdexcept>

std::atomic<int> LibraryBuilderCount{0};

void ReportBuilderLine(const QString &AText)
{
    QueueInMainThread([AText] {
        try {
            ReportPlaybackText(AText);
        } catch (const std::runtime_error &) {
            WriteLog(AText, rtError);
        }
    });
}
