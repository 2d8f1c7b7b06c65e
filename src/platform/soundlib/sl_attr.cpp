/*
 * Keeps one attribute as a command that control threads write under a mutex and one consumer reads
 * lock-free, guarded by a sequence counter that is odd during a write. advance() adopts the
 * command only when the counter is even and unchanged across its copy, then restarts the ramp from
 * the value it holds. value() shows a set at once, and shows a slide's running value as the
 * consumer publishes it.
 */
#include "platform/soundlib/sl_attr.h"

#include <algorithm>

namespace sl::detail {

AttrState::AttrState(float initial) : mCmdTarget(initial), mReported(initial), mRamp(initial) {}

void AttrState::set(float v)
{
    std::lock_guard<std::mutex> lock(mWrite);
    // The counter is odd from here until the second increment, so a reader that sees it odd knows
    // the command is half written.
    mSeq.fetch_add(1, std::memory_order_acq_rel);
    mCmdTarget.store(v, std::memory_order_relaxed);
    mCmdMs.store(0, std::memory_order_relaxed);
    mCmdSlide.store(false, std::memory_order_relaxed);
    mSeq.fetch_add(1, std::memory_order_release);
    mReported.store(v, std::memory_order_release);
    mSliding.store(false, std::memory_order_release);
}

void AttrState::slide(float target, std::uint32_t ms)
{
    std::lock_guard<std::mutex> lock(mWrite);
    mSeq.fetch_add(1, std::memory_order_acq_rel);
    mCmdTarget.store(target, std::memory_order_relaxed);
    mCmdMs.store(ms, std::memory_order_relaxed);
    mCmdSlide.store(true, std::memory_order_relaxed);
    mSeq.fetch_add(1, std::memory_order_release);
    mSliding.store(true, std::memory_order_release);
    if (ms == 0)
        mReported.store(target, std::memory_order_release);
}

bool AttrState::sliding() const
{
    return mSliding.load(std::memory_order_acquire);
}

bool AttrState::advance(std::uint32_t rate, std::uint32_t frames, float *perFrame, float &steady)
{
    const std::uint32_t s1 = mSeq.load(std::memory_order_acquire);
    if (s1 != mAdopted && (s1 & 1u) == 0) {
        // Acquire loads: the second look at the counter cannot move before them.
        const float target = mCmdTarget.load(std::memory_order_acquire);
        const std::uint32_t ms = mCmdMs.load(std::memory_order_acquire);
        const bool isSlide = mCmdSlide.load(std::memory_order_acquire);
        if (mSeq.load(std::memory_order_relaxed) == s1) { // a torn command is adopted at the next block
            mAdopted = s1;
            mReportSlide = isSlide;
            // A set at 48000 Hz ramps over 5 * 48000 / 1000 = 240 frames; a 2000 ms slide ramps
            // over 96000.
            const std::uint64_t total = std::uint64_t(isSlide ? ms : kSetRampMs) * rate / 1000;
            mRamp.reset(mRamp.current()); // a new command starts from where the value is
            mRamp.setTarget(target, std::uint32_t(std::min<std::uint64_t>(total, 0xffffffffu)));
            if (!mRamp.ramping() && isSlide) {
                mReported.store(target, std::memory_order_release);
                mSliding.store(false, std::memory_order_release);
            }
        }
    }
    if (!mRamp.ramping()) {
        steady = mRamp.current();
        return true;
    }
    // Frame k of a ramp carries from + (to - from) * k / total; the target is reached at frame total.
    for (std::uint32_t i = 0; i < frames; ++i)
        perFrame[i] = mRamp.next();
    if (mReportSlide) {
        mReported.store(mRamp.current(), std::memory_order_release);
        // A newer command has moved the counter, so an older ramp that ends never clears the flag
        // a newer slide raised.
        if (!mRamp.ramping() && mSeq.load(std::memory_order_acquire) == mAdopted)
            mSliding.store(false, std::memory_order_release);
    }
    return false;
}

} // namespace sl::detail
