#pragma once

// Handles of the card-side objects (outputs, inputs): numbers of their own, never 0, never reused
// while the object they named is still registered, even after the counter wrapped.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace sl::detail {

template <typename T>
class HandleRegistry
{
public:
    // Registers `obj` under a new handle and returns it (0 when every number is in use).
    std::uint32_t add(std::shared_ptr<T> obj)
    {
        std::lock_guard<std::mutex> lock(mLock);
        for (std::uint64_t tries = 0; tries <= 0xffffffffull; ++tries) {
            const std::uint32_t h = mNext++;
            if (mNext == 0)
                mNext = 1;
            if (h != 0 && mItems.emplace(h, obj).second)
                return h;
        }
        return 0;
    }

    std::shared_ptr<T> find(std::uint32_t h) const
    {
        std::lock_guard<std::mutex> lock(mLock);
        auto it = mItems.find(h);
        return it == mItems.end() ? nullptr : it->second;
    }

    // Takes the object out; nullptr when the handle is not registered.
    std::shared_ptr<T> take(std::uint32_t h)
    {
        std::lock_guard<std::mutex> lock(mLock);
        auto it = mItems.find(h);
        if (it == mItems.end())
            return nullptr;
        auto obj = std::move(it->second);
        mItems.erase(it);
        return obj;
    }

    std::vector<std::shared_ptr<T>> all() const
    {
        std::lock_guard<std::mutex> lock(mLock);
        std::vector<std::shared_ptr<T>> out;
        out.reserve(mItems.size());
        for (const auto &kv : mItems)
            out.push_back(kv.second);
        return out;
    }

    // Test seam: where the counter stands, to check the wrap.
    void setNextForTest(std::uint32_t next)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mNext = next;
    }

private:
    mutable std::mutex mLock;
    std::map<std::uint32_t, std::shared_ptr<T>> mItems;
    std::uint32_t mNext = 1;
};

} // namespace sl::detail
