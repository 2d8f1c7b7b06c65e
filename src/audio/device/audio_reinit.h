#pragma once

// Re-opens a lost Main or Monitor device: waits, then hands the opening to the main thread, and tries
// again every retry delay until the device opens or the audio object stops the thread. Only the first
// failure is reported, and the success after it.

#include <QThread>

class TAudio;

class TReinitThread : public QThread
{
    Q_OBJECT
public:
    TReinitThread(TAudio *AAudio, int AIdx, int ADelayMs, int ARetryMs);

protected:
    void run() override;

private:
    bool SleepInterruptible(int AMs);
    void Report(const QString &AErr);

    TAudio *FAudio;
    int FIdx;
    int FDelay;
    int FRetry;
    QString FErr;
};
