#pragma once

// Mixer channel: sums its sources in its pull. The source list is published copy-on-write; per-source
// running state (delay, resampler, ramps) belongs to the pull.

#include "platform/soundlib/sl_channel_impl.h"
#include "platform/soundlib/sl_mixer.h"

#include <thread>
#include <vector>

struct SwrContext;

namespace sl::detail {

struct Envelope {
    std::vector<std::int64_t> pos; // mixer frames from the source's start
    std::vector<float> value;
};

struct Source {
    Source();
    ~Source();
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    Channel *ch = nullptr;
    Handle handle = 0;
    std::atomic<std::uint32_t> flags{0};
    std::atomic<const Envelope *> envelope{nullptr};
    std::int64_t lengthLimit = 0; // mixer frames, 0 = none

    // Pull state.
    std::int64_t startAt = -1;    // absolute mixer frame to start at (resolved when first mixed)
    std::int64_t wait = 0;        // mixer frames before the source starts
    std::int64_t played = 0;      // mixer frames since the source started
    std::uint64_t block = 0;      // last block that processed the source
    std::atomic<bool> done{false};
    std::uint32_t rampIn = 0;     // frames left of the ramp-in
    std::uint32_t rampOut = 0;    // frames left of the ramp-out of a pause
    bool playing = false;         // not paused at the last block
    std::uint32_t rampTotal = 0;
    SwrContext *swr = nullptr;
    std::uint32_t swrInRate = 0;
    std::vector<float> resampled; // resampled frames not mixed yet (preallocated)
    std::uint32_t resampledFrames = 0;
    bool flushed = false;
    std::uint32_t seekSeen = 0;   // source's seek count the resampler's data belongs to

    // Sets the resampler up for `inRate` into `outRate` (control side at adding; again in the pull only
    // when the frequency attribute changes).
    bool prepareResampler(std::uint32_t inRate, std::uint32_t outRate);
};
using SourceList = std::vector<std::shared_ptr<Source>>;

class Mixer final : public Channel
{
public:
    Mixer(std::uint32_t rate, std::uint32_t channels, std::uint32_t flags);
    ~Mixer() override;

    std::atomic<const SourceList *> sources{nullptr};
    std::mutex sourcesWrite; // control side only

    // The frame of this mixer being mixed right now when called from inside its own pull, else -1:
    // a source added by a mix-time sync starts at that exact frame.
    std::int64_t addOffsetForCaller() const;
    // The absolute frame this mixer is mixing when called from a mix-time sync anywhere below it in a
    // pull on this thread (through nested mixers of the same rate); -1 when this thread is not pulling it.
    std::int64_t callerFrame() const;

    void shutdown() override;

    static constexpr std::uint32_t kBlock = 2048; // frames mixed per inner block

protected:
    std::uint32_t produce(float *out, std::uint32_t frames) override;
    bool exhausted() const override { return mExhausted; }
    bool doSeek(std::int64_t) override { return true; }

private:
    static constexpr std::uint32_t kMaxSrcChannels = 8;

    // Mixes one source into out[0..frames); returns true while it is still active.
    bool mixSource(Source &s, float *out, std::uint32_t frames);
    std::uint32_t pullSource(Source &s, float *dst, std::uint32_t frames);
    std::uint32_t pullResampled(Source &s, float *dst, std::uint32_t frames, std::uint32_t inRate);
    void accumulate(Source &s, const float *src, float *out, std::uint32_t frames);
    void finish(Source &s);

    std::atomic<std::thread::id> mPuller{};
    std::atomic<std::int64_t> mCurOffset{-1}; // frames into the current block
    std::uint64_t mBlockNo = 0;
    std::int64_t mBlockBase = 0; // absolute frame of the current block (puller only)
    Mixer *mOuter = nullptr;     // the mixer pulling this one on the same thread (puller only)
    bool mExhausted = false;
    std::uint32_t mWritten = 0; // frames of the current block that some source wrote
    std::vector<float> mScratch, mScratchIn, mGain, mPan, mEnv;
};

} // namespace sl::detail
