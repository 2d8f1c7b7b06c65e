#pragma once

// One channel attribute (volume, pan, frequency) with its slide. Control threads set a value or a slide;
// the channel's single consumer adopts the change at its next block and advances it per sample, so a
// change never jumps: a plain set ramps over a few milliseconds, a slide over its duration.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/soundlib/sl_gain.h"

namespace sl::detail {

class AttrState
{
public:
    explicit AttrState(float initial);

    // Control side (any thread).
    void set(float value);
    void slide(float target, std::uint32_t ms);
    float value() const { return mReported.load(std::memory_order_acquire); }
    // Where the latest set or slide ends.
    float target() const { return mCmdTarget.load(std::memory_order_acquire); }
    bool sliding() const;

    // Consumer side: advances by `frames` at `rate`. Returns true when the value is constant over the
    // block (in `steady`); otherwise writes one value per frame into `perFrame`.
    bool advance(std::uint32_t rate, std::uint32_t frames, float *perFrame, float &steady);
    // The consumer's current value without advancing.
    float current() const { return mRamp.current(); }

private:
    // Command written under mWrite with a sequence counter (odd while writing).
    std::mutex mWrite;
    std::atomic<std::uint32_t> mSeq{0};
    std::atomic<float> mCmdTarget;
    std::atomic<std::uint32_t> mCmdMs{0};
    std::atomic<bool> mCmdSlide{false};
    std::atomic<float> mReported;
    std::atomic<bool> mSliding{false};

    // Consumer-only state.
    std::uint32_t mAdopted = 0;
    GainRamp mRamp;
    bool mReportSlide = false;
};

// A plain set ramps over this many milliseconds, so a jump never clicks.
constexpr std::uint32_t kSetRampMs = 5;

} // namespace sl::detail
