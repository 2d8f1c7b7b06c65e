// Splits: readers of one source sharing a buffer of what the source produced.
//
// The split group's lock is held while a split pulls the source and copies its share; splits of one
// source pulled from different threads therefore take turns on that source. Nothing else takes it.

#include "platform/soundlib/sl_channel_impl.h"
#include "platform/soundlib/sl_core.h"
#include "platform/soundlib/sl_reclaim.h"
#include "platform/soundlib/sl_split.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace sl {

using namespace detail;

namespace {

struct SplitGroup {
    Handle source = 0;
    std::uint32_t channels = 0;
    std::mutex lock;
    std::vector<float> ring;   // capacity frames * channels
    std::int64_t capacity = 0; // frames
    std::int64_t written = 0;  // frames the source produced since the group exists
    bool ended = false;
    std::vector<std::int64_t *> readers; // each split's read position (under lock)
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

class Split final : public Channel
{
public:
    Split(std::shared_ptr<SplitGroup> g, const ChannelInfo &src, std::uint32_t flags)
        : Channel(CodecType::Split, src.rate, src.channels, flags), mGroup(std::move(g))
    {
        std::lock_guard<std::mutex> lock(mGroup->lock);
        mRead = mGroup->written; // a new split starts with what comes next
        mGroup->readers.push_back(&mRead);
    }

    void shutdown() override
    {
        std::lock_guard<std::mutex> lock(mGroup->lock);
        auto &r = mGroup->readers;
        r.erase(std::remove(r.begin(), r.end(), &mRead), r.end());
    }

    void reset()
    {
        std::lock_guard<std::mutex> lock(mGroup->lock);
        mRead = mGroup->written;
    }

    const std::shared_ptr<SplitGroup> &group() const { return mGroup; }

protected:
    std::uint32_t produce(float *out, std::uint32_t frames) override
    {
        SplitGroup &g = *mGroup;
        std::lock_guard<std::mutex> lock(g.lock);
        // Pull the source until this split has its block (the buffer keeps what slower splits still need).
        while (mRead + frames > g.written && !g.ended) {
            Channel *src = lookup(g.source);
            if (!src) {
                g.ended = true;
                break;
            }
            const std::int64_t want = std::min<std::int64_t>(mRead + frames - g.written, g.capacity / 4);
            const std::int64_t at = g.written % g.capacity;
            const std::int64_t n = std::min<std::int64_t>(want, g.capacity - at); // contiguous part
            const std::uint32_t got = src->read(g.ring.data() + at * g.channels, std::uint32_t(n));
            g.written += got;
            if (got < n) {
                if (src->ended())
                    g.ended = true;
                break; // stalled
            }
        }
        // A split that fell further behind than the buffer holds skips ahead.
        if (g.written - mRead > g.capacity)
            mRead = g.written - g.capacity;
        const std::int64_t avail = std::min<std::int64_t>(frames, g.written - mRead);
        for (std::int64_t done = 0; done < avail;) {
            const std::int64_t at = (mRead + done) % g.capacity;
            const std::int64_t n = std::min(avail - done, g.capacity - at);
            std::memcpy(out + done * g.channels, g.ring.data() + at * g.channels, std::size_t(n) * g.channels * sizeof(float));
            done += n;
        }
        mRead += avail;
        mEndedSource = g.ended && mRead >= g.written;
        return std::uint32_t(avail);
    }

    bool exhausted() const override { return mEndedSource; }

private:
    std::shared_ptr<SplitGroup> mGroup;
    std::int64_t mRead = 0;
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
        if (!slot) {
            slot = std::make_shared<SplitGroup>();
            slot->source = source;
            slot->channels = info.channels;
            slot->capacity = std::max<std::int64_t>(info.rate * 2, 16384); // 2 s
            slot->ring.resize(std::size_t(slot->capacity) * info.channels);
        }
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
    std::lock_guard<std::mutex> lock(group->lock);
    for (std::int64_t *r : group->readers)
        *r = group->written;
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
    std::lock_guard<std::mutex> l2(it->second->lock);
    return int(it->second->readers.size());
}

} // namespace sl
