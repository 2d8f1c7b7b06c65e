#include "platform/soundlib/sl_core.h"

#include "platform/soundlib/sl_channel_impl.h"
#include "platform/soundlib/sl_reclaim.h"
#include "platform/soundlib/sl_delivery.h"

#include <atomic>
#include <mutex>
#include <new>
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
constexpr std::uint32_t kChunkShift = 10, kChunkSize = 1u << kChunkShift;

// Slots come in chunks made as handles are first given out: a program with a few channels does not carry
// the whole table (about 1 MB) in memory.
struct Chunk {
    std::atomic<Channel *> ptr[kChunkSize]{};
    std::atomic<Handle> handle[kChunkSize]{};
    std::uint16_t generation[kChunkSize]{}; // under Table::lock
};

struct Table {
    std::atomic<Chunk *> chunks[kTableSize / kChunkSize]{}; // made under lock, never freed
    std::mutex lock; // control side only
    std::vector<std::uint32_t> freeSlots;
    std::uint32_t next = 1; // slot 0 unused so that no handle is 0
    std::atomic<Handle> subCounter{1};
};

Table &table()
{
    static Table *t = new Table;
    return *t;
}

// The chunk holding `slot`, or nullptr when no handle of it was ever given out.
Chunk *chunkOf(const Table &t, std::uint32_t slot)
{
    return t.chunks[slot >> kChunkShift].load(std::memory_order_acquire);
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
        slot = t.next;
        if (!chunkOf(t, slot)) {
            auto *c = new (std::nothrow) Chunk;
            if (!c) {
                setError(Error::Memory);
                return 0;
            }
            t.chunks[slot >> kChunkShift].store(c, std::memory_order_release);
        }
        ++t.next;
    } else {
        setError(Error::Memory);
        return 0;
    }
    Chunk &k = *chunkOf(t, slot);
    const std::uint32_t i = slot & (kChunkSize - 1);
    std::uint16_t gen = ++k.generation[i];
    if (gen == 0)
        gen = k.generation[i] = 1;
    // Channel handles have bit 31 clear; sync, DSP and effect handles have it set.
    const Handle h = (Handle(gen & 0x7FFF) << 16) | slot;
    ch->handle = h;
    k.handle[i].store(h, std::memory_order_release);
    k.ptr[i].store(ch.release(), std::memory_order_release);
    return h;
}

Channel *lookup(Handle h)
{
    if (h == 0 || (h & 0x80000000u))
        return nullptr;
    Table &t = table();
    const std::uint32_t slot = h & 0xFFFFu;
    const Chunk *k = chunkOf(t, slot);
    Channel *c = k ? k->ptr[slot & (kChunkSize - 1)].load(std::memory_order_acquire) : nullptr;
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
        Chunk *k = chunkOf(t, slot);
        const std::uint32_t i = slot & (kChunkSize - 1);
        c = k ? k->ptr[i].load(std::memory_order_acquire) : nullptr;
        if (!c || c->handle != h)
            return false;
        k->ptr[i].store(nullptr, std::memory_order_release);
        k->handle[i].store(0, std::memory_order_release);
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
        if (const Handle h = chunkOf(t, slot)->handle[slot & (kChunkSize - 1)].load(std::memory_order_acquire))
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
