#pragma once

// The scheduler's DTMF decoder: started while some event listens for DTMF, on the source the settings
// name (a line input's channel or a stream address), stopped otherwise. The received digits and the delay
// line live here, across decoder restarts. Start, stop and update run on the main thread.

#include "scheduler/dtmf/dtmf_checker.h"

#include <QString>

#include <functional>
#include <memory>

namespace orvanta::scheduler {
class TScheduleList;
}

namespace orvanta::dtmf {

class TDtmfService
{
public:
    TDtmfService();
    ~TDtmfService();

    // UpdateDtmfChecker: starts the decoder when an event of AEvents has DTMF on and none runs, stops it when
    // none has.
    void Update(const orvanta::scheduler::TScheduleList &AEvents);
    // Stops a running decoder, then starts one on ASourceChan (owned from now on) or ASourceURL.
    void Start(std::uint32_t ASourceChan, const QString &ASourceURL);
    void Stop();
    bool IsRunning() const { return FChecker != nullptr; }
    bool InUse() const { return FInUse; }
    QString Digits(bool AClear);
    QString SourceStatus() const;
    // The delay line's length from AMs while a decoder runs; without one the line keeps its length, zeroed.
    void SetDelay(int AMs);
    TDigitBuffer &DigitBuffer() { return FDigits; }
    TDelayLine &DelayLine() { return FDelay; }
    TDTMFChecker *Checker() const { return FChecker.get(); }

    // A new decoding channel of line input 1, 2 or 3 (0 when it cannot be made); the audio layer's by default.
    std::function<std::uint32_t(int ALine)> CreateLineChannel;
    // The tick count in ms the digits age by (TickCount64 unless a test sets another).
    std::function<qint64()> NowMs;

private:
    TDigitBuffer FDigits;
    TDelayLine FDelay;
    std::unique_ptr<TDTMFChecker> FChecker;
    bool FInUse = false;
};

} // namespace orvanta::dtmf
