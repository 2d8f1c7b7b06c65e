#pragma once

// Creating streams: files and URLs decoded by FFmpeg, generator, push and dummy streams.

#include "platform/soundlib/sl_types.h"

#include <atomic>
#include <string>
#include <string_view>

namespace sl {

// Opens `path` (bytes offset..offset+length of it; length 0 = to the end). Flags: StreamFlag::Decode
// (required until devices exist), Float, Prescan (exact length and index before returning), Loop,
// AsyncFile (kept for callers: every file stream decodes ahead on a reader thread), Mono. Errors: FileOpen, FileFormat, NotAudio, Codec.
Handle streamCreateFile(const std::string &path, std::uint64_t offset, std::uint64_t length,
                        std::uint32_t flags);

// Network stream callbacks; each runs on the stream's download thread.
struct UrlCallbacks {
    // Response headers, one line each, once connected (with StreamFlag::Status).
    std::function<void(std::string_view header)> onHeader;
    // Every block of downloaded bytes (with its length), e.g. to record the stream.
    std::function<void(const void *data, std::uint32_t bytes)> onData;
    // Set by another thread to give up while connecting or pre-buffering (Error::Cancelled), so that a
    // stop never waits out a dead server's time-out. Read only until streamCreateUrl returns.
    const std::atomic<bool> *cancel = nullptr;
};

// Connects to `url` (http, https, icy; playlists are followed by FFmpeg where it can), waits for the
// pre-buffer (StreamFlag::Decode streams block until it is filled or the read time-out passes).
// Errors: FileOpen (no connection), Timeout, Protocol, FileFormat, NotAudio.
Handle streamCreateUrl(const std::string &url, std::uint32_t flags, UrlCallbacks callbacks = {});

// Generator stream: `proc` fills each block (called on the consuming thread).
Handle streamCreate(std::uint32_t rate, std::uint32_t channels, std::uint32_t flags, StreamProc proc);

// Push stream: the caller queues data; the consumer takes it; Stalled when the queue is empty.
Handle streamCreatePush(std::uint32_t rate, std::uint32_t channels, std::uint32_t flags);
// Queues `bytes` (whole frames) and returns the bytes now queued; `end` marks the end of the data (the
// stream ends once the queue is played). bytes 0 only reports the queued amount.
std::int64_t streamPutData(Handle push, const void *data, std::uint32_t bytes, bool end = false);
// Bytes queued in a push stream; -1 for any other channel (Error::IllegalType).
std::int64_t streamQueued(Handle push);
// Empties the queue of a push stream.
bool streamClear(Handle push);

// Dummy stream: produces nothing; channelGetData runs the caller's buffer through its DSP chain in
// place (so a block can be processed by effects outside any mixer).
Handle streamCreateDummy(std::uint32_t rate, std::uint32_t channels, std::uint32_t flags);

// File/download positions of a file or URL stream (Error::NotFile for other channels).
std::int64_t streamFilePosition(Handle stream, FilePos what);

// Codec type name for logs ("mp3").
const char *codecName(CodecType c);

} // namespace sl
