/*
 * Runs the delayed, repeated re-opening of one output slot on its own thread. Each attempt runs
 * DoReinit on the main thread and waits for its answer. A stop requested through the thread's
 * interruption ends the wait loop within about 20 ms.
 */
#include "audio/device/audio_reinit.h"

#include "audio/device/audio_device.h"
#include "core/util/mz_utils_thread.h"

TReinitThread::TReinitThread(TAudio *AAudio, int AIdx, int ADelayMs, int ARetryMs)
    : FAudio(AAudio), FIdx(AIdx), FDelay(ADelayMs), FRetry(ARetryMs)
{
    setObjectName(QStringLiteral("AudioReinit%1").arg(AIdx));
}

// Sleeps in slices of at most 20 ms, checking for interruption before each: 45 ms sleeps 20, 20,
// then 5. False when interrupted.
bool TReinitThread::SleepInterruptible(int AMs)
{
    for (int left = AMs; left > 0; left -= 20) {
        if (isInterruptionRequested())
            return false;
        msleep(unsigned(qMin(left, 20)));
    }
    return !isInterruptionRequested();
}

// Queued to the audio object: dropped when the object is gone by then.
void TReinitThread::Report(const QString &AErr)
{
    QMetaObject::invokeMethod(
        FAudio, [audio = FAudio, idx = FIdx, AErr] { audio->ReportReinitResult(idx, AErr); }, Qt::QueuedConnection);
}

void TReinitThread::run()
{
    orvanta::SetCurrentThreadName(objectName());
    bool reported = false;
    int delay = FDelay;
    try {
        // The first wait uses FDelay, later ones FRetry. Success on the first attempt reports
        // nothing, while success after a reported failure reports an empty text.
        while (SleepInterruptible(delay)) {
            FErr = RunInMainThread([this] { return FAudio->DoReinit(FIdx); });
            if (FErr.isEmpty()) {
                if (reported)
                    Report(QString());
                return;
            }
            if (!reported) {
                reported = true;
                Report(FErr);
            }
            delay = FRetry;
        }
    } catch (const orvanta::EMainThreadCallAborted &) {
        // The audio object is stopping this thread.
    }
}
