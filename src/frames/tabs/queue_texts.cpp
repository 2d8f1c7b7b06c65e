/*
 * Formats the playback-queue tab's times and moves its entries. A total runs through the m:ss or
 * h:mm:ss form, and a duration shows dashes when it is unknown.
 */
#include "frames/tabs/queue_texts.h"

#include "audio/playback/playbackqueue.h"
#include "audio/playlist/playlist.h"

QString QueueTotalText(qint64 AMs)
{
    // Negative input counts as 0, and milliseconds are truncated: 3723000 ms gives 3723 s, printed
    // as "1:02:03"; 90500 ms gives "01:30".
    const qint64 secs = qMax<qint64>(AMs, 0) / 1000;
    const qint64 h = secs / 3600;
    const qint64 m = secs / 60 % 60;
    const qint64 s = secs % 60;
    if (h == 0)
        return QString::asprintf("%.2lld:%.2lld", m, s);
    return QString::asprintf("%lld:%.2lld:%.2lld", h, m, s);
}

QString QueueDurationText(qint64 AMs)
{
    if (AMs <= 0)
        return QStringLiteral("\u2013\u2013:\u2013\u2013");
    return QueueTotalText(AMs);
}

qint64 QueueTotalMs(const TPlaybackQueue &AQueue)
{
    qint64 total = 0;
    for (int i = 0; i < AQueue.Count(); ++i)
        if (const TPlaylistItem *item = AQueue.GetItem(i).Item)
            total += item->T.Duration;
    return total;
}

bool MoveQueueEntry(TPlaybackQueue &AQueue, int AFrom, int ATo)
{
    const int n = AQueue.Count();
    if (AFrom < 0 || AFrom >= n || ATo < 0 || ATo >= n || AFrom == ATo)
        return false;
    // The entry is copied before Delete, and ATo is then an index into the queue with one entry
    // fewer.
    const TPlaybackQueueItem entry = AQueue.GetItem(AFrom);
    AQueue.Delete(AFrom);
    AQueue.Insert(ATo, entry);
    return true;
}
