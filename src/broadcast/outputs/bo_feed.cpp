/*
 * Carries the broadcast source's samples from the audio thread to each output's encoder. On the
 * audio thread, FeedTaps writes every block into each ring published in a fixed table of slots and
 * wakes that ring's thread. Each TBroadcastFeedEncoderThrd owns one ring, moves its contents into
 * the output's push stream in quarter-second steps, and pulls the output mixer so the encoder gets
 * the data. A slot's Busy counter lets a thread retract its ring only after the audio thread has
 * left that slot. Each ring has one writer and one reader.
 */
#include "broadcast/outputs/bo_feed.h"

#include "broadcast/outputs/bo_module.h"
#include "core/settings/basetype_settings.h"
#include "platform/soundlib/soundlib.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace orvanta::broadcast {

namespace {

// At most 64 rings can be published at once. A thread that finds no free slot keeps an unpublished
// ring and receives no samples.
constexpr int kSlots = 64;
constexpr double kRingSeconds = 35.0; // above the 30 s cap, so a stalled feed still sees its backlog

// Ring and Thread are set and cleared by the owning feed thread. Busy counts the callers currently
// inside the slot.
struct TTapSlot {
    std::atomic<TFeedRing *> Ring{nullptr};
    std::atomic<TBroadcastFeedEncoderThrd *> Thread{nullptr};
    std::atomic<int> Busy{0};
};
std::array<TTapSlot, kSlots> gTaps;
std::atomic<bool> gTapsEnabled{true};

} // namespace

// One element more than requested, because a full ring keeps one position free to tell full from
// empty; the capacity is exactly ASamples.
TFeedRing::TFeedRing(std::uint32_t AChannels, std::uint32_t ARate, std::size_t ASamples)
    : FChannels(AChannels), FRate(ARate), FData(ASamples + 1)
{
}

// A block is written whole or not at all. A different channel count or too little room drops it
// and adds its samples to FDropped. Example: size 11, tail 8, head 2 gives used 6 and room 4; a
// 4-sample block copies 3 samples to 8..10 and 1 to 0, and tail becomes 1.
bool TFeedRing::Write(const float *ASamples, std::size_t ACount, std::uint32_t AChannels)
{
    const std::size_t size = FData.size();
    const std::size_t tail = FTail.load(std::memory_order_relaxed);
    const std::size_t head = FHead.load(std::memory_order_acquire);
    const std::size_t used = (tail + size - head) % size;
    if (AChannels != FChannels || ACount > size - 1 - used) {
        FDropped.fetch_add(ACount, std::memory_order_relaxed);
        return false;
    }
    const std::size_t first = std::min(ACount, size - tail);
    std::memcpy(FData.data() + tail, ASamples, first * sizeof(float));
    std::memcpy(FData.data(), ASamples + first, (ACount - first) * sizeof(float));
    // The release store makes the copied samples visible to the reader before it sees the new
    // tail.
    FTail.store((tail + ACount) % size, std::memory_order_release);
    return true;
}

std::size_t TFeedRing::Read(float *ADest, std::size_t ACount)
{
    const std::size_t size = FData.size();
    const std::size_t head = FHead.load(std::memory_order_relaxed);
    const std::size_t tail = FTail.load(std::memory_order_acquire);
    // Returns up to ACount samples, fewer when the ring holds less, and 0 when it is empty.
    const std::size_t n = std::min(ACount, (tail + size - head) % size);
    const std::size_t first = std::min(n, size - head);
    std::memcpy(ADest, FData.data() + head, first * sizeof(float));
    std::memcpy(ADest + first, FData.data(), (n - first) * sizeof(float));
    FHead.store((head + n) % size, std::memory_order_release);
    return n;
}

std::size_t TFeedRing::Available() const
{
    const std::size_t size = FData.size();
    return (FTail.load(std::memory_order_acquire) + size - FHead.load(std::memory_order_acquire)) % size;
}

void FeedTaps(const float *ASamples, std::uint32_t AFrames, std::uint32_t AChannels)
{
    if (!gTapsEnabled.load(std::memory_order_acquire))
        return;
    for (auto &slot : gTaps) {
        // Busy is raised before Ring is loaded and lowered after the write. Unpublish clears Ring
        // and then waits for Busy to reach 0, so it never frees a ring that is being written.
        slot.Busy.fetch_add(1, std::memory_order_seq_cst);
        TFeedRing *ring = slot.Ring.load(std::memory_order_seq_cst);
        if (ring && ring->Write(ASamples, std::size_t(AFrames) * AChannels, AChannels)) {
            if (TBroadcastFeedEncoderThrd *t = slot.Thread.load(std::memory_order_seq_cst))
                t->Wake();
        }
        slot.Busy.fetch_sub(1, std::memory_order_seq_cst);
    }
}

double LargestFeedBacklog()
{
    double worst = 0;
    for (auto &slot : gTaps) {
        slot.Busy.fetch_add(1, std::memory_order_seq_cst); // keeps the ring alive, as for the copying DSP
        if (const TFeedRing *ring = slot.Ring.load(std::memory_order_seq_cst); ring && ring->Rate() > 0)
            worst = std::max(worst, double(ring->Available() / ring->Channels()) / ring->Rate());
        slot.Busy.fetch_sub(1, std::memory_order_seq_cst);
    }
    return worst;
}

void SetTapsEnabled(bool AOn)
{
    gTapsEnabled.store(AOn, std::memory_order_release);
}

TBroadcastFeedEncoderThrd::TBroadcastFeedEncoderThrd(quint32 AMixChan, quint32 ASrcChan, TEncoderNotifyData *ANotify)
    : FMixChan(AMixChan), FSrcChan(ASrcChan), FNotify(ANotify)
{
    setObjectName(QStringLiteral("BroadcastFeed"));
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TBroadcastFeedEncoderThrd::~TBroadcastFeedEncoderThrd()
{
    Unpublish();
}

void TBroadcastFeedEncoderThrd::SetSrcChan(quint32 ASrcChan)
{
    // Only stores the handle; the thread itself republishes on its next wake, and run applies the
    // change.
    FNewSrcChan.store(ASrcChan, std::memory_order_release);
    Wake();
}

void TBroadcastFeedEncoderThrd::Stop()
{
    FTerminated.store(true, std::memory_order_release);
    Wake();
    if (!isRunning() && !isFinished()) // never started (statistics only): nothing will emit finished
        deleteLater();
}

void TBroadcastFeedEncoderThrd::Wake()
{
    // Counting wakes means a Wake that arrives before run starts waiting is not lost, since run
    // waits against the last value it saw.
    FEvent.fetch_add(1, std::memory_order_release);
    FEvent.notify_one();
}

void TBroadcastFeedEncoderThrd::Publish(quint32 ASrcChan)
{
    Unpublish();
    sl::ChannelInfo info;
    if (!sl::channelInfo(ASrcChan, info))
        return;
    // Ring capacity covers kRingSeconds at the source's rate; for example, 35 × 44100 × 2 channels
    // = 3,087,000 samples. If the channel info fails, no ring is made and Pump does nothing.
    FRing = std::make_unique<TFeedRing>(info.channels, info.rate, std::size_t(kRingSeconds * info.rate) * info.channels);
    for (int i = 0; i < kSlots; ++i) {
        TFeedRing *expected = nullptr;
        // Compare-exchange claims the first free slot, so two threads never take the same one.
        if (gTaps[std::size_t(i)].Ring.compare_exchange_strong(expected, FRing.get())) {
            gTaps[std::size_t(i)].Thread.store(this);
            FSlot = i;
            return;
        }
    }
}

void TBroadcastFeedEncoderThrd::Unpublish()
{
    if (FSlot < 0)
        return;
    auto &slot = gTaps[std::size_t(FSlot)];
    // Thread and Ring are cleared first so new callers skip the slot. The loop below then waits
    // out the callers already inside, and only after that is the ring freed.
    slot.Thread.store(nullptr, std::memory_order_seq_cst);
    slot.Ring.store(nullptr, std::memory_order_seq_cst);
    while (slot.Busy.load(std::memory_order_seq_cst) != 0) // the audio thread is inside the slot
        QThread::yieldCurrentThread();
    FSlot = -1;
    FRing.reset();
}

// The backlog (ring and push stream) is capped: the oldest 20 s go at once, from the ring, where the
// backlog waits (the push stream holds a quarter of a second at most).
void TBroadcastFeedEncoderThrd::CapBacklog(quint32 ASrc, std::uint32_t ARate)
{
    const std::size_t chans = FRing->Channels();
    const std::int64_t queued = std::max<std::int64_t>(sl::streamQueued(ASrc), 0);
    // The backlog is the ring's frames in seconds plus the push stream's queued bytes in seconds.
    const double backlog = double(FRing->Available() / chans) / ARate + sl::channelBytesToSeconds(ASrc, queued);
    if (backlog <= kMaxBacklogSec)
        return;
    // The amount to drop is in samples. It is read out in chunks of FBuf rounded down to whole
    // frames, and the loop stops early if the ring empties.
    std::size_t drop = std::size_t(kDropSec * ARate) * chans;
    while (drop > 0) {
        const std::size_t got = FRing->Read(FBuf.data(), std::min(drop, FBuf.size() / chans * chans));
        if (got == 0)
            break;
        drop -= got;
    }
    Report(QStringLiteral("Sending data to a server is slow. Please check network upload speed (Output %1)")
               .arg(FNotify ? FNotify->FiOutIdx + 1 : 0));
}

void TBroadcastFeedEncoderThrd::Pump()
{
    const quint32 src = FSrcChan.load(std::memory_order_acquire);
    sl::ChannelInfo info;
    if (!FRing || !sl::channelInfo(src, info) || info.rate == 0)
        return;
    // Pull the mixer: the encoder consumes what is read. The push stream gets the ring's data in small steps.
    const std::size_t step = std::size_t(info.rate / 4) * FRing->Channels();
    FBuf.resize(std::max<std::size_t>(step, 16384));
    FMixBuf.resize(51200);
    int reads = 0;
    while (!FTerminated.load(std::memory_order_acquire)) {
        CapBacklog(src, info.rate);
        std::int64_t q = sl::streamQueued(src);
        // The push stream is refilled only while it holds less than one step in bytes.
        if (q < std::int64_t(step * sizeof(float))) {
            const std::size_t n = FRing->Read(FBuf.data(), step);
            if (n > 0)
                q = sl::streamPutData(src, FBuf.data(), std::uint32_t(n * sizeof(float)));
        }
        // The queued duration is converted through seconds into mixer bytes, so the pull below
        // makes the encoder consume the same span of time.
        const std::int64_t bytes = q > 0 ? sl::channelSecondsToBytes(FMixChan, sl::channelBytesToSeconds(src, q)) : 0;
        // Nothing queued: the loop ends and the thread waits for the next wake.
        if (bytes <= 0)
            break;
        // Each pull is capped at FMixBuf's 51200 bytes.
        const std::int64_t got = sl::channelGetData(FMixChan, FMixBuf.data(), std::uint32_t(std::min<std::int64_t>(bytes, 51200)));
        if (got <= 0)
            break;
        ++reads;
        // Every tenth pull sleeps 1 ms. After fifty pulls the loop hands control back to run.
        if (reads % 10 == 0)
            QThread::msleep(1);
        if (reads % 50 == 0) {
            if (FRing->Available() > 0)
                FEvent.fetch_add(1, std::memory_order_release); // more to do: the next wait returns at once
            break;
        }
    }
}

void TBroadcastFeedEncoderThrd::run()
{
    // Publishes the ring, then waits on FEvent. On each wake it checks for termination, applies a
    // pending source change and pumps.
    Publish(FSrcChan.load());
    std::uint32_t seen = FEvent.load(std::memory_order_acquire);
    while (!FTerminated.load(std::memory_order_acquire)) {
        FEvent.wait(seen, std::memory_order_acquire);
        seen = FEvent.load(std::memory_order_acquire);
        if (FTerminated.load(std::memory_order_acquire))
            break;
        // The exchange with 0 applies each source change once; 0 means no change is pending.
        if (const quint32 n = FNewSrcChan.exchange(0)) {
            FSrcChan.store(n);
            Publish(n);
        }
        Pump();
    }
    // Unpublish runs before the lock is taken. The output's ReaderThrd is cleared only if it still
    // points here, and finished then deletes the object.
    Unpublish();
    BroadcastLocker lock;
    for (int i = 0; i < OutputCount(); ++i) {
        if (TBroadcastOutput *o = OutputAt(i); o && o->ReaderThrd == this)
            o->ReaderThrd = nullptr;
    }
}

} // namespace orvanta::broadcast
