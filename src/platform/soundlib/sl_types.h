#pragma once

// Vocabulary of the sound library: handles, error codes, flags and the records its calls exchange.
//
// Model: every stream is a decoding channel pulled by its consumer (a mixer, a split, a device output or
// the caller through channelGetData). Samples are 32-bit float interleaved inside; positions and lengths
// are bytes of a channel's decoded format (float, or 16-bit when the channel was made without
// StreamFlag::Float), so 1 s of 44.1 kHz float stereo is 352 800 bytes.

#include <cstdint>
#include <functional>
#include <string>

namespace sl {

// 32-bit handle of a channel, sync, DSP or effect; 0 is none.
using Handle = std::uint32_t;

// Numeric codes the operator sees; every call leaves one in the calling thread's last error.
enum class Error : int {
    Ok = 0,
    Memory = 1,
    FileOpen = 2,       // file cannot be opened / bad server address
    Driver = 3,
    BufferLost = 4,
    Handle = 5,         // not a valid handle
    Format = 6,         // unsupported sample format
    Position = 7,       // position out of range
    Init = 8,
    Start = 9,
    Ssl = 10,
    Already = 14,
    NotAudio = 17,      // no audio track present
    NoChannel = 18,
    IllegalType = 19,
    IllegalParam = 20,
    Device = 23,
    NoPlay = 24,
    Freq = 25,          // illegal sample rate
    NotFile = 27,       // not a file stream
    Empty = 31,
    NoNet = 32,
    Create = 33,
    NoFx = 34,
    NotAvail = 37,      // data not available
    Decode = 38,        // the channel is decoding-only
    Timeout = 40,       // network timeout
    FileFormat = 41,    // unsupported file format
    Speaker = 42,
    Version = 43,
    Codec = 44,         // codec not available
    Ended = 45,
    Busy = 46,
    Unstreamable = 47,
    Protocol = 48,      // unsupported protocol
    Denied = 49,
    Cancelled = 50,     // the caller gave up (UrlCallbacks::cancel)
    Refused = 51,       // the server answered but does not take the request (titles of an Opus stream)
    Unknown = -1,
};

// Flags of stream and mixer creation (bit set).
namespace StreamFlag {
constexpr std::uint32_t Float = 1u << 0;      // decoded format is 32-bit float (else 16-bit integer)
constexpr std::uint32_t Decode = 1u << 1;     // pulled by its consumer, not played on a device
constexpr std::uint32_t Loop = 1u << 2;       // start again at 0 at the end (file streams)
constexpr std::uint32_t Prescan = 1u << 3;    // scan the whole file at opening: exact length and seeking
constexpr std::uint32_t AsyncFile = 1u << 4;  // kept for callers: file streams always decode ahead
constexpr std::uint32_t AutoFree = 1u << 5;   // free the channel when it ends
constexpr std::uint32_t Mono = 1u << 6;       // decode to one channel
constexpr std::uint32_t Status = 1u << 7;     // URL: hand the response headers to the header callback
constexpr std::uint32_t Block = 1u << 8;      // URL: no seeking, keep only the network buffer
constexpr std::uint32_t Slave = 1u << 9;      // split: only reads what the source's other readers pulled
constexpr std::uint32_t MixerEnd = 1u << 16;     // mixer ends when it has no active source
constexpr std::uint32_t MixerNonStop = 1u << 17; // mixer never ends, silence without sources
} // namespace StreamFlag

// Options of a source inside a mixer (bit set, also read and changed by mixerSourceFlags).
namespace SourceFlag {
constexpr std::uint32_t Paused = 1u << 0;   // pausing ramps out over 5 ms, resuming ramps in
constexpr std::uint32_t AutoFree = 1u << 1;  // the mixer frees the source when it ends
constexpr std::uint32_t NoRampIn = 1u << 2;  // start, pause and resume at once (no short ramps)
constexpr std::uint32_t Downmix = 1u << 3;   // fold the source's channels into the mixer's
} // namespace SourceFlag

enum class CodecType : std::uint32_t {
    Unknown,
    Pcm,
    PcmFloat,
    Mp1,
    Mp2,
    Mp3,
    Vorbis,
    Opus,
    Flac,
    Aac,
    Wma,
    OtherCodec,
    Generator,
    Push,
    Dummy,
    Mixer,
    Split,
};

struct ChannelInfo {
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    std::uint32_t flags = 0;       // StreamFlag bits the channel was made with
    CodecType codec = CodecType::Unknown;
    std::uint32_t bytesPerSample = 4; // 4 float, 2 integer
};

enum class ChannelState { Stopped = 0, Playing = 1, Stalled = 2, Paused = 3 };

enum class Attribute { Volume, Pan, Freq };

enum class SeekMode {
    Exact, // lands on the sample
    Scan,  // same, scanning the file up to the position when it has no index yet
};

enum class SyncType {
    Position,  // param: byte position of the channel
    End,       // the channel ended (or looped)
    Free,      // the channel was freed
    Meta,      // ICY / HTTP stream title changed
    OggChange, // a new logical Ogg stream (chained stream) began
    Stall,     // data: 0 stalled, 1 resumed
};

namespace SyncFlag {
constexpr std::uint32_t OneTime = 1u << 0; // removed after it fired once
constexpr std::uint32_t MixTime = 1u << 1; // run inside the pull at the exact sample; must not wait
} // namespace SyncFlag

enum class TagKind {
    Icy,  // icy-* response headers, one "name: value" per entry
    Http, // response headers
    Meta, // last stream title record, e.g. "StreamTitle='x';"
    Ogg,  // Vorbis comments "NAME=value"
    Tags, // container metadata of any format "name=value" (ID3, MP4, ...)
};

enum class FilePos {
    Current,   // decoder's read position in the file bytes
    Download,  // bytes downloaded so far
    End,       // size of the file or of the download buffer
    Start,     // offset at which the audio data starts
    Connected, // 1 while the connection is open
    Buffer,    // bytes buffered ahead of the decoder
};

// Generator streams: fill `bytes` bytes of the channel's format into `buffer`; return how many were
// written, OR-ed with StreamProcEnd when the stream ends after them.
constexpr std::uint32_t StreamProcEnd = 0x80000000u;
using StreamProc = std::function<std::uint32_t(void *buffer, std::uint32_t bytes)>;

// DSP: processes `frames` interleaved float frames in place.
using DspProc = std::function<void(Handle dsp, Handle channel, float *samples, std::uint32_t frames,
                                   std::uint32_t channels)>;

// Sync callback: `data` is the sync type's own value (stall state, looping flag, ...).
using SyncProc = std::function<void(Handle sync, Handle channel, std::uint32_t data)>;

} // namespace sl
