/*
 * Measures a channel's levels by attaching a DSP at priority -100 that reads each float block
 * without changing it. The DSP folds each block's peaks, sums of squares and frame count into
 * shared atomics. Take swaps every counter back to zero and turns them into a peak or RMS pair.
 * The DSP lambda holds its own shared_ptr to the counters.
 */
#include "audio/device/level_tap.h"

#include "platform/soundlib/soundlib.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// After the main chain (2) and the silence detector (0): the tap sees the final mix.
constexpr int kTapPriority = -100;

// Raises only: a stored 0.5 is left alone by 0.3. compare_exchange_weak reloads old on failure, so
// a larger value stored by another writer ends the loop.
void raiseTo(std::atomic<float> &AValue, float ANew)
{
    float old = AValue.load(std::memory_order_relaxed);
    while (ANew > old && !AValue.compare_exchange_weak(old, ANew, std::memory_order_relaxed))
        ;
}

} // namespace

struct TLevelTap::TShared
{
    std::atomic<float> PeakL{0}, PeakR{0};
    std::atomic<double> SquaresL{0}, SquaresR{0};
    std::atomic<std::uint64_t> Frames{0};
};

TLevelTap::TLevelTap(quint32 AChannel) : FChannel(AChannel), FShared(std::make_shared<TShared>())
{
    // Channel 0 gets no DSP: Attached() is false and Take returns zeros.
    if (!AChannel)
        return;
    // Mixing thread: sums and peaks into atomics, the samples untouched.
    FDsp = sl::channelSetDsp(
        AChannel,
        [shared = FShared](sl::Handle, sl::Handle, float *s, std::uint32_t frames, std::uint32_t channels) {
            if (channels == 0 || frames == 0)
                return;
            // Frames are interleaved; a mono block reads sample 0 as both left and right.
            const std::uint32_t right = channels >= 2 ? 1 : 0;
            float pl = 0, pr = 0;
            double ql = 0, qr = 0;
            for (std::uint32_t f = 0; f < frames; ++f) {
                const float l = s[std::size_t(f) * channels];
                const float r = s[std::size_t(f) * channels + right];
                pl = std::max(pl, std::fabs(l));
                pr = std::max(pr, std::fabs(r));
                ql += double(l) * l;
                qr += double(r) * r;
            }
            raiseTo(shared->PeakL, pl);
            raiseTo(shared->PeakR, pr);
            shared->SquaresL.fetch_add(ql, std::memory_order_relaxed);
            shared->SquaresR.fetch_add(qr, std::memory_order_relaxed);
            shared->Frames.fetch_add(frames, std::memory_order_relaxed);
        },
        kTapPriority);
}

TLevelTap::~TLevelTap()
{
    if (FDsp)
        sl::channelRemoveDsp(FChannel, FDsp);
}

// Each counter is reset as it is read, so the next call covers only later blocks. RMS example:
// left samples 0.6 and 0.8 give squares summing to 1.0; over 2 frames, sqrt(0.5) ≈ 0.707.
TLevelTap::TLevels TLevelTap::Take(bool ARms)
{
    TShared &s = *FShared;
    const std::uint64_t frames = s.Frames.exchange(0, std::memory_order_relaxed);
    const float pl = s.PeakL.exchange(0, std::memory_order_relaxed);
    const float pr = s.PeakR.exchange(0, std::memory_order_relaxed);
    const double ql = s.SquaresL.exchange(0, std::memory_order_relaxed);
    const double qr = s.SquaresR.exchange(0, std::memory_order_relaxed);
    // No frames means nothing arrived; the peaks and sums just taken are dropped.
    if (frames == 0)
        return {};
    if (!ARms)
        return {pl, pr};
    return {float(std::sqrt(ql / double(frames))), float(std::sqrt(qr / double(frames)))};
}
