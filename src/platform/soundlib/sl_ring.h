#pragma once

// Single-producer single-consumer ring of float samples between a feeding thread and a card callback.
// Neither side locks or allocates; the consumer may also drop everything buffered (buffer reset).

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>

namespace sl::detail {

class SampleRing
{
public:
    // Holds `samples` samples (at least one). Not rounded up to a power of two: a ring wraps through all
    // of its memory, so every sample of slack would stay resident for nothing.
    explicit SampleRing(std::size_t samples)
    {
        mCap = std::max<std::size_t>(samples, 1);
        mData = std::make_unique_for_overwrite<float[]>(mCap); // never read before written: no zeroing
    }

    std::size_t capacity() const { return mCap; }
    std::size_t available() const
    {
        return mWrite.load(std::memory_order_acquire) - mRead.load(std::memory_order_acquire);
    }
    std::size_t space() const { return mCap - available(); }

    // Producer: appends up to n samples; returns how many fitted.
    std::size_t write(const float *src, std::size_t n)
    {
        const std::size_t w = mWrite.load(std::memory_order_relaxed);
        n = std::min(n, mCap - (w - mRead.load(std::memory_order_acquire)));
        copyIn(w, src, n);
        mWrite.store(w + n, std::memory_order_release);
        return n;
    }

    // Producer: where the next samples go, for writing in place: one contiguous run of `run` samples (at
    // most n; it ends at the wrap). commit() publishes what was written there.
    float *writeRun(std::size_t n, std::size_t &run) const
    {
        const std::size_t w = mWrite.load(std::memory_order_relaxed);
        const std::size_t at = w % mCap;
        run = std::min({n, mCap - (w - mRead.load(std::memory_order_acquire)), mCap - at});
        return mData.get() + at;
    }
    void commit(std::size_t n) { mWrite.store(mWrite.load(std::memory_order_relaxed) + n, std::memory_order_release); }

    // Consumer: takes up to n samples; returns how many were there.
    std::size_t read(float *dst, std::size_t n)
    {
        const std::size_t r = mRead.load(std::memory_order_relaxed);
        n = std::min(n, mWrite.load(std::memory_order_acquire) - r);
        const std::size_t at = r % mCap;
        const std::size_t first = std::min(n, mCap - at);
        std::memcpy(dst, mData.get() + at, first * sizeof(float));
        std::memcpy(dst + first, mData.get(), (n - first) * sizeof(float));
        mRead.store(r + n, std::memory_order_release);
        return n;
    }

    // Consumer: forgets everything written so far.
    void dropAll() { mRead.store(mWrite.load(std::memory_order_acquire), std::memory_order_release); }

    // Samples written / taken since the last reset (positions inside the stream the ring carries).
    std::size_t written() const { return mWrite.load(std::memory_order_acquire); }
    std::size_t taken() const { return mRead.load(std::memory_order_acquire); }

    // Empties the ring; only while neither side uses it.
    void reset()
    {
        mRead.store(0, std::memory_order_relaxed);
        mWrite.store(0, std::memory_order_release);
    }

private:
    void copyIn(std::size_t w, const float *src, std::size_t n)
    {
        const std::size_t at = w % mCap;
        const std::size_t first = std::min(n, mCap - at);
        std::memcpy(mData.get() + at, src, first * sizeof(float));
        std::memcpy(mData.get(), src + first, (n - first) * sizeof(float));
    }

    std::unique_ptr<float[]> mData;
    std::size_t mCap = 0;
    alignas(64) std::atomic<std::size_t> mWrite{0};
    alignas(64) std::atomic<std::size_t> mRead{0};
};

} // namespace sl::detail
