/*
 * Stresses the mixer graph by changing it on the main thread for 1.5 seconds while a second thread
 * keeps pulling through a split of the mixer. Each round adds a source with random flags, start
 * and length, then hangs two syncs, a low-pass effect, a halving DSP, an envelope, a volume slide
 * and a pan on it. Once more than twelve sources are tracked, one is freed, removed and freed,
 * paused, or has a DSP and effect removed. The puller flags any non-finite sample and counts the
 * bytes it gets; afterwards the test checks that syncs fired and none were dropped.
 */
#include "sl_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace sl;
using namespace sltest;

// The graph changes while another thread pulls it: sources come and go, syncs, DSPs, effects, envelopes
// and slides are set and removed. The pull never sees a freed object (the sanitizers watch) and the
// output stays finite.
TEST(SoundlibConcurrency, GraphChangesWhilePulling)
{
    const Handle m = mixerCreate(48000, 2, StreamFlag::Decode | StreamFlag::Float);
    const Handle tap = splitCreate(m, StreamFlag::Decode | StreamFlag::Float);
    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::atomic<std::int64_t> pulled{0};
    // Runs until stop is set; got is a byte count, so got / 4 floats of the block are checked each
    // pass.
    std::thread puller([&] {
        std::vector<float> block(512 * 2);
        while (!stop.load()) {
            const std::int64_t got = channelGetData(tap, block.data(), std::uint32_t(block.size() * 4));
            for (std::int64_t i = 0; i < got / 4; ++i)
                if (!std::isfinite(block[std::size_t(i)]))
                    finite = false;
            pulled += got;
        }
    });
    std::atomic<int> syncCalls{0};
    std::vector<Handle> live;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    unsigned seed = 7;
    // A linear congruential generator with a fixed seed, so each run draws the same sequence of
    // choices; the shift drops the weak low bits.
    auto rnd = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    while (std::chrono::steady_clock::now() < until) {
        const Handle s = rnd() % 3 == 0 ? rampStream(44100, 1, 1e-6f) : constantStream(48000, 2, 0.01f);
        SourceOptions o;
        o.flags = (rnd() % 2 ? SourceFlag::AutoFree : 0) | (rnd() % 2 ? SourceFlag::NoRampIn : 0);
        // Start and length are multiples of 8 bytes, up to 15992 and 31992.
        o.startBytes = std::int64_t(rnd() % 2000) * 8;
        o.lengthBytes = std::int64_t(rnd() % 4000) * 8;
        ASSERT_TRUE(mixerAddChannel(m, s, o));
        channelSetSync(s, SyncType::Position, std::int64_t(rnd() % 1000) * 4, rnd() % 2 ? SyncFlag::MixTime : 0,
                       [&](Handle, Handle, std::uint32_t) { ++syncCalls; });
        channelSetSync(s, SyncType::End, 0, SyncFlag::OneTime, [&](Handle, Handle, std::uint32_t) { ++syncCalls; });
        const Handle fx = channelSetFx(s, FxType::LowPass, int(rnd() % 3));
        fxSetParams(fx, FilterParams{float(200 + rnd() % 5000), 0.7f, 0, -1});
        const Handle dsp = channelSetDsp(s, [](Handle, Handle, float *b, std::uint32_t n, std::uint32_t ch) {
            for (std::uint32_t i = 0; i < n * ch; ++i)
                b[i] *= 0.5f;
        }, 1);
        mixerSetEnvelope(s, {{0, 0}, {4000, 1}, {8000, 0.5f}});
        channelSlideAttribute(s, Attribute::Volume, float(rnd() % 100) / 100, rnd() % 50);
        channelSetAttribute(s, Attribute::Pan, float(int(rnd() % 200) - 100) / 100);
        live.push_back(s);
        // After the push the list holds at most 13, so the one removal per round keeps it at 12.
        if (live.size() > 12) {
            const Handle old = live[rnd() % live.size()];
            switch (rnd() % 4) {
            case 0: channelFree(old); break;
            case 1: mixerRemoveChannel(old); channelFree(old); break;
            case 2: mixerSourceFlags(old, SourceFlag::Paused, SourceFlag::Paused); break;
            default: channelRemoveDsp(s, dsp); channelRemoveFx(s, fx); break;
            }
            live.erase(std::find(live.begin(), live.end(), old));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The puller is stopped and joined before its flags and byte count are read.
    stop = true;
    puller.join();
    EXPECT_TRUE(finite.load());
    EXPECT_GT(pulled.load(), 0);
    EXPECT_GT(syncCalls.load(), 0);
    // Queued sync callbacks are waited for before the dropped count is read.
    EXPECT_TRUE(waitSyncDelivery());
    EXPECT_EQ(droppedSyncEvents(), 0u);
    // Sources still tracked are freed first, then the tap, then the mixer it splits.
    for (Handle s : live)
        channelFree(s);
    channelFree(tap);
    channelFree(m);
}
