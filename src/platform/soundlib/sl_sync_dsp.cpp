// Control side of syncs, DSPs and effects: copy-on-write lists published to the channel's consumer.

#include "platform/soundlib/sl_channel_impl.h"
#include "platform/soundlib/sl_core.h"
#include "platform/soundlib/sl_dsp.h"
#include "platform/soundlib/sl_fx.h"
#include "platform/soundlib/sl_reclaim.h"
#include "platform/soundlib/sl_sync.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace sl {

using namespace detail;

namespace {

// Copies the current list without nodes that are gone (fired one-time syncs), applies `edit`, publishes.
template <typename List, typename Edit>
void editList(Channel *c, std::atomic<const List *> &slot, Edit edit)
{
    // Serializes the writers of this channel's lists. The consumer reads the published pointer
    // without this lock, so a list is never changed in place, only replaced by a fresh copy.
    std::lock_guard<std::mutex> lock(c->listWrite);
    const List *cur = slot.load(std::memory_order_acquire);
    auto *next = new List;
    if (cur)
        next->reserve(cur->size() + 1);
    if (cur)
        for (const auto &n : *cur)
            next->push_back(n);
    // The edit sees only the private copy; the consumer keeps reading the old list until publish
    // swaps the new one in.
    edit(*next);
    publish(slot, static_cast<const List *>(next));
}

// Maps effect handles to their nodes for the fxSetParams and fxGetParams calls. The pointers are
// weak, so an entry never keeps a removed effect alive.
struct FxRegistry {
    std::mutex lock;
    std::map<Handle, std::weak_ptr<DspNode>> fx;
};
FxRegistry &fxRegistry()
{
    // Allocated once and never deleted, so it stays usable from code that runs during static
    // destruction.
    static FxRegistry *r = new FxRegistry;
    return *r;
}

std::shared_ptr<DspNode> findFx(Handle fx)
{
    FxRegistry &r = fxRegistry();
    std::lock_guard<std::mutex> lock(r.lock);
    auto it = r.fx.find(fx);
    if (it == r.fx.end())
        return nullptr;
    auto node = it->second.lock();
    // An expired entry is erased lazily here, on the first lookup after its node is gone.
    if (!node)
        r.fx.erase(it);
    return node;
}

Handle addDsp(Handle ch, std::shared_ptr<DspNode> node)
{
    ReadGuard g;
    Channel *c = lookup(ch);
    if (!c)
        return fail(Error::Handle, Handle(0));
    // The handle is set before publishing, so the consumer never sees the node without it.
    node->handle = newSubHandle();
    editList(c, c->dsps, [&](DspList &l) {
        // Inserts before the first node of lower priority, which keeps the list in descending
        // priority with equal priorities in the order added: into priorities [5, 2], a node of 3
        // lands between them and another 5 lands after the existing 5.
        auto pos = std::find_if(l.begin(), l.end(), [&](const auto &d) { return d->priority < node->priority; });
        l.insert(pos, node);
    });
    setError(Error::Ok);
    return node->handle;
}

bool removeDsp(Handle ch, Handle dsp)
{
    ReadGuard g;
    Channel *c = lookup(ch);
    if (!c)
        return fail(Error::Handle, false);
    bool found = false;
    editList(c, c->dsps, [&](DspList &l) {
        auto it = std::find_if(l.begin(), l.end(), [&](const auto &d) { return d->handle == dsp; });
        if (it != l.end()) {
            l.erase(it);
            found = true;
        }
    });
    collect();
    if (!found)
        return fail(Error::Handle, false);
    setError(Error::Ok);
    return true;
}

} // namespace

Handle channelSetSync(Handle ch, SyncType type, std::int64_t param, std::uint32_t flags, SyncProc proc)
{
    ReadGuard g;
    Channel *c = lookup(ch);
    if (!c)
        return fail(Error::Handle, Handle(0));
    if (!proc || (type == SyncType::Position && param < 0))
        return fail(Error::IllegalParam, Handle(0));
    auto node = std::make_shared<SyncNode>();
    node->handle = newSubHandle();
    node->type = type;
    node->flags = flags;
    // Position syncs store a frame index: the byte position divided by the channel's frame size,
    // truncated. With 8-byte frames (float stereo), byte 352800 becomes frame 44100.
    node->frame = type == SyncType::Position ? param / c->frameBytes() : 0;
    node->proc = std::move(proc);
    editList(c, c->syncs, [&](SyncList &l) {
        // Fired one-time syncs are dropped on each add, so a channel that keeps adding them does
        // not grow its list.
        l.erase(std::remove_if(l.begin(), l.end(), [](const auto &s) { return s->gone(); }), l.end());
        l.push_back(node);
    });
    setError(Error::Ok);
    return node->handle;
}

bool channelRemoveSync(Handle ch, Handle sync)
{
    ReadGuard g;
    Channel *c = lookup(ch);
    if (!c)
        return fail(Error::Handle, false);
    bool found = false;
    editList(c, c->syncs, [&](SyncList &l) {
        for (auto it = l.begin(); it != l.end(); ++it) {
            if ((*it)->handle == sync) {
                // A one-time sync that already fired counts as gone.
                found = !(*it)->gone();
                (*it)->removed.store(true, std::memory_order_release);
                // The removed flag is on the shared node, so a list copy the consumer still holds
                // sees it as well.
                l.erase(it);
                break;
            }
        }
        // Also prunes the other gone syncs, as channelSetSync does.
        l.erase(std::remove_if(l.begin(), l.end(), [](const auto &s) { return s->gone(); }), l.end());
    });
    if (!found)
        return fail(Error::Handle, false);
    setError(Error::Ok);
    return true;
}

Handle channelSetDsp(Handle ch, DspProc proc, int priority)
{
    if (!proc)
        return fail(Error::IllegalParam, Handle(0));
    auto node = std::make_shared<DspNode>();
    node->priority = priority;
    node->proc = std::move(proc);
    return addDsp(ch, std::move(node));
}

bool channelRemoveDsp(Handle ch, Handle dsp)
{
    return removeDsp(ch, dsp);
}

std::int64_t dspBlockFrame()
{
    return detail::dspBlockFrame();
}

Handle channelSetFx(Handle ch, FxType type, int priority)
{
    auto node = std::make_shared<DspNode>();
    node->priority = priority;
    // An effect node carries an Effect and no proc.
    node->fx = std::make_unique<Effect>(type);
    const Handle h = addDsp(ch, node);
    // Registered only when addDsp returned a handle; 0 means the channel was not found.
    if (h) {
        FxRegistry &r = fxRegistry();
        std::lock_guard<std::mutex> lock(r.lock);
        r.fx[h] = node;
    }
    return h;
}

bool channelRemoveFx(Handle ch, Handle fx)
{
    {
        FxRegistry &r = fxRegistry();
        std::lock_guard<std::mutex> lock(r.lock);
        // The registry entry goes first, so parameter calls on this handle fail with Error::Handle
        // from here on. A plain DSP handle has no entry and is simply removed.
        r.fx.erase(fx);
    }
    return removeDsp(ch, fx);
}

namespace {

bool isFilter(FxType t)
{
    return t == FxType::LowPass || t == FxType::HighPass || t == FxType::PeakEq;
}

// Errors come in this order: Error::Handle when no live effect has the handle, IllegalType when
// its type is not accepted, and IllegalParam when apply rejects the values.
template <typename P, typename Accept, typename Apply>
bool withFx(Handle fx, Accept accept, Apply apply)
{
    auto node = findFx(fx);
    if (!node || !node->fx)
        return fail(Error::Handle, false);
    if (!accept(node->fx->type))
        return fail(Error::IllegalType, false);
    if (!apply(*node->fx))
        return fail(Error::IllegalParam, false);
    setError(Error::Ok);
    return true;
}

} // namespace

bool fxSetParams(Handle fx, const FilterParams &p)
{
    return withFx<FilterParams>(fx, isFilter, [&](Effect &e) {
        // The negated comparisons reject NaN as well: a NaN center frequency fails !(centerHz >
        // 0). Gain must be finite and within -60..60 dB.
        if (!(p.centerHz > 0.0f) || !(p.q > 0.0f) || !std::isfinite(p.gainDb) || p.gainDb < -60 || p.gainDb > 60)
            return false;
        e.setFilter(p);
        return true;
    });
}

bool fxSetParams(Handle fx, const CompressorParams &p)
{
    return withFx<CompressorParams>(fx, [](FxType t) { return t == FxType::Compressor; }, [&](Effect &e) {
        // Ratio must be at least 1, times not negative and levels finite; NaN fails each check.
        if (!(p.ratio >= 1.0f) || !(p.attackMs >= 0.0f) || !(p.releaseMs >= 0.0f) || !std::isfinite(p.gainDb)
            || !std::isfinite(p.thresholdDb))
            return false;
        e.setCompressor(p);
        return true;
    });
}

bool fxSetParams(Handle fx, const VolumeParams &p)
{
    return withFx<VolumeParams>(fx, [](FxType t) { return t == FxType::Volume; }, [&](Effect &e) {
        // Volume must be finite and not negative; 0 is allowed.
        if (!(p.volume >= 0.0f) || !std::isfinite(p.volume))
            return false;
        e.setVolume(p);
        return true;
    });
}

bool fxGetParams(Handle fx, FilterParams &p)
{
    return withFx<FilterParams>(fx, isFilter, [&](Effect &e) {
        p = e.filter();
        return true;
    });
}

bool fxGetParams(Handle fx, CompressorParams &p)
{
    return withFx<CompressorParams>(fx, [](FxType t) { return t == FxType::Compressor; }, [&](Effect &e) {
        p = e.compressor();
        return true;
    });
}

bool fxGetParams(Handle fx, VolumeParams &p)
{
    return withFx<VolumeParams>(fx, [](FxType t) { return t == FxType::Volume; }, [&](Effect &e) {
        p = e.volume();
        return true;
    });
}

} // namespace sl
