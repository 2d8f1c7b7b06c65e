#include "platform/soundlib/sl_delivery.h"

#include "platform/soundlib/sl_channel.h"
#include "platform/soundlib/sl_channel_impl.h"
#include "platform/soundlib/sl_core.h"
#include "platform/soundlib/sl_reclaim.h"

#include "platform/soundlib/sl_threads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace sl {
namespace detail {
namespace {

struct Event {
    enum Kind : std::uint8_t { None, Sync, Free } kind = None;
    Handle channel = 0;
    std::uint32_t data = 0;
    std::shared_ptr<SyncNode> node;
};

// Bounded multi-producer multi-consumer queue (D. Vyukov's design): preallocated cells with sequence
// numbers, so posting from a pull neither locks nor allocates.
class EventQueue
{
public:
    static constexpr std::size_t kSize = 8192;

    EventQueue()
    {
        for (std::size_t i = 0; i < kSize; ++i)
            mCells[i].seq.store(i, std::memory_order_relaxed);
    }

    bool push(Event &&e)
    {
        std::size_t pos = mTail.load(std::memory_order_relaxed);
        for (;;) {
            Cell &c = mCells[pos & (kSize - 1)];
            const std::size_t seq = c.seq.load(std::memory_order_acquire);
            const std::intptr_t diff = std::intptr_t(seq) - std::intptr_t(pos);
            if (diff == 0) {
                if (mTail.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    c.ev = std::move(e);
                    c.seq.store(pos + 1, std::memory_order_release);
                    return true;
                }
            } else if (diff < 0) {
                return false;
            } else {
                pos = mTail.load(std::memory_order_relaxed);
            }
        }
    }

    bool pop(Event &out)
    {
        std::size_t pos = mHead.load(std::memory_order_relaxed);
        for (;;) {
            Cell &c = mCells[pos & (kSize - 1)];
            const std::size_t seq = c.seq.load(std::memory_order_acquire);
            const std::intptr_t diff = std::intptr_t(seq) - std::intptr_t(pos + 1);
            if (diff == 0) {
                if (mHead.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    out = std::move(c.ev);
                    c.seq.store(pos + kSize, std::memory_order_release);
                    return true;
                }
            } else if (diff < 0) {
                return false;
            } else {
                pos = mHead.load(std::memory_order_relaxed);
            }
        }
    }

private:
    struct Cell {
        std::atomic<std::size_t> seq;
        Event ev;
    };
    Cell mCells[kSize];
    alignas(64) std::atomic<std::size_t> mTail{0};
    alignas(64) std::atomic<std::size_t> mHead{0};
};

// Posts wake the thread; the idle wait only covers a wake-up lost to a race (rare) and the freeing of
// retired objects, so it can be long enough not to cost anything in steady playback.
constexpr auto kIdleWait = std::chrono::milliseconds(100);

struct Delivery {
    EventQueue queue;
    std::atomic<std::uint32_t> wake{0};
    std::atomic<std::uint64_t> posted{0};
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> dropped{0};
    std::atomic<bool> stopping{false};
    std::atomic<std::thread::id> threadId{};
    std::mutex waitLock; // the delivery thread's own; posters never take it
    std::condition_variable waitCv;

    Delivery()
    {
        startThread("sl-delivery", [this] { run(); }, [this] {
            stopping.store(true, std::memory_order_release);
            waitCv.notify_all();
        });
    }

    void post(Event &&e)
    {
        if (!queue.push(std::move(e))) {
            dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        posted.fetch_add(1, std::memory_order_release);
        wake.fetch_add(1, std::memory_order_release);
        waitCv.notify_one(); // never blocks; a wake-up lost to a race costs one idle wait at most
    }

    void run()
    {
        threadId.store(std::this_thread::get_id(), std::memory_order_release);
        Event ev;
        while (!stopping.load(std::memory_order_acquire)) {
            const std::uint32_t seen = wake.load(std::memory_order_acquire);
            bool any = false;
            while (queue.pop(ev)) {
                any = true;
                deliver(ev);
                ev = Event{};
                done.fetch_add(1, std::memory_order_release);
            }
            collect();
            if (!any) {
                // Wake on a post, or after a while to free retired objects; never waits for a reader.
                std::unique_lock<std::mutex> lock(waitLock);
                waitCv.wait_for(lock, kIdleWait, [&] {
                    return stopping.load(std::memory_order_acquire) || wake.load(std::memory_order_acquire) != seen;
                });
            }
        }
    }

    static void deliver(Event &ev)
    {
        if (ev.kind == Event::Free) {
            channelFree(ev.channel);
            return;
        }
        if (ev.kind == Event::Sync && ev.node && !ev.node->removed.load(std::memory_order_acquire)) {
            // A one-time sync was marked fired when queued; it is delivered once all the same.
            ev.node->proc(ev.node->handle, ev.channel, ev.data);
        }
    }
};

Delivery &delivery()
{
    static Delivery *d = new Delivery;
    return *d;
}

} // namespace

void postSync(Handle channel, const std::shared_ptr<SyncNode> &node, std::uint32_t data)
{
    Event e;
    e.kind = Event::Sync;
    e.channel = channel;
    e.data = data;
    e.node = node;
    delivery().post(std::move(e));
}

void postFree(Handle channel)
{
    Event e;
    e.kind = Event::Free;
    e.channel = channel;
    delivery().post(std::move(e));
}

bool onDeliveryThread()
{
    return std::this_thread::get_id() == delivery().threadId.load(std::memory_order_acquire);
}

} // namespace detail

bool waitSyncDelivery(std::uint32_t timeoutMs)
{
    auto &d = detail::delivery();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::uint64_t target = d.posted.load(std::memory_order_acquire);
    while (d.done.load(std::memory_order_acquire) < target) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::uint64_t droppedSyncEvents()
{
    return detail::delivery().dropped.load(std::memory_order_relaxed);
}

} // namespace sl
