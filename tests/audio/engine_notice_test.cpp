#include "audio/engine/audio_msgthread.h"
#include "platform/soundlib/soundlib.h"
#include "wait.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// What a DSP in the mixing pass tells the main thread: every field must arrive as it was written.
struct BlockDone
{
    std::int64_t Frame = 0;
    std::uint32_t Frames = 0;
    float Level = 0;
};
struct BlockGap
{
    std::int64_t Frame = 0;
};

struct Seen
{
    char Kind;
    std::int64_t Frame;
    std::uint32_t Frames;
    float Level;
    bool OnMainThread;
};

} // namespace

// A DSP on a mixer pulled by a worker, as a card would pull it, queues two kinds of notice per block; the
// window gets each kind in its own handler, on the main thread, in the order they were queued, with every
// field intact.
TEST(EngineNotices, FromTheMixingPassReachTheirWindowOnTheMainThreadIntactAndInOrder)
{
    orvanta::TMsgWindow wnd;
    std::vector<Seen> seen;
    const auto onMain = [] { return QThread::currentThread() == QCoreApplication::instance()->thread(); };
    wnd.On<BlockDone>([&](const BlockDone &n) { seen.push_back({'d', n.Frame, n.Frames, n.Level, onMain()}); });
    wnd.On<BlockGap>([&](const BlockGap &n) { seen.push_back({'g', n.Frame, 0, 0, onMain()}); });

    // Pulls that do not divide each other: a notice must carry its own block's frame, whatever the size.
    for (const std::uint32_t kBlock : {1u, 441u, 4096u}) {
        SCOPED_TRACE(kBlock);
        seen.clear();
        constexpr int kBlocks = 60;
        const sl::Handle mixer = sl::mixerCreate(44100, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop);
        ASSERT_NE(mixer, 0u);
        const orvanta::HWND handle = wnd.Handle();
        std::atomic<bool> dspOnMain{false};
        const std::thread::id mainId = std::this_thread::get_id();
        sl::channelSetDsp(mixer, [&, handle](sl::Handle, sl::Handle, float *, std::uint32_t frames, std::uint32_t) {
            if (std::this_thread::get_id() == mainId)
                dspOnMain = true;
            const std::int64_t at = sl::dspBlockFrame();
            orvanta::PostEngineNotice(handle, BlockDone{at, frames, float(at) / 4.0f + 0.5f});
            orvanta::PostEngineNotice(handle, BlockGap{-at - 1});
        }, 0);
        std::thread card([&] {
            std::vector<float> buf(std::size_t(kBlock) * 2);
            for (int i = 0; i < kBlocks; ++i)
                sl::channelGetData(mixer, buf.data(), std::uint32_t(buf.size() * sizeof(float)));
        });
        card.join();
        ASSERT_TRUE(orvanta::test::settleUntil([&] { return seen.size() == 2 * kBlocks; }, 5000)) << seen.size();
        EXPECT_FALSE(dspOnMain.load());
        for (int i = 0; i < kBlocks; ++i) {
            SCOPED_TRACE(i);
            const std::int64_t at = std::int64_t(i) * kBlock;
            const Seen &d = seen[std::size_t(2 * i)];
            const Seen &g = seen[std::size_t(2 * i + 1)];
            EXPECT_EQ(d.Kind, 'd');
            EXPECT_EQ(d.Frame, at);
            EXPECT_EQ(d.Frames, kBlock);
            EXPECT_EQ(d.Level, float(at) / 4.0f + 0.5f);
            EXPECT_TRUE(d.OnMainThread);
            EXPECT_EQ(g.Kind, 'g');
            EXPECT_EQ(g.Frame, -at - 1);
            EXPECT_TRUE(g.OnMainThread);
        }
        sl::channelFree(mixer);
    }
    EXPECT_EQ(TMsgThread::Count(), 0);
}

// A notice for a window released before it arrived is dropped and counted out; one of a kind the window
// does not handle is left alone, never read as another kind.
TEST(EngineNotices, ForAGoneWindowOrAnUnhandledKindGoNowhere)
{
    auto gone = std::make_unique<orvanta::TMsgWindow>();
    int wrong = 0;
    gone->On<BlockDone>([&](const BlockDone &) { ++wrong; });
    orvanta::TMsgWindow other;
    int gaps = 0;
    other.On<BlockGap>([&](const BlockGap &) { ++gaps; });
    const orvanta::HWND goneHandle = gone->Handle();
    std::thread([&] {
        orvanta::PostEngineNotice(goneHandle, BlockDone{1, 2, 3});
        orvanta::PostEngineNotice(other.Handle(), BlockDone{4, 5, 6});
        orvanta::PostEngineNotice(other.Handle(), BlockGap{7});
    }).join();
    gone.reset();
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return TMsgThread::Count() == 0; }, 5000));
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(gaps, 1);
}
