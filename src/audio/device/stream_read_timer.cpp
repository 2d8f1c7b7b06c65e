/*
 * Runs the single no-device pump kept in g_pump. StartStreamReadTimer replaces any earlier pump.
 * The thread pulls the main mixer through a float split and counts the bytes read against a
 * monotonic clock that starts with the thread. StopStreamReadTimer hands the thread to
 * FreeThreadInBackground with a 1000 ms limit.
 */
#include "audio/device/stream_read_timer.h"

#include "audio/device/audio_device.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_utils_thread.h"
#include "platform/soundlib/soundlib.h"

#include <memory>
#include <time.h>
#include <vector>

namespace {
std::unique_ptr<TStreamReadTimer> g_pump;
constexpr int kMbIconError = 0x10;
} // namespace

qint64 UnbiasedMilliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts); // unlike CLOCK_BOOTTIME, it stands still during suspend
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Without an audio object or a mixer, FBytesPerSec stays 0 and run() reports the fatal error
// instead of pumping.
TStreamReadTimer::TStreamReadTimer(TAudio *AAudio) : FMainMixer(AAudio ? AAudio->MainMixer() : 0)
{
    setObjectName(QStringLiteral("StreamReaderNS"));
    if (FMainMixer)
        FBytesPerSec = int(sl::channelSecondsToBytes(FMainMixer, 1.0));
}

void TStreamReadTimer::run()
{
    orvanta::SetCurrentThreadName(QStringLiteral("StreamReaderNS"));
    if (!FMainMixer || FBytesPerSec <= 0) {
        MyMessageBox(QStringLiteral("Fatal error: mixer is not available. Sound processing is impossible."),
                     QStringLiteral("Orvanta"), kMbIconError);
        return;
    }
    const qint64 t0 = UnbiasedMilliseconds();
    // 100 ms of whole frames.
    sl::ChannelInfo info;
    sl::channelInfo(FMainMixer, info);
    const int frameBytes = int(qMax<std::uint32_t>(1, info.channels) * qMax<std::uint32_t>(1, info.bytesPerSample));
    // Rounds down to whole frames. Example: 132300 bytes per second with 12-byte frames gives
    // 13230, which is cut to 13224.
    const auto block = std::uint32_t(FBytesPerSec / 10 / frameBytes * frameBytes);
    std::vector<char> buffer(block);
    const sl::Handle split = sl::splitCreate(FMainMixer, sl::StreamFlag::Decode | sl::StreamFlag::Float);
    sl::setRealtimePuller(true); // in step with the clock: a slow file plays silence, the pump never waits
    qint64 consumed = 0;
    while (!isInterruptionRequested()) {
        msleep(50);
        // due is taken once per round, and the inner loop reads until it reaches it; time that
        // passes meanwhile counts in the next round. One second behind, a round reads ten blocks
        // in 500 ms, and the next round starts about 550 ms behind.
        const qint64 due = qint64(double(FBytesPerSec) * double(UnbiasedMilliseconds() - t0) / 1000.0);
        for (;;) {
            const std::int64_t got = sl::channelGetData(split, buffer.data(), block);
            // -1 is a read error: nothing is counted and the round ends.
            if (got != -1)
                consumed += got;
            // A mixer that yields nothing clears the debt, so the audio it skipped is never read
            // back later.
            if (got == 0)
                consumed = due;
            FConsumed.store(consumed, std::memory_order_relaxed);
            // One block per 100 ms in step with the clock; one per 50 ms while behind.
            msleep(50);
            if (got == -1 || consumed >= due || isInterruptionRequested())
                break;
        }
    }
    sl::channelFree(split);
}

void StartStreamReadTimer(TAudio *AAudio)
{
    StopStreamReadTimer();
    g_pump = std::make_unique<TStreamReadTimer>(AAudio);
    g_pump->start(QThread::HighPriority);
}

void StopStreamReadTimer()
{
    if (g_pump)
        FreeThreadInBackground(std::move(g_pump), 1000);
    // Leaves g_pump empty, so StreamReadTimer() returns nullptr afterwards.
    g_pump.reset();
}

TStreamReadTimer *StreamReadTimer() { return g_pump.get(); }
