#pragma once

// Deferred freeing for objects that a pulling thread may still be reading (epoch-based reclamation).
// Every API call and every pull runs inside a ReadGuard; a writer swaps a published pointer and retires
// the old object, which is freed only once no guard that could have seen it is still open. So the pull
// never locks: it reads published pointers with acquire loads, and never frees.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace sl::detail {

class ReadGuard
{
public:
    ReadGuard();
    ~ReadGuard();
    ReadGuard(const ReadGuard &) = delete;
    ReadGuard &operator=(const ReadGuard &) = delete;
};

// Frees `deleter` later (never inside a pull; called from control threads).
void retire(std::function<void()> deleter);

template <typename T>
void retireObject(const T *p)
{
    if (p)
        retire([p] { delete p; });
}

// Publishes `next` in `slot` and retires what it replaced.
template <typename T>
void publish(std::atomic<const T *> &slot, const T *next)
{
    retireObject(slot.exchange(next, std::memory_order_seq_cst));
}

// Frees what no open guard can still see. Called by control calls and the delivery thread.
void collect();
// Objects retired and not freed yet.
std::size_t retiredCount();

} // namespace sl::detail
