// An input's queue stays near its latency target when the recording card's clock and the consumer's
// differ: an hour of simulated time, clocks 300 ppm apart either way, blocks of uneven size.

#include "platform/soundlib/sl_drift.h"

#include <gtest/gtest.h>

#include <cmath>

using sl::detail::DriftCompensator;

TEST(SoundlibDrift, InputLatencyHeldWithinBoundForAnHour)
{
    constexpr std::uint32_t kRate = 48000;
    constexpr std::uint32_t kTarget = kRate * 40 / 1000; // the default 40 ms
    for (double ppm : {300.0, -300.0}) {
        SCOPED_TRACE(ppm);
        DriftCompensator d(1, kTarget);
        std::vector<float> in(2048, 0.25f), out;
        double owed = 0;
        std::int64_t queued = kTarget; // primed with the target
        std::int64_t lowest = queued, highest = queued;
        const int steps = 3600 * 100; // 10 ms each
        for (int k = 0; k < steps; ++k) {
            // The card delivers its clock's share of 10 ms; the consumer takes 20 ms every other step.
            owed += kRate / 100.0 * (1.0 + ppm * 1e-6);
            const auto frames = std::uint32_t(owed);
            owed -= frames;
            queued += d.process(in.data(), frames, queued, out);
            if (k % 2 == 1)
                queued -= kRate / 50;
            if (k > 60 * 100) { // after the first minute
                lowest = std::min(lowest, queued);
                highest = std::max(highest, queued);
            }
        }
        // Uncorrected, the queue would have moved by 300 ppm of an hour: more than a second.
        EXPECT_GT(lowest, 0);
        EXPECT_LT(highest, 2 * std::int64_t(kTarget));
        EXPECT_NEAR(d.ratio(), 1.0 / (1.0 + ppm * 1e-6), 1e-4);
        for (float v : out)
            ASSERT_NEAR(v, 0.25f, 1e-6); // interpolation of a constant stays the constant
    }
}
