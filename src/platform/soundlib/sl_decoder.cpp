/*
 * Decodes any audio stream FFmpeg can read from a ByteSource into interleaved float frames with
 * exact sample positions. open() wraps openInput() with a deadline and an abort flag that readCb
 * and interruptCb check; openInput() builds custom I/O over the source (readCb, seekCb), allows
 * only the listed demuxers and refuses nested opens, picks the best audio stream and opens its
 * codec. On a seekable source an MP1/MP2/MP3 stream, or any stream when a pre-scan is asked for,
 * is read once by scanPackets() into a packet index that gives its exact length and byte positions
 * for seeks. decode() pulls frames through readFrame(), drops samples before mTarget and turns the
 * rest into output through convert(), which reads remixFrame()'s buffer when a frame's layout
 * differs from the stream's. seek() either moves mTarget forward or calls reposition(), which
 * moves the demuxer and flushes the codec.
 */
#include "platform/soundlib/sl_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace sl::detail {

namespace {

// Size of the av_malloc'd buffer handed to the AVIO context; the destructor frees it through
// mIo->buffer.
constexpr int kIoBuffer = 1 << 16;
// Cap put on the demuxer's own packet index while scanPackets() builds the index used here.
constexpr unsigned int kSmallGenericIndex = 4096; // bytes

// No single FFmpeg allocation may exceed this: a header claiming gigabytes (a LIST chunk, codec extradata)
// fails at once instead of taking the machine's memory. Decoded audio frames need far less.
constexpr std::size_t kMaxAlloc = std::size_t(32) << 20;

// Audio containers (and the audio of the video containers the program lists). Playlists, stream
// descriptions, manifests and images are not here: their demuxers open further addresses.
constexpr const char *kAudioDemuxers =
    "aac,ac3,aiff,amr,ape,asf,au,avi,caf,dsf,dts,dtshd,eac3,flac,flv,iff,loas,matroska,mlp,mov,mp3,mpc,mpc8,"
    "mpeg,mpegts,ogg,shn,tak,truehd,tta,w64,wav,wv,xwma";

// Matches no protocol: a demuxer that tries to open one by itself is refused.
constexpr const char *kNoProtocol = "none";

// A demuxer's request to open another file or address (a reference inside a container) is refused.
int refuseNestedOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **)
{
    // Any negative AVERROR makes FFmpeg treat the nested open as failed.
    return AVERROR(EPERM);
}

// Maps AVIO seek requests onto the ByteSource, AVSEEK_FORCE masked off; returns the new absolute
// offset or -1. AVSEEK_SIZE only reports the size, SEEK_END fails when the size is unknown
// (negative). Example: at position 1000, offset -200 with SEEK_CUR seeks to 800 and returns 800.
std::int64_t seekCb(void *opaque, std::int64_t offset, int whence)
{
    auto *src = static_cast<Decoder *>(opaque)->source();
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return src->size();
    case SEEK_SET:
        break;
    case SEEK_CUR:
        offset += src->position();
        break;
    case SEEK_END:
        if (src->size() < 0)
            return -1;
        offset += src->size();
        break;
    default:
        return -1;
    }
    return src->seek(offset) ? offset : -1;
}

// The float PCM ids named here match before the default branch; any other id between
// AV_CODEC_ID_PCM_S16LE and AV_CODEC_ID_ADPCM_IMA_QT in FFmpeg's enumeration counts as integer
// PCM.
CodecType codecOf(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_MP1: return CodecType::Mp1;
    case AV_CODEC_ID_MP2: return CodecType::Mp2;
    case AV_CODEC_ID_MP3: return CodecType::Mp3;
    case AV_CODEC_ID_VORBIS: return CodecType::Vorbis;
    case AV_CODEC_ID_OPUS: return CodecType::Opus;
    case AV_CODEC_ID_FLAC: return CodecType::Flac;
    case AV_CODEC_ID_AAC: return CodecType::Aac;
    case AV_CODEC_ID_WMAV1:
    case AV_CODEC_ID_WMAV2:
    case AV_CODEC_ID_WMAPRO:
    case AV_CODEC_ID_WMALOSSLESS: return CodecType::Wma;
    case AV_CODEC_ID_PCM_F32LE:
    case AV_CODEC_ID_PCM_F32BE:
    case AV_CODEC_ID_PCM_F64LE: return CodecType::PcmFloat;
    default:
        if (id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT)
            return CodecType::Pcm;
        return CodecType::OtherCodec;
    }
}

// Integer samples are scaled so full scale maps to about -1..1: int16 -32768 gives -1.0 and 16384
// gives 0.5; unsigned 8-bit is centred on 128, so 0 gives -1.0 and 128 gives 0.
template <typename T>
float toFloat(T v);
template <>
float toFloat(float v) { return v; }
template <>
float toFloat(double v) { return float(v); }
template <>
float toFloat(std::int16_t v) { return float(v) * (1.0f / 32768.0f); }
template <>
float toFloat(std::int32_t v) { return float(v) * (1.0f / 2147483648.0f); }
template <>
float toFloat(std::uint8_t v) { return (float(v) - 128.0f) * (1.0f / 128.0f); }

// Interleaves (and optionally folds to mono) `count` samples starting at `from`. `planes` holds inCh planes
// when planar, else one; a mono input fills every output channel.
template <typename T>
void convertFrames(const std::uint8_t *const *planes, bool planar, int inCh, int outCh, float *out, int from,
                   int count)
{
    // Folding to mono averages all input channels: a stereo pair of 0.5 and -0.1 gives 0.2.
    if (outCh == 1 && inCh > 1) {
        const float scale = 1.0f / float(inCh);
        for (int i = 0; i < count; ++i) {
            float sum = 0;
            for (int c = 0; c < inCh; ++c) {
                const T *p = planar ? reinterpret_cast<const T *>(planes[c]) + from + i
                                    : reinterpret_cast<const T *>(planes[0]) + std::size_t(from + i) * inCh + c;
                sum += toFloat<T>(*p);
            }
            out[i] = sum * scale;
        }
        return;
    }
    // A mono source copies each sample into every output channel.
    if (inCh == 1 && outCh > 1) {
        const T *p = reinterpret_cast<const T *>(planes[0]) + from;
        for (int i = 0; i < count; ++i)
            std::fill_n(out + std::size_t(i) * outCh, outCh, toFloat<T>(p[i]));
        return;
    }
    if (planar && inCh == 2 && outCh == 2) { // the usual decoder output: one pass, both planes
        const T *l = reinterpret_cast<const T *>(planes[0]) + from;
        const T *r = reinterpret_cast<const T *>(planes[1]) + from;
        for (int i = 0; i < count; ++i) {
            out[2 * i] = toFloat<T>(l[i]);
            out[2 * i + 1] = toFloat<T>(r[i]);
        }
        return;
    }
    // Reads only the first outCh planes, so channels past the output count (more than 8) are
    // dropped.
    if (planar) {
        for (int c = 0; c < outCh; ++c) {
            const T *p = reinterpret_cast<const T *>(planes[c]) + from;
            float *o = out + c;
            for (int i = 0; i < count; ++i, o += outCh)
                *o = toFloat<T>(p[i]);
        }
        return;
    }
    // Interleaved input is read with a stride of inCh and only its first outCh channels are kept.
    const T *p = reinterpret_cast<const T *>(planes[0]) + std::size_t(from) * inCh;
    // Only interleaved float with matching channel counts is already in the output layout, so it
    // is copied whole.
    if (inCh == outCh && std::is_same_v<T, float>) {
        std::memcpy(out, p, std::size_t(count) * outCh * sizeof(float));
        return;
    }
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < outCh; ++c)
            out[std::size_t(i) * outCh + c] = toFloat<T>(p[std::size_t(i) * inCh + c]);
}

} // namespace

// av_max_alloc sets a process-wide limit; call_once sets it once even when openings run on several
// threads.
void ensureFfmpegLimits()
{
    static std::once_flag once;
    std::call_once(once, [] { av_max_alloc(kMaxAlloc); });
}

// Checks the interrupt first so a stalled opening stops at its next read. FFmpeg expects
// AVERROR_EOF rather than 0 at the end, and a failing read becomes EIO.
int Decoder::readCb(void *opaque, std::uint8_t *buf, int size)
{
    auto *self = static_cast<Decoder *>(opaque);
    if (self->interrupted())
        return AVERROR_EXIT;
    const std::int64_t r = self->mSrc->read(buf, std::size_t(size));
    if (r < 0)
        return AVERROR(EIO);
    return r == 0 ? AVERROR_EOF : int(r);
}

int Decoder::interruptCb(void *opaque)
{
    return static_cast<const Decoder *>(opaque)->interrupted() ? 1 : 0;
}

// Abort always interrupts; the deadline counts only while open() runs, so decoding after a slow
// opening is never cut short by it.
bool Decoder::interrupted() const
{
    if (mAbort.load(std::memory_order_relaxed))
        return true;
    return mOpening.load(std::memory_order_relaxed) && Clock::now() > mDeadline;
}

Decoder::Decoder() = default;

// Frees in reverse order of use. avformat_close_input leaves a custom AVIO context alone, so the
// I/O context and its current buffer are freed here, after the format context.
Decoder::~Decoder()
{
    swr_free(&mSwr);
    if (mLayout)
        av_channel_layout_uninit(mLayout.get());
    if (mCtx)
        avcodec_free_context(&mCtx);
    if (mFmt)
        avformat_close_input(&mFmt);
    if (mIo) {
        av_freep(&mIo->buffer);
        avio_context_free(&mIo);
    }
    av_frame_free(&mFrame);
    av_packet_free(&mPkt);
}

// Marks the opening so interrupted() applies the deadline. An interrupted opening surfaces from
// FFmpeg as a format or I/O error, so any failure after abort or past the deadline is reported as
// Error::Timeout.
Error Decoder::open(std::unique_ptr<ByteSource> src, bool mono, bool prescan, bool seekable,
                    Clock::time_point deadline)
{
    ensureFfmpegLimits();
    mDeadline = deadline;
    mOpening.store(true, std::memory_order_relaxed);
    const Error e = openInput(std::move(src), mono, prescan, seekable);
    mOpening.store(false, std::memory_order_relaxed);
    if (e != Error::Ok && (mAbort.load(std::memory_order_relaxed) || Clock::now() > mDeadline))
        return Error::Timeout;
    return e;
}

// On failure the partly built contexts stay in the members and the destructor frees them.
Error Decoder::openInput(std::unique_ptr<ByteSource> src, bool mono, bool prescan, bool seekable)
{
    mSrc = std::move(src);
    auto *buf = static_cast<std::uint8_t *>(av_malloc(kIoBuffer));
    mIo = avio_alloc_context(buf, kIoBuffer, 0, this, readCb, nullptr, seekable ? seekCb : nullptr);
    mFmt = avformat_alloc_context();
    mFrame = av_frame_alloc();
    mPkt = av_packet_alloc();
    // When the AVIO context was never made the buffer has no owner and is freed here; otherwise
    // the context owns it.
    if (!buf || !mIo || !mFmt || !mFrame || !mPkt) {
        if (!mIo)
            av_free(buf);
        return Error::Memory;
    }
    mIo->seekable = seekable ? AVIO_SEEKABLE_NORMAL : 0;
    mFmt->pb = mIo;
    // The custom-I/O flag keeps avformat_close_input from freeing mIo, which the destructor frees
    // instead.
    mFmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    mFmt->interrupt_callback = AVIOInterruptCB{interruptCb, this};
    mFmt->io_open = refuseNestedOpen;
    AVDictionary *opts = nullptr;
    av_dict_set(&opts, "format_whitelist", kAudioDemuxers, 0);
    av_dict_set(&opts, "protocol_whitelist", kNoProtocol, 0);
    // No URL is passed: input comes from pb, and the whitelists limit which demuxers and protocols
    // may be used.
    const int r = avformat_open_input(&mFmt, nullptr, nullptr, &opts);
    av_dict_free(&opts);
    if (r < 0) {
        mFmt = nullptr; // freed by the failed call
        return Error::FileFormat;
    }
    if (avformat_find_stream_info(mFmt, nullptr) < 0)
        return Error::FileFormat;
    mStream = av_find_best_stream(mFmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (mStream < 0)
        return Error::NotAudio;
    // Other streams are discarded so the demuxer does less work on their packets.
    for (unsigned i = 0; i < mFmt->nb_streams; ++i)
        if (int(i) != mStream)
            mFmt->streams[i]->discard = AVDISCARD_ALL;
    AVStream *st = mFmt->streams[mStream];
    const AVCodec *codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        return Error::Codec;
    mCtx = avcodec_alloc_context3(codec);
    if (!mCtx || avcodec_parameters_to_context(mCtx, st->codecpar) < 0)
        return Error::Codec;
    mCtx->pkt_timebase = st->time_base;
    // Decoders that can (MP3, MP2, Opus) then write the interleaved floats the mixer takes: one copy less.
    mCtx->request_sample_fmt = AV_SAMPLE_FMT_FLT;
    if (avcodec_open2(mCtx, codec, nullptr) < 0)
        return Error::Codec;
    mRate = std::uint32_t(mCtx->sample_rate);
    mInChannels = std::uint32_t(mCtx->ch_layout.nb_channels);
    if (mRate == 0 || mInChannels == 0)
        return Error::Format;
    // When the codec's layout has no channel order or cannot be copied, the default layout for the
    // channel count is used.
    mLayout = std::make_unique<AVChannelLayout>();
    if (mCtx->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC
        || av_channel_layout_copy(mLayout.get(), &mCtx->ch_layout) < 0)
        av_channel_layout_default(mLayout.get(), int(mInChannels));
    // Output is at most 8 channels, or 1 when mono is asked for.
    mOutChannels = mono ? 1 : std::min<std::uint32_t>(mInChannels, 8);
    mCodec = codecOf(st->codecpar->codec_id);
    // Byte position of the reader once stream probing has finished.
    mDataStart = mFmt->pb ? avio_tell(mFmt->pb) : 0;
    // An MP3 stream's start time is not applied, so its positions start at 0.
    if (st->start_time != AV_NOPTS_VALUE && mCodec != CodecType::Mp3)
        mStartPts = av_rescale_q(st->start_time, st->time_base, AVRational{1, int(mRate)});

    const bool isMpeg = mCodec == CodecType::Mp1 || mCodec == CodecType::Mp2 || mCodec == CodecType::Mp3;
    // Scanning reads the whole file and has to seek back afterwards, so it needs a seekable
    // source.
    if (seekable && (prescan || isMpeg))
        scanPackets();
    // Length comes from the packet index when there is one, else the stream's duration, else the
    // container's duration on a seekable source. Example: a duration of 90000 in a 1/90000 time
    // base at 44100 Hz gives 44100 frames.
    if (mLength < 0 && st->duration != AV_NOPTS_VALUE && st->duration > 0)
        mLength = av_rescale_q(st->duration, st->time_base, AVRational{1, int(mRate)});
    else if (mLength < 0 && mFmt->duration != AV_NOPTS_VALUE && mFmt->duration > 0 && seekable)
        mLength = av_rescale_q(mFmt->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, int(mRate)});
    // After a scan the reader sits at the end of the file; this byte-seeks back to the first
    // packet.
    if (mIndex && !reposition(0))
        return Error::FileFormat;
    return Error::Ok;
}

void Decoder::scanPackets()
{
    AVStream *st = mFmt->streams[mStream];
    // FFmpeg's own index of the same packets goes unused once ours exists (every seek is a byte seek):
    // kept small rather than at up to 1 MB a stream.
    const unsigned int genericIndex = mFmt->max_index_size;
    // Set before reading so the demuxer keeps only a small index of its own while the scan reads
    // every packet.
    mFmt->max_index_size = kSmallGenericIndex;
    const SourceIdentity *source = mSrc->identity();
    // An index already built for the same source is shared, which avoids reading the file a second
    // time.
    if (source) {
        if (auto known = findPacketIndex(*source)) {
            mIndex = std::move(known);
            mLength = mIndex->length;
            return;
        }
    }
    std::int64_t cum = 0, skipStart = 0, skipEnd = 0;
    bool ok = true;
    std::vector<PacketIndex::Entry> idx;
    idx.reserve(8192);
    int r;
    while ((r = av_read_frame(mFmt, mPkt)) >= 0) {
        if (mPkt->stream_index == mStream) {
            std::size_t sdSize = 0;
            // Skip side data holds a 32-bit count of start samples and one of end samples; they
            // are summed over all packets.
            if (const std::uint8_t *sd = av_packet_get_side_data(mPkt, AV_PKT_DATA_SKIP_SAMPLES, &sdSize);
                sd && sdSize >= 8) {
                std::uint32_t s, e;
                std::memcpy(&s, sd, 4); // little-endian on our targets
                std::memcpy(&e, sd + 4, 4);
                skipStart += s;
                skipEnd += e;
            }
            const std::int64_t dur = av_rescale_q(mPkt->duration, st->time_base, AVRational{1, int(mRate)});
            // A packet with no duration or no byte position cannot be indexed, so the whole scan
            // is given up.
            if (mPkt->duration <= 0 || mPkt->pos < 0) {
                ok = false;
                av_packet_unref(mPkt);
                break;
            }
            // Each entry pairs a packet's byte position with the number of frames decoded before
            // it.
            idx.push_back({mPkt->pos, cum});
            cum += dur;
        }
        av_packet_unref(mPkt);
    }
    // Without an index, seeks go by timestamp: the demuxer's index size is restored and reading
    // restarts at the beginning.
    if (!ok || idx.empty()) {
        mFmt->max_index_size = genericIndex; // timestamp seeks rely on it
        av_seek_frame(mFmt, mStream, 0, AVSEEK_FLAG_BACKWARD);
        return;
    }
    // The first output sample follows the decoder's start-up samples that the container asks to skip.
    for (auto &e : idx)
        e.frame -= skipStart;
    // Example: 441000 frames in all, 1105 start samples and 500 end samples give a length of
    // 439395, and the first entry's frame becomes -1105.
    auto index = std::make_shared<PacketIndex>();
    index->entries = std::move(idx);
    index->entries.shrink_to_fit();
    index->length = std::max<std::int64_t>(0, cum - skipStart - skipEnd);
    mLength = index->length;
    mIndex = index;
    // Only the index of a whole file is offered to another opening: not one cut short by a read error, a
    // time-out or a close.
    if (source && r == AVERROR_EOF && !interrupted())
        listPacketIndex(*source, mIndex);
}

// Alternates between receiving a frame and sending the next packet of the stream; EAGAIN means the
// codec needs input. When reading fails, a null packet starts draining, and once draining any
// result other than a frame ends the stream.
bool Decoder::readFrame()
{
    for (;;) {
        int r = avcodec_receive_frame(mCtx, mFrame);
        if (r == 0) {
            // After a timestamp seek the position is unknown until the first frame arrives; its
            // timestamp, less the stream start, sets mNext.
            if (mPtsUnknown) {
                mPtsUnknown = false;
                if (mFrame->best_effort_timestamp != AV_NOPTS_VALUE)
                    mNext = av_rescale_q(mFrame->best_effort_timestamp, mFmt->streams[mStream]->time_base,
                                         AVRational{1, int(mRate)}) - mStartPts;
            }
            mFrameOff = 0;
            mFrameLeft = mFrame->nb_samples;
            // A frame with no samples is skipped.
            if (mFrameLeft <= 0)
                continue;
            remixFrame();
            return true;
        }
        if (r != AVERROR(EAGAIN) || mDraining) {
            mEof = true;
            return false;
        }
        r = av_read_frame(mFmt, mPkt);
        if (r < 0) {
            avcodec_send_packet(mCtx, nullptr);
            mDraining = true;
            continue;
        }
        AVStream *st = mFmt->streams[mStream];
        // Clearing the flags reports each update once. Updates seen before the first packet are
        // the tags read at opening, so they do not set metadataChanged.
        if ((mFmt->event_flags & AVFMT_EVENT_FLAG_METADATA_UPDATED)
            || (st->event_flags & AVSTREAM_EVENT_FLAG_METADATA_UPDATED)) {
            mFmt->event_flags &= ~AVFMT_EVENT_FLAG_METADATA_UPDATED;
            st->event_flags &= ~AVSTREAM_EVENT_FLAG_METADATA_UPDATED;
            if (mPrimed)
                metadataChanged.store(true, std::memory_order_release);
        }
        mPrimed = true;
        if (mPkt->stream_index != mStream) {
            av_packet_unref(mPkt);
            continue;
        }
        // Removing skip side data keeps the decoder from trimming samples itself; the index
        // entries already count them, and decode() drops them by comparing mNext with mTarget.
        if (mIndex)
            av_packet_free_side_data(mPkt); // positions are counted from the index, skips included
        r = avcodec_send_packet(mCtx, mPkt);
        av_packet_unref(mPkt);
        (void)r; // a damaged packet is dropped; decoding goes on with the next one
    }
}

// Leaves mRemixed false when convertFrames can handle the frame directly; otherwise mRemix gets
// the frame in the stream's layout, or silence when conversion fails.
void Decoder::remixFrame()
{
    // A joined file (stereo then mono, say) changes its layout mid-stream; each frame is read with its own
    // channel count, and brought to the stream's layout where the plain conversion cannot do it.
    const AVChannelLayout &fl = mFrame->ch_layout;
    const int frameCh = fl.nb_channels;
    mRemixed = false;
    const bool sameLayout = frameCh == int(mInChannels)
                            && (fl.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_compare(&fl, mLayout.get()) == 0);
    if (sameLayout || (frameCh == 1 && mOutChannels > 1) || (mOutChannels == 1 && frameCh > 0))
        return; // convertFrames spreads mono and folds to mono itself
    mRemixed = true;
    const std::size_t samples = std::size_t(mFrame->nb_samples);
    // Zeroed first so every early return below leaves silence of the right length.
    mRemix.assign(samples * mInChannels, 0.0f);
    if (frameCh <= 0 || mFrame->sample_rate <= 0)
        return;
    AVChannelLayout in{};
    if (fl.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, frameCh);
    else if (av_channel_layout_copy(&in, &fl) < 0)
        return;
    const int rate = mFrame->sample_rate;
    // The same resampler is reset for each remixed frame with equal input and output rates, so
    // only the layout and sample format change; output is interleaved float.
    const bool ok = swr_alloc_set_opts2(&mSwr, mLayout.get(), AV_SAMPLE_FMT_FLT, rate, &in,
                                        AVSampleFormat(mFrame->format), rate, 0, nullptr) >= 0
                    && swr_init(mSwr) >= 0;
    av_channel_layout_uninit(&in);
    if (!ok)
        return;
    auto *dst = reinterpret_cast<std::uint8_t *>(mRemix.data());
    if (swr_convert(mSwr, &dst, int(samples), const_cast<const std::uint8_t **>(mFrame->extended_data),
                    int(samples)) < 0)
        std::fill(mRemix.begin(), mRemix.end(), 0.0f);
}

// The remix buffer is already interleaved float with the stream's channel count. Other frames are
// dispatched on the packed form of their format; a format not listed, or a frame with no channels,
// gives silence.
std::uint32_t Decoder::convert(float *out, int from, int count)
{
    const int outCh = int(mOutChannels);
    if (mRemixed) {
        const auto *plane = reinterpret_cast<const std::uint8_t *>(mRemix.data());
        convertFrames<float>(&plane, false, int(mInChannels), outCh, out, from, count);
        return std::uint32_t(count);
    }
    const auto fmt = AVSampleFormat(mFrame->format);
    const bool planar = av_sample_fmt_is_planar(fmt);
    const int inCh = mFrame->ch_layout.nb_channels;
    const std::uint8_t *const *planes = mFrame->extended_data;
    switch (inCh > 0 ? av_get_packed_sample_fmt(fmt) : AV_SAMPLE_FMT_NONE) {
    case AV_SAMPLE_FMT_FLT: convertFrames<float>(planes, planar, inCh, outCh, out, from, count); break;
    case AV_SAMPLE_FMT_DBL: convertFrames<double>(planes, planar, inCh, outCh, out, from, count); break;
    case AV_SAMPLE_FMT_S16: convertFrames<std::int16_t>(planes, planar, inCh, outCh, out, from, count); break;
    case AV_SAMPLE_FMT_S32: convertFrames<std::int32_t>(planes, planar, inCh, outCh, out, from, count); break;
    case AV_SAMPLE_FMT_U8: convertFrames<std::uint8_t>(planes, planar, inCh, outCh, out, from, count); break;
    default:
        std::memset(out, 0, std::size_t(count) * outCh * sizeof(float));
        break;
    }
    return std::uint32_t(count);
}

// Each pass reads a new frame, drops samples before mTarget, or hands out samples. Example:
// mTarget 1000, mNext 0 and a frame of 1152 samples drop 1000 and then hand out 152 from offset
// 1000.
std::uint32_t Decoder::decode(float *out, std::uint32_t frames)
{
    std::uint32_t done = 0;
    while (done < frames) {
        // With an index the length is exact, so output stops at mLength even when the decoder
        // yields more samples.
        if (mLength >= 0 && mIndex && mNext >= mLength) {
            mEof = true;
            break;
        }
        if (mFrameLeft == 0) {
            if (!readFrame())
                break;
            continue;
        }
        if (mNext < mTarget) { // before the seek target (or the skipped start-up samples)
            const int drop = int(std::min<std::int64_t>(mTarget - mNext, mFrameLeft));
            mFrameOff += drop;
            mFrameLeft -= drop;
            mNext += drop;
            continue;
        }
        std::int64_t n = std::min<std::int64_t>(mFrameLeft, frames - done);
        if (mLength >= 0 && mIndex)
            n = std::min(n, mLength - mNext);
        convert(out + std::size_t(done) * mOutChannels, mFrameOff, int(n));
        mFrameOff += int(n);
        mFrameLeft -= int(n);
        mNext += n;
        done += std::uint32_t(n);
    }
    return done;
}

bool Decoder::seek(std::int64_t frame)
{
    if (frame < 0)
        return false;
    // A target less than one second ahead is reached by decoding forward. Example: at 44100 Hz
    // with mNext 10000, a seek to 30000 only sets mTarget.
    if (frame >= mNext && frame - mNext < std::int64_t(mRate) && !mEof) {
        mTarget = frame; // close ahead: decode forward
        return true;
    }
    return reposition(frame);
}

bool Decoder::reposition(std::int64_t frame)
{
    if (!mSrc->seekable())
        return false;
    if (mIndex) {
        // Start a few packets early so the decoder's state (MP3 bit reservoir, overlap) has settled.
        const std::int64_t preroll = std::int64_t(mRate) / 2 + 4 * 1152;
        const auto &entries = mIndex->entries;
        // upper_bound finds the first entry past frame - preroll; the entry before it is the last
        // one at or before that point, and a target earlier than every entry uses the first.
        auto it = std::upper_bound(entries.begin(), entries.end(), frame - preroll,
                                   [](std::int64_t f, const PacketIndex::Entry &e) { return f < e.frame; });
        const PacketIndex::Entry &e = it == entries.begin() ? entries.front() : *(it - 1);
        if (av_seek_frame(mFmt, -1, e.pos, AVSEEK_FLAG_BYTE) < 0)
            return false;
        // Decoding resumes at this entry's frame, and decode() drops samples until it reaches the
        // target.
        mNext = e.frame;
    } else {
        AVStream *st = mFmt->streams[mStream];
        // Without an index, the target frame plus the stream start is turned into a timestamp and
        // the demuxer seeks to the nearest point at or before it.
        const std::int64_t ts = av_rescale_q(frame + mStartPts, AVRational{1, int(mRate)}, st->time_base);
        // When that fails, any timestamp is accepted, with the one asked for preferred.
        if (av_seek_frame(mFmt, mStream, ts, AVSEEK_FLAG_BACKWARD) < 0
            && avformat_seek_file(mFmt, mStream, INT64_MIN, ts, INT64_MAX, 0) < 0)
            return false;
        mNext = frame;
        mPtsUnknown = true;
    }
    // Codec state left from before the move would corrupt the first frames after it.
    avcodec_flush_buffers(mCtx);
    mTarget = frame;
    mFrameLeft = mFrameOff = 0;
    mEof = mDraining = false;
    return true;
}

// An empty key with AV_DICT_IGNORE_SUFFIX walks every entry; container tags come before stream
// tags.
std::vector<std::string> Decoder::metadata() const
{
    std::vector<std::string> out;
    auto add = [&](const AVDictionary *d) {
        const AVDictionaryEntry *e = nullptr;
        while ((e = av_dict_get(d, "", e, AV_DICT_IGNORE_SUFFIX)))
            out.push_back(std::string(e->key) + "=" + e->value);
    };
    if (mFmt) {
        add(mFmt->metadata);
        if (mStream >= 0)
            add(mFmt->streams[mStream]->metadata);
    }
    return out;
}

} // namespace sl::detail
