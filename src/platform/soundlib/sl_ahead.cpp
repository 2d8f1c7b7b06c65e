#include "platform/soundlib/sl_ahead.h"

#include "platform/soundlib/sl_reclaim.h"
#include "platform/soundlib/sl_threads.h"

#include <algorithm>
#include <chrono>

namespace sl::detail {

namespace {
constexpr std::uint32_t kChunkFrames = 4096;
// A full lane is looked at again when it may have played down to two thirds (a refill is then one burst,
// not a chunk every few milliseconds), but at least this often and at most this seldom.
constexpr std::uint32_t kIdleMs = 20, kIdleMaxMs = 500;
} // namespace

DecodeAhead::DecodeAhead(std::unique_ptr<Decoder> dec, std::uint32_t aheadFrames, std::uint32_t readyFrames, bool loop)
    : mDec(std::move(dec)), mChannels(mDec->channels()), mAhead(std::max<std::uint32_t>(aheadFrames, kChunkFrames)),
      mReady(std::clamp<std::uint32_t>(readyFrames, 1, mAhead)), mLoop(loop)
{
    // The second lane is made by the reader at the first seek: most streams never seek while they play.
    mLanes[0].ring.store(makeRing(), std::memory_order_release);
    // The opening position is request 1, filled into lane 0 without a seek.
    mLanes[0].state.store(word(1, Filling), std::memory_order_release);
    mTags = mDec->metadata();
}

DecodeAhead::~DecodeAhead()
{
    for (Lane &l : mLanes)
        delete l.ring.load(std::memory_order_acquire);
}

SampleRing *DecodeAhead::makeRing() const
{
    return new SampleRing(std::size_t(mAhead + kChunkFrames) * mChannels);
}

int DecodeAhead::lanesHeld() const
{
    int n = 0;
    for (const Lane &l : mLanes)
        n += l.ring.load(std::memory_order_acquire) ? 1 : 0;
    return n;
}

void DecodeAhead::giveBackLeftLane(int filling)
{
    // The pull marks a lane free when it leaves it; claimed here as for a fill, so neither side can take
    // it while its ring goes.
    Lane &l = mLanes[1 - filling];
    std::uint64_t w = l.state.load(std::memory_order_acquire);
    if (!l.ring.load(std::memory_order_relaxed) || kindOf(w) != Free
        || !l.state.compare_exchange_strong(w, word(0, Filling), std::memory_order_acq_rel))
        return;
    SampleRing *ring = l.ring.exchange(nullptr, std::memory_order_acq_rel);
    retire([ring] { delete ring; }); // a control call may still be reading how much it held
    l.state.store(word(0, Free), std::memory_order_release);
}

std::vector<std::string> DecodeAhead::tags() const
{
    std::lock_guard<std::mutex> l(mTagsLock);
    return mTags;
}

void DecodeAhead::start(const char *threadName)
{
    std::weak_ptr<DecodeAhead> weak = weak_from_this();
    startThread(threadName, [self = shared_from_this()] { self->run(); }, [weak] {
        if (auto self = weak.lock())
            self->stop();
    });
}

void DecodeAhead::stop()
{
    {
        std::lock_guard<std::mutex> lock(mWakeLock);
        mStop.store(true, std::memory_order_release);
    }
    mWake.notify_all();
    mProgress.notify_all();
}

std::uint32_t DecodeAhead::requestSeek(std::int64_t frame)
{
    std::uint32_t gen;
    {
        std::lock_guard<std::mutex> lock(mReqLock);
        mReqFrame = frame;
        gen = mReqGen.load(std::memory_order_relaxed) + 1;
        mReqGen.store(gen, std::memory_order_release);
    }
    {
        std::lock_guard<std::mutex> lock(mWakeLock); // no lost wake-up between the reader's check and wait
    }
    mWake.notify_all();
    return gen;
}

bool DecodeAhead::prepared(std::uint32_t gen) const
{
    if (mStop.load(std::memory_order_acquire))
        return true;
    for (const Lane &l : mLanes) {
        const std::uint64_t w = l.state.load(std::memory_order_acquire);
        if (genOf(w) == gen && (kindOf(w) == Ready || kindOf(w) == Active))
            return true;
    }
    return false;
}

bool DecodeAhead::waitPrepared(std::uint32_t gen, std::uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(mWakeLock);
    return mProgress.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return prepared(gen) || mReqGen.load(std::memory_order_acquire) != gen;
    });
}

std::int64_t DecodeAhead::bufferedFrames() const
{
    for (const Lane &l : mLanes)
        if (kindOf(l.state.load(std::memory_order_acquire)) == Active)
            if (const SampleRing *ring = l.ring.load(std::memory_order_acquire))
                return std::int64_t(ring->available() / mChannels);
    return 0;
}

int DecodeAhead::claimForFill()
{
    // Any lane the pull does not read will do; a lane it claims meanwhile makes the exchange fail. The
    // lane carries generation 0 (which no pull follows) until it is emptied.
    for (int i = 0; i < 2; ++i) {
        std::uint64_t w = mLanes[i].state.load(std::memory_order_acquire);
        if (kindOf(w) != Active && mLanes[i].state.compare_exchange_strong(w, word(0, Filling), std::memory_order_acq_rel))
            return i;
    }
    return -1;
}

bool DecodeAhead::fillOnce(Lane &lane, std::uint32_t gen, std::vector<float> &tmp)
{
    SampleRing &ring = *lane.ring.load(std::memory_order_relaxed);
    if (lane.eof.load(std::memory_order_relaxed)) {
        // An ended lane is as prepared as it gets: a seek the decoder refused must not hold the control
        // call that asked for it until its time-out.
        std::uint64_t w = word(gen, Filling);
        lane.state.compare_exchange_strong(w, word(gen, Ready), std::memory_order_acq_rel);
        return false;
    }
    const std::size_t have = ring.available() / mChannels;
    if (have + kChunkFrames / 2 > mAhead)
        return false; // full enough
    if (lane.loopAt.load(std::memory_order_acquire) >= 0 && mDec->atEnd()) {
        // One loop point at a time in a lane: a loop shorter than the ready amount is all in, so the lane
        // is as ready as it gets (else the opening waits for its time-out).
        std::uint64_t w = word(gen, Filling);
        lane.state.compare_exchange_strong(w, word(gen, Ready), std::memory_order_acq_rel);
        return false;
    }
    const std::uint32_t want = std::uint32_t(std::min<std::size_t>(kChunkFrames, mAhead - have));
    // Decoded straight into the lane where whole frames fit before the wrap (channel counts that divide
    // the ring's power-of-two size), else through `tmp`.
    const bool inPlace = ring.capacity() % mChannels == 0;
    if (!inPlace && tmp.empty())
        tmp.resize(std::size_t(kChunkFrames) * mChannels);
    std::uint32_t n = 0;
    while (n < want) {
        std::size_t run = 0;
        float *dst = inPlace ? ring.writeRun(std::size_t(want - n) * mChannels, run) : tmp.data();
        const std::uint32_t part = inPlace ? std::uint32_t(run / mChannels) : want - n;
        if (part == 0)
            break;
        const std::uint32_t got = mDec->decode(dst, part);
        if (got > 0) {
            if (mDec->metadataChanged.exchange(false, std::memory_order_acq_rel)) {
                {
                    std::lock_guard<std::mutex> l(mTagsLock);
                    mTags = mDec->metadata();
                }
                lane.metaAt.store(std::int64_t(ring.written()), std::memory_order_release);
            }
            if (inPlace)
                ring.commit(std::size_t(got) * mChannels);
            else
                ring.write(tmp.data(), std::size_t(got) * mChannels);
            n += got;
        }
        if (got < part)
            break;
    }
    mSinceLoop += n;
    if (n < want && mDec->atEnd()) {
        if (mLoop && mSinceLoop > 0 && lane.loopAt.load(std::memory_order_acquire) < 0 && mDec->seek(0)) {
            lane.loopAt.store(std::int64_t(ring.written()), std::memory_order_release);
            mSinceLoop = 0;
        } else if (!mLoop || mSinceLoop == 0) {
            lane.eof.store(true, std::memory_order_release);
        }
    }
    std::uint64_t w = word(gen, Filling);
    if (lane.eof.load(std::memory_order_relaxed) || ring.available() / mChannels >= mReady)
        lane.state.compare_exchange_strong(w, word(gen, Ready), std::memory_order_acq_rel);
    return true;
}

bool DecodeAhead::step(std::uint32_t &idleMs)
{
    std::lock_guard<std::mutex> fill(mFillLock);
    idleMs = kIdleMaxMs;
    if (mStop.load(std::memory_order_acquire))
        return false;
    const std::uint32_t req = mReqGen.load(std::memory_order_acquire);
    if (req != mServed.load(std::memory_order_relaxed)) {
        const int l = claimForFill();
        if (l < 0) { // cannot happen: the pull holds one lane at most
            idleMs = 1;
            return false;
        }
        std::int64_t frame;
        {
            std::lock_guard<std::mutex> lock(mReqLock);
            frame = mReqFrame;
        }
        Lane &ln = mLanes[l];
        SampleRing *ring = ln.ring.load(std::memory_order_relaxed);
        if (!ring) {
            ring = makeRing();
            ln.ring.store(ring, std::memory_order_release);
        }
        ring->reset();
        ln.loopAt.store(-1, std::memory_order_relaxed);
        ln.metaAt.store(-1, std::memory_order_relaxed);
        ln.eof.store(false, std::memory_order_relaxed);
        ln.state.store(word(req, Filling), std::memory_order_release);
        ln.eof.store(!mDec->seek(frame), std::memory_order_release);
        mSinceLoop = 0;
        mServed.store(req, std::memory_order_release);
        mFillLane = l;
        mChanged = true;
    }
    Lane &lane = mLanes[mFillLane];
    const std::uint64_t before = lane.state.load(std::memory_order_acquire);
    const bool worked = fillOnce(lane, mServed.load(std::memory_order_relaxed), mTmp);
    // Each hand-over to a waiting offline consumer costs two context switches: while one waits, it is told
    // only once the stretch it asked for is there (or the lane changed, or the reader stops).
    const std::uint32_t demand = mDemand.load(std::memory_order_acquire);
    if (demand == 0 || !worked || mChanged || lane.state.load(std::memory_order_acquire) != before
        || lane.ring.load(std::memory_order_relaxed)->available() / mChannels >= demand) {
        {
            std::lock_guard<std::mutex> lock(mWakeLock);
            ++mHandOvers;
        }
        mProgress.notify_all();
        mChanged = false;
    }
    giveBackLeftLane(mFillLane); // also when an offline pull fills: its lane is never full
    if (!worked) {
        const std::size_t have = lane.ring.load(std::memory_order_relaxed)->available() / mChannels,
                          low = std::size_t(mAhead) * 2 / 3;
        idleMs = std::clamp<std::uint32_t>(
            have > low ? std::uint32_t((have - low) * 1000 / std::max<std::uint32_t>(mDec->rate(), 1)) : 0, kIdleMs,
            kIdleMaxMs);
    }
    return worked;
}

void DecodeAhead::run()
{
    std::uint32_t nudged = mNudges.load(std::memory_order_acquire);
    while (!mStop.load(std::memory_order_acquire)) {
        std::uint32_t idleMs = kIdleMaxMs;
        // Left to an offline pull once what it follows is prepared; a new position is still prepared here,
        // for the control call waiting on it.
        const bool leftToPull = mPullFills.load(std::memory_order_acquire) && prepared(latestRequest());
        if (leftToPull)
            idleMs = kIdleMs; // soon enough to see a real-time pull take over
        else if (step(idleMs))
            continue;
        std::unique_lock<std::mutex> lock(mWakeLock);
        mWake.wait_for(lock, std::chrono::milliseconds(idleMs), [&] {
            return mStop.load(std::memory_order_acquire)
                   || mReqGen.load(std::memory_order_acquire) != mServed.load(std::memory_order_acquire)
                   || mNudges.load(std::memory_order_acquire) != nudged;
        });
        nudged = mNudges.load(std::memory_order_acquire);
    }
}

bool DecodeAhead::follow(std::uint32_t gen)
{
    if (mLane >= 0 && mGen == gen)
        return true;
    for (int i = 0; i < 2; ++i) {
        std::uint64_t w = mLanes[i].state.load(std::memory_order_acquire);
        if (genOf(w) != gen || (kindOf(w) != Filling && kindOf(w) != Ready))
            continue;
        if (!mLanes[i].state.compare_exchange_strong(w, word(gen, Active), std::memory_order_acq_rel))
            continue;
        if (mLane >= 0 && mLane != i)
            mLanes[mLane].state.store(word(0, Free), std::memory_order_release);
        mLane = i;
        mGen = gen;
        return true;
    }
    // Not started yet: give up the lane of the old position, so the reader has one to fill.
    if (mLane >= 0)
        mLanes[mLane].state.store(word(0, Free), std::memory_order_release);
    mLane = -1;
    return false;
}

std::uint32_t DecodeAhead::read(float *out, std::uint32_t frames, bool &meta)
{
    meta = false;
    if (mLane < 0)
        return 0;
    Lane &l = mLanes[mLane];
    SampleRing &ring = *l.ring.load(std::memory_order_acquire);
    // What was written is loaded before the marks: a mark set before that data was written is seen.
    std::size_t n = std::min(std::size_t(frames) * mChannels, ring.available());
    const std::int64_t at = std::int64_t(ring.taken());
    const std::int64_t loopAt = l.loopAt.load(std::memory_order_acquire);
    if (loopAt >= 0)
        n = std::min<std::size_t>(n, std::size_t(std::max<std::int64_t>(0, loopAt - at)));
    n = ring.read(out, n);
    const std::int64_t metaAt = l.metaAt.load(std::memory_order_acquire);
    if (metaAt >= 0 && metaAt < at + std::int64_t(n)) {
        l.metaAt.store(-1, std::memory_order_relaxed);
        meta = true;
    }
    return std::uint32_t(n / mChannels);
}

bool DecodeAhead::atLoopPoint() const
{
    if (mLane < 0)
        return false;
    const Lane &l = mLanes[mLane];
    return l.loopAt.load(std::memory_order_acquire) == std::int64_t(l.ring.load(std::memory_order_acquire)->taken());
}

bool DecodeAhead::passLoopPoint()
{
    if (!atLoopPoint())
        return false;
    mLanes[mLane].loopAt.store(-1, std::memory_order_release);
    return true;
}

bool DecodeAhead::drained() const
{
    if (mLane < 0)
        return false;
    const Lane &l = mLanes[mLane];
    return l.eof.load(std::memory_order_acquire) && l.ring.load(std::memory_order_acquire)->available() == 0;
}

void DecodeAhead::waitForReader(std::uint32_t ms, std::uint32_t need)
{
    mDemand.store(std::clamp(need, mAhead / 4, mAhead / 2), std::memory_order_release);
    std::unique_lock<std::mutex> lock(mWakeLock);
    const std::uint64_t seen = mHandOvers;
    mNudges.fetch_add(1, std::memory_order_release);
    mWake.notify_all();
    mProgress.wait_for(lock, std::chrono::milliseconds(ms),
                       [&] { return mHandOvers != seen || mStop.load(std::memory_order_acquire); });
    mDemand.store(0, std::memory_order_release);
}

} // namespace sl::detail
