/*
 * Implements the public per-channel calls. Each handle call looks the handle up under a ReadGuard
 * and fails with Error::Handle when it is unknown; otherwise it forwards to the Channel object and
 * sets the thread's last error to Ok on success. Byte counts become frames through frameBytes(),
 * always rounded down to whole frames. channelGetData pulls float data through Channel::read and
 * converts it to 16-bit in blocks when the channel needs that; it refuses channels that a mixer
 * consumes. Attribute calls validate a value before changing its AttrState, and channelFree
 * unhooks a channel from its mixer, its syncs and its split before unregistering it.
 */
#include "platform/soundlib/sl_channel.h"

#include "platform/soundlib/sl_channel_impl.h"
#include "platform/soundlib/sl_core.h"
#include "platform/soundlib/sl_mixer_impl.h"
#include "platform/soundlib/sl_reclaim.h"

#include <cmath>
#include <algorithm>
#include <cstring>

namespace sl {

using namespace detail;

// The switch has no default, so a value outside the enum falls through to the final "Unknown".
const char *errorName(Error e)
{
    switch (e) {
    case Error::Ok: return "Ok";
    case Error::Memory: return "Memory";
    case Error::FileOpen: return "FileOpen";
    case Error::Driver: return "Driver";
    case Error::BufferLost: return "BufferLost";
    case Error::Handle: return "Handle";
    case Error::Format: return "Format";
    case Error::Position: return "Position";
    case Error::Init: return "Init";
    case Error::Start: return "Start";
    case Error::Ssl: return "Ssl";
    case Error::Already: return "Already";
    case Error::NotAudio: return "NotAudio";
    case Error::NoChannel: return "NoChannel";
    case Error::IllegalType: return "IllegalType";
    case Error::IllegalParam: return "IllegalParam";
    case Error::Device: return "Device";
    case Error::NoPlay: return "NoPlay";
    case Error::Freq: return "Freq";
    case Error::NotFile: return "NotFile";
    case Error::Empty: return "Empty";
    case Error::NoNet: return "NoNet";
    case Error::Create: return "Create";
    case Error::NoFx: return "NoFx";
    case Error::NotAvail: return "NotAvail";
    case Error::Decode: return "Decode";
    case Error::Timeout: return "Timeout";
    case Error::FileFormat: return "FileFormat";
    case Error::Speaker: return "Speaker";
    case Error::Version: return "Version";
    case Error::Codec: return "Codec";
    case Error::Ended: return "Ended";
    case Error::Busy: return "Busy";
    case Error::Cancelled: return "Cancelled";
    case Error::Refused: return "Refused";
    case Error::Unstreamable: return "Unstreamable";
    case Error::Protocol: return "Protocol";
    case Error::Denied: return "Denied";
    case Error::Unknown: return "Unknown";
    }
    return "Unknown";
}

// Copies the whole ChannelInfo while the guard keeps the channel registered.
bool channelInfo(Handle h, ChannelInfo &info)
{
    ReadGuard g;
    Channel *c = lookup(h);
    if (!c)
        return fail(Error::Handle, false);
    info = c->info;
    setError(Error::Ok);
    return true;
}

// A negative lengthFrames() means the length is unknown and becomes NotAvail. Otherwise frames are
// scaled to bytes: for 16-bit stereo, 44100 frames give 176400 bytes.
std::int64_t channelLength(Handle h)
{
    ReadGuard g;
    Channel *c = lookup(h);
    if (!c)
        return fail(Error::Handle, std::int64_t(-1));
    const std::int64_t f = c->lengthFrames();
    if (f < 0)
        return fail(Error::NotAvail, std::int64_t(-1));
    setError(Error::Ok);
    return f * c->frameBytes();
}

std::int64_t channelPosition(Handle h)
{
    ReadGuard g;
    Channel *c = lookup(h);
    if (!c)
        return fail(Error::Handle, std::int64_t(-1));
    setError(Error::Ok);
    return c->positionFrames() * c->frameBytes();
}

// The byte offset is cut to a whole frame before the seek is queued. For 16-bit stereo (4 bytes a
// frame), 1001 bytes become frame 250. Resamplers are re-prepared only when this thread is not
// inside a channel's read, such as during a mix-time sync.
bool channelSetPosition(Handle h, std::int64_t bytes, SeekMode mode)
{
    ReadGuard g;
    Channel *c = lookup(h);
    if (!c)
        return fail(Error::Handle, false);
    if (bytes < 0)
        return fail(Error::Position, false);
    if (!c->requestSeek(bytes / c->frameBytes(), mode))
        return false;
    if (!insidePull())
        prepareSourceResamplers(c);
    setError(Error::Ok);
    return true;
}

// Uses integer division, so a partial frame is dropped before dividing by the rate. For 16-bit
// stereo at 44100 Hz, 176403 bytes give 44100 frames, which is 1.0 s.
double channelBytesToSeconds(Handle h, std::int64_t bytes)
{
    ReadGuard g;
    Channel *c = lookup(h);
    if (!c)
        return fail(Error::Handle, -1.0);
    setError(Error::Ok);
    return double(bytes / c->frameBytes()) / c->info.rate;
}

// The tiny epsilon keeps a product that should be whole, but lands just below it through floating
// rounding, from losing a frame. For 1.5 s at 44100 Hz you get 66150 frames, which is 264600 bytes
// for 16-bit stereo.
std::int64_t channelSecondsToBytes(Handle h, double seconds)
{
    ReadGuard g;
    Channel *c = lookup(h);
    if (!c)
        return fail(Error::Handle, std::int64_t(-1));
    setError(Error::Ok);
    return std::int64_t(std::floor(seconds * c->info.rate + 1e-9)) * c->frameBytes();
}

namespace {

// Scales by 32768 and clamps to the int16 range before rounding to nearest. So 1.0 becomes 32767,
// -1.0 becomes -32768 and 0.5 becomes 16384.
void floatToInt16(const float *src, std::int16_t *dst, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        float v = src[i] * 32768.0f;
        v = v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v);
        dst[i] = std::int16_t(std::lrintf(v));
    }
}

} // namespace

// The request is rounded down to whole frames. The return value is the frames delivered times
// frameBytes(), or -1 when the channel belongs to a mixer or ended with nothing delivered.
std::int64_t channelGetData(Handle h, void *buffer, std::uint32_t bytes)
{
    ReadGuard g;
    Channel *c = lookup(h);
    if (!c)
        return fail(Error::Handle, std::int64_t(-1));
    if (c->mixer.load(std::memory_order_acquire) != 0)
        return fail(Error::NotAvail, std::int64_t(-1)); // its mixer consumes it
    const std::uint32_t frames = bytes / c->frameBytes();
    // A dummy channel has no data of its own. The caller's buffer is run through the DSP chain in
    // place, and the full request always counts as delivered.
    if (c->info.codec == CodecType::Dummy) {
        if (c->info.bytesPerSample == 4) {
            c->processInPlace(static_cast<float *>(buffer), frames);
        } else {
            float tmp[4096];
            auto *s16 = static_cast<std::int16_t *>(buffer);
            // Each block holds at most 4096 samples. For stereo that is 2048 frames, converted to
            // float, processed, then converted back.
            const std::uint32_t step = 4096 / c->info.channels;
            for (std::uint32_t done = 0; done < frames; done += step) {
                const std::uint32_t n = std::min(step, frames - done);
                const std::size_t base = std::size_t(done) * c->info.channels, cnt = std::size_t(n) * c->info.channels;
                for (std::size_t i = 0; i < cnt; ++i)
                    tmp[i] = float(s16[base + i]) * (1.0f / 32768.0f);
                c->processInPlace(tmp, n);
                floatToInt16(tmp, s16 + base, cnt);
            }
        }
        setError(Error::Ok);
        return std::int64_t(frames) * c->frameBytes();
    }
    std::uint32_t got = 0;
    if (c->info.bytesPerSample == 4) {
        got = c->read(static_cast<float *>(buffer), frames);
    } else {
        // 16-bit channels: render in float blocks and convert.
        float tmp[4096];
        const std::uint32_t step = 4096 / c->info.channels;
        auto *dst = static_cast<std::int16_t *>(buffer);
        // A short read means the channel ended or stalled, so the loop stops rather than asking
        // again.
        while (got < frames) {
            const std::uint32_t want = std::min(step, frames - got);
            const std::uint32_t n = c->read(tmp, want);
            floatToInt16(tmp, dst + std::size_t(got) * c->info.channels, std::size_t(n) * c->info.channels);
            got += n;
            if (n < want)
                break;
        }
    }
    // Ended is reported only when nothing at all was delivered. A partial final block still
    // returns its byte count with Ok.
    if (got == 0 && c->ended())
        return fail(Error::Ended, std::int64_t(-1));
    setError(Error::Ok);
    return std::int64_t(got) * c->frameBytes();
}

ChannelState channelState(Handle h)
{
    ReadGuard g;
    Channel *c = lookup(h);
    if (!c)
        return fail(Error::Handle, ChannelState::Stopped);
    setError(Error::Ok);
    return c->state();
}

std::uint64_t channelStallCount(Handle h)
{
    ReadGuard g;
    Channel *c = lookup(h);
    if (!c)
        return fail(Error::Handle, std::uint64_t(0));
    setError(Error::Ok);
    return c->stallCount();
}

void setRealtimePuller(bool on)
{
    setRealtimePullerFlag(on);
}

// After the handle check this always fails with Error::Decode, whatever the restart flag.
// channelPause and channelStop forward here, so they fail the same way.
bool channelPlay(Handle h, bool)
{
    ReadGuard g;
    if (!lookup(h))
        return fail(Error::Handle, false);
    return fail(Error::Decode, false);
}

bool channelPause(Handle h)
{
    return channelPlay(h);
}

bool channelStop(Handle h)
{
    return channelPlay(h);
}

// The auto-free sources are collected while the guard holds. Each is freed only after this channel
// is unregistered, and every recursive call takes its own guard.
bool channelFree(Handle h)
{
    std::vector<Handle> autoFreeSources;
    {
        ReadGuard g;
        Channel *c = lookup(h);
        if (!c)
            return fail(Error::Handle, false);
        // A mixer takes its auto-free sources with it: nothing else would ever free them.
        if (c->info.codec == CodecType::Mixer)
            if (const SourceList *l = static_cast<Mixer *>(c)->sources.load(std::memory_order_acquire))
                for (const auto &s : *l)
                    if (s->flags.load() & SourceFlag::AutoFree)
                        autoFreeSources.push_back(s->handle);
        // A channel that is still a mixer source is taken out of that mixer first.
        if (c->mixer.load(std::memory_order_acquire) != 0)
            mixerRemoveChannel(h);
        // Free syncs run after the handle is gone, on this thread when mix-time, else delivered.
        c->fireSyncs(SyncType::Free, 0);
        forgetSplitSource(h);
        if (!unregisterChannel(h))
            return fail(Error::Handle, false);
    }
    // A failure to free one source does not stop the others or change this call's result.
    for (Handle s : autoFreeSources)
        channelFree(s);
    collect();
    setError(Error::Ok);
    return true;
}

namespace {
// Maps an attribute to the channel's AttrState. Any value outside the three listed gives nullptr.
AttrState *attrOf(Channel *c, Attribute a)
{
    switch (a) {
    case Attribute::Volume: return &c->volume;
    case Attribute::Pan: return &c->pan;
    case Attribute::Freq: return &c->freq;
    }
    return nullptr;
}

// A Freq of 0 is replaced in place by the channel's own rate and then checked against 100..768000.
// On a 44100 Hz channel, 0 becomes 44100 and passes. Non-finite values fail for every attribute.
bool validValue(Channel *c, Attribute a, float &v)
{
    if (!std::isfinite(v))
        return false;
    switch (a) {
    case Attribute::Volume:
        return v >= 0.0f;
    case Attribute::Pan:
        return v >= -1.0f && v <= 1.0f;
    case Attribute::Freq:
        if (v == 0.0f)
            v = float(c->info.rate);
        return v >= 100.0f && v <= 768000.0f;
    }
    return false;
}
} // namespace

// A frequency change also re-prepares the source resamplers so they follow the new rate.
bool channelSetAttribute(Handle h, Attribute a, float value)
{
    ReadGuard g;
    Channel *c = lookup(h);
    if (!c)
        return fail(Error::Handle, false);
    if (!validValue(c, a, value))
        return fail(Error::IllegalParam, false);
    attrOf(c, a)->set(value);
    if (a == Attribute::Freq)
        prepareSourceResamplers(c);
    setError(Error::Ok);
    return true;
}

bool channelGetAttribute(Handle h, Attribute a, float &value)
{
    ReadGuard g;
    Channel *c = lookup(h);
    if (!c)
        return fail(Error::Handle, false);
    value = attrOf(c, a)->value();
    setError(Error::Ok);
    return true;
}

bool channelSlideAttribute(Handle h, Attribute a, float value, std::uint32_t ms)
{
    ReadGuard g;
    Channel *c = lookup(h);
    if (!c)
        return fail(Error::Handle, false);
    if (!validValue(c, a, value))
        return fail(Error::IllegalParam, false);
    attrOf(c, a)->slide(value, ms);
    if (a == Attribute::Freq)
        prepareSourceResamplers(c); // the rate it slides to; between, the pull keeps the old one
    setError(Error::Ok);
    return true;
}

bool channelIsSliding(Handle h, Attribute a)
{
    ReadGuard g;
    Channel *c = lookup(h);
    if (!c)
        return fail(Error::Handle, false);
    setError(Error::Ok);
    return attrOf(c, a)->sliding();
}

// The tags are returned even when empty; the error is then NotAvail rather than a failed call.
std::vector<std::string> channelTags(Handle h, TagKind kind)
{
    ReadGuard g;
    Channel *c = lookup(h);
    if (!c)
        return fail(Error::Handle, std::vector<std::string>{});
    auto t = c->tags(kind);
    setError(t.empty() ? Error::NotAvail : Error::Ok);
    return t;
}

} // namespace sl
