#include "platform/soundlib/sl_ahead_channel.h"

#include "platform/soundlib/sl_core.h"

namespace sl::detail {

namespace {
constexpr std::uint32_t kPrepareWaitMs = 10000; // a control call waits this long for a seek at most
constexpr std::uint32_t kOfflineWaitMs = 10000; // an offline pull waits this long for the reader at most
constexpr std::uint32_t kWaitStepMs = 20; // the reader tells a waiting pull when it has enough
} // namespace

AheadChannel::AheadChannel(std::shared_ptr<DecodeAhead> ahead, std::uint32_t flags, bool seekable, bool offlineWaits)
    : Channel(ahead->decoder().codec(), ahead->decoder().rate(), ahead->decoder().channels(), flags),
      mAhead(std::move(ahead)), mSeekable(seekable), mOfflineWaits(offlineWaits)
{
}

AheadChannel::~AheadChannel()
{
    mAhead->stop(); // the reader ends on its own thread; nothing here waits for it
}

bool AheadChannel::mayWait() const
{
    return mOfflineWaits && !realtimePuller();
}

bool AheadChannel::requestSeek(std::int64_t frame, SeekMode mode)
{
    if (!mSeekable)
        return fail(Error::NotFile, false);
    const std::int64_t len = lengthFrames();
    if (frame < 0 || (len >= 0 && frame > len))
        return fail(Error::Position, false);
    // The reader learns of the seek before the pull can apply it.
    const bool control = !insidePull();
    mDeferSeek.store(control, std::memory_order_release);
    const std::uint32_t gen = mAhead->requestSeek(frame);
    if (!Channel::requestSeek(frame, mode))
        return false;
    if (control)
        mAhead->waitPrepared(gen, kPrepareWaitMs);
    return true;
}

bool AheadChannel::seekPrepared() const
{
    if (!mDeferSeek.load(std::memory_order_acquire) || mayWait())
        return true;
    return mAhead->prepared(mAhead->latestRequest());
}

bool AheadChannel::doSeek(std::int64_t)
{
    mWant = mAhead->latestRequest();
    std::uint32_t waited = 0;
    while (!mAhead->follow(mWant) && mayWait() && waited < kOfflineWaitMs) {
        if (mAhead->fillHere())
            continue;
        mAhead->waitForReader(kWaitStepMs, 1);
        waited += kWaitStepMs;
    }
    return true; // until the lane is there, the pull plays silence (a stall) from the new position
}

std::uint32_t AheadChannel::produce(float *out, std::uint32_t frames)
{
    const bool offline = mayWait();
    if (offline != mAhead->pullFills())
        mAhead->setPullFills(offline);
    std::uint32_t done = 0, waited = 0;
    for (;;) {
        if (mAhead->followed() != mWant)
            mAhead->follow(mWant);
        bool meta = false;
        done += mAhead->read(out + std::size_t(done) * info.channels, frames - done, meta);
        if (meta) {
            // A chained Ogg file began its next logical stream (or the container updated its tags).
            if (info.codec == CodecType::Vorbis || info.codec == CodecType::Opus)
                fireSyncs(SyncType::OggChange, 0);
            fireSyncs(SyncType::Meta, 0);
        }
        if (done == frames || exhausted() || !offline || waited >= kOfflineWaitMs)
            break;
        // Decoding here costs no hand-over between threads; the reader is only waited for while it holds
        // the decoder (a control call's seek) or has nothing to add.
        if (mAhead->fillHere())
            continue;
        mAhead->waitForReader(kWaitStepMs, frames - done);
        waited += kWaitStepMs;
    }
    const bool dry = done < frames && !exhausted();
    if (dry != mReportedStall) {
        mReportedStall = dry;
        if (dry)
            mStalls.fetch_add(1, std::memory_order_relaxed);
        fireSyncs(SyncType::Stall, dry ? 0u : 1u);
    }
    return done;
}

bool AheadChannel::exhausted() const
{
    return mAhead->atLoopPoint() || mAhead->drained();
}

} // namespace sl::detail
