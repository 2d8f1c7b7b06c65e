// The library's own storage: the handle table (made in chunks as handles are given out) and the sample
// rings between threads (sized exactly, so they wrap at any sample count).

#include "sl_test_util.h"

#include "platform/soundlib/sl_ring.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace sl;
using namespace sltest;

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
