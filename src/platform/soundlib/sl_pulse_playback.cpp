/*
 * Opens a PulseAudio playback stream on a threaded mainloop and feeds it from the caller's fill
 * callback. open builds the object, and connect drives the server under the loop lock: it waits
 * for the context to be ready, finds the sink whose description (or else name) matches, creates a
 * float32 stream and connects it with a buffer sized from bufferMs, all bounded by one 5-second
 * timer. After that the loop thread runs onWrite, onUnderflow and the state callbacks. failed
 * turns the first loss of the connection or stream into at most one error callback and clears
 * FOpen.
 */
#include "platform/soundlib/sl_pulse_playback.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace sl::detail {

namespace {

// How long opening may take before it gives up: a server that stopped answering would hold it forever.
constexpr pa_usec_t kOpenTimeoutUsec = 5 * PA_USEC_PER_SEC;

// Filled by onSink over the server's list replies: name holds a description match, byName a
// sink-name match used only when no description matched, and done marks the end-of-list reply.
struct SinkLookup {
    pa_threaded_mainloop *loop = nullptr;
    const std::string *description = nullptr;
    std::string name;
    std::string byName;
    bool done = false;
};

// Runs on the loop thread once per sink and once more with eol set; only the first match of each
// kind is kept, because later ones find the field already filled.
void onSink(pa_context *, const pa_sink_info *info, int eol, void *user)
{
    auto *l = static_cast<SinkLookup *>(user);
    if (eol) {
        l->done = true;
        pa_threaded_mainloop_signal(l->loop, 0);
        return;
    }
    // The device list shows a sink by its description; a sink without one by its own name.
    if (info && l->name.empty() && info->description && *l->description == info->description)
        l->name = info->name;
    else if (info && info->name && l->byName.empty() && *l->description == info->name)
        l->byName = info->name;
}

// Shared by the open timer and every wait in connect; once passed is set, each waitFor loop stops.
struct Deadline {
    pa_threaded_mainloop *loop = nullptr;
    bool passed = false;
};

// Fires on the loop thread at the deadline; the signal wakes connect even when the server never
// answers.
void onTimeout(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *user)
{
    auto *d = static_cast<Deadline *>(user);
    d->passed = true;
    pa_threaded_mainloop_signal(d->loop, 0);
}

} // namespace

// The object is built before connecting so the callbacks get a stable pointer; on failure the
// unique_ptr runs the destructor, which copes with however far connect got. error starts at Ok so
// connect can tell whether a step already chose a reason.
std::unique_ptr<PulsePlayback> PulsePlayback::open(const std::string &sinkDescription, std::uint32_t rate,
                                                   std::uint32_t channels, std::uint32_t bufferMs,
                                                   const Callbacks &cb, Error &error)
{
    std::unique_ptr<PulsePlayback> p(new PulsePlayback);
    p->FCb = cb;
    // Bytes per interleaved float frame: 2 channels give 8.
    p->FFrameBytes = channels * sizeof(float);
    error = Error::Ok;
    if (!p->connect(sinkDescription, rate, channels, bufferMs, error))
        return nullptr;
    return p;
}

bool PulsePlayback::connect(const std::string &sinkDescription, std::uint32_t rate, std::uint32_t channels,
                            std::uint32_t bufferMs, Error &error)
{
    FLoop = pa_threaded_mainloop_new();
    if (!FLoop) {
        error = Error::Memory;
        return false;
    }
    pa_threaded_mainloop_set_name(FLoop, "sl-pulse");
    FContext = pa_context_new(pa_threaded_mainloop_get_api(FLoop), "Orvanta");
    if (!FContext) {
        error = Error::Memory;
        return false;
    }
    // Set before connecting so state changes during the connection wake the waits below; failed
    // reports nothing yet because FOpen is still false.
    pa_context_set_state_callback(FContext, &PulsePlayback::onContextState, this);
    if (pa_context_connect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        error = Error::Init;
        return false;
    }
    if (pa_threaded_mainloop_start(FLoop) < 0) {
        error = Error::Init;
        return false;
    }
    // From here the destructor must take the loop lock, since the loop thread may be running
    // callbacks.
    FStarted = true;

    // Held for the rest of connect; pa_threaded_mainloop_wait releases it while waiting, which
    // lets the callbacks run.
    pa_threaded_mainloop_lock(FLoop);
    Deadline deadline{FLoop};
    const bool &timedOut = deadline.passed;
    // One absolute deadline, now plus 5 s, covers all the waits together rather than each one.
    pa_time_event *timer = pa_context_rttime_new(FContext, pa_rtclock_now() + kOpenTimeoutUsec, &onTimeout, &deadline);
    // The state callbacks and the timer signal the loop; each wait ends on one of them.
    const auto waitFor = [&](auto ready) {
        // Rechecks after every wake-up, since a signal may come from any callback; a context that
        // has failed or terminated ends the wait at once as false.
        while (!ready() && !timedOut) {
            const pa_context_state_t cs = pa_context_get_state(FContext);
            if (!PA_CONTEXT_IS_GOOD(cs))
                return false;
            pa_threaded_mainloop_wait(FLoop);
        }
        return ready();
    };
    bool ok = waitFor([&] { return pa_context_get_state(FContext) == PA_CONTEXT_READY; });

    SinkLookup lookup;
    lookup.loop = FLoop;
    lookup.description = &sinkDescription;
    if (ok) {
        pa_operation *op = pa_context_get_sink_info_list(FContext, &onSink, &lookup);
        // Ends on the end-of-list reply or when the operation stops running; a timeout or a
        // dropped context leaves ok false.
        ok = op && waitFor([&] {
            return lookup.done || pa_operation_get_state(op) != PA_OPERATION_RUNNING;
        });
        if (op) {
            if (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
                pa_operation_cancel(op); // the lookup below goes away: no answer may reach it later
            pa_operation_unref(op);
        }
        if (lookup.name.empty())
            lookup.name = lookup.byName;
        // Device only when the list was read in full; a timeout or lost connection leaves error at
        // Ok so the end picks Timeout or Init.
        if (ok && lookup.name.empty())
            error = Error::Device;
        ok = ok && !lookup.name.empty();
    }

    if (ok) {
        pa_sample_spec sampleFormat{};
        sampleFormat.format = PA_SAMPLE_FLOAT32NE;
        sampleFormat.rate = rate;
        sampleFormat.channels = std::uint8_t(channels);
        FStream = pa_stream_new(FContext, "Orvanta", &sampleFormat, nullptr);
        ok = FStream != nullptr;
    }
    if (ok) {
        pa_stream_set_state_callback(FStream, &PulsePlayback::onStreamState, this);
        pa_stream_set_write_callback(FStream, &PulsePlayback::onWrite, this);
        pa_stream_set_underflow_callback(FStream, &PulsePlayback::onUnderflow, this);
        // The server holds no more than our own buffer ahead (a longer one drains a short buffer in bursts)
        // and asks for a quarter of it at a time.
        const std::uint32_t bytes = std::max<std::uint32_t>(
            FFrameBytes * 64, std::uint32_t(std::uint64_t(rate) * bufferMs / 1000) * FFrameBytes);
        // Worked example: 48000 Hz, 100 ms, stereo gives 4800 frames × 8 = 38400 bytes for tlength
        // and minreq 9600 (whole frames); bufferMs 0 falls back to the 64-frame floor, 512 bytes.
        // The fields set to -1 take the server's defaults.
        pa_buffer_attr attr;
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = bytes;
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = bytes / 4 / FFrameBytes * FFrameBytes;
        attr.fragsize = std::uint32_t(-1);
        ok = pa_stream_connect_playback(FStream, lookup.name.c_str(), &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) >= 0
             && waitFor([&] { return pa_stream_get_state(FStream) == PA_STREAM_READY; });
    }
    // Freed on every path so it cannot fire into the Deadline on this stack frame after connect
    // returns.
    if (timer)
        pa_threaded_mainloop_get_api(FLoop)->time_free(timer);
    // Set while the lock is still held: the loop thread dispatches callbacks under that lock, so
    // any failure after this goes through failed.
    if (ok)
        FOpen.store(true, std::memory_order_release);
    else if (error == Error::Ok)
        error = timedOut ? Error::Timeout : Error::Init;
    pa_threaded_mainloop_unlock(FLoop);
    return ok;
}

// The lock keeps callbacks out during teardown, and callbacks are cleared before disconnecting so
// final state changes no longer reach this object. The lock is released before
// pa_threaded_mainloop_stop, which waits for the loop thread.
PulsePlayback::~PulsePlayback()
{
    if (FStarted)
        pa_threaded_mainloop_lock(FLoop);
    // Cleared first so isOpen reads false and failed reports nothing while tearing down.
    FOpen.store(false, std::memory_order_release);
    if (FStream) {
        pa_stream_set_state_callback(FStream, nullptr, nullptr);
        pa_stream_set_write_callback(FStream, nullptr, nullptr);
        pa_stream_set_underflow_callback(FStream, nullptr, nullptr);
        pa_stream_disconnect(FStream);
        pa_stream_unref(FStream);
    }
    if (FContext) {
        pa_context_set_state_callback(FContext, nullptr, nullptr);
        pa_context_disconnect(FContext);
        pa_context_unref(FContext);
    }
    if (FStarted) {
        pa_threaded_mainloop_unlock(FLoop);
        pa_threaded_mainloop_stop(FLoop);
    }
    if (FLoop)
        pa_threaded_mainloop_free(FLoop);
}

void PulsePlayback::failed(const char *text)
{
    // The exchange lets only the caller that still saw the stream open report; FReported also
    // blocks a second report.
    const bool wasOpen = FOpen.exchange(false, std::memory_order_acq_rel);
    if (wasOpen && !FReported && FCb.error) {
        FReported = true;
        FCb.error(text, FCb.user);
    }
}

void PulsePlayback::onContextState(pa_context *c, void *self)
{
    auto *p = static_cast<PulsePlayback *>(self);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(c)))
        p->failed("the sound server closed the connection");
    pa_threaded_mainloop_signal(p->FLoop, 0);
}

void PulsePlayback::onStreamState(pa_stream *s, void *self)
{
    auto *p = static_cast<PulsePlayback *>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s)))
        p->failed("the sound server closed the device");
    pa_threaded_mainloop_signal(p->FLoop, 0);
}

// Loops because begin_write may offer less room than the server asked for. Each pass moves whole
// frames only: 9600 bytes at 8 bytes a frame is up to 1200 frames, and a remainder below one frame
// ends the loop.
void PulsePlayback::onWrite(pa_stream *s, std::size_t bytes, void *self)
{
    auto *p = static_cast<PulsePlayback *>(self);
    while (bytes >= p->FFrameBytes) {
        void *data = nullptr;
        std::size_t room = bytes;
        // A refused buffer, or room below one frame, reports the context's last error and gives up
        // until the next request.
        if (pa_stream_begin_write(s, &data, &room) < 0 || !data || room < p->FFrameBytes) {
            p->failed(pa_strerror(pa_context_errno(pa_stream_get_context(s))));
            return;
        }
        const std::uint32_t frames = std::uint32_t(std::min(room, bytes) / p->FFrameBytes);
        p->FCb.fill(static_cast<float *>(data), frames, p->FCb.user);
        if (pa_stream_write(s, data, std::size_t(frames) * p->FFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            p->failed(pa_strerror(pa_context_errno(pa_stream_get_context(s))));
            return;
        }
        bytes -= std::size_t(frames) * p->FFrameBytes;
    }
}

void PulsePlayback::onUnderflow(pa_stream *, void *self)
{
    auto *p = static_cast<PulsePlayback *>(self);
    if (p->FCb.underflow)
        p->FCb.underflow(p->FCb.user);
}

} // namespace sl::detail
