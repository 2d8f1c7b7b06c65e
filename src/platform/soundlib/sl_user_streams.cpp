// Streams fed by the caller: generator (callback), push (queued data) and dummy (DSP chain only).

#include "platform/soundlib/sl_channel_impl.h"
#include "platform/soundlib/sl_core.h"
#include "platform/soundlib/sl_reclaim.h"
#include "platform/soundlib/sl_stream.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace sl {

using namespace detail;

namespace {

// Accepts 1000 to 384000 Hz and 1 to 8 channels.
bool validFormat(std::uint32_t rate, std::uint32_t channels)
{
    return rate >= 1000 && rate <= 384000 && channels >= 1 && channels <= 8;
}

// Four bytes per sample is copied as float. Any other size is read as signed 16-bit and scaled by
// 1/32768, so -32768 becomes -1.0.
void toFloat(const void *src, std::uint32_t bytesPerSample, float *dst, std::size_t samples)
{
    if (bytesPerSample == 4) {
        std::memcpy(dst, src, samples * sizeof(float));
        return;
    }
    const auto *s = static_cast<const std::int16_t *>(src);
    for (std::size_t i = 0; i < samples; ++i)
        dst[i] = float(s[i]) * (1.0f / 32768.0f);
}

class GeneratorStream final : public Channel
{
public:
    GeneratorStream(std::uint32_t rate, std::uint32_t ch, std::uint32_t flags, StreamProc proc)
        : Channel(CodecType::Generator, rate, ch, flags), mProc(std::move(proc))
    {
        // Only 16-bit streams need a conversion buffer, sized for 4096 frames.
        if (info.bytesPerSample != 4)
            mScratch.resize(std::size_t(4096) * ch);
    }

protected:
    // Asks the callback for bytes until the request is met. Float output goes straight into out;
    // 16-bit output goes through the scratch buffer in batches of at most 4096 frames. Once the
    // end flag is seen, every later call returns 0.
    std::uint32_t produce(float *out, std::uint32_t frames) override
    {
        if (mDone)
            return 0;
        std::uint32_t done = 0;
        const std::uint32_t fb = frameBytes();
        while (done < frames) {
            std::uint32_t want = frames - done;
            void *dst = out + std::size_t(done) * info.channels;
            if (info.bytesPerSample != 4) {
                want = std::min<std::uint32_t>(want, std::uint32_t(mScratch.size() / info.channels));
                dst = mScratch.data();
            }
            const std::uint32_t r = mProc(dst, want * fb);
            // The low bits are a byte count; partial frames are dropped and the count is capped at
            // the request. For 16-bit stereo (4 bytes a frame), 1002 bytes gives 250 frames.
            const std::uint32_t got = std::min(want, (r & ~StreamProcEnd) / fb);
            if (info.bytesPerSample != 4)
                toFloat(mScratch.data(), 2, out + std::size_t(done) * info.channels, std::size_t(got) * info.channels);
            done += got;
            if (r & StreamProcEnd) {
                mDone = true;
                break;
            }
            if (got == 0)
                break; // nothing now: stalled
        }
        return done;
    }
    // Ends only after the callback set the end flag, not on a stall.
    bool exhausted() const override { return mDone; }

private:
    StreamProc mProc;
    std::vector<std::int16_t> mScratch;
    bool mDone = false;
};

// Chunks travel producer -> consumer through a single-producer single-consumer ring of pointers and
// back the same way once played, so the consumer never allocates or frees.
class PushStream final : public Channel
{
public:
    // Interleaved float samples for one put; read counts samples, not frames.
    struct Chunk {
        std::vector<float> data;
        std::size_t read = 0; // samples consumed
    };

    PushStream(std::uint32_t rate, std::uint32_t ch, std::uint32_t flags)
        : Channel(CodecType::Push, rate, ch, flags)
    {
    }

    // Frees chunks wherever they may sit: queued, returned, current or spare.
    ~PushStream() override
    {
        Chunk *c;
        while (popRing(mFull, mFullHead, mFullTail, c))
            delete c;
        while (popRing(mUsed, mUsedHead, mUsedTail, c))
            delete c;
        delete mCurrent;
        for (Chunk *spare : mSpare)
            delete spare;
    }

    // Producer side (serialised by mPut).
    std::int64_t put(const void *data, std::uint32_t bytes, bool end)
    {
        std::lock_guard<std::mutex> lock(mPut);
        // Chunks the consumer returned are collected first, so this put can reuse one.
        reclaimUsed();
        const std::uint32_t frames = bytes / frameBytes();
        if (frames > 0) {
            if (mEndQueued.load(std::memory_order_acquire))
                return fail(Error::Ended, std::int64_t(-1));
            // A chunk the consumer has finished with is filled again: a steady feed allocates nothing.
            Chunk *c = mSpare.empty() ? new Chunk : mSpare.back();
            if (!mSpare.empty())
                mSpare.pop_back();
            c->read = 0;
            const std::size_t samples = std::size_t(frames) * info.channels;
            if (info.bytesPerSample == 4) {
                const auto *f = static_cast<const float *>(data);
                c->data.assign(f, f + samples);
            } else {
                c->data.resize(samples);
                toFloat(data, info.bytesPerSample, c->data.data(), c->data.size());
            }
            // The ring of pending chunks is full (16384 puts not yet played).
            if (!pushRing(mFull, mFullHead, mFullTail, c)) {
                delete c;
                return fail(Error::Memory, std::int64_t(-1));
            }
            mQueued.fetch_add(frames, std::memory_order_acq_rel);
        }
        if (end)
            mEndQueued.store(true, std::memory_order_release);
        setError(Error::Ok);
        return mQueued.load(std::memory_order_acquire) * frameBytes();
    }

    std::int64_t queuedBytes() const { return mQueued.load(std::memory_order_acquire) * frameBytes(); }

    // Only bumps a counter. The consumer drops the queue on its next produce, so only the consumer
    // ever pops the full ring.
    void clear()
    {
        mClearGen.fetch_add(1, std::memory_order_acq_rel);
    }

protected:
    std::uint32_t produce(float *out, std::uint32_t frames) override
    {
        // A changed counter means a clear was asked for since the last pull.
        const std::uint32_t gen = mClearGen.load(std::memory_order_acquire);
        if (gen != mSeenClear) {
            mSeenClear = gen;
            dropAll();
        }
        std::uint32_t done = 0;
        while (done < frames) {
            if (!mCurrent && !popRing(mFull, mFullHead, mFullTail, mCurrent))
                break;
            // Frames left in the current chunk; it is returned to the producer as soon as it is
            // fully read.
            const std::size_t avail = (mCurrent->data.size() - mCurrent->read) / info.channels;
            const std::size_t n = std::min<std::size_t>(avail, frames - done);
            std::memcpy(out + std::size_t(done) * info.channels, mCurrent->data.data() + mCurrent->read,
                        n * info.channels * sizeof(float));
            mCurrent->read += n * info.channels;
            done += std::uint32_t(n);
            mQueued.fetch_sub(std::int64_t(n), std::memory_order_acq_rel);
            if (mCurrent->read >= mCurrent->data.size())
                retireCurrent();
        }
        return done;
    }

    bool exhausted() const override
    {
        // The stream ends only after the end mark and once every queued frame has been played.
        return mEndQueued.load(std::memory_order_acquire) && mQueued.load(std::memory_order_acquire) == 0;
    }

    // Setting the position of a push stream empties its queue.
    bool doSeek(std::int64_t) override
    {
        dropAll();
        return true;
    }

public:
    // Only position 0 is accepted; it empties the queue through the same counter as clear.
    bool requestSeek(std::int64_t frame, SeekMode) override
    {
        if (frame != 0)
            return fail(Error::NotFile, false);
        clear();
        return true;
    }

private:
    // A power of two, so `& (kRing - 1)` picks the slot. Head and tail grow without wrapping, and
    // tail - head is the count: t = 16385 goes to slot 1.
    static constexpr std::size_t kRing = 1 << 14;

    // Called only from one side per ring. The release store on tail publishes the slot write to
    // the popping side.
    static bool pushRing(Chunk **ring, std::atomic<std::size_t> &head, std::atomic<std::size_t> &tail, Chunk *c)
    {
        const std::size_t t = tail.load(std::memory_order_relaxed);
        if (t - head.load(std::memory_order_acquire) >= kRing)
            return false;
        ring[t & (kRing - 1)] = c;
        tail.store(t + 1, std::memory_order_release);
        return true;
    }
    // The release store on head tells the pushing side that the slot can be written again.
    static bool popRing(Chunk **ring, std::atomic<std::size_t> &head, std::atomic<std::size_t> &tail, Chunk *&c)
    {
        const std::size_t h = head.load(std::memory_order_relaxed);
        if (h == tail.load(std::memory_order_acquire))
            return false;
        c = ring[h & (kRing - 1)];
        head.store(h + 1, std::memory_order_release);
        return true;
    }

    void retireCurrent()
    {
        if (!pushRing(mUsed, mUsedHead, mUsedTail, mCurrent))
            mLeaked.push_back(mCurrent); // cannot happen: the used ring is as large as the full one
        mCurrent = nullptr;
    }

    // Subtracts the unplayed frames of every dropped chunk from mQueued, and returns each chunk on
    // the used ring for reuse.
    void dropAll()
    {
        if (mCurrent) {
            mQueued.fetch_sub(std::int64_t((mCurrent->data.size() - mCurrent->read) / info.channels));
            retireCurrent();
        }
        Chunk *c;
        while (popRing(mFull, mFullHead, mFullTail, c)) {
            mQueued.fetch_sub(std::int64_t(c->data.size() / info.channels));
            mCurrent = c;
            retireCurrent();
        }
    }

    // Keeps up to kSpares chunks for reuse and frees the rest.
    void reclaimUsed()
    {
        Chunk *c;
        while (popRing(mUsed, mUsedHead, mUsedTail, c)) {
            if (mSpare.size() < kSpares)
                mSpare.push_back(c);
            else
                delete c;
        }
    }

    std::mutex mPut;
    Chunk *mFull[kRing]{};
    Chunk *mUsed[kRing]{};
    // The full ring goes from put to produce; the used ring carries played chunks back from
    // produce to put.
    std::atomic<std::size_t> mFullHead{0}, mFullTail{0}, mUsedHead{0}, mUsedTail{0};
    Chunk *mCurrent = nullptr;
    std::atomic<std::int64_t> mQueued{0}; // frames
    std::atomic<bool> mEndQueued{false};
    std::atomic<std::uint32_t> mClearGen{0};
    // Last clear counter the consumer acted on; touched only by produce.
    std::uint32_t mSeenClear = 0;
    std::vector<Chunk *> mLeaked;
    static constexpr std::size_t kSpares = 8;
    std::vector<Chunk *> mSpare; // producer side, under mPut
};

// Never yields audio and never ends, so the channel stays alive for its DSP chain.
class DummyStream final : public Channel
{
public:
    DummyStream(std::uint32_t rate, std::uint32_t ch, std::uint32_t flags) : Channel(CodecType::Dummy, rate, ch, flags) {}

protected:
    std::uint32_t produce(float *, std::uint32_t) override { return 0; }
    bool exhausted() const override { return false; }
};

// Null for handles that are missing or not push streams; callers tell these apart with lookup.
PushStream *pushOf(Handle h)
{
    Channel *c = lookup(h);
    return c && c->info.codec == CodecType::Push ? static_cast<PushStream *>(c) : nullptr;
}

} // namespace

Handle streamCreate(std::uint32_t rate, std::uint32_t channels, std::uint32_t flags, StreamProc proc)
{
    if (!validFormat(rate, channels))
        return fail(Error::Format, Handle(0));
    if (!proc)
        return fail(Error::IllegalParam, Handle(0));
    if (!(flags & StreamFlag::Decode))
        return fail(Error::Device, Handle(0));
    const Handle h = registerChannel(std::make_unique<GeneratorStream>(rate, channels, flags, std::move(proc)));
    if (h)
        setError(Error::Ok);
    return h;
}

Handle streamCreatePush(std::uint32_t rate, std::uint32_t channels, std::uint32_t flags)
{
    if (!validFormat(rate, channels))
        return fail(Error::Format, Handle(0));
    if (!(flags & StreamFlag::Decode))
        return fail(Error::Device, Handle(0));
    const Handle h = registerChannel(std::make_unique<PushStream>(rate, channels, flags));
    if (h)
        setError(Error::Ok);
    return h;
}

std::int64_t streamPutData(Handle push, const void *data, std::uint32_t bytes, bool end)
{
    ReadGuard g;
    PushStream *p = pushOf(push);
    if (!p)
        return fail(lookup(push) ? Error::IllegalType : Error::Handle, std::int64_t(-1));
    // A null pointer is allowed only with zero bytes, which is how an end mark is queued without
    // data.
    if (bytes > 0 && !data)
        return fail(Error::IllegalParam, std::int64_t(-1));
    return p->put(data, bytes, end);
}

std::int64_t streamQueued(Handle push)
{
    ReadGuard g;
    PushStream *p = pushOf(push);
    if (!p)
        return fail(lookup(push) ? Error::IllegalType : Error::Handle, std::int64_t(-1));
    setError(Error::Ok);
    return p->queuedBytes();
}

bool streamClear(Handle push)
{
    ReadGuard g;
    PushStream *p = pushOf(push);
    if (!p)
        return fail(lookup(push) ? Error::IllegalType : Error::Handle, false);
    p->clear();
    setError(Error::Ok);
    return true;
}

Handle streamCreateDummy(std::uint32_t rate, std::uint32_t channels, std::uint32_t flags)
{
    if (!validFormat(rate, channels))
        return fail(Error::Format, Handle(0));
    // Decode is forced on, unlike the other creators, which reject a missing Decode flag.
    const Handle h = registerChannel(std::make_unique<DummyStream>(rate, channels, flags | StreamFlag::Decode));
    if (h)
        setError(Error::Ok);
    return h;
}

} // namespace sl
