#include "platform/soundlib/sl_core.h"

#include "platform/soundlib/sl_channel_impl.h"
#include "platform/soundlib/sl_reclaim.h"
#include "platform/soundlib/sl_delivery.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace sl {
namespace {
thread_local Error tLastError = Error::Ok;
}

Error lastError()
{
    return tLastError;
}

namespace detail {

void setError(Error e)
{
    tLastError = e;
}

namespace {

constexpr std::uint32_t kTableSize = 1u << 16;

struct Table {
    std::atomic<Channel *> ptr[kTableSize]{};
    std::atomic<Handle> handle[kTableSize]{};
    std::mutex lock; // control side only
    std::vector<std::uint32_t> freeSlots;
    std::uint16_t generation[kTableSize]{};
    std::uint32_t next = 1; // slot 0 unused so that no handle is 0
    std::atomic<Handle> subCounter{1};
};

Table &table()
{
    static Table *t = new Table;
    return *t;
}

} // namespace

Handle registerChannel(std::unique_ptr<Channel> ch)
{
    Table &t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    std::uint32_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else if (t.next < kTableSize) {
        slot = t.next++;
    } else {
        setError(Error::Memory);
        return 0;
    }
    std::uint16_t gen = ++t.generation[slot];
    if (gen == 0)
        gen = t.generation[slot] = 1;
    // Channel handles have bit 31 clear; sync, DSP and effect handles have it set.
    const Handle h = (Handle(gen & 0x7FFF) << 16) | slot;
    ch->handle = h;
    t.handle[slot].store(h, std::memory_order_release);
    t.ptr[slot].store(ch.release(), std::memory_order_release);
    return h;
}

Channel *lookup(Handle h)
{
    if (h == 0 || (h & 0x80000000u))
        return nullptr;
    Table &t = table();
    const std::uint32_t slot = h & 0xFFFFu;
    Channel *c = t.ptr[slot].load(std::memory_order_acquire);
    if (!c || c->handle != h)
        return nullptr;
    return c;
}

bool unregisterChannel(Handle h)
{
    if (h == 0 || (h & 0x80000000u))
        return false;
    Table &t = table();
    Channel *c = nullptr;
    {
        std::lock_guard<std::mutex> lock(t.lock);
        const std::uint32_t slot = h & 0xFFFFu;
        c = t.ptr[slot].load(std::memory_order_acquire);
        if (!c || c->handle != h)
            return false;
        t.ptr[slot].store(nullptr, std::memory_order_release);
        t.handle[slot].store(0, std::memory_order_release);
        t.freeSlots.insert(t.freeSlots.begin(), slot); // reuse the oldest slot last
    }
    c->shutdown();
    retireObject(c);
    return true;
}

std::vector<Handle> allChannelHandles()
{
    Table &t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    std::vector<Handle> out;
    for (std::uint32_t slot = 1; slot < t.next; ++slot)
        if (const Handle h = t.handle[slot].load(std::memory_order_acquire))
            out.push_back(h);
    return out;
}

Handle newSubHandle()
{
    Handle h = table().subCounter.fetch_add(1, std::memory_order_relaxed) & 0x7FFFFFFFu;
    if (h == 0)
        h = table().subCounter.fetch_add(1, std::memory_order_relaxed) & 0x7FFFFFFFu;
    return h | 0x80000000u;
}

} // namespace detail
} // namespace sl
