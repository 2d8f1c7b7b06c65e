#pragma once

// FFmpeg decoder over a ByteSource: float interleaved output, exact sample positions, exact seeking.
// MP3 (and any file opened with a pre-scan) gets a packet index at opening: its exact length and a byte
// seek to the packet that holds the target, decoded forward to the sample.

#include "platform/soundlib/sl_reader.h"
#include "platform/soundlib/sl_types.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct AVChannelLayout;
struct AVFormatContext;
struct AVCodecContext;
struct AVIOContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace sl::detail {

// Sets FFmpeg's process-wide limits (the ceiling of a single allocation) once; every opening calls it.
void ensureFfmpegLimits();

class Decoder
{
public:
    Decoder();
    ~Decoder();
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    using Clock = std::chrono::steady_clock;
    // Opens the source through the demuxer allow-list, with no nested opens; gives up with Error::Timeout
    // once `deadline` has passed or abort() was called. On failure returns the error code for the caller.
    Error open(std::unique_ptr<ByteSource> src, bool mono, bool prescan, bool seekable,
               Clock::time_point deadline = Clock::time_point::max());
    // Makes a running open() give up at its next read or check; callable from any thread.
    void abort() { mAbort.store(true, std::memory_order_relaxed); }

    std::uint32_t rate() const { return mRate; }
    std::uint32_t channels() const { return mOutChannels; }
    CodecType codec() const { return mCodec; }
    std::int64_t lengthFrames() const { return mLength; }
    ByteSource *source() const { return mSrc.get(); }
    std::int64_t dataStart() const { return mDataStart; }

    // Decodes up to `frames` frames; fewer only at the end of the data.
    std::uint32_t decode(float *out, std::uint32_t frames);
    bool atEnd() const { return mEof; }
    // Lands exactly on `frame`; false when the source cannot be repositioned.
    bool seek(std::int64_t frame);

    // "name=value" entries of the container and stream metadata.
    std::vector<std::string> metadata() const;
    // Set when the container reported new metadata (chained Ogg, ICY inside FFmpeg).
    std::atomic<bool> metadataChanged{false};

private:
    Error openInput(std::unique_ptr<ByteSource> src, bool mono, bool prescan, bool seekable);
    bool reposition(std::int64_t frame); // repositions the demuxer (seek() may decode forward instead)
    bool readFrame();       // decodes the next AVFrame into mFrame; false at the end
    void scanPackets();     // builds mIndex and mLength, or takes those of an opening of the same file
    std::uint32_t convert(float *out, int from, int count);
    void remixFrame(); // mFrame in the stream's layout into mRemix (silence when that fails)
    bool interrupted() const;
    static int readCb(void *opaque, std::uint8_t *buf, int size);
    static int interruptCb(void *opaque);

    std::unique_ptr<ByteSource> mSrc;
    AVIOContext *mIo = nullptr;
    AVFormatContext *mFmt = nullptr;
    AVCodecContext *mCtx = nullptr;
    AVFrame *mFrame = nullptr;
    AVPacket *mPkt = nullptr;
    int mStream = -1;
    std::uint32_t mRate = 0, mInChannels = 0, mOutChannels = 0;
    CodecType mCodec = CodecType::Unknown;
    std::int64_t mLength = -1;
    std::int64_t mDataStart = 0;
    std::int64_t mStartPts = 0;      // stream start in samples
    std::shared_ptr<const PacketIndex> mIndex; // null: no index (seeks by timestamp)
    std::int64_t mNext = 0;          // output frame of the next sample handed out
    std::int64_t mTarget = 0;        // frames before this one are dropped (seek target, start-up skip)
    bool mPtsUnknown = false;        // the next frame's position comes from its timestamp
    int mFrameOff = 0;               // samples of mFrame already handed out
    int mFrameLeft = 0;
    bool mEof = false, mDraining = false;
    bool mPrimed = false; // the tags read at opening are not a change
    std::atomic<bool> mAbort{false};
    std::atomic<bool> mOpening{false};
    Clock::time_point mDeadline = Clock::time_point::max();
    std::unique_ptr<AVChannelLayout> mLayout; // the stream's layout, which every frame is brought to
    SwrContext *mSwr = nullptr;                // remixes frames whose layout differs from the stream's
    std::vector<float> mRemix;                 // mFrame remixed (interleaved, the stream's channels)
    bool mRemixed = false;                     // convert() reads mRemix instead of mFrame
};

} // namespace sl::detail
