// The library's own storage: the handle table (made in chunks as handles are given out), the sample rings
// between threads (sized exactly, so they wrap at any sample count) and a stream's decoding lanes.

#include "sl_test_util.h"

#include "platform/soundlib/sl_ahead.h"
#include "platform/soundlib/sl_reclaim.h"
#include "platform/soundlib/sl_ring.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

using namespace sl;
using namespace sltest;

namespace {

// A mono ramp of `seconds` written as a WAV file into `dir`, opened to decode ahead (its reader not started);
// null when any step fails.
std::shared_ptr<sl::detail::DecodeAhead> rampAhead(const QTemporaryDir &dir, int seconds, std::vector<float> &ramp)
{
    if (!dir.isValid())
        return nullptr;
    const QString path = dir.filePath("ramp.wav");
    ramp.resize(std::size_t(kRate) * seconds);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) * 1e-5f;
    writeWav(path, ramp, kRate, 1);
    auto dec = std::make_unique<sl::detail::Decoder>();
    if (dec->open(sl::detail::FileSource::open(path.toStdString(), 0, 0), false, false, true) != Error::Ok)
        return nullptr;
    return std::make_shared<sl::detail::DecodeAhead>(std::move(dec), kRate / 2, kRate / 4, false);
}

} // namespace

// Thousands of channels at once: handles past the first chunks of the table are distinct and valid, a
// freed one is refused, and its slot serves a new channel under a new handle.
TEST(SoundlibStorage, HandlesStayValidAcrossTableChunks)
{
    constexpr int kChannels = 2600; // more than two chunks of slots, whatever this process made before
    std::vector<Handle> handles;
    for (int i = 0; i < kChannels; ++i) {
        const Handle h = streamCreateDummy(44100, 1 + i % 2, StreamFlag::Float);
        ASSERT_NE(h, 0u) << i;
        handles.push_back(h);
    }
    EXPECT_EQ(std::set<Handle>(handles.begin(), handles.end()).size(), handles.size());
    for (int i = 0; i < kChannels; ++i) {
        ChannelInfo info;
        ASSERT_TRUE(channelInfo(handles[i], info)) << i;
        EXPECT_EQ(info.channels, std::uint32_t(1 + i % 2)) << i;
    }
    for (int i = 0; i < kChannels; i += 2)
        EXPECT_TRUE(channelFree(handles[i]));
    for (int i = 0; i < kChannels; ++i) {
        ChannelInfo info;
        EXPECT_EQ(channelInfo(handles[i], info), i % 2 == 1) << i;
        if (i % 2 == 0) {
            EXPECT_EQ(lastError(), Error::Handle);
        }
    }
    std::set<Handle> seen(handles.begin(), handles.end());
    for (int i = 0; i < kChannels / 2; ++i) {
        const Handle h = streamCreateDummy(48000, 2, StreamFlag::Float);
        ASSERT_NE(h, 0u);
        EXPECT_TRUE(seen.insert(h).second) << "handle given out twice: " << h;
        handles.push_back(h);
    }
    for (const Handle h : handles)
        channelFree(h);
}

// A ring of a size that is no power of two keeps every sample in order through many wraps, whether it is
// fed by copies or written in place.
TEST(SoundlibStorage, RingOfAnySizeWrapsInOrder)
{
    for (const std::size_t cap : {1u, 7u, 10u, 4096u, 6150u}) {
        sl::detail::SampleRing ring(cap);
        EXPECT_EQ(ring.capacity(), cap);
        float next = 0, expect = 0;
        std::vector<float> buf(cap + 3);
        for (int step = 0; step < 400; ++step) {
            const std::size_t want = 1 + (std::size_t(step) * 5) % (cap + 2);
            if (step % 3 == 0) { // in place, one contiguous run at a time
                std::size_t left = want;
                while (left > 0) {
                    std::size_t run = 0;
                    float *dst = ring.writeRun(left, run);
                    if (run == 0)
                        break;
                    for (std::size_t i = 0; i < run; ++i)
                        dst[i] = next++;
                    ring.commit(run);
                    left -= run;
                }
            } else {
                for (std::size_t i = 0; i < want; ++i)
                    buf[i] = next + float(i);
                next += float(ring.write(buf.data(), want));
            }
            ASSERT_LE(ring.available(), cap);
            const std::size_t got = ring.read(buf.data(), 1 + (std::size_t(step) * 3) % (cap + 1));
            for (std::size_t i = 0; i < got; ++i)
                ASSERT_EQ(buf[i], expect++) << "capacity " << cap << ", step " << step;
        }
        EXPECT_GT(expect, float(cap) * 2) << "the ring wrapped";
    }
}

// The second lane a seek made while the pull played is given back once the pull left the first, and a
// later seek makes one again: each lands on its exact sample.
TEST(SoundlibStorage, SeekLaneIsGivenBackOnceThePullLeftIt)
{
    QTemporaryDir dir;
    std::vector<float> ramp;
    const auto ahead = rampAhead(dir, 8, ramp);
    ASSERT_TRUE(ahead);
    ahead->start("sl-test-reader");
    std::vector<float> out(1000);
    bool meta = false;
    auto readsFrom = [&](std::uint32_t gen, std::size_t first) {
        ASSERT_TRUE(ahead->waitPrepared(gen, 10000));
        ASSERT_TRUE(ahead->follow(gen));
        ASSERT_EQ(ahead->read(out.data(), std::uint32_t(out.size()), meta), out.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], ramp[first + i]) << "frame " << first + i;
    };
    auto lanesSettleAt = [&](int lanes) {
        for (int waited = 0; waited < 10000 && ahead->lanesHeld() != lanes; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ahead->lanesHeld();
    };

    readsFrom(1, 0);
    EXPECT_EQ(ahead->lanesHeld(), 1);
    const std::uint32_t second = ahead->requestSeek(200000);
    ASSERT_TRUE(ahead->waitPrepared(second, 10000));
    EXPECT_EQ(ahead->lanesHeld(), 2) << "the pull still plays the first lane";
    readsFrom(second, 200000);
    EXPECT_EQ(lanesSettleAt(1), 1);
    readsFrom(ahead->requestSeek(5000), 5000);
    readsFrom(ahead->requestSeek(300000), 300000);
    EXPECT_EQ(lanesSettleAt(1), 1);
    ahead->stop();
}

// An offline pull fills its own lane: with no reader thread at all every sample still comes, in any pull
// size, across a seek (whose old lane is given back), up to the end.
TEST(SoundlibStorage, OfflinePullDecodesWithoutTheReader)
{
    QTemporaryDir dir;
    std::vector<float> ramp;
    const auto ahead = rampAhead(dir, 3, ramp);
    ASSERT_TRUE(ahead);
    std::vector<float> out(4096);
    bool meta = false;
    // Reads from `first` to the end of the file, filling whenever the lane runs dry.
    auto readsOnFrom = [&](std::uint32_t gen, std::size_t first) {
        while (!ahead->follow(gen))
            ASSERT_TRUE(ahead->fillHere()) << "the seek is prepared by the pull";
        const std::uint32_t sizes[] = {441, 1, 4096};
        std::size_t at = first;
        for (int step = 0; at < ramp.size(); ++step) {
            const std::uint32_t want = sizes[step % 3];
            std::uint32_t got = ahead->read(out.data(), want, meta);
            while (got < want && !ahead->drained() && ahead->fillHere())
                got += ahead->read(out.data() + got, want - got, meta);
            ASSERT_GT(got, 0u) << "frame " << at;
            for (std::uint32_t i = 0; i < got; ++i)
                ASSERT_EQ(out[i], ramp[at + i]) << "frame " << at + i;
            at += got;
            if (first > 0 && at - got < first + 8192 && at >= first + 8192) {
                EXPECT_EQ(ahead->lanesHeld(), 1) << "the lane left at the seek is given back while the pull fills";
            }
        }
        EXPECT_EQ(at, ramp.size());
        EXPECT_FALSE(ahead->fillHere()) << "nothing left to decode";
        EXPECT_TRUE(ahead->drained());
    };
    readsOnFrom(1, 0);
    const std::uint32_t seek = ahead->requestSeek(100001);
    ASSERT_TRUE(ahead->fillHere());
    EXPECT_EQ(ahead->lanesHeld(), 2) << "prepared beside the lane the pull still plays";
    readsOnFrom(seek, 100001);
    ahead->stop();
    EXPECT_FALSE(ahead->fillHere()) << "a stopped stream decodes no more";
}

// While an offline pull fills for itself the reader leaves the prepared lane alone; once a real-time pull
// takes over (the flag cleared, nothing woken), the reader fills ahead again on its own.
TEST(SoundlibStorage, ReaderStandsByForAnOfflinePullAndResumesAfterIt)
{
    QTemporaryDir dir;
    std::vector<float> ramp;
    const auto ahead = rampAhead(dir, 8, ramp);
    ASSERT_TRUE(ahead);
    ahead->setPullFills(true);
    ahead->start("sl-test-reader");
    ASSERT_TRUE(ahead->waitPrepared(1, 10000));
    ASSERT_TRUE(ahead->follow(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the step that made it ready has ended
    std::vector<float> out(kRate);
    bool meta = false;
    {
        sl::detail::ReadGuard guard;
        const std::int64_t have = ahead->bufferedFrames();
        ASSERT_GT(have, 0);
        ASSERT_EQ(ahead->read(out.data(), std::uint32_t(have), meta), std::uint32_t(have));
        ASSERT_EQ(ahead->bufferedFrames(), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        sl::detail::ReadGuard guard;
        EXPECT_EQ(ahead->bufferedFrames(), 0) << "the reader filled a lane the offline pull fills";
    }
    ahead->setPullFills(false);
    std::int64_t have = 0;
    for (int waited = 0; waited < 5000 && have < kRate / 4; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sl::detail::ReadGuard guard;
        have = ahead->bufferedFrames();
    }
    EXPECT_GE(have, kRate / 4) << "the reader fills ahead again";
    ahead->stop();
}
