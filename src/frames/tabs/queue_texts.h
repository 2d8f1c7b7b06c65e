#pragma once

// The texts and reordering of the playback-queue tab, apart from its window.

#include <QString>

class TPlaybackQueue;

// "m:ss" as "%.2d:%.2d" below an hour, "%d:%.2d:%.2d" from an hour; "––:––" for 0 ms or less.
QString QueueDurationText(qint64 AMs);
// The queue's total: the same patterns without the dash form.
QString QueueTotalText(qint64 AMs);
// The sum of the entries' durations in ms.
qint64 QueueTotalMs(const TPlaybackQueue &AQueue);
// The entry at AFrom taken out and put at ATo of the shortened queue; false (nothing changed) when either is
// outside the queue or both are the same.
bool MoveQueueEntry(TPlaybackQueue &AQueue, int AFrom, int ATo);
