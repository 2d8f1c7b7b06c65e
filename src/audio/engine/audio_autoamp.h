#pragma once

// Automatic gain of one engine: a DSP that keeps the output near a target level.

#include "core/settings/com_fxparams.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class TPlaybackEngine;


struct AUTOAMPSTUFF
{
    float multiplier = 0;
    std::int32_t delay_b = 0;
    std::int32_t count = 0;
    std::int32_t quiet = 0;
    float high = 0;
    float target_lev = 0;
    float quiet_lev = 0;
    float rate = 0;
    float delay = 0;
};

namespace orvanta {
// The running state shared by the DSP and the main thread; fields are atomics so that neither side locks.
struct TAutoAmpShared
{
    std::atomic<float> multiplier{0};
    std::atomic<std::int32_t> delay_b{0};
    std::atomic<std::int32_t> count{0};
    std::atomic<std::int32_t> quiet{0};
    std::atomic<float> high{0};
    std::atomic<float> target_lev{0};
    std::atomic<float> quiet_lev{0};
    std::atomic<float> rate{0};

    void process(float *samples, std::uint32_t n);
};
} // namespace orvanta

class TAutoAmp
{
public:
    explicit TAutoAmp(TPlaybackEngine *AEngine);
    ~TAutoAmp();
    TAutoAmp(const TAutoAmp &) = delete;
    TAutoAmp &operator=(const TAutoAmp &) = delete;

    void Add();
    void Delete();
    void Update();
    // Starting factor from the loudest sample between 20 and 30 s (of the file's first 2 MiB).
    void Prescan(const QString &FN);
    void ResetState();

    AUTOAMPSTUFF StateData() const;
    bool IsOn() const { return FIsAutoAmp; }

    FX_AUTOAMPPRESET Preset{0.9f, 0.01f, 0.02f, 0.7f};

private:
    std::shared_ptr<orvanta::TAutoAmpShared> FStateData;
    TPlaybackEngine *FEngine;
    std::uint32_t FhAutoAmp = 0;
    std::uint32_t FChan = 0;
    bool FIsAutoAmp = false;
};
