#include "platform/soundlib/sl_drift.h"

#include <algorithm>
#include <cmath>

namespace sl::detail {

namespace {
constexpr double kMaxAdjust = 0.001; // 1000 ppm: ten times two cards' usual clock difference, 1.7 cents
constexpr double kSmooth = 0.02;     // of each new queue measure (blocks come every few milliseconds)
constexpr double kProportional = 0.002;
constexpr double kIntegral = 0.00002;
} // namespace

DriftCompensator::DriftCompensator(std::uint32_t channels, std::uint32_t targetFrames)
    : mChannels(channels), mTarget(std::max<std::uint32_t>(targetFrames, 1)), mPrev(channels, 0.0f)
{
}

std::uint32_t DriftCompensator::process(const float *in, std::uint32_t frames, std::int64_t queuedFrames,
                                        std::vector<float> &out)
{
    if (frames == 0)
        return 0;
    mSmoothed = mSmoothed < 0 ? double(queuedFrames) : mSmoothed + kSmooth * (double(queuedFrames) - mSmoothed);
    const double err = (mSmoothed - double(mTarget)) / double(mTarget);
    mIntegral = std::clamp(mIntegral + kIntegral * err, -kMaxAdjust, kMaxAdjust);
    mRatio = 1.0 - std::clamp(kProportional * err + mIntegral, -kMaxAdjust, kMaxAdjust);

    if (!mHavePrev) { // the first block starts on its first frame
        std::copy(in, in + mChannels, mPrev.begin());
        mHavePrev = true;
    }
    const double step = 1.0 / mRatio;
    out.resize((std::size_t(double(frames) * mRatio) + 4) * mChannels);
    std::uint32_t n = 0;
    // Linear interpolation between neighbours; position -1 is the previous block's last frame.
    while (mPhase < double(frames) - 1.0 && (n + 1) * mChannels <= out.size()) {
        const double fl = std::floor(mPhase);
        const auto i = std::int64_t(fl);
        const float t = float(mPhase - fl);
        const float *a = i < 0 ? mPrev.data() : in + std::size_t(i) * mChannels;
        const float *b = in + std::size_t(i + 1) * mChannels;
        for (std::uint32_t c = 0; c < mChannels; ++c)
            out[std::size_t(n) * mChannels + c] = a[c] + (b[c] - a[c]) * t;
        ++n;
        mPhase += step;
    }
    mPhase -= double(frames);
    std::copy(in + std::size_t(frames - 1) * mChannels, in + std::size_t(frames) * mChannels, mPrev.begin());
    out.resize(std::size_t(n) * mChannels);
    return n;
}

} // namespace sl::detail
