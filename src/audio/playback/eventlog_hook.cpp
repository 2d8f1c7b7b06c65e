/*
 * Keeps one program-wide event-log writer behind a mutex. WriteLog copies the writer under the
 * lock and calls it outside, so a writer that itself calls WriteLog does not deadlock. Without a
 * writer, lines go to qInfo.
 */
#include "audio/playback/eventlog_hook.h"

#include <QDebug>

#include <mutex>

namespace {

std::mutex WriterLock;
TWriteLogFn Writer;

} // namespace

namespace orvanta {
void setEventLogWriter(TWriteLogFn AWriter)
{
    std::lock_guard<std::mutex> g(WriterLock);
    Writer = std::move(AWriter);
}
} // namespace orvanta

void WriteLog(const QString &AMsg, TReportType AType, const QString &AFileName, const TPlaylistEntry *ATrack)
{
    TWriteLogFn writer;
    {
        std::lock_guard<std::mutex> g(WriterLock);
        writer = Writer;
    }
    if (writer) {
        writer(AMsg, AType, AFileName, ATrack);
        return;
    }
    if (AFileName.isEmpty())
        qInfo().noquote() << "Event:" << AMsg;
    else
        qInfo().noquote() << "Event:" << AMsg << AFileName;
}
