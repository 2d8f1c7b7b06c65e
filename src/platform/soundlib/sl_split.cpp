// Splits: readers of one source sharing a ring of what the source produced.
//
// One split at a time fills the ring from the source (whoever needs data first takes the producer
// flag; a split that finds it taken uses what is there and never waits). Readers never hold anything
// the producer waits for: a reader that fell a ring behind skips to the middle of the ring, so two
// cards on different clocks each keep their own position for hours between skips. The samples are
// atomics with a seqlock-style check, so a reader that was overtaken while copying notices.

#include "platform/soundlib/sl_channel_impl.h"
#include "platform/soundlib/sl_core.h"
#include "platform/soundlib/sl_reclaim.h"
#include "platform/soundlib/sl_split.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace sl {

using namespace detail;

namespace {

class Split;

struct SplitGroup {
    SplitGroup(Handle src, std::uint32_t ch, std::int64_t frames)
        : source(src), channels(ch), capacity(frames), ring(std::size_t(frames) * ch),
          scratch(std::size_t(frames / 4) * ch)
    {
    }

    const Handle source;
    const std::uint32_t channels;
    const std::int64_t capacity; // frames
    std::vector<std::atomic<float>> ring;
    std::atomic<std::int64_t> written{0};  // frames the source produced since the group exists
    std::atomic<std::int64_t> claimed{0};  // frames the producer is writing up to (announced first)
    std::atomic<bool> ended{false};
    std::atomic_flag producing = ATOMIC_FLAG_INIT;
    std::vector<float> scratch; // the producer's

    std::mutex readersLock; // control side only
    std::vector<Split *> readers;

    // Pulls the source once for a reader that needs frames up to `upTo`; false when another split is
    // doing it right now.
    bool fill(std::int64_t upTo);
};

struct Groups {
    std::mutex lock;
    std::map<Handle, std::shared_ptr<SplitGroup>> bySource;
};
Groups &groups()
{
    static Groups *g = new Groups;
    return *g;
}

bool SplitGroup::fill(std::int64_t upTo)
{
    if (producing.test_and_set(std::memory_order_acquire))
        return false;
    std::int64_t w = written.load(std::memory_order_relaxed);
    while (w < upTo && !ended.load(std::memory_order_relaxed)) {
        Channel *src = lookup(source);
        if (!src) {
            ended.store(true, std::memory_order_release);
            break;
        }
        const std::int64_t want = std::min<std::int64_t>(upTo - w, capacity / 4);
        const std::uint32_t got = src->read(scratch.data(), std::uint32_t(want));
        claimed.store(w + got, std::memory_order_relaxed);
        // Release stores: a reader that sees a new sample also sees the claim made before it.
        for (std::uint32_t f = 0; f < got; ++f) {
            const std::size_t at = std::size_t((w + f) % capacity) * channels;
            for (std::uint32_t c = 0; c < channels; ++c)
                ring[at + c].store(scratch[std::size_t(f) * channels + c], std::memory_order_release);
        }
        w += got;
        written.store(w, std::memory_order_release);
        if (got < want) {
            if (src->ended())
                ended.store(true, std::memory_order_release);
            break; // stalled
        }
    }
    producing.clear(std::memory_order_release);
    return true;
}

class Split final : public Channel
{
public:
    Split(std::shared_ptr<SplitGroup> g, const ChannelInfo &src, std::uint32_t flags)
        : Channel(CodecType::Split, src.rate, src.channels, flags), mGroup(std::move(g)),
          mSlave((flags & StreamFlag::Slave) != 0)
    {
        mRead = mGroup->written.load(std::memory_order_acquire); // a new split starts with what comes next
        std::lock_guard<std::mutex> lock(mGroup->readersLock);
        mGroup->readers.push_back(this);
    }

    void shutdown() override
    {
        std::lock_guard<std::mutex> lock(mGroup->readersLock);
        auto &r = mGroup->readers;
        r.erase(std::remove(r.begin(), r.end(), this), r.end());
    }

    // Control side: the consumer starts again from the source's newest data at its next pull.
    void reset() { mResetReq.store(true, std::memory_order_release); }

    const std::shared_ptr<SplitGroup> &group() const { return mGroup; }

protected:
    std::uint32_t produce(float *out, std::uint32_t frames) override
    {
        SplitGroup &g = *mGroup;
        if (mResetReq.exchange(false, std::memory_order_acq_rel))
            mRead = g.written.load(std::memory_order_acquire);
        if (!mSlave && mRead + frames > g.written.load(std::memory_order_acquire) &&
            !g.ended.load(std::memory_order_acquire)) {
            // Offline renders on several threads take turns; a clock-fed pull uses what is there.
            while (!g.fill(mRead + frames) && !realtimePuller())
                std::this_thread::yield();
        }
        const std::int64_t w = g.written.load(std::memory_order_acquire);
        // A split that fell a ring behind skips to the middle of it.
        if (w - mRead > g.capacity)
            mRead = w - g.capacity / 2;
        std::int64_t avail = std::min<std::int64_t>(frames, w - mRead);
        for (std::int64_t i = 0; i < avail; ++i) {
            const std::size_t at = std::size_t((mRead + i) % g.capacity) * g.channels;
            for (std::uint32_t c = 0; c < g.channels; ++c)
                out[std::size_t(i) * g.channels + c] = g.ring[at + c].load(std::memory_order_acquire);
        }
        const std::int64_t overwritten = g.claimed.load(std::memory_order_relaxed) - g.capacity;
        if (overwritten > mRead) {
            // Overtaken while copying: what was copied may mix two passes of the ring.
            const std::int64_t bad = std::min(avail, overwritten - mRead);
            std::memset(out, 0, std::size_t(bad) * g.channels * sizeof(float));
        }
        mRead += avail;
        mEndedSource = g.ended.load(std::memory_order_acquire) && mRead >= g.written.load(std::memory_order_acquire);
        return std::uint32_t(avail);
    }

    bool exhausted() const override { return mEndedSource; }

private:
    std::shared_ptr<SplitGroup> mGroup;
    const bool mSlave; // never pulls the source: a tap that must not drive the graph
    std::int64_t mRead = 0; // consumer only
    std::atomic<bool> mResetReq{false};
    bool mEndedSource = false;
};

Split *splitOfHandle(Handle h)
{
    Channel *c = lookup(h);
    return c && c->info.codec == CodecType::Split ? static_cast<Split *>(c) : nullptr;
}

} // namespace

void detail::forgetSplitSource(Handle source)
{
    Groups &gs = groups();
    std::lock_guard<std::mutex> lock(gs.lock);
    gs.bySource.erase(source);
}

Handle splitCreate(Handle source, std::uint32_t flags)
{
    std::shared_ptr<SplitGroup> group;
    ChannelInfo info;
    {
        ReadGuard g;
        Channel *src = lookup(source);
        if (!src)
            return fail(Error::Handle, Handle(0));
        if (!(src->info.flags & StreamFlag::Decode))
            return fail(Error::Decode, Handle(0));
        if (src->mixer.load() != 0)
            return fail(Error::Already, Handle(0));
        info = src->info;
        Groups &gs = groups();
        std::lock_guard<std::mutex> lock(gs.lock);
        auto &slot = gs.bySource[source];
        if (!slot)
            slot = std::make_shared<SplitGroup>(source, info.channels, std::max<std::int64_t>(info.rate * 2, 16384)); // 2 s
        group = slot;
    }
    // Splits deliver float unless asked otherwise, like any channel.
    const Handle h = registerChannel(std::make_unique<Split>(group, info, (flags | StreamFlag::Decode)));
    if (h) {
        ReadGuard g;
        if (Channel *s = lookup(h))
            s->splitOf.store(source);
        setError(Error::Ok);
    }
    return h;
}

bool splitReset(Handle h)
{
    ReadGuard g;
    if (Split *s = splitOfHandle(h)) {
        s->reset();
        setError(Error::Ok);
        return true;
    }
    Channel *src = lookup(h);
    if (!src)
        return fail(Error::Handle, false);
    std::shared_ptr<SplitGroup> group;
    {
        Groups &gs = groups();
        std::lock_guard<std::mutex> lock(gs.lock);
        auto it = gs.bySource.find(h);
        if (it != gs.bySource.end())
            group = it->second;
    }
    if (!group)
        return fail(Error::NotAvail, false);
    std::lock_guard<std::mutex> lock(group->readersLock);
    for (Split *r : group->readers)
        r->reset();
    setError(Error::Ok);
    return true;
}

int splitCount(Handle source)
{
    ReadGuard g;
    if (!lookup(source))
        return fail(Error::Handle, -1);
    Groups &gs = groups();
    std::lock_guard<std::mutex> lock(gs.lock);
    auto it = gs.bySource.find(source);
    setError(Error::Ok);
    if (it == gs.bySource.end())
        return 0;
    std::lock_guard<std::mutex> l2(it->second->readersLock);
    return int(it->second->readers.size());
}

} // namespace sl
