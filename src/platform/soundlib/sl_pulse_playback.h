#pragma once

// A playback stream of our own on the PulseAudio server. The server asks for data a quarter of the buffer
// at a time and the stream's thread fills it straight into the server's memory: no thread of ours waits in
// a blocking write, and a few wake-ups a second carry the whole output.

#include "platform/soundlib/sl_types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace sl::detail {

class PulsePlayback
{
public:
    struct Callbacks {
        // On the stream's thread: fills `frames` interleaved frames. Must not wait.
        void (*fill)(float *out, std::uint32_t frames, void *user) = nullptr;
        // On the stream's thread, once: the server refused a write or dropped the stream.
        void (*error)(const char *text, void *user) = nullptr;
        // On the stream's thread: the server ran out of our data.
        void (*underflow)(void *user) = nullptr;
        void *user = nullptr;
    };

    // Opens and starts a stream on the sink whose description is `sinkDescription` (the name the device
    // list shows). On failure nullptr and `error`: Device (no such sink), Timeout (the server did not answer
    // within 5 s), Memory, or Init (the server refused the connection or the stream).
    static std::unique_ptr<PulsePlayback> open(const std::string &sinkDescription, std::uint32_t rate,
                                               std::uint32_t channels, std::uint32_t bufferMs, const Callbacks &cb,
                                               Error &error);
    ~PulsePlayback(); // closes; never waits for the server

    PulsePlayback(const PulsePlayback &) = delete;
    PulsePlayback &operator=(const PulsePlayback &) = delete;

    // False once the server closed the stream or the connection.
    bool isOpen() const { return FOpen.load(std::memory_order_acquire); }

private:
    PulsePlayback() = default;
    bool connect(const std::string &sinkDescription, std::uint32_t rate, std::uint32_t channels,
                 std::uint32_t bufferMs, Error &error);
    void failed(const char *text);
    static void onContextState(pa_context *c, void *self);
    static void onStreamState(pa_stream *s, void *self);
    static void onWrite(pa_stream *s, std::size_t bytes, void *self);
    static void onUnderflow(pa_stream *s, void *self);

    Callbacks FCb;
    std::uint32_t FFrameBytes = 0;
    pa_threaded_mainloop *FLoop = nullptr;
    pa_context *FContext = nullptr;
    pa_stream *FStream = nullptr;
    bool FStarted = false;     // the stream's thread runs
    bool FReported = false;    // stream thread only
    std::atomic<bool> FOpen{false};
};

} // namespace sl::detail
