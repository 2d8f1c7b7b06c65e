#include "sl_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace sl;
using namespace sltest;

namespace {
}

// Splits of one source read the same samples, each at its own pace; a reset drops what a split had.
TEST(SoundlibStreams, SplitsReadTheSameSamples)
{
    const Handle src = rampStream(8000, 2, 1.0f);
    const Handle a = splitCreate(src, kDec);
    const Handle b = splitCreate(src, kDec);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(splitCount(src), 2);
    const auto ra = render(a, 3000, 2);
    auto rb = render(b, 1000, 2);
    const auto rb2 = render(b, 2000, 2);
    rb.insert(rb.end(), rb2.begin(), rb2.end());
    ASSERT_EQ(ra.size(), 6000u);
    EXPECT_EQ(ra, rb);
    EXPECT_EQ(ra[2 * 2999], 2999.0f);
    // The source was pulled once for both.
    EXPECT_EQ(channelPosition(src), 3000 * 8);
    // A reset split continues with what the source produces next.
    render(a, 500, 2);
    ASSERT_TRUE(splitReset(b));
    const auto after = render(b, 10, 2);
    EXPECT_EQ(after[0], 3500.0f);
    EXPECT_FALSE(splitReset(12345));
    channelFree(a);
    EXPECT_EQ(splitCount(src), 1);
    channelFree(b);
    channelFree(src);
}

// A slave split (a meter's tap) only reads what the other readers pulled: it never drives the source.
TEST(SoundlibStreams, ASlaveSplitNeverPullsItsSource)
{
    const Handle src = rampStream(8000, 1, 1.0f);
    const Handle card = splitCreate(src, kDec);
    const Handle tap = splitCreate(src, kDec | StreamFlag::Slave);
    float buf[100];
    EXPECT_EQ(channelGetData(tap, buf, sizeof buf), 0);
    EXPECT_EQ(channelPosition(src), 0);
    render(card, 60, 1);
    EXPECT_EQ(channelGetData(tap, buf, sizeof buf), 60 * 4);
    EXPECT_EQ(buf[59], 59.0f);
    EXPECT_EQ(channelPosition(src), 60 * 4);
    channelFree(tap);
    channelFree(card);
    channelFree(src);
}

// A split of a mixer feeds a second consumer (an encoder tap, the no-device pump) without disturbing it;
// when the source goes away its splits end.
TEST(SoundlibStreams, SplitOfAMixerEndsWithItsSource)
{
    const Handle m = mixerCreate(8000, 1, kDec);
    const Handle s = constantStream(8000, 1, 0.5f);
    mixerAddChannel(m, s, {SourceFlag::NoRampIn});
    const Handle sp = splitCreate(m, kDec);
    const auto got = render(sp, 100, 1);
    ASSERT_EQ(got.size(), 100u);
    EXPECT_FLOAT_EQ(got[50], 0.5f);
    channelFree(m);
    float buf[8];
    EXPECT_EQ(channelGetData(sp, buf, sizeof buf), -1);
    EXPECT_EQ(channelState(sp), ChannelState::Stopped);
    channelFree(sp);
    channelFree(s);
}

// Push streams: put, ask what is queued, run dry (stalled), end; 16-bit data is converted.
TEST(SoundlibStreams, PushStreamQueueStallAndEnd)
{
    const Handle p = streamCreatePush(8000, 1, StreamFlag::Decode);
    std::vector<std::int16_t> data(400, 16384);
    EXPECT_EQ(streamPutData(p, data.data(), 800), 800);
    EXPECT_EQ(streamPutData(p, nullptr, 0), 800);
    EXPECT_EQ(streamQueued(p), 800);
    std::vector<std::int16_t> out(1000);
    EXPECT_EQ(channelGetData(p, out.data(), 600), 600);
    EXPECT_EQ(out[0], 16384);
    EXPECT_EQ(streamQueued(p), 200);
    EXPECT_EQ(channelGetData(p, out.data(), 2000), 200);
    EXPECT_EQ(channelState(p), ChannelState::Stalled);
    EXPECT_EQ(channelGetData(p, out.data(), 2000), 0);
    streamPutData(p, data.data(), 100, true);
    EXPECT_EQ(streamPutData(p, data.data(), 100), -1); // nothing after the end
    EXPECT_EQ(lastError(), Error::Ended);
    EXPECT_EQ(channelGetData(p, out.data(), 2000), 100);
    EXPECT_EQ(channelState(p), ChannelState::Stopped);
    EXPECT_EQ(streamQueued(constantStream(8000, 1, 0)), -1);
    EXPECT_EQ(lastError(), Error::IllegalType);
    channelFree(p);
}

// Generator streams end when their callback says so; 16-bit generators are converted to float inside.
TEST(SoundlibStreams, GeneratorEndsOnRequest)
{
    auto calls = std::make_shared<int>(0);
    const Handle g = streamCreate(8000, 2, StreamFlag::Decode, [calls](void *buf, std::uint32_t bytes) {
        auto *s = static_cast<std::int16_t *>(buf);
        const std::uint32_t n = std::min<std::uint32_t>(bytes, 400);
        for (std::uint32_t i = 0; i < n / 2; ++i)
            s[i] = -8192;
        return ++*calls == 3 ? n | StreamProcEnd : n;
    });
    std::atomic<int> ended{0};
    channelSetSync(g, SyncType::End, 0, SyncFlag::MixTime, [&](Handle, Handle, std::uint32_t) { ++ended; });
    const Handle m = mixerCreate(8000, 2, kDec | StreamFlag::MixerEnd);
    mixerAddChannel(m, g, {SourceFlag::NoRampIn | SourceFlag::AutoFree});
    const auto out = render(m, 1000, 2);
    EXPECT_EQ(out.size(), 600u); // three blocks of 100 frames
    EXPECT_FLOAT_EQ(out[10], -0.25f);
    EXPECT_EQ(ended.load(), 1);
    waitSyncDelivery();
    EXPECT_EQ(mixerSourceCount(m), 0);
    channelFree(m);
}

// DSPs run highest priority first on float data; effects filter, equalise, compress and scale, and
// their parameters read back.
TEST(SoundlibStreams, DspOrderAndEffects)
{
    const Handle s = constantStream(8000, 1, 1.0f);
    std::vector<int> order;
    channelSetDsp(s, [&](Handle, Handle, float *b, std::uint32_t, std::uint32_t) { order.push_back(1); b[0] *= 2; }, 1);
    const Handle hi = channelSetDsp(s, [&](Handle, Handle, float *b, std::uint32_t, std::uint32_t) { order.push_back(100); b[0] += 1; }, 100);
    float buf[16];
    channelGetData(s, buf, sizeof buf);
    EXPECT_EQ(order, (std::vector<int>{100, 1}));
    EXPECT_FLOAT_EQ(buf[0], 4.0f); // (1 + 1) * 2
    ASSERT_TRUE(channelRemoveDsp(s, hi));
    EXPECT_FALSE(channelRemoveDsp(s, hi));
    channelFree(s);

    const int rate = 44100;
    auto level = [&](FxType type, double hz, auto setup) {
        auto phase = std::make_shared<double>(0);
        const Handle t = streamCreate(rate, 1, kDec, [phase, hz](void *b, std::uint32_t bytes) {
            auto *f = static_cast<float *>(b);
            for (std::uint32_t i = 0; i < bytes / 4; ++i, *phase += 1)
                f[i] = float(0.5 * std::sin(2 * M_PI * hz * *phase / 44100));
            return bytes;
        });
        const Handle fx = channelSetFx(t, type, 0);
        setup(fx);
        const auto out = render(t, rate, 1);
        double peak = 0;
        for (std::size_t i = rate / 2; i < out.size(); ++i)
            peak = std::max(peak, double(std::fabs(out[i])));
        channelFree(t);
        return 20 * std::log10(peak / 0.5);
    };
    auto filter = [](float hz, float gain) {
        return [=](Handle fx) { ASSERT_TRUE(fxSetParams(fx, FilterParams{hz, 0.7071f, gain, -1})); };
    };
    EXPECT_LT(level(FxType::LowPass, 8000, filter(500, 0)), -30);
    EXPECT_NEAR(level(FxType::LowPass, 100, filter(500, 0)), 0, 0.5);
    EXPECT_LT(level(FxType::HighPass, 100, filter(2000, 0)), -30);
    EXPECT_NEAR(level(FxType::PeakEq, 1000, filter(1000, 6)), 6, 0.3);
    EXPECT_NEAR(level(FxType::PeakEq, 100, filter(5000, 6)), 0, 0.5);
    EXPECT_NEAR(level(FxType::Volume, 440, [](Handle fx) { fxSetParams(fx, VolumeParams{0.5f}); }), -6.02, 0.1);
    // A 0.5 peak is -6 dB full scale: 14 dB over a -20 dB threshold at 4:1 leaves 3.5 dB over it, so the
    // output peak is -16.5 dB full scale, 10.5 dB below the input.
    EXPECT_NEAR(level(FxType::Compressor, 440, [](Handle fx) {
                    fxSetParams(fx, CompressorParams{0, -20, 4, 0.01f, 2000});
                }),
                -10.5, 0.3);

    const Handle t = constantStream(rate, 1, 0);
    const Handle fx = channelSetFx(t, FxType::PeakEq, 0);
    ASSERT_TRUE(fxSetParams(fx, FilterParams{250, 2.0f, -3.0f, 1}));
    FilterParams back;
    ASSERT_TRUE(fxGetParams(fx, back));
    EXPECT_EQ(back.centerHz, 250);
    EXPECT_EQ(back.gainDb, -3.0f);
    EXPECT_EQ(back.channel, 1);
    CompressorParams wrong;
    EXPECT_FALSE(fxGetParams(fx, wrong));
    EXPECT_EQ(lastError(), Error::IllegalType);
    EXPECT_FALSE(fxSetParams(fx, FilterParams{-5, 1, 0, -1}));
    EXPECT_EQ(lastError(), Error::IllegalParam);
    ASSERT_TRUE(channelRemoveFx(t, fx));
    EXPECT_FALSE(fxGetParams(fx, back));
    EXPECT_EQ(lastError(), Error::Handle);
    channelFree(t);
}

// A dummy stream runs the caller's block through its DSP chain in place.
TEST(SoundlibStreams, DummyStreamProcessesInPlace)
{
    const Handle d = streamCreateDummy(44100, 2, StreamFlag::Float);
    channelSetDsp(d, [](Handle, Handle, float *b, std::uint32_t frames, std::uint32_t ch) {
        for (std::uint32_t i = 0; i < frames * ch; ++i)
            b[i] = -b[i];
    }, 0);
    float block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(channelGetData(d, block, sizeof block), std::int64_t(sizeof block));
    EXPECT_EQ(block[0], -1.0f);
    EXPECT_EQ(block[7], -8.0f);
    channelFree(d);
}

TEST(SoundlibStreams, ConfigurationAndDevices)
{
    EXPECT_EQ(config(Option::UpdatePeriod), 20);
    EXPECT_TRUE(setConfig(Option::NetBuffer, 8000));
    EXPECT_EQ(config(Option::NetBuffer), 8000);
    EXPECT_FALSE(setConfig(Option::NetPrebuffer, 101));
    EXPECT_EQ(lastError(), Error::IllegalParam);
    EXPECT_TRUE(setConfigText(TextOption::Proxy, "proxy.example:3128"));
    EXPECT_EQ(configText(TextOption::Proxy), "proxy.example:3128");
    EXPECT_FALSE(setConfigText(TextOption::UserAgent, "a\r\nInjected: 1"));
    EXPECT_TRUE(setConfigText(TextOption::Proxy, ""));
    setConfig(Option::NetBuffer, 5000);
    DeviceInfo info;
    EXPECT_TRUE(deviceInfo(kNoSoundDevice, info));
    EXPECT_TRUE(deviceInit(kNoSoundDevice, 44100));
    EXPECT_FALSE(deviceInit(1, 44100));
    EXPECT_EQ(int(lastError()), 23);
}
