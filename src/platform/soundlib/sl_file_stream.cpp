// File streams: a Decoder pulled directly by the channel's consumer; the bytes come from a reader
// thread when StreamFlag::AsyncFile is set.

#include "platform/soundlib/sl_channel_impl.h"
#include "platform/soundlib/sl_config_impl.h"
#include "platform/soundlib/sl_core.h"
#include "platform/soundlib/sl_decoder.h"
#include "platform/soundlib/sl_file_open.h"
#include "platform/soundlib/sl_reclaim.h"
#include "platform/soundlib/sl_stream.h"

namespace sl {

using namespace detail;

namespace {

class FileStream final : public Channel
{
public:
    FileStream(std::unique_ptr<Decoder> dec, std::uint32_t flags)
        : Channel(dec->codec(), dec->rate(), dec->channels(), flags), mDec(std::move(dec)),
          mTags(mDec->metadata())
    {
    }

    std::int64_t lengthFrames() const override { return mDec->lengthFrames(); }

    std::int64_t filePosition(FilePos what) const override
    {
        ByteSource *src = mDec->source();
        switch (what) {
        case FilePos::Current: return src->position();
        case FilePos::Download:
        case FilePos::End: return src->size();
        case FilePos::Start: return mDec->dataStart();
        case FilePos::Connected: return 0;
        case FilePos::Buffer:
            if (auto *a = dynamic_cast<AsyncFileSource *>(src))
                return a->buffered();
            return 0;
        }
        return -1;
    }

    std::vector<std::string> tags(TagKind kind) const override
    {
        const bool comments = info.codec == CodecType::Vorbis || info.codec == CodecType::Opus
                              || info.codec == CodecType::Flac;
        if (kind == TagKind::Tags || (kind == TagKind::Ogg && comments))
            return mTags;
        return {};
    }

    void shutdown() override { mDec->source()->stop(); }

protected:
    std::uint32_t produce(float *out, std::uint32_t frames) override
    {
        const std::uint32_t n = mDec->decode(out, frames);
        if (mDec->metadataChanged.exchange(false, std::memory_order_acq_rel)) {
            // A chained Ogg file began its next logical stream (or the container updated its tags).
            if (info.codec == CodecType::Vorbis || info.codec == CodecType::Opus)
                fireSyncs(SyncType::OggChange, 0);
            fireSyncs(SyncType::Meta, 0);
        }
        return n;
    }
    bool doSeek(std::int64_t frame) override { return mDec->seek(frame); }

private:
    std::unique_ptr<Decoder> mDec;
    const std::vector<std::string> mTags;
};

} // namespace

Handle streamCreateFile(const std::string &path, std::uint64_t offset, std::uint64_t length, std::uint32_t flags)
{
    if (!(flags & StreamFlag::Decode))
        return fail(Error::Device, Handle(0)); // playing channels need an output device
    Error e = Error::Ok;
    auto dec = openFileDecoder(path, offset, length, flags, e);
    if (!dec)
        return fail(e, Handle(0));
    const Handle h = registerChannel(std::make_unique<FileStream>(std::move(dec), flags));
    if (h)
        setError(Error::Ok);
    return h;
}

std::int64_t streamFilePosition(Handle stream, FilePos what)
{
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
    return "unknown";
}

} // namespace sl
