/*
 * Implements the base Channel pull and the thread-local context around it. Thread-local state
 * records how deeply this thread is nested in reads, whether it feeds a clock, the channel behind
 * a running mix-time sync, and the block frame under a running DSP. Control threads only queue a
 * seek through mPendingSeek. read applies that seek first and then loops: it fires position syncs,
 * produces up to the next sync, runs DSPs and advances mPos. When production falls short, read
 * stalls, loops, restarts or ends the channel. Syncs either run inline as mix-time callbacks or
 * are posted, and one-time syncs fire at most once.
 */
#include "platform/soundlib/sl_channel_impl.h"

#include "platform/soundlib/sl_core.h"
#include "platform/soundlib/sl_fx.h"
#include "platform/soundlib/sl_reclaim.h"

namespace sl::detail {

DspNode::~DspNode() = default;

namespace {
// This is a depth counter, so a read nested inside another keeps insidePull() true until the
// outermost one returns.
thread_local int tlPullDepth = 0;
thread_local bool tlRealtime = false;
thread_local SyncCaller tlSyncCaller;
// The value is -1 outside any DSP call. runDsps saves and restores it, so nested chains each see
// their own block frame.
thread_local std::int64_t tlDspBlock = -1;

struct PullScope {
    PullScope() { ++tlPullDepth; }
    ~PullScope() { --tlPullDepth; }
};
} // namespace

bool insidePull()
{
    return tlPullDepth > 0;
}

bool realtimePuller()
{
    return tlRealtime;
}

void setRealtimePullerFlag(bool on)
{
    tlRealtime = on;
}

const SyncCaller &mixTimeSyncCaller()
{
    return tlSyncCaller;
}

std::int64_t dspBlockFrame()
{
    return tlDspBlock;
}

Channel::Channel(CodecType codec, std::uint32_t rate, std::uint32_t channels, std::uint32_t flags)
    : freq(float(rate))
{
    info.rate = rate;
    info.channels = channels;
    info.flags = flags;
    info.codec = codec;
    info.bytesPerSample = (flags & StreamFlag::Float) ? 4 : 2;
}

Channel::~Channel()
{
    delete syncs.load();
    delete dsps.load();
}

// A queued seek not yet applied takes precedence, so callers see the target position immediately.
std::int64_t Channel::positionFrames() const
{
    const std::int64_t p = mPendingSeek.load(std::memory_order_acquire);
    return p >= 0 ? p : mPos.load(std::memory_order_acquire);
}

// A seek to exactly the length is accepted, and an unknown length (-1) accepts any non-negative
// frame. A newer request overwrites an unapplied one.
bool Channel::requestSeek(std::int64_t frame, SeekMode)
{
    const std::int64_t len = lengthFrames();
    if (frame < 0 || (len >= 0 && frame > len))
        return fail(Error::Position, false);
    mPendingSeek.store(frame, std::memory_order_release);
    return true;
}

ChannelState Channel::state() const
{
    if (mEnded.load(std::memory_order_acquire))
        return ChannelState::Stopped;
    if (mStalled.load(std::memory_order_acquire))
        return ChannelState::Stalled;
    return ChannelState::Playing;
}

// Finds the nearest position sync strictly ahead of mPos, capped by limit. With pos 1000, a sync
// at 1300 and a limit of 1024, the result is 300. A sync at the current frame is skipped because
// firePositionSyncs already handled it.
std::uint32_t Channel::framesToNextSync(std::uint32_t limit) const
{
    const SyncList *list = syncs.load(std::memory_order_acquire);
    if (!list)
        return limit;
    const std::int64_t pos = mPos.load(std::memory_order_relaxed);
    std::int64_t best = limit;
    for (const auto &s : *list) {
        if (s->type != SyncType::Position || s->gone())
            continue;
        const std::int64_t d = s->frame - pos;
        if (d > 0 && d < best)
            best = d;
    }
    return std::uint32_t(best);
}

// The compare-exchange lets only one thread fire a one-time sync. Mix-time syncs run inline with
// tlSyncCaller set to this channel and frame, and the outer value is restored after.
void Channel::fireNode(const std::shared_ptr<SyncNode> &node, std::uint32_t data)
{
    if (node->removed.load(std::memory_order_acquire))
        return;
    if (node->flags & SyncFlag::OneTime) {
        bool expected = false;
        if (!node->fired.compare_exchange_strong(expected, true))
            return; // the list drops it at its next control-side change
    }
    if (node->flags & SyncFlag::MixTime) {
        const SyncCaller outer = tlSyncCaller;
        tlSyncCaller = {this, mPos.load(std::memory_order_relaxed)};
        node->proc(node->handle, handle, data);
        tlSyncCaller = outer;
    } else
        postSync(handle, node, data);
}

void Channel::fireSyncs(SyncType type, std::uint32_t data)
{
    ReadGuard g;
    const SyncList *list = syncs.load(std::memory_order_acquire);
    if (!list)
        return;
    for (const auto &s : *list)
        if (s->type == type)
            fireNode(s, data);
}

// mFiredAt keeps a pass of the read loop that did not advance from firing the same frame's syncs
// twice. Seeks and loops reset it to -1 so those syncs can fire again.
void Channel::firePositionSyncs(std::int64_t pos)
{
    if (mFiredAt == pos)
        return;
    mFiredAt = pos;
    const SyncList *list = syncs.load(std::memory_order_acquire);
    if (!list)
        return;
    for (const auto &s : *list)
        if (s->type == SyncType::Position && s->frame == pos)
            fireNode(s, 0);
}

void Channel::runDsps(float *buf, std::uint32_t frames, std::int64_t pos)
{
    const DspList *list = dsps.load(std::memory_order_acquire);
    if (!list)
        return;
    const std::int64_t outer = tlDspBlock;
    tlDspBlock = pos;
    for (const auto &d : *list) {
        if (d->fx)
            d->fx->process(buf, frames, info.channels, info.rate);
        else
            d->proc(d->handle, handle, buf, frames, info.channels);
    }
    tlDspBlock = outer;
}

// Returns true once a pending seek is consumed, even if doSeek refused it and the position stayed.
// The compare-exchange clears the pending value only if no newer seek was queued meanwhile.
bool Channel::applyPendingSeek()
{
    const std::int64_t seek = mPendingSeek.load(std::memory_order_acquire);
    if (seek < 0 || !seekPrepared())
        return false;
    if (doSeek(seek)) {
        mPos.store(seek, std::memory_order_release);
        mEnded.store(false, std::memory_order_release);
    }
    mFiredAt = -1;
    mSeekCount.fetch_add(1, std::memory_order_acq_rel);
    std::int64_t expected = seek;
    mPendingSeek.compare_exchange_strong(expected, -1, std::memory_order_acq_rel);
    return true;
}

// The pending seek is applied before mReadStart is taken, so the read start reflects the new
// position.
std::uint32_t Channel::read(float *out, std::uint32_t frames)
{
    ReadGuard guard;
    PullScope scope;
    applyPendingSeek();
    mReadStart = mPos.load(std::memory_order_relaxed);
    if (mEnded.load(std::memory_order_acquire))
        return 0;
    std::uint32_t done = 0;
    bool looped = false, restarted = false;
    while (done < frames) {
        firePositionSyncs(mPos.load(std::memory_order_relaxed));
        if (applyPendingSeek()) // a mix-time sync moved the position: go on from there
            continue;
        const std::int64_t pos = mPos.load(std::memory_order_relaxed);
        // The chunk is cut at the next position sync, so the next pass fires that sync exactly at
        // its frame.
        const std::uint32_t chunk = framesToNextSync(frames - done);
        float *dst = out + std::size_t(done) * info.channels;
        const std::uint32_t got = produce(dst, chunk);
        if (got) {
            mStalled.store(false, std::memory_order_relaxed);
            runDsps(dst, got, pos);
            mPos.store(pos + got, std::memory_order_release);
            done += got;
        }
        // When production falls short and the source is not exhausted, the channel is only
        // stalled. The read returns what it has and keeps the channel alive.
        if (got < chunk) {
            if (!exhausted()) {
                mStalled.store(true, std::memory_order_release);
                break;
            }
            // Looping requires the Loop flag, a length other than zero, and that the previous pass
            // produced something.
            const bool loop = (info.flags & StreamFlag::Loop) && !looped && lengthFrames() != 0;
            fireSyncs(SyncType::End, loop ? 1u : 0u);
            if (loop && restartLoop()) {
                looped = got == 0; // an empty pass twice in a row would spin
                mPos.store(0, std::memory_order_release);
                mFiredAt = -1;
                continue;
            }
            if (mPendingSeek.load(std::memory_order_acquire) >= 0) {
                // An End sync restarted the channel (a mixer set back to 0 with a new source): play on in
                // this block, once, so an empty restart cannot spin.
                if (restarted)
                    break;
                restarted = true;
                continue;
            }
            // The channel ends only when no loop and no sync-queued restart took over; auto-free
            // channels are then posted for freeing.
            markEnded();
            if (info.flags & StreamFlag::AutoFree)
                postFree(handle);
            break;
        }
        looped = false;
    }
    return done;
}

} // namespace sl::detail
