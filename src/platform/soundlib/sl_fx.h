#pragma once

// Built-in effects run by a channel's DSP chain. Parameters are published as immutable records; the
// consumer picks a new record up at its next block and keeps its filter state.

#include "platform/soundlib/sl_dsp.h"
#include "platform/soundlib/sl_gain.h"

#include <atomic>

namespace sl::detail {

class Effect
{
public:
    explicit Effect(FxType type);
    ~Effect();
    Effect(const Effect &) = delete;
    Effect &operator=(const Effect &) = delete;

    const FxType type;

    // Control side.
    void setFilter(const FilterParams &p);
    void setCompressor(const CompressorParams &p);
    void setVolume(const VolumeParams &p);
    FilterParams filter() const;
    CompressorParams compressor() const;
    VolumeParams volume() const;

    // Consumer side.
    void process(float *buf, std::uint32_t frames, std::uint32_t channels, std::uint32_t rate);

private:
    static constexpr int kMaxChannels = 8;
    void processFilter(float *buf, std::uint32_t frames, std::uint32_t channels, std::uint32_t rate);
    void processCompressor(float *buf, std::uint32_t frames, std::uint32_t channels, std::uint32_t rate);
    void processVolume(float *buf, std::uint32_t frames, std::uint32_t channels, std::uint32_t rate);

    std::atomic<const FilterParams *> mFilter{nullptr};
    std::atomic<const CompressorParams *> mComp{nullptr};
    std::atomic<const VolumeParams *> mVol{nullptr};

    // Counts parameter changes: the consumer compares numbers, never addresses a new record may reuse.
    std::atomic<std::uint64_t> mGen{1};

    // Consumer state.
    std::uint64_t mSeenGen = 0;
    std::uint32_t mSeenRate = 0;
    double mB0 = 1, mB1 = 0, mB2 = 0, mA1 = 0, mA2 = 0;
    double mZ1[kMaxChannels]{}, mZ2[kMaxChannels]{};
    double mEnv = 0, mAtt = 0, mRel = 0, mThr = 1, mExp = 0, mMakeUp = 1;
    GainRamp mVolRamp{1.0f};
};

} // namespace sl::detail
