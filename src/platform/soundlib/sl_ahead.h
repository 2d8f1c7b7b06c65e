#pragma once

// Decoding ahead of the pull. A reader thread decodes a stream into float rings ("lanes"); the pull only
// copies out of the lane it follows. A seek is prepared by the reader thread in the other lane while the
// current one plays on, and the pull switches lanes when it applies the seek, so neither a slow disk nor
// a seek ever makes the pull wait. A lane is claimed by compare-and-swap on its state word, so the reader
// never refills a lane the pull reads. The second lane is made at the first seek and given back once the
// pull has left the lane it replaced, so a stream holds two lanes only while a seek is being prepared.
// An offline pull (a render, faster than any decoder) would wait on the reader for every stretch; it
// decodes for itself instead, under the same lock the reader fills under, and the reader stands by.

#include "platform/soundlib/sl_decoder.h"
#include "platform/soundlib/sl_ring.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sl::detail {

class DecodeAhead : public std::enable_shared_from_this<DecodeAhead>
{
public:
    // `aheadFrames`: what a lane holds ahead of the pull. `readyFrames`: decoded frames that make a seek
    // prepared. `loop`: the reader starts again at frame 0 at the end, marking where it did.
    DecodeAhead(std::unique_ptr<Decoder> dec, std::uint32_t aheadFrames, std::uint32_t readyFrames, bool loop);
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead &) = delete;
    DecodeAhead &operator=(const DecodeAhead &) = delete;

    // Fixed facts of the decoder (rate, channels, codec, length, byte source): safe from any thread.
    const Decoder &decoder() const { return *mDec; }
    // The stream's tags as last read by the reader (a chained stream changes them): any thread, not the pull.
    std::vector<std::string> tags() const;

    // Starts the reader; it keeps this object alive until it has ended (see sl_threads.h).
    void start(const char *threadName);
    // Tells the reader to end after its current step; never waits for it.
    void stop();

    // --- control side ---
    // Asks the reader for `frame`; returns the request's generation.
    std::uint32_t requestSeek(std::int64_t frame);
    std::uint32_t latestRequest() const { return mReqGen.load(std::memory_order_acquire); }
    // The request `gen` is prepared: its lane holds enough to play on, or the reader stopped.
    bool prepared(std::uint32_t gen) const;
    // Waits until the request `gen` is prepared (or superseded); false on time-out.
    bool waitPrepared(std::uint32_t gen, std::uint32_t timeoutMs);
    // Frames decoded ahead of the pull in the lane it follows. Inside a ReadGuard (a lane given back is
    // freed through the reclamation).
    std::int64_t bufferedFrames() const;
    // Lanes holding memory now (one, or two while a seek is prepared or not yet given back).
    int lanesHeld() const;

    // --- consumer side (one puller at a time) ---
    // Follows the lane of request `gen`; false while the reader has not started it yet.
    bool follow(std::uint32_t gen);
    std::uint32_t followed() const { return mLane >= 0 ? mGen : 0; }
    // Copies up to `frames` frames; stops at a loop point. Sets `meta` when the stream's tags changed
    // within what was copied.
    std::uint32_t read(float *out, std::uint32_t frames, bool &meta);
    bool atLoopPoint() const;
    // Passes the loop point (the next frame is frame 0 again).
    bool passLoopPoint();
    // The followed lane holds nothing more and never will (end of data, or a read error).
    bool drained() const;
    // Offline consumers: wakes the reader and waits up to `ms` until it has decoded a good stretch (at least
    // `need` frames, within a quarter to half a lane), stopped, or changed lanes.
    void waitForReader(std::uint32_t ms, std::uint32_t need);
    // Offline consumers: does one step of the reader's work on the calling thread (prepares a requested
    // position, or decodes a chunk); false when there was nothing to do.
    bool fillHere()
    {
        std::uint32_t idleMs = 0;
        return step(idleMs);
    }
    // An offline pull decodes for itself when its lane runs dry (`fillHere`), so the reader leaves a
    // prepared lane to it rather than handing over every stretch; cleared (a real-time pull took over: no
    // wake-up from there), the reader fills ahead again within its short idle wait.
    void setPullFills(bool on) { mPullFills.store(on, std::memory_order_release); }
    bool pullFills() const { return mPullFills.load(std::memory_order_relaxed); }
    void wakeReader()
    {
        mNudges.fetch_add(1, std::memory_order_release);
        mWake.notify_all();
    }

private:
    mutable std::mutex mTagsLock;
    std::vector<std::string> mTags; // under mTagsLock; written by the reader
    enum Kind : std::uint64_t { Free = 0, Filling = 1, Ready = 2, Active = 3 };
    static std::uint64_t word(std::uint32_t gen, Kind k) { return (std::uint64_t(gen) << 2) | k; }
    static Kind kindOf(std::uint64_t w) { return Kind(w & 3); }
    static std::uint32_t genOf(std::uint64_t w) { return std::uint32_t(w >> 2); }

    struct Lane {
        std::atomic<SampleRing *> ring{nullptr}; // owned; null until needed, and once given back
        std::atomic<std::uint64_t> state{0};
        std::atomic<std::int64_t> loopAt{-1}; // ring sample index where frame 0 starts again
        std::atomic<std::int64_t> metaAt{-1}; // ring sample index where the tags changed
        std::atomic<bool> eof{false};
    };

    void run();
    // One step of the reader's work, on whichever thread runs it; false when there was nothing to do, with
    // how long the reader may sleep.
    bool step(std::uint32_t &idleMs);
    int claimForFill();
    SampleRing *makeRing() const;
    void giveBackLeftLane(int filling); // reader only
    bool fillOnce(Lane &lane, std::uint32_t gen, std::vector<float> &tmp);

    std::unique_ptr<Decoder> mDec;
    const std::uint32_t mChannels, mAhead, mReady;
    const bool mLoop;
    Lane mLanes[2];

    std::mutex mReqLock; // control side and reader; never the pull
    std::atomic<std::uint32_t> mReqGen{1};
    std::int64_t mReqFrame = 0;

    std::mutex mWakeLock;
    std::condition_variable mWake;     // reader sleeps on it when its lane is full
    std::condition_variable mProgress; // control and offline consumers wait on it
    std::uint64_t mHandOvers = 0;      // under mWakeLock: counts the reader's notifications on mProgress
    std::atomic<std::uint32_t> mDemand{0}; // frames an offline consumer waits for (0: none waits)
    std::atomic<std::uint32_t> mNudges{0}; // consumers asking the reader to look at its lane now
    std::atomic<bool> mStop{false};
    std::atomic<bool> mPullFills{false};

    // The filling side, under mFillLock: the reader thread, or an offline pull decoding for itself.
    std::mutex mFillLock;
    std::atomic<std::uint32_t> mServed{1}; // the request the filling side works on
    int mFillLane = 0;
    bool mChanged = false; // a new lane was started since the last hand-over
    std::uint64_t mSinceLoop = 0; // frames decoded since the last loop point
    std::vector<float> mTmp;

    // Consumer-only.
    int mLane = -1;
    std::uint32_t mGen = 0;
};

} // namespace sl::detail
