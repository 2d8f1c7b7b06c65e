#pragma once

// Mixer channel: sums its sources in its pull. The source list is published copy-on-write; per-source
// running state (delay, resampler, ramps) belongs to the pull.

#include "platform/soundlib/sl_channel_impl.h"
#include "platform/soundlib/sl_gain.h"
#include "platform/soundlib/sl_mixer.h"

#include <memory>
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
    GainRamp pauseGain{0.0f};     // ramp-in at the start, ramps of pausing and resuming
    bool playing = false;         // not paused at the last block
    SwrContext *swr = nullptr;    // the pull's
    std::uint32_t swrInRate = 0;
    std::vector<float> resampled; // resampled frames not mixed yet (preallocated)
    std::uint32_t resampledFrames = 0;
    bool flushed = false;
    std::uint64_t fed = 0;        // frames the resampler took since it was fresh
    std::int64_t taken = 0;       // frames the resampler made since it was fresh that were mixed

    // Resamplers are made off the pull: a fresh one waits in `spare` (with its input rate), the pull
    // swaps it in after a seek or a rate change and leaves the old one in `spent` for the control side
    // to free. The pull never initialises one.
    std::atomic<SwrContext *> spare{nullptr};
    std::atomic<SwrContext *> spent[4] = {};
    std::mutex prepareLock; // control side only
    SwrContext *mLost = nullptr; // the pull's, when every spent slot was full

    // Control side: frees what the pull left and makes sure a fresh resampler for the source's wanted
    // rate waits in `spare`; `adding`: sets up the first one instead. False when one cannot be made.
    bool prepareResamplers(std::uint32_t outRate, bool adding);
    // Pull: swaps in the spare when it is for `inRate`; false when there is none.
    bool takeSpare(std::uint32_t inRate);
    // Pull: hands a resampler it no longer uses to the control side.
    void bury(SwrContext *old);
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
    // The absolute frame this mixer plays the sample `ahead` frames after a mix-time sync's sample at, when
    // called from that sync anywhere below it in a pull on this thread (through nested mixers; a resampled
    // source maps through the rate ratio); -1 when this thread is not pulling it.
    std::int64_t callerFrame(std::int64_t ahead) const;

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
    // This mixer's frame at which position `at` of `ch` plays, while ch is the source being pulled.
    std::int64_t frameOf(const Channel *ch, std::int64_t at) const;

    std::atomic<std::thread::id> mPuller{};
    std::atomic<std::int64_t> mCurOffset{-1}; // frames into the current block
    std::uint64_t mBlockNo = 0;
    std::int64_t mBlockBase = 0; // absolute frame of the current block (puller only)
    Mixer *mOuter = nullptr;     // the mixer pulling this one on the same thread (puller only)
    const Source *mCur = nullptr; // the source being pulled (puller only)
    bool mExhausted = false;
    std::uint32_t mWritten = 0; // frames of the current block that some source wrote
    // A source's frames, and a resampled source's input. Not zeroed: each pull writes what it reads, so
    // only the part the mixer's sources use (stereo, same rate: an eighth of one) ever becomes resident.
    static constexpr std::size_t kScratchSamples = std::size_t(kBlock) * kMaxSrcChannels;
    static constexpr std::size_t kScratchInSamples = kScratchSamples * 4;
    std::unique_ptr<float[]> mScratch, mScratchIn;
    std::vector<float> mGain, mPan, mEnv;
};

// Control side, after a seek or a frequency change of a mixer's source: a fresh resampler waits for it.
void prepareSourceResamplers(Channel *src);

} // namespace sl::detail
