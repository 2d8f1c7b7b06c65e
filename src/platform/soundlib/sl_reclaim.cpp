/*
 * Epoch-based reclamation over a fixed table of 256 per-thread slots. A thread claims a slot on
 * its first use of tSlot; an outermost ReadGuard writes the current epoch there and clears it on
 * exit. retire bumps the epoch and queues the deleter tagged with the epoch before the bump, and
 * collect runs the deleters tagged below the oldest epoch any open guard recorded. A thread
 * without a slot is counted in gOverflowGuards, and while any such guard is open collect frees
 * nothing.
 */
#include "platform/soundlib/sl_reclaim.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace sl::detail {
namespace {

constexpr int kSlots = 256;

struct Domain {
    std::atomic<std::uint64_t> epoch{1};
    std::atomic<std::uint64_t> slots[kSlots]{}; // 0 = no guard open on that thread
    std::atomic<bool> used[kSlots]{};
    std::mutex garbageLock;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> garbage;
};

Domain &domain()
{
    static Domain *d = new Domain; // outlives every thread's guard at exit
    return *d;
}

struct ThreadSlot {
    int index = -1;
    int depth = 0;
    ThreadSlot()
    {
        Domain &d = domain();
        // Claims the first free slot by compare-exchange; a thread finding all 256 taken keeps
        // index -1.
        for (int i = 0; i < kSlots; ++i) {
            bool expected = false;
            if (d.used[i].compare_exchange_strong(expected, true)) {
                index = i;
                return;
            }
        }
    }
    // The slot is cleared before it is freed, so its next owner starts with no guard open.
    ~ThreadSlot()
    {
        if (index >= 0) {
            domain().slots[index].store(0);
            domain().used[index].store(false);
        }
    }
};

thread_local ThreadSlot tSlot;
// Threads beyond kSlots fall back to blocking reclamation while they hold a guard.
std::atomic<int> gOverflowGuards{0};

} // namespace

ReadGuard::ReadGuard()
{
    ThreadSlot &s = tSlot;
    // Only the outermost guard records an epoch; nested guards just count depth.
    if (s.depth++ > 0)
        return;
    Domain &d = domain();
    if (s.index < 0) {
        gOverflowGuards.fetch_add(1, std::memory_order_seq_cst);
        return;
    }
    d.slots[s.index].store(d.epoch.load(std::memory_order_seq_cst), std::memory_order_seq_cst);
}

ReadGuard::~ReadGuard()
{
    ThreadSlot &s = tSlot;
    if (--s.depth > 0)
        return;
    if (s.index < 0)
        gOverflowGuards.fetch_sub(1, std::memory_order_seq_cst);
    else
        domain().slots[s.index].store(0, std::memory_order_release);
}

void retire(std::function<void()> deleter)
{
    Domain &d = domain();
    const std::uint64_t e = d.epoch.fetch_add(1, std::memory_order_seq_cst);
    std::lock_guard<std::mutex> lock(d.garbageLock);
    d.garbage.emplace_back(e, std::move(deleter));
}

std::size_t retiredCount()
{
    std::lock_guard<std::mutex> lock(domain().garbageLock);
    return domain().garbage.size();
}

void collect()
{
    Domain &d = domain();
    if (gOverflowGuards.load(std::memory_order_seq_cst) > 0)
        return;
    // With no guard open, oldest stays at the maximum and everything queued is freed.
    std::uint64_t oldest = UINT64_MAX;
    for (int i = 0; i < kSlots; ++i) {
        const std::uint64_t v = d.slots[i].load(std::memory_order_seq_cst);
        if (v != 0)
            oldest = std::min(oldest, v);
    }
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> lock(d.garbageLock);
        std::size_t keep = 0;
        for (std::size_t i = 0; i < d.garbage.size(); ++i) {
            // Tags are the pre-bump epoch: a retire at 5 moves the epoch to 6. A guard holding 5
            // may have seen the old object, so tag 5 is kept; a guard opened later records 6 and
            // lets it go.
            if (d.garbage[i].first < oldest)
                ready.push_back(std::move(d.garbage[i].second));
            else
                d.garbage[keep++] = std::move(d.garbage[i]);
        }
        d.garbage.resize(keep);
    }
    // Run outside garbageLock so a deleter may itself retire further objects.
    for (auto &f : ready)
        f();
}

} // namespace sl::detail
