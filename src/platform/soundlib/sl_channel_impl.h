#pragma once

// The channel base every stream, mixer and split derives from. One consumer pulls a channel at a time
// (read); control threads change it through atomics and published lists (sl_reclaim.h), never through a
// lock the pull would take.

#include "platform/soundlib/sl_attr.h"
#include "platform/soundlib/sl_types.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sl::detail {

class Effect;

// Pull context of the calling thread: inside some channel's read; feeding a clock (a card's update
// thread, a pump in step with time), where nothing may wait for a reader.
bool insidePull();
bool realtimePuller();
void setRealtimePullerFlag(bool on);

class Channel;
// The channel whose mix-time sync runs on this thread and its position (frames) at the sync's sample;
// ch is null outside a mix-time sync.
struct SyncCaller {
    const Channel *ch = nullptr;
    std::int64_t frame = 0;
};
const SyncCaller &mixTimeSyncCaller();
// The channel position (frames) of the block the DSPs on this thread are processing; -1 outside a DSP.
std::int64_t dspBlockFrame();

struct SyncNode {
    Handle handle = 0;
    SyncType type = SyncType::End;
    std::uint32_t flags = 0;
    std::int64_t frame = 0; // position syncs
    SyncProc proc;
    std::atomic<bool> removed{false}; // taken off by the caller: a queued delivery is dropped
    std::atomic<bool> fired{false};   // a one-time sync that already fired
    bool gone() const
    {
        return removed.load(std::memory_order_acquire)
               || ((flags & SyncFlag::OneTime) && fired.load(std::memory_order_acquire));
    }
};
using SyncList = std::vector<std::shared_ptr<SyncNode>>;

struct DspNode {
    Handle handle = 0;
    int priority = 0;
    DspProc proc;                 // callback DSP
    std::unique_ptr<Effect> fx;   // built-in effect
    ~DspNode();
};
using DspList = std::vector<std::shared_ptr<DspNode>>;

class Channel
{
public:
    Channel(CodecType codec, std::uint32_t rate, std::uint32_t channels, std::uint32_t flags);
    virtual ~Channel();
    Channel(const Channel &) = delete;
    Channel &operator=(const Channel &) = delete;

    Handle handle = 0;
    ChannelInfo info;
    std::uint32_t frameBytes() const { return info.bytesPerSample * info.channels; }

    // --- consumer side (one puller at a time) ---
    // Fills up to `frames` float frames; fewer only when the channel ended or ran dry (stalled).
    std::uint32_t read(float *out, std::uint32_t frames);
    // Frames until the next position sync (at most `limit`), so a consumer can split its block there.
    std::uint32_t framesToNextSync(std::uint32_t limit) const;
    // Position (frames) at which the current read began; the reading thread only.
    std::int64_t readStartFrame() const { return mReadStart; }

    // --- control side ---
    virtual std::int64_t lengthFrames() const { return -1; }
    std::int64_t positionFrames() const;
    // Queues a seek that the next pull applies first; false (with the error set) when out of range.
    virtual bool requestSeek(std::int64_t frame, SeekMode mode);
    virtual ChannelState state() const;
    bool ended() const { return mEnded.load(std::memory_order_acquire); }
    bool seekPending() const { return mPendingSeek.load(std::memory_order_acquire) >= 0; }
    // Counts the seeks the pull applied, so a consumer can drop data it buffered from before one.
    std::uint32_t seekCount() const { return mSeekCount.load(std::memory_order_acquire); }
    virtual std::int64_t filePosition(FilePos) const { return -1; }
    virtual std::vector<std::string> tags(TagKind) const { return {}; }
    // Called once when the handle is freed, before the object is retired.
    virtual void shutdown() {}
    // Pulls that found the channel's decoded data short (stalls), since it was made.
    virtual std::uint64_t stallCount() const { return 0; }

    std::atomic<const SyncList *> syncs{nullptr};
    std::atomic<const DspList *> dsps{nullptr};
    std::mutex listWrite; // serialises control-side writers of syncs and dsps; never taken by the pull

    AttrState volume{1.0f};
    AttrState pan{0.0f};
    AttrState freq;

    std::atomic<Handle> mixer{0};   // mixer this channel is a source of
    std::atomic<Handle> splitOf{0}; // source a split reads

    // Runs a caller's block through the DSP chain in place (dummy streams).
    void processInPlace(float *buf, std::uint32_t frames) { runDsps(buf, frames, mPos.load(std::memory_order_relaxed)); }

    // Fires the syncs of `type` (meta, Ogg change, stall) from any thread.
    void fireSyncs(SyncType type, std::uint32_t data);

protected:
    virtual std::uint32_t produce(float *out, std::uint32_t frames) = 0;
    // Repositions the source; runs in the pull. False leaves the position unchanged.
    virtual bool doSeek(std::int64_t frame) { return frame == positionFrames(); }
    // False while a queued seek is still being prepared off the pull: the pull plays on from where it
    // is and applies the seek once it is ready.
    virtual bool seekPrepared() const { return true; }
    // Goes back to frame 0 at the end of a looping stream; runs in the pull.
    virtual bool restartLoop() { return doSeek(0); }
    // Called by the pull when produce() fell short: true when the channel really ended (not stalled).
    virtual bool exhausted() const { return true; }

    void markEnded() { mEnded.store(true, std::memory_order_release); }
    std::atomic<bool> mEnded{false};
    std::atomic<bool> mStalled{false};
    std::atomic<std::int64_t> mPos{0};
    std::atomic<std::int64_t> mPendingSeek{-1};
    std::atomic<std::uint32_t> mSeekCount{0};
    // Position when the current read began; only the reading thread touches it.
    std::int64_t mReadStart = 0;

private:
    bool applyPendingSeek();
    void runDsps(float *buf, std::uint32_t frames, std::int64_t pos);
    void firePositionSyncs(std::int64_t pos);
    void fireNode(const std::shared_ptr<SyncNode> &node, std::uint32_t data);
    std::int64_t mFiredAt = -1;
};

} // namespace sl::detail
