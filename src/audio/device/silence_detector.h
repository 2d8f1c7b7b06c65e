#pragma once

// Dead-air detection on one channel. A DSP tap measures the peak of each block on the mixing thread and
// only stores it in atomics; a watchdog thread ("SilenceDetThrd") zeroes the level when the channel
// stops delivering audio; a one-second timer on the main thread decides, and every event runs there.

#include "core/items/basetype.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QTimer;

// What the player tells the detector: true while no check should run (not meant to play, a break, a
// pause item playing). The player implements it.
class ISilenceCheckGate
{
public:
    virtual ~ISilenceCheckGate() = default;
    virtual bool SilenceCheckSuppressed() const = 0;
};

namespace orvanta {
// Levels written by the tap, read by the watchdog and the timer.
struct SilenceLevels {
    std::atomic<quint32> Lev{0};        // left peak in the low 16 bits, right in the high, 0..32768
    std::atomic<qint64> LastUpdate{0};  // monotonic ms of the last block
};
} // namespace orvanta

class TSilenceDetectorThrd : public QThread
{
    Q_OBJECT
public:
    explicit TSilenceDetectorThrd(quint32 AChannel);
    ~TSilenceDetectorThrd() override;
    void Stop();
    quint32 Lev() const { return FLevels->Lev.load(std::memory_order_relaxed); }

protected:
    void run() override;

private:
    quint32 FChannel;
    quint32 FLevDSP = 0;
    std::shared_ptr<orvanta::SilenceLevels> FLevels;
    std::mutex FEventLock;
    std::condition_variable FEvent;
    bool FStop = false;
};

class TSilenceDetector : public QObject, public TSilenceDetectorBase
{
    Q_OBJECT
public:
    using TBeforeCheckEvent = std::function<void(TSilenceDetector *Sender, bool &AAbort)>;

    TSilenceDetector(quint32 AChannel, ISilenceCheckGate *APlayback = nullptr);
    ~TSilenceDetector() override;

    // A quiet stretch in progress starts counting again; a reported silence stays reported.
    void Reset() override;
    // The timer's work; raises std::logic_error "Required parameter not set." without Duration or Threshold.
    void CheckSilence();

    int Duration() const { return FDuration; }
    void SetDuration(int AMs) { FDuration = AMs; }
    double Threshold() const { return FThreshold; }
    void SetThreshold(double ADb) { FThreshold = ADb; }
    bool IsSilence() const { return FIsSilence; }

    std::function<void()> OnSilence;
    std::function<void()> OnReturn;
    TBeforeCheckEvent OnBeforeCheck;

private:
    void TimerTick();

    qint64 FSilenceStarted = 0;
    bool FIsSilence = false;
    QTimer *FTimer;
    std::unique_ptr<TSilenceDetectorThrd> FThread;
    ISilenceCheckGate *FPlayback;
    double FThreshold = 100.0;
    int FDuration = -1;
    bool FParamErrorShown = false;
};
