// Gains never jump: volume changes, pauses and resumes, effect volumes and resampled seeks stay within
// what a ramp (or a smooth signal) allows, whatever the block size of the pull.

#include "sl_test_util.h"

#include "test_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace sl;
using namespace sltest;

namespace {


float largestStep(const std::vector<float> &s, std::size_t from = 1)
{
    float worst = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < s.size(); ++i)
        worst = std::max(worst, std::fabs(s[i] - s[i - 1]));
    return worst;
}

} // namespace

// A constant 0.8 through a mixer, pulled in blocks of 1, 10, 441 and 4 096 frames, while its volume is
// set, it is paused and resumed and an effect volume changes: every step is at most a full-scale 5 ms
// ramp's, and each change really happened.
TEST(SoundlibGain, ChangesRampPerSampleInBlocksOfAnySize)
{
    const float level = 0.8f;
    const float bound = level / float(gainRampFrames(kRate)) * 1.05f + 1e-6f;
    for (std::uint32_t block : {1u, 10u, 441u, 4096u}) {
        SCOPED_TRACE(block);
        const Handle m = mixerCreate(kRate, 1, kDec | StreamFlag::MixerNonStop);
        const Handle s = constantStream(kRate, 1, level);
        ASSERT_TRUE(mixerAddChannel(m, s));
        const Handle fx = channelSetFx(m, FxType::Volume, 0);
        ASSERT_NE(fx, 0u);
        // Changes at whole blocks from these frames on.
        const std::map<int, std::function<void()>> at{
            {5000, [&] { channelSetAttribute(s, Attribute::Volume, 0.25f); }},
            {9000, [&] { mixerSourceFlags(s, SourceFlag::Paused, SourceFlag::Paused); }},
            {13000, [&] { mixerSourceFlags(s, 0, SourceFlag::Paused); }},
            {17000, [&] { fxSetParams(fx, VolumeParams{0.5f}); }},
            {21000, [&] { channelSetAttribute(s, Attribute::Volume, 1.0f); }},
        };
        std::vector<float> out, buf(block);
        auto next = at.begin();
        while (out.size() < 26000) {
            while (next != at.end() && int(out.size()) >= next->first) {
                next->second();
                ++next;
            }
            ASSERT_EQ(channelGetData(m, buf.data(), block * 4), std::int64_t(block) * 4);
            out.insert(out.end(), buf.begin(), buf.end());
        }
        EXPECT_LE(largestStep(out), bound);
        EXPECT_NEAR(out[4900], level, 1e-6);
        EXPECT_NEAR(out[8900], level * 0.25f, 1e-6);
        EXPECT_EQ(out[12900], 0.0f);
        EXPECT_NEAR(out[16900], level * 0.25f, 1e-6);
        EXPECT_NEAR(out[20900], level * 0.25f * 0.5f, 1e-6);
        EXPECT_NEAR(out[25900], level * 0.5f, 1e-6);
        channelFree(m);
        channelFree(s);
    }
}

// A 48 kHz sine through a 44.1 kHz mixer with a cue-in queued before the first pull: no step larger than
// the sine's own, at the inner block boundaries above all.
TEST(SoundlibGain, ResampledSourceAfterQueuedSeekStaysSmooth)
{
    const QString dir = orvanta::test::makeScratchDir("slgain");
    const double hz = 1000, amp = 0.5;
    writeWav(dir + "/sine.wav", sine(10 * 48000, 1, 48000, hz, float(amp)), 48000, 1);
    const Handle m = mixerCreate(kRate, 1, kDec);
    const Handle s = streamCreateFile((dir + "/sine.wav").toStdString(), 0, 0, kDec);
    ASSERT_NE(s, 0u);
    ASSERT_TRUE(mixerAddChannel(m, s, {SourceFlag::NoRampIn}));
    ASSERT_TRUE(channelSetPosition(s, 12345 * 4));
    std::vector<float> out, buf(441);
    while (out.size() < 3 * 4096)
        out.insert(out.end(), buf.begin(), buf.begin() + channelGetData(m, buf.data(), 441 * 4) / 4);
    const float smooth = float(2 * M_PI * hz * amp / kRate) * 1.1f;
    EXPECT_LE(largestStep(out, 64), smooth); // after the resampler's own start
    channelFree(m);
    channelFree(s);
}
