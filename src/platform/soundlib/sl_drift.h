#pragma once

// Holds a queue near its target length when its producer and its consumer run on different clocks
// (a recording card and an output card): the producer's blocks are resampled very slightly (at most
// 0.1 %, inaudible), faster while the queue is short and slower while it is long, so the latency stays
// put for months without a queue ever being emptied.

#include <cstdint>
#include <vector>

namespace sl::detail {

class DriftCompensator
{
public:
    DriftCompensator(std::uint32_t channels, std::uint32_t targetFrames);

    // Resamples `frames` frames of `in` into `out` (resized to fit), steering toward the target given
    // what the consumer has queued now; returns the frames written.
    std::uint32_t process(const float *in, std::uint32_t frames, std::int64_t queuedFrames, std::vector<float> &out);

    // Output frames per input frame right now.
    double ratio() const { return mRatio; }
    std::uint32_t target() const { return mTarget; }

private:
    std::uint32_t mChannels, mTarget;
    double mRatio = 1.0;
    double mIntegral = 0.0;
    double mSmoothed = -1.0;
    double mPhase = 0.0;      // input position of the next output frame; -1 is the previous block's last
    std::vector<float> mPrev; // last frame of the previous block
    bool mHavePrev = false;
};

} // namespace sl::detail
