/*
 * A function-local static holds the pending text; taking it copies, then empties it.
 */
#include "scheduler/editor/pending_event_file.h"

namespace orvanta::scheduler {

QString &PendingEventFile()
{
    static QString pending;
    return pending;
}

QString TakePendingEventFile()
{
    QString s = PendingEventFile();
    PendingEventFile().clear();
    return s;
}

} // namespace orvanta::scheduler
