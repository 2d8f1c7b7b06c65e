// The pull never waits: a slow disk, a seek, a stalled split source or a second card on another clock
// never holds up a pull that feeds a clock.

#include "sl_test_util.h"

#include "platform/soundlib/sl_file_stream.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace sl;
using namespace sltest;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kStep = 1e-6; // sample n of the fixture carries n * kStep: every frame names itself

// A disk that takes `delayMs` for every read.
class SlowDisk : public detail::ByteSource
{
public:
    SlowDisk(std::unique_ptr<detail::FileSource> f, int delayMs) : mFile(std::move(f)), mDelayMs(delayMs) {}
    std::int64_t read(std::uint8_t *buf, std::size_t n) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(mDelayMs));
        return mFile->read(buf, n);
    }
    bool seek(std::int64_t pos) override { return mFile->seek(pos); }
    std::int64_t size() const override { return mFile->size(); }
    std::int64_t position() const override { return mFile->position(); }

private:
    std::unique_ptr<detail::FileSource> mFile;
    int mDelayMs;
};

QString rampWav(int seconds)
{
    const QString path = orvanta::test::makeScratchDir("slrt") + "/ramp.wav";
    std::vector<float> s(std::size_t(seconds) * kLowRate);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = float(double(i) * kStep);
    writeWav(path, s, kLowRate, 1);
    return path;
}

std::int64_t frameOf(float v)
{
    return std::llround(double(v) / kStep);
}

// Pulls `block` frames every block's worth of time on a thread that feeds a clock, like a card's.
struct ClockedPuller {
    ClockedPuller(Handle c, std::uint32_t b, int n) : ch(c), block(b), blocks(n) {}
    Handle ch;
    std::uint32_t block;
    int blocks;
    std::vector<float> out;
    double worstMs = 0;
    std::atomic<int> done{0};

    void run()
    {
        setRealtimePuller(true);
        std::vector<float> buf(block);
        const auto t0 = Clock::now();
        for (int b = 0; b < blocks; ++b) {
            const auto a = Clock::now();
            const std::int64_t got = channelGetData(ch, buf.data(), block * 4);
            worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(Clock::now() - a).count());
            out.insert(out.end(), buf.begin(), buf.begin() + std::max<std::int64_t>(0, got / 4));
            done = b + 1;
            std::this_thread::sleep_until(t0 + std::chrono::microseconds(std::int64_t(b + 1) * block * 1000000 / kLowRate));
        }
        setRealtimePuller(false);
    }
};

// Generous for sanitizer builds on a loaded machine; a pull that waited for the disk takes 300 ms.
constexpr double kPullBoundMs = 60;

} // namespace

// A file on a disk that takes 300 ms per read plays without a pull ever waiting for it: a seek from a
// control thread is prepared by the reader and lands exactly; a seek from inside the pull (a mix-time
// sync) plays silence until the reader has it, counted as a stall, and then goes on from the target.
TEST(SoundlibRealtime, SlowDiskNeverDelaysThePull)
{
    const QString path = rampWav(40);
    auto file = detail::FileSource::open(path.toStdString(), 0, 0);
    ASSERT_TRUE(file);
    const Handle s = detail::streamCreateFromSource(std::make_unique<SlowDisk>(std::move(file), 300), kDec);
    ASSERT_NE(s, 0u);
    const Handle m = mixerCreate(kLowRate, 1, kDec | StreamFlag::MixerNonStop);
    ASSERT_TRUE(mixerAddChannel(m, s, {SourceFlag::NoRampIn}));
    // A cue-in before the first pull is prepared too.
    ASSERT_TRUE(channelSetPosition(s, 4000 * 4));

    ClockedPuller p{m, 80, 400}; // 10 ms pulls for 4 s
    std::thread t([&] { p.run(); });
    while (p.done < 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(channelSetPosition(s, 100000 * 4)); // waits here, on the control thread, not in the pull
    const Handle sync = channelSetSync(s, SyncType::Position, 100000 * 4 + 2400 * 4, SyncFlag::MixTime | SyncFlag::OneTime,
                                       [](Handle, Handle ch, std::uint32_t) { channelSetPosition(ch, 200000 * 4); });
    ASSERT_NE(sync, 0u);
    t.join();
    EXPECT_LT(p.worstMs, kPullBoundMs);

    // 4000.. continuous, one jump to 100000, continuous to 102400, silence while the reader seeks, then
    // 200000 on.
    const auto &o = p.out;
    ASSERT_EQ(o.size(), 32000u);
    EXPECT_EQ(frameOf(o[0]), 4000);
    std::size_t i = 1;
    while (i < o.size() && frameOf(o[i]) == frameOf(o[i - 1]) + 1)
        ++i;
    ASSERT_LT(i, o.size());
    EXPECT_EQ(frameOf(o[i]), 100000);
    ++i;
    while (i < o.size() && frameOf(o[i]) == frameOf(o[i - 1]) + 1)
        ++i;
    ASSERT_LT(i, o.size());
    EXPECT_EQ(frameOf(o[i - 1]), 102399);
    while (i < o.size() && o[i] == 0.0f)
        ++i;
    ASSERT_LT(i, o.size()) << "the mix-time seek never resumed";
    EXPECT_EQ(frameOf(o[i]), 200000);
    for (++i; i < o.size(); ++i)
        ASSERT_EQ(frameOf(o[i]), frameOf(o[i - 1]) + 1) << i;
    EXPECT_GE(channelStallCount(s), 1u);
    channelFree(m);
    channelFree(s);
}

// While one split's consumer is stuck inside a slow pull of the source, another split of it (another
// card) is served from what the ring holds at once.
TEST(SoundlibRealtime, StalledSplitSourceDoesNotDelayAnotherSplit)
{
    std::atomic<bool> slow{false};
    std::atomic<std::int64_t> n{0};
    const Handle src = streamCreate(kLowRate, 1, kDec, [&](void *buf, std::uint32_t bytes) {
        if (slow.exchange(false))
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto *f = static_cast<float *>(buf);
        for (std::uint32_t i = 0; i < bytes / 4; ++i)
            f[i] = float(double(n++) * kStep);
        return bytes;
    });
    const Handle a = splitCreate(src, kDec), b = splitCreate(src, kDec);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    std::vector<float> buf(160);
    ASSERT_EQ(channelGetData(b, buf.data(), 160 * 4), 160 * 4); // the ring holds 160 frames for a
    slow = true;
    std::thread ta([&] {
        setRealtimePuller(true);
        std::vector<float> x(400);
        channelGetData(a, x.data(), 400 * 4); // needs new data: pulls the slow source
    });
    while (slow)
        std::this_thread::yield();
    setRealtimePuller(true);
    const auto t0 = Clock::now();
    std::vector<float> y(160);
    const std::int64_t got = channelGetData(b, y.data(), 160 * 4); // also needs new data: must not wait
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    setRealtimePuller(false);
    ta.join();
    EXPECT_LT(ms, kPullBoundMs);
    EXPECT_GE(got, 0);
    channelFree(a);
    channelFree(b);
    channelFree(src);
}

// Two cards on clocks 0.5 % apart read one source through splits: the slower one falls behind and
// skips, but only once per half a ring of drift, and plays continuously in between.
TEST(SoundlibRealtime, SplitsOnDifferentClocksSkipRarely)
{
    constexpr std::int64_t kWrap = 1 << 22;
    auto n = std::make_shared<std::int64_t>(0);
    const Handle src = streamCreate(kLowRate, 1, kDec, [n](void *buf, std::uint32_t bytes) {
        auto *f = static_cast<float *>(buf);
        for (std::uint32_t i = 0; i < bytes / 4; ++i)
            f[i] = float((*n)++ % kWrap);
        return bytes;
    });
    const Handle fast = splitCreate(src, kDec), slow = splitCreate(src, kDec);
    std::vector<float> a(1000), b(995);
    int skips = 0;
    float last = -1;
    const int steps = 20 * 60 * kLowRate / 1000; // 20 minutes of the fast clock
    for (int k = 0; k < steps; ++k) {
        ASSERT_EQ(channelGetData(fast, a.data(), 1000 * 4), 1000 * 4);
        ASSERT_EQ(channelGetData(slow, b.data(), 995 * 4), 995 * 4);
        for (float v : b) {
            if (last >= 0 && v != last + 1 && !(last == kWrap - 1 && v == 0))
                ++skips;
            last = v;
        }
    }
    // 48 000 frames of drift against a 16 384-frame ring: the first skip after 16 384, then one per 8 192.
    EXPECT_GE(skips, 1);
    EXPECT_LE(skips, 5);
    channelFree(fast);
    channelFree(slow);
    channelFree(src);
}
