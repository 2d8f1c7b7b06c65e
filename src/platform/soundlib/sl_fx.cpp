/*
 * Runs the built-in effects. Control calls swap in a fresh heap copy of a parameter record and
 * then bump a generation counter. The audio thread's process() reads the current record and
 * recomputes its cached coefficients only when the generation or the sample rate changed. It then
 * runs a biquad filter, a peak compressor or a volume ramp in place over interleaved float frames.
 * Getters copy a record while holding a ReadGuard.
 */
#include "platform/soundlib/sl_fx.h"

#include "platform/soundlib/sl_reclaim.h"

#include <algorithm>
#include <cmath>

namespace sl::detail {

// Only the slot that this type's processing path reads gets a default record; the other two slots
// stay null.
Effect::Effect(FxType t) : type(t)
{
    switch (t) {
    case FxType::LowPass:
    case FxType::HighPass:
    case FxType::PeakEq:
        mFilter.store(new FilterParams);
        break;
    case FxType::Compressor:
        mComp.store(new CompressorParams);
        break;
    case FxType::Volume:
        mVol.store(new VolumeParams);
        break;
    }
}

// Deletes whichever records are current; deleting a null slot does nothing.
Effect::~Effect()
{
    delete mFilter.load();
    delete mComp.load();
    delete mVol.load();
}

// The record is published before the generation is bumped with release order. A consumer that
// loads the new generation with acquire therefore also sees the new record when it loads the slot
// afterwards.
void Effect::setFilter(const FilterParams &p)
{
    publish(mFilter, static_cast<const FilterParams *>(new FilterParams(p)));
    mGen.fetch_add(1, std::memory_order_release);
}
void Effect::setCompressor(const CompressorParams &p)
{
    publish(mComp, static_cast<const CompressorParams *>(new CompressorParams(p)));
    mGen.fetch_add(1, std::memory_order_release);
}
void Effect::setVolume(const VolumeParams &p)
{
    publish(mVol, static_cast<const VolumeParams *>(new VolumeParams(p)));
    mGen.fetch_add(1, std::memory_order_release);
}

FilterParams Effect::filter() const
{
    ReadGuard g;
    return *mFilter.load(std::memory_order_acquire);
}
CompressorParams Effect::compressor() const
{
    ReadGuard g;
    return *mComp.load(std::memory_order_acquire);
}
VolumeParams Effect::volume() const
{
    ReadGuard g;
    return *mVol.load(std::memory_order_acquire);
}

void Effect::process(float *buf, std::uint32_t frames, std::uint32_t channels, std::uint32_t rate)
{
    switch (type) {
    case FxType::LowPass:
    case FxType::HighPass:
    case FxType::PeakEq:
        processFilter(buf, frames, channels, rate);
        break;
    case FxType::Compressor:
        processCompressor(buf, frames, channels, rate);
        break;
    case FxType::Volume:
        processVolume(buf, frames, channels, rate);
        break;
    }
}

// mSeenGen starts at 0 while mGen starts at 1, so the first block always computes coefficients.
void Effect::processFilter(float *buf, std::uint32_t frames, std::uint32_t channels, std::uint32_t rate)
{
    const std::uint64_t gen = mGen.load(std::memory_order_acquire);
    const FilterParams *p = mFilter.load(std::memory_order_acquire);
    if (gen != mSeenGen || rate != mSeenRate) {
        mSeenGen = gen;
        mSeenRate = rate;
        const double nyq = rate * 0.5;
        // Clamping keeps w0 inside (0, pi) and alpha finite: at 48000 Hz a 30000 Hz request
        // becomes 23976 Hz, and Q is floored at 0.01.
        const double f = std::clamp<double>(p->centerHz, 1.0, nyq * 0.999);
        const double q = std::max<double>(p->q, 0.01);
        const double w0 = 2.0 * M_PI * f / rate;
        const double cw = std::cos(w0), alpha = std::sin(w0) / (2.0 * q);
        double b0, b1, b2, a0, a1, a2;
        if (type == FxType::LowPass) {
            b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2;
            a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
        } else if (type == FxType::HighPass) {
            b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2;
            a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
        } else {
            // A is the square root of the linear gain: +6 dB gives about 1.41, and 0 dB gives 1,
            // making numerator and denominator equal.
            const double A = std::pow(10.0, p->gainDb / 40.0);
            b0 = 1 + alpha * A; b1 = -2 * cw; b2 = 1 - alpha * A;
            a0 = 1 + alpha / A; a1 = -2 * cw; a2 = 1 - alpha / A;
        }
        // Dividing by a0 here spares the per-sample loop a division.
        mB0 = b0 / a0; mB1 = b1 / a0; mB2 = b2 / a0; mA1 = a1 / a0; mA2 = a2 / a0;
    }
    // A 0 dB peak filter is the identity, so the block is left untouched and the state does not
    // advance.
    if (type == FxType::PeakEq && p->gainDb == 0.0f)
        return;
    // State exists for at most 8 channels; further channels of a wider buffer pass unfiltered.
    const std::uint32_t nch = std::min<std::uint32_t>(channels, kMaxChannels);
    for (std::uint32_t c = 0; c < nch; ++c) {
        // A non-negative channel restricts filtering to that one channel.
        if (p->channel >= 0 && std::uint32_t(p->channel) != c)
            continue;
        // Transposed direct form II, with two state values per channel kept in locals during the
        // loop.
        double z1 = mZ1[c], z2 = mZ2[c];
        float *s = buf + c;
        for (std::uint32_t i = 0; i < frames; ++i, s += channels) {
            const double x = *s;
            const double y = mB0 * x + z1;
            z1 = mB1 * x - mA1 * y + z2;
            z2 = mB2 * x - mA2 * y;
            *s = float(y);
        }
        // Flush denormals so silence stays cheap.
        mZ1[c] = std::fabs(z1) < 1e-25 ? 0 : z1;
        mZ2[c] = std::fabs(z2) < 1e-25 ? 0 : z2;
    }
}

void Effect::processCompressor(float *buf, std::uint32_t frames, std::uint32_t channels, std::uint32_t rate)
{
    const std::uint64_t gen = mGen.load(std::memory_order_acquire);
    const CompressorParams *p = mComp.load(std::memory_order_acquire);
    if (gen != mSeenGen || rate != mSeenRate) {
        mSeenGen = gen;
        mSeenRate = rate;
        // These are one-pole smoothing factors: 10 ms at 48000 Hz gives exp(-1/480), about 0.9979.
        // Times are floored at 0.01 ms.
        mAtt = std::exp(-1.0 / (std::max(0.01f, p->attackMs) * 0.001 * rate));
        mRel = std::exp(-1.0 / (std::max(0.01f, p->releaseMs) * 0.001 * rate));
        mThr = std::pow(10.0, p->thresholdDb / 20.0);
        // The value is 1/ratio - 1: a ratio of 4 gives -0.75, and a ratio of 1 or less gives 0,
        // which turns off gain reduction.
        mExp = 1.0 / std::max(1.0f, p->ratio) - 1.0;
        mMakeUp = std::pow(10.0, p->gainDb / 20.0);
    }
    double env = mEnv;
    for (std::uint32_t i = 0; i < frames; ++i) {
        float *f = buf + std::size_t(i) * channels;
        double peak = 0;
        for (std::uint32_t c = 0; c < channels; ++c)
            peak = std::max(peak, double(std::fabs(f[c])));
        // The envelope tracks the loudest channel of the frame. It rises with the attack factor
        // and falls with the release factor, and every channel gets the same gain.
        env = peak > env ? mAtt * env + (1 - mAtt) * peak : mRel * env + (1 - mRel) * peak;
        double g = mMakeUp;
        if (env > mThr && mExp != 0.0)
            g *= std::pow(env / mThr, mExp);
        for (std::uint32_t c = 0; c < channels; ++c)
            f[c] = float(f[c] * g);
    }
    mEnv = env < 1e-25 ? 0 : env;
}

void Effect::processVolume(float *buf, std::uint32_t frames, std::uint32_t channels, std::uint32_t rate)
{
    // Repeating the same target leaves a running ramp alone, so calling this every block is
    // harmless. A change ramps over rate/200 frames, which is 240 at 48000 Hz.
    mVolRamp.setTarget(mVol.load(std::memory_order_acquire)->volume, gainRampFrames(rate));
    if (!mVolRamp.unity())
        mVolRamp.apply(buf, frames, channels);
}

} // namespace sl::detail
