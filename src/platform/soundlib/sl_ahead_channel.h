#pragma once

// A channel fed by a DecodeAhead: file and URL streams. The pull copies what the reader decoded; a dry
// lane gives silence for the missing frames, counts a stall and reports it (Stall syncs, delivered off
// the pull). Seeks are handed to the reader and, from a control thread, waited for until prepared.

#include "platform/soundlib/sl_ahead.h"
#include "platform/soundlib/sl_channel_impl.h"

namespace sl::detail {

class AheadChannel : public Channel
{
public:
    // `seekable`: file streams; `offlineWaits`: a pull that does not feed a clock waits for the reader
    // rather than play silence (renders stay exact however fast they run).
    AheadChannel(std::shared_ptr<DecodeAhead> ahead, std::uint32_t flags, bool seekable, bool offlineWaits);
    ~AheadChannel() override;

    std::int64_t lengthFrames() const override { return mAhead->decoder().lengthFrames(); }
    bool requestSeek(std::int64_t frame, SeekMode mode) override;
    void shutdown() override { mAhead->stop(); }
    std::uint64_t stallCount() const override { return mStalls.load(std::memory_order_relaxed); }

    // Waits until the reader prepared the opening position (control side, at creation).
    bool waitOpened(std::uint32_t timeoutMs) { return mAhead->waitPrepared(1, timeoutMs); }

protected:
    std::uint32_t produce(float *out, std::uint32_t frames) override;
    bool exhausted() const override;
    bool doSeek(std::int64_t frame) override;
    bool restartLoop() override { return mAhead->passLoopPoint(); }
    bool seekPrepared() const override;

    std::shared_ptr<DecodeAhead> mAhead;

private:
    bool mayWait() const;

    const bool mSeekable, mOfflineWaits;
    std::uint32_t mWant = 1; // consumer: the request it follows
    // The latest seek came from a control thread: the pull plays on until the reader prepared it. A seek
    // from inside the pull (a mix-time sync) applies at once, with silence until the reader has it.
    std::atomic<bool> mDeferSeek{false};
    bool mReportedStall = false;
    std::atomic<std::uint64_t> mStalls{0};
};

} // namespace sl::detail
