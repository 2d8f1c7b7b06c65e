#pragma once

// The DTMF decoder: listens to a line input's channel or a network stream on its own thread, mixes the
// source to 16 kHz mono by the channel mode, delays it by the delay line and hands 32 ms frames to the
// tone detector. A network stream that fails is reconnected after up to 1 s, until stopped.

#include "scheduler/dtmf/dtmf_detect.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace orvanta::dtmf {

struct TDtmfSettings
{
    int ChannelMode = 0;     // 0 left, 1 right, 2 left + right, 3 left - right
    double Threshold = 0.05; // least tone magnitude
};

class TDTMFChecker
{
public:
    // ASourceChan: a decoding channel the checker reads and frees (0 with a URL); ADigits and ADelay outlive it.
    TDTMFChecker(std::uint32_t ASourceChan, const QString &ASourceURL, const TDtmfSettings &ASettings,
                 TDigitBuffer &ADigits, TDelayLine &ADelay);
    ~TDTMFChecker();
    TDTMFChecker(const TDTMFChecker &) = delete;
    TDTMFChecker &operator=(const TDTMFChecker &) = delete;

    void Start();
    // Asks the thread to end and waits for it.
    void Stop();
    // "[OK] " and the source's address while a stream delivers, else "undefined".
    QString SourceStatus() const;
    // The decoder's mixer while it runs (its rate gives the delay line's length), else 0.
    std::uint32_t Mixer() const { return FMixer.load(); }
    // Seconds of audio analysed so far.
    double AnalysedSeconds() const { return double(FFrames.load()) / kRate; }
    // The thread has ended on its own (a line input whose channel failed, a file that ended).
    bool Finished() const { return FFinished.load(); }
    // Warnings met while attaching the source (the non-stereo case).
    QString Warning() const;

private:
    void Run();
    bool Connect();
    bool Attach();
    void Detach();
    void Analyse(bool ADrain);
    bool WaitStop(int AMs);

    const QString FSourceURL;
    const TDtmfSettings FSettings;
    TDigitBuffer &FDigits;
    TDelayLine &FDelay;
    std::uint32_t FSrcChan = 0;
    std::uint32_t FPush = 0;
    std::atomic<std::uint32_t> FMixer{0};
    std::uint32_t FFrameBytes = 0;
    std::uint32_t FSrcRate = 0;
    std::uint32_t FSrcChannels = 0;
    std::atomic<qint64> FFrames{0};
    std::atomic<bool> FStop{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FActive{false};
    std::mutex FWaitLock;
    std::condition_variable FWaitCv;
    mutable std::mutex FWarnLock;
    QString FWarning;
    TToneDetector FDetector;
    std::thread FThread;
};

} // namespace orvanta::dtmf
