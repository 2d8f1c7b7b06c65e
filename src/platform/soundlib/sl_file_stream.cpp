// File streams: a reader thread decodes ahead of the pull (DecodeAhead); the pull only copies.

#include "platform/soundlib/sl_ahead_channel.h"
#include "platform/soundlib/sl_config_impl.h"
#include "platform/soundlib/sl_core.h"
#include "platform/soundlib/sl_decoder.h"
#include "platform/soundlib/sl_file_stream.h"
#include "platform/soundlib/sl_file_open.h"
#include "platform/soundlib/sl_reclaim.h"
#include "platform/soundlib/sl_stream.h"

namespace sl {

using namespace detail;

namespace {

// How long a new stream waits for its reader thread to report opened before it is registered.
constexpr std::uint32_t kOpenWaitMs = 10000;

class FileStream final : public AheadChannel
{
public:
    FileStream(std::shared_ptr<DecodeAhead> ahead, std::uint32_t flags)
        : AheadChannel(std::move(ahead), flags, true, true)
    {
    }

    // Download and End both give the source size; Buffer converts frames decoded ahead to bytes,
    // e.g. 4410 frames at 8 bytes per frame give 35280. The -1 at the end becomes NotFile in
    // streamFilePosition.
    std::int64_t filePosition(FilePos what) const override
    {
        const Decoder &dec = mAhead->decoder();
        ByteSource *src = dec.source();
        switch (what) {
        case FilePos::Current: return src->position();
        case FilePos::Download:
        case FilePos::End: return src->size();
        case FilePos::Start: return dec.dataStart();
        case FilePos::Connected: return 0;
        case FilePos::Buffer: return mAhead->bufferedFrames() * frameBytes(); // decoded ahead
        }
        return -1;
    }

    // Plain tags are returned for any codec; the Ogg kind only for Vorbis, Opus and FLAC.
    std::vector<std::string> tags(TagKind kind) const override
    {
        const bool comments = info.codec == CodecType::Vorbis || info.codec == CodecType::Opus
                              || info.codec == CodecType::Flac;
        if (kind == TagKind::Tags || (kind == TagKind::Ogg && comments))
            return mAhead->tags();
        return {};
    }

};

Handle streamFromDecoder(std::unique_ptr<Decoder> dec, std::uint32_t flags)
{
    // Decode-ahead frames from the option's milliseconds, computed in 64 bits; e.g. 44100 Hz and
    // 500 ms give 22050 frames, passed along with half of it, 11025.
    const auto ahead = std::uint32_t(std::int64_t(dec->rate()) * configValue(Option::DecodeAhead) / 1000);
    auto reader = std::make_shared<DecodeAhead>(std::move(dec), ahead, ahead / 2, flags & StreamFlag::Loop);
    auto stream = std::make_unique<FileStream>(reader, flags);
    reader->start("sl-filereader");
    // Its result is not checked, so the stream is registered even when the wait runs out.
    stream->waitOpened(kOpenWaitMs);
    const Handle h = registerChannel(std::move(stream));
    // Ok is set only on success; a failed registration keeps whatever error it set.
    if (h)
        setError(Error::Ok);
    return h;
}

} // namespace

Handle streamCreateFile(const std::string &path, std::uint64_t offset, std::uint64_t length, std::uint32_t flags)
{
    // Only decoding channels are made here.
    if (!(flags & StreamFlag::Decode))
        return fail(Error::Device, Handle(0)); // playing channels need an output device
    Error e = Error::Ok;
    auto dec = openFileDecoder(path, offset, length, flags, e);
    if (!dec)
        return fail(e, Handle(0));
    return streamFromDecoder(std::move(dec), flags);
}

Handle detail::streamCreateFromSource(std::unique_ptr<ByteSource> src, std::uint32_t flags)
{
    auto dec = std::make_unique<Decoder>();
    // Opened on the calling thread with no time bound, unlike the file path.
    const Error e = dec->open(std::move(src), flags & StreamFlag::Mono, flags & StreamFlag::Prescan, true);
    if (e != Error::Ok)
        return fail(e, Handle(0));
    return streamFromDecoder(std::move(dec), flags);
}

std::int64_t streamFilePosition(Handle stream, FilePos what)
{
    // The guard is held across both the lookup and the virtual call on the channel.
    ReadGuard g;
    Channel *c = lookup(stream);
    if (!c)
        return fail(Error::Handle, std::int64_t(-1));
    const std::int64_t v = c->filePosition(what);
    if (v < 0)
        return fail(Error::NotFile, std::int64_t(-1));
    setError(Error::Ok);
    return v;
}

const char *codecName(CodecType c)
{
    switch (c) {
    case CodecType::Unknown: return "unknown";
    case CodecType::Pcm: return "pcm";
    case CodecType::PcmFloat: return "pcm-float";
    case CodecType::Mp1: return "mp1";
    case CodecType::Mp2: return "mp2";
    case CodecType::Mp3: return "mp3";
    case CodecType::Vorbis: return "vorbis";
    case CodecType::Opus: return "opus";
    case CodecType::Flac: return "flac";
    case CodecType::Aac: return "aac";
    case CodecType::Wma: return "wma";
    case CodecType::OtherCodec: return "other";
    case CodecType::Generator: return "generator";
    case CodecType::Push: return "push";
    case CodecType::Dummy: return "dummy";
    case CodecType::Mixer: return "mixer";
    case CodecType::Split: return "split";
    }
    // Values outside the listed ones also map to "unknown".
    return "unknown";
}

} // namespace sl
