#include "sl_test_util.h"

#include "test_env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <cmath>
#include <thread>

using namespace sl;
using namespace sltest;

namespace {


struct Mixer {
    Handle h = mixerCreate(kLowRate, 1, kDec);
    ~Mixer() { channelFree(h); }
};

} // namespace

// A mix-time position sync on a source fires inside the pull at its exact sample; a source that the
// callback hands to the mixer (prepared ahead, as a teaser chains its elements) starts at that very sample.
TEST(SoundlibMixer, MixTimeSyncAddsPreparedSourceAtExactSample)
{
    Mixer m;
    const Handle a = constantStream(kLowRate, 1, 0.25f);
    ASSERT_TRUE(mixerAddChannel(m.h, a, {SourceFlag::NoRampIn}));
    for (int at : {1237, 3001}) {
        SCOPED_TRACE(at);
        const Handle click = streamCreatePush(kLowRate, 1, kDec);
        const float one = 1.0f;
        streamPutData(click, &one, 4, true);
        std::atomic<int> fired{0};
        std::atomic<std::int64_t> posInCallback{-1};
        const std::int64_t base = channelPosition(a) / 4;
        const Handle s = channelSetSync(a, SyncType::Position, (base + at) * 4, SyncFlag::MixTime | SyncFlag::OneTime,
                                        [&, click](Handle, Handle ch, std::uint32_t) {
                                            posInCallback = channelPosition(ch);
                                            ++fired;
                                            mixerAddChannel(m.h, click, {SourceFlag::NoRampIn | SourceFlag::AutoFree});
                                        });
        ASSERT_NE(s, 0u);
        const auto out = render(m.h, 4096, 1);
        EXPECT_EQ(fired.load(), 1);
        EXPECT_EQ(posInCallback.load() / 4, base + at);
        EXPECT_EQ(firstAbove(out, 1, 0.5f), at);
        EXPECT_FLOAT_EQ(out[at], 1.25f);
        EXPECT_FLOAT_EQ(out[at + 1], 0.25f);
        // The auto-free source ended and is freed off the pull.
        ASSERT_TRUE(waitSyncDelivery());
        EXPECT_EQ(mixerSourceCount(m.h), 1);
        ChannelInfo info;
        EXPECT_FALSE(channelInfo(click, info));
    }
}

// Syncs without MixTime reach the delivery thread, never the pulling thread, in order; a one-time
// sync fires once even when the position comes round again.
TEST(SoundlibMixer, DeliveredSyncsRunOffThePullAndOneTimeFiresOnce)
{
    Mixer m;
    const Handle src = constantStream(kLowRate, 1, 0.1f);
    mixerAddChannel(m.h, src, {});
    std::vector<int> order;
    std::mutex lock;
    std::thread::id callbackThread;
    channelSetSync(m.h, SyncType::Position, 100 * 4, 0, [&](Handle, Handle, std::uint32_t) {
        std::lock_guard<std::mutex> l(lock);
        order.push_back(1);
        callbackThread = std::this_thread::get_id();
    });
    channelSetSync(m.h, SyncType::Position, 200 * 4, SyncFlag::OneTime, [&](Handle, Handle, std::uint32_t) {
        std::lock_guard<std::mutex> l(lock);
        order.push_back(2);
    });
    render(m.h, 300, 1);
    ASSERT_TRUE(channelSetPosition(m.h, 0));
    render(m.h, 300, 1);
    ASSERT_TRUE(waitSyncDelivery());
    std::lock_guard<std::mutex> l(lock);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
    EXPECT_NE(callbackThread, std::this_thread::get_id());
}

// A volume envelope and a slide give the expected gain at given samples.
TEST(SoundlibMixer, EnvelopeAndSlideGains)
{
    {
        Mixer m;
        const Handle s = constantStream(kLowRate, 1, 1.0f);
        ASSERT_TRUE(mixerAddChannel(m.h, s, {SourceFlag::NoRampIn}));
        ASSERT_TRUE(mixerSetEnvelope(s, {{0, 0.0f}, {1000 * 4, 1.0f}, {2000 * 4, 1.0f}, {3000 * 4, 0.0f}}));
        const auto out = render(m.h, 4000, 1);
        const std::vector<std::pair<int, float>> expect{{0, 0.0f}, {500, 0.5f}, {1000, 1.0f}, {1500, 1.0f},
                                                        {2500, 0.5f}, {2999, 0.001f}, {3500, 0.0f}};
        for (auto [at, g] : expect)
            EXPECT_NEAR(out[at], g, 1e-4) << "frame " << at;
    }
    {
        Mixer m;
        const Handle s = constantStream(kLowRate, 1, 1.0f);
        ASSERT_TRUE(mixerAddChannel(m.h, s, {SourceFlag::NoRampIn}));
        render(m.h, 100, 1);
        // From 1.0 to 0.0 over 1 s (8000 frames), starting at the next pulled sample.
        ASSERT_TRUE(channelSlideAttribute(s, Attribute::Volume, 0.0f, 1000));
        EXPECT_TRUE(channelIsSliding(s, Attribute::Volume));
        const auto out = render(m.h, 10000, 1);
        for (int k : {0, 2000, 4000, 7999})
            EXPECT_NEAR(out[k], 1.0f - float(k) / 8000.0f, 1e-4) << "frame " << k;
        EXPECT_EQ(out[8000], 0.0f);
        EXPECT_FALSE(channelIsSliding(s, Attribute::Volume));
        float v = -1;
        ASSERT_TRUE(channelGetAttribute(s, Attribute::Volume, v));
        EXPECT_EQ(v, 0.0f);
        // A plain set never jumps: it ramps over a few milliseconds.
        ASSERT_TRUE(channelSetAttribute(s, Attribute::Volume, 1.0f));
        const auto up = render(m.h, 100, 1);
        EXPECT_GT(up[1], 0.0f);
        EXPECT_LT(up[1], 0.1f);
        EXPECT_FLOAT_EQ(up[99], 1.0f);
    }
}

// A stereo envelope with level stretches (at 1 and at 0.5), ramps and a hold after its last node gives the
// straight-line gain at every frame, whatever the block size (stretches and ramps cross block edges).
TEST(SoundlibMixer, EnvelopeExactAtEveryFrameInAnyBlockSize)
{
    const std::vector<std::pair<int, float>> nodes{{100, 0.0f}, {541, 1.0f}, {3000, 1.0f}, {3001, 0.5f},
                                                   {5000, 0.5f}, {9000, 0.0f}, {9100, 0.25f}};
    auto expected = [&](int f) {
        if (f < nodes.front().first)
            return nodes.front().second;
        for (std::size_t i = 1; i < nodes.size(); ++i)
            if (f < nodes[i].first) {
                const auto [p0, v0] = nodes[i - 1];
                const auto [p1, v1] = nodes[i];
                return float(v0 + (v1 - v0) * double(f - p0) / double(p1 - p0));
            }
        return nodes.back().second;
    };
    for (int block : {1, 441, 4096}) {
        SCOPED_TRACE(block);
        const Handle mixer = mixerCreate(kLowRate, 2, kDec);
        const Handle s = constantStream(kLowRate, 2, 0.8f);
        ASSERT_TRUE(mixerAddChannel(mixer, s, {SourceFlag::NoRampIn}));
        std::vector<EnvelopeNode> env;
        for (auto [at, v] : nodes)
            env.push_back({std::int64_t(at) * 8, v});
        ASSERT_TRUE(mixerSetEnvelope(s, env));
        std::vector<float> out;
        while (out.size() < 10000 * 2) {
            const auto part = render(mixer, block, 2);
            ASSERT_EQ(part.size(), std::size_t(block) * 2);
            out.insert(out.end(), part.begin(), part.end());
        }
        int wrong = 0;
        for (int f = 0; f < 10000; ++f)
            for (int c = 0; c < 2; ++c)
                if (std::fabs(out[std::size_t(f) * 2 + c] - 0.8f * expected(f)) > 1e-6f && wrong++ < 5)
                    ADD_FAILURE() << "frame " << f << " channel " << c << ": " << out[std::size_t(f) * 2 + c]
                                  << " instead of " << 0.8f * expected(f);
        EXPECT_EQ(wrong, 0);
        channelFree(mixer);
    }
}

// Sources begin at their start offset, stop after their length, and ramp in unless told not to.
TEST(SoundlibMixer, StartOffsetLengthAndRampIn)
{
    Mixer m;
    const Handle a = constantStream(kLowRate, 1, 0.5f);
    const Handle b = constantStream(kLowRate, 1, 0.25f);
    ASSERT_TRUE(mixerAddChannel(m.h, a, {SourceFlag::NoRampIn, 1234 * 4, 500 * 4}));
    ASSERT_TRUE(mixerAddChannel(m.h, b, {0, 3000 * 4, 0}));
    const auto out = render(m.h, 4000, 1);
    EXPECT_EQ(out[1233], 0.0f);
    EXPECT_FLOAT_EQ(out[1234], 0.5f);
    EXPECT_FLOAT_EQ(out[1733], 0.5f);
    EXPECT_EQ(out[1734], 0.0f);
    EXPECT_EQ(out[2999], 0.0f);
    EXPECT_GT(out[3001], 0.0f);
    EXPECT_LT(out[3001], 0.25f); // ramping in
    EXPECT_FLOAT_EQ(out[3100], 0.25f);
    EXPECT_EQ(mixerOf(a), m.h);
    EXPECT_EQ(mixerSourceCount(m.h), 2);
    // The source consumed exactly its length.
    EXPECT_EQ(channelPosition(a), 500 * 4);
}

// A mixer that ends when empty reports its end, and plays again once set back to 0 with a new source.
TEST(SoundlibMixer, EndedMixerRestartsAtPositionZero)
{
    const Handle m = mixerCreate(kLowRate, 1, kDec | StreamFlag::MixerEnd);
    const Handle p = streamCreatePush(kLowRate, 1, kDec);
    std::vector<float> data(300, 0.5f);
    streamPutData(p, data.data(), 300 * 4, true);
    ASSERT_TRUE(mixerAddChannel(m, p, {SourceFlag::NoRampIn | SourceFlag::AutoFree}));
    std::atomic<int> ends{0};
    channelSetSync(m, SyncType::End, 0, SyncFlag::MixTime, [&](Handle, Handle, std::uint32_t) { ++ends; });
    auto out = render(m, 1000, 1);
    EXPECT_EQ(out.size(), 300u);
    EXPECT_EQ(ends.load(), 1);
    EXPECT_EQ(channelState(m), ChannelState::Stopped);
    float buf[16];
    EXPECT_EQ(channelGetData(m, buf, sizeof buf), -1);
    EXPECT_EQ(lastError(), Error::Ended);

    const Handle q = constantStream(kLowRate, 1, 0.125f);
    ASSERT_TRUE(mixerAddChannel(m, q, {SourceFlag::NoRampIn, 0, 200 * 4}));
    ASSERT_TRUE(channelSetPosition(m, 0));
    out = render(m, 1000, 1);
    EXPECT_EQ(out.size(), 200u);
    EXPECT_FLOAT_EQ(out[0], 0.125f);
    EXPECT_EQ(ends.load(), 2);

    // The teaser's way: the End sync itself hands over the next element and sets the mixer back to 0;
    // the mix goes on in the same pull, with no gap.
    const Handle next = constantStream(kLowRate, 1, 0.75f);
    channelSetSync(m, SyncType::End, 0, SyncFlag::MixTime | SyncFlag::OneTime, [&](Handle, Handle mix, std::uint32_t) {
        mixerAddChannel(mix, next, {SourceFlag::NoRampIn, 0, 100 * 4});
        channelSetPosition(mix, 0);
    });
    const Handle first = constantStream(kLowRate, 1, 0.5f);
    ASSERT_TRUE(mixerAddChannel(m, first, {SourceFlag::NoRampIn, 0, 50 * 4}));
    ASSERT_TRUE(channelSetPosition(m, 0));
    out = render(m, 1000, 1);
    ASSERT_EQ(out.size(), 150u);
    EXPECT_FLOAT_EQ(out[49], 0.5f);
    EXPECT_FLOAT_EQ(out[50], 0.75f);
    EXPECT_FLOAT_EQ(out[149], 0.75f);
    channelFree(m);
    channelFree(q);
    channelFree(first);
    channelFree(next);
}

// Pause and removal from a mixer; flags round-trip; a channel can be in one mixer only.
TEST(SoundlibMixer, SourceFlagsPauseAndRemoval)
{
    Mixer m;
    const Handle s = constantStream(kLowRate, 1, 0.5f);
    ASSERT_TRUE(mixerAddChannel(m.h, s, {SourceFlag::NoRampIn}));
    EXPECT_FALSE(mixerAddChannel(m.h, s, {}));
    EXPECT_EQ(lastError(), Error::Already);
    EXPECT_EQ(mixerSourceFlags(s, SourceFlag::Paused, SourceFlag::Paused),
              std::int64_t(SourceFlag::Paused | SourceFlag::NoRampIn));
    auto out = render(m.h, 100, 1);
    EXPECT_EQ(out[50], 0.0f);
    mixerSourceFlags(s, 0, SourceFlag::Paused);
    out = render(m.h, 100, 1);
    EXPECT_FLOAT_EQ(out[50], 0.5f);
    float buf[4];
    EXPECT_EQ(channelGetData(s, buf, sizeof buf), -1); // its mixer consumes it
    // Without NoRampIn, pausing and resuming ramp over 5 ms (40 frames at 8 kHz): no click.
    const Handle r = constantStream(kLowRate, 1, 1.0f);
    ASSERT_TRUE(mixerAddChannel(m.h, r, {}));
    render(m.h, 100, 1);
    mixerSourceFlags(r, SourceFlag::Paused, SourceFlag::Paused);
    out = render(m.h, 100, 1);
    EXPECT_FLOAT_EQ(out[0], 1.5f);
    EXPECT_NEAR(out[20], 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(out[40], 0.5f);
    mixerSourceFlags(r, 0, SourceFlag::Paused);
    out = render(m.h, 100, 1);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_NEAR(out[20], 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(out[40], 1.5f);
    channelFree(r);

    ASSERT_TRUE(mixerRemoveChannel(s));
    EXPECT_EQ(mixerOf(s), 0u);
    EXPECT_EQ(mixerSourceCount(m.h), 0);
    out = render(m.h, 100, 1);
    EXPECT_EQ(out[50], 0.0f);
    channelFree(s);
}

// A source at another rate is resampled: a 1 kHz tone at 44.1 kHz keeps its pitch in a 48 kHz mixer.
TEST(SoundlibMixer, ResamplesSourcesToTheMixerRate)
{
    const Handle m = mixerCreate(48000, 2, kDec);
    auto phase = std::make_shared<double>(0);
    const Handle s = streamCreate(44100, 1, kDec, [phase](void *buf, std::uint32_t bytes) {
        auto *f = static_cast<float *>(buf);
        for (std::uint32_t i = 0; i < bytes / 4; ++i, *phase += 1)
            f[i] = float(0.5 * std::sin(2 * M_PI * 1000 * *phase / 44100));
        return bytes;
    });
    ASSERT_TRUE(mixerAddChannel(m, s, {SourceFlag::NoRampIn}));
    const auto out = render(m, 48000, 2);
    int crossings = 0;
    for (std::size_t i = 2 * 1000; i + 2 < out.size(); i += 2)
        crossings += (out[i] <= 0) != (out[i + 2] <= 0);
    // 1 kHz over the 47 000 frames examined: 2 crossings per period.
    EXPECT_NEAR(crossings, 2 * 1000 * 47000 / 48000, 4);
    EXPECT_NEAR(out[24000 * 2], out[24000 * 2 + 1], 1e-6); // mono goes to both channels
    channelFree(m);
    channelFree(s);
}

TEST(SoundlibMixer, ErrorsCarryTheLibraryCodes)
{
    EXPECT_EQ(mixerCreate(8000, 0, kDec), 0u);
    EXPECT_EQ(int(lastError()), 6);
    EXPECT_EQ(channelLength(12345), -1);
    EXPECT_EQ(int(lastError()), 5);
    EXPECT_FALSE(channelSetAttribute(12345, Attribute::Volume, 1));
    EXPECT_EQ(lastError(), Error::Handle);
    const Handle s = constantStream(kLowRate, 1, 0);
    EXPECT_FALSE(channelSetAttribute(s, Attribute::Pan, 2.0f));
    EXPECT_EQ(int(lastError()), 20);
    EXPECT_FALSE(channelPlay(s));
    EXPECT_EQ(lastError(), Error::Decode);
    EXPECT_TRUE(channelFree(s));
    EXPECT_FALSE(channelFree(s));
    EXPECT_EQ(lastError(), Error::Handle);
    EXPECT_STREQ(errorName(Error::FileFormat), "FileFormat");
}

// A source kept in its mixer after its end plays again once set back (a looping track is repositioned
// from its delivered end event); freeing a mixer frees its auto-free sources with it.
TEST(SoundlibMixer, EndedSourceRevivesOnSeekAndMixerFreesAutoFreeSources)
{
    const QString wav = orvanta::test::makeScratchDir("slmix") + "/short.wav";
    writeWav(wav, std::vector<float>(1000, 0.5f), kLowRate, 1);
    Mixer m;
    const Handle s = streamCreateFile(wav.toStdString(), 0, 0, kDec);
    ASSERT_NE(s, 0u) << errorName(lastError());
    ASSERT_TRUE(mixerAddChannel(m.h, s, {SourceFlag::NoRampIn}));
    std::atomic<int> ends{0};
    channelSetSync(s, SyncType::End, 0, 0, [&](Handle, Handle, std::uint32_t) { ++ends; });
    auto out = render(m.h, 1500, 1);
    EXPECT_FLOAT_EQ(out[999], 0.5f);
    EXPECT_EQ(out[1000], 0.0f);
    ASSERT_TRUE(waitSyncDelivery());
    EXPECT_EQ(ends.load(), 1);
    // What the player does on the main thread when the end event of a looping track arrives.
    ASSERT_TRUE(channelSetPosition(s, 0));
    out = render(m.h, 500, 1);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_EQ(mixerSourceCount(m.h), 1);

    const Handle sub = mixerCreate(kLowRate, 1, kDec);
    const Handle a = constantStream(kLowRate, 1, 0.1f);
    const Handle b = constantStream(kLowRate, 1, 0.1f);
    mixerAddChannel(sub, a, {SourceFlag::AutoFree});
    mixerAddChannel(sub, b, {});
    ASSERT_TRUE(channelFree(sub));
    ChannelInfo info;
    EXPECT_FALSE(channelInfo(a, info));
    EXPECT_TRUE(channelInfo(b, info));
    EXPECT_EQ(mixerOf(b), 0u);
    channelFree(b);
}

// The next element is queued ahead at an absolute mixer position, before the mix gets there: it starts at
// that exact sample with no callback inside the mix (a builder never has to wait in the mixing pass).
TEST(SoundlibMixer, SourceQueuedAheadAtAbsolutePosition)
{
    Mixer m;
    const Handle a = constantStream(kLowRate, 1, 0.25f);
    ASSERT_TRUE(mixerAddChannel(m.h, a, {SourceFlag::NoRampIn, 0, 3000 * 4}));
    render(m.h, 1000, 1);
    const Handle b = constantStream(kLowRate, 1, 0.5f);
    SourceOptions o;
    o.flags = SourceFlag::NoRampIn;
    o.startAtBytes = 2500 * 4; // overlaps the end of a by 500 frames
    ASSERT_TRUE(mixerAddChannel(m.h, b, o));
    const auto out = render(m.h, 3000, 1);
    EXPECT_FLOAT_EQ(out[1499], 0.25f); // mixer frame 2499
    EXPECT_FLOAT_EQ(out[1500], 0.75f); // frame 2500: both
    EXPECT_FLOAT_EQ(out[2000], 0.5f);  // frame 3000: a has ended
    // A position already passed starts at once.
    const Handle c = constantStream(kLowRate, 1, 1.0f);
    o.startAtBytes = 0;
    ASSERT_TRUE(mixerAddChannel(m.h, c, o));
    EXPECT_FLOAT_EQ(render(m.h, 10, 1)[0], 1.5f);
}

// From a mix-time sync, the mixer position of a sample some frames after the sync's sample: exact through a
// mixer of the source's own rate, and the nearest frame to where the sample plays when the outer mixer
// resamples (44.1 kHz into 48 kHz), whatever the pull size. The source counts its frames, so the resampled
// output tells where each source sample landed.
TEST(SoundlibMixer, CallerPositionMapsSamplesAheadThroughResamplingMixers)
{
    constexpr float kStep = 1.0f / 131072;
    constexpr std::int64_t kSync = 30011, kAhead = 22050;
    for (const bool nested : {false, true}) {
        for (const int pull : {1, 441, 1024, 4096, 4410}) {
            SCOPED_TRACE(testing::Message() << (nested ? "nested" : "direct") << ", pull " << pull);
            const Handle outer = mixerCreate(48000, 1, kDec);
            const Handle inner = nested ? mixerCreate(44100, 1, kDec) : 0;
            const Handle src = rampStream(44100, 1, kStep);
            ASSERT_TRUE(mixerAddChannel(nested ? inner : outer, src, {SourceFlag::NoRampIn}));
            if (nested) {
                ASSERT_TRUE(mixerAddChannel(outer, inner, {SourceFlag::NoRampIn}));
            }
            std::atomic<std::int64_t> at{-2}, here{-2};
            channelSetSync(src, SyncType::Position, kSync * 4, SyncFlag::MixTime | SyncFlag::OneTime,
                           [&](Handle, Handle, std::uint32_t) {
                               at = mixerCallerPosition(outer, kAhead);
                               here = nested ? mixerCallerPosition(inner, kAhead) : -1;
                           });
            std::vector<float> out(60000);
            for (std::size_t done = 0; done < out.size();) {
                const std::size_t n = std::min<std::size_t>(std::size_t(pull), out.size() - done);
                ASSERT_EQ(channelGetData(outer, out.data() + done, std::uint32_t(n * 4)), std::int64_t(n * 4));
                done += n;
            }
            const std::int64_t target = kSync + kAhead;
            ASSERT_GE(at.load(), 0);
            const auto frame = std::size_t(at.load() / 4);
            EXPECT_EQ(std::int64_t(frame), std::llround(double(target) * 48000 / 44100));
            if (nested) {
                EXPECT_EQ(here.load() / 4, target);
            }
            // Where the sample plays: no other frame is nearer to it.
            auto off = [&](std::size_t f) { return std::fabs(double(out[f]) / kStep - double(target)); };
            EXPECT_LT(off(frame), 0.6);
            EXPECT_LE(off(frame), off(frame - 1));
            EXPECT_LE(off(frame), off(frame + 1));
            channelFree(outer);
            if (inner)
                channelFree(inner);
            channelFree(src);
        }
    }
    // Outside a sync there is no caller position.
    Mixer m;
    EXPECT_EQ(mixerCallerPosition(m.h, 10), -1);
}

// A DSP knows the position of the block it processes, so it can act from an exact sample on.
TEST(SoundlibMixer, DspSeesThePositionOfItsBlock)
{
    const Handle s = constantStream(44100, 1, 0.5f);
    std::vector<std::pair<std::int64_t, std::uint32_t>> blocks;
    channelSetDsp(s, [&](Handle, Handle, float *, std::uint32_t frames, std::uint32_t) {
        blocks.push_back({dspBlockFrame(), frames});
    }, 0);
    // A sync splits a pull into two blocks.
    channelSetSync(s, SyncType::Position, 700 * 4, 0, [](Handle, Handle, std::uint32_t) {});
    std::vector<float> buf(1000);
    channelGetData(s, buf.data(), 1000 * 4);
    channelGetData(s, buf.data(), 300 * 4);
    const std::vector<std::pair<std::int64_t, std::uint32_t>> expected{{0, 700}, {700, 300}, {1000, 300}};
    EXPECT_EQ(blocks, expected);
    EXPECT_EQ(dspBlockFrame(), -1);
    channelFree(s);
}
