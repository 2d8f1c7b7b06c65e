#pragma once

// One gain stage that never jumps: a new target is reached by a straight ramp, sample by sample, over
// a set number of frames, and a ramp left unfinished at the end of a block carries on in the next one,
// however short the blocks are. Owned by the one thread that processes the audio; no locks, no
// allocation. Every gain the library or its callers apply goes through it.

#include <cstddef>
#include <cstdint>

namespace sl {

// Frames of the ramp a plain gain change takes (5 ms).
constexpr std::uint32_t gainRampFrames(std::uint32_t rate)
{
    return rate / 200 > 0 ? rate / 200 : 1;
}

class GainRamp
{
public:
    explicit GainRamp(float initial = 1.0f) : mCur(initial), mTarget(initial) {}

    // Heads for `target`, reaching it after `frames` frames (0: at once). The same target again
    // leaves a running ramp alone.
    void setTarget(float target, std::uint32_t frames)
    {
        if (target == mTarget && (mLeft > 0 || mCur == double(target)))
            return;
        mTarget = target;
        mLeft = frames;
        if (frames == 0)
            mCur = target;
        else
            mStep = (double(target) - mCur) / double(frames);
    }
    // Jumps (before any audio went through it).
    void reset(float value)
    {
        mCur = value;
        mTarget = value;
        mLeft = 0;
    }

    float current() const { return float(mCur); }
    float target() const { return mTarget; }
    bool ramping() const { return mLeft > 0; }
    std::uint32_t framesLeft() const { return mLeft; }
    // A gain that leaves samples as they are.
    bool unity() const { return mLeft == 0 && mCur == 1.0; }

    // The gain of the next frame; the ramp moves on by one.
    float next()
    {
        const float g = float(mCur);
        if (mLeft > 0) {
            --mLeft;
            mCur = mLeft == 0 ? double(mTarget) : mCur + mStep;
        }
        return g;
    }

    // Multiplies interleaved frames in place.
    void apply(float *buf, std::uint32_t frames, std::uint32_t channels)
    {
        std::uint32_t i = 0;
        for (; i < frames && mLeft > 0; ++i) {
            const float g = next();
            for (std::uint32_t c = 0; c < channels; ++c)
                buf[std::size_t(i) * channels + c] *= g;
        }
        if (i == frames || mCur == 1.0)
            return;
        const float g = float(mCur);
        for (std::size_t k = std::size_t(i) * channels, n = std::size_t(frames) * channels; k < n; ++k)
            buf[k] *= g;
    }

    // Multiplies per-frame gains (one per frame) by this stage's.
    void scale(float *gains, std::uint32_t frames)
    {
        std::uint32_t i = 0;
        for (; i < frames && mLeft > 0; ++i)
            gains[i] *= next();
        if (i == frames || mCur == 1.0)
            return;
        const float g = float(mCur);
        for (; i < frames; ++i)
            gains[i] *= g;
    }

private:
    double mCur;
    float mTarget;
    double mStep = 0;
    std::uint32_t mLeft = 0;
};

} // namespace sl
