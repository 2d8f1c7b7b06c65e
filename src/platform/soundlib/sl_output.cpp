#include "platform/soundlib/sl_output.h"

#include "platform/soundlib/sl_channel.h"
#include "platform/soundlib/sl_config_impl.h"
#include "platform/soundlib/sl_core.h"
#include "platform/soundlib/sl_driver_close.h"
#include "platform/soundlib/sl_gain.h"
#include "platform/soundlib/sl_hw_impl.h"
#include "platform/soundlib/sl_mixer.h"
#include "platform/soundlib/sl_pulse_playback.h"
#include "platform/soundlib/sl_registry.h"
#include "platform/soundlib/sl_threads.h"
#include "platform/soundlib/sl_ring.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace sl {

using detail::fail;
using detail::setError;

namespace {

using detail::monotonicMs;

std::atomic<std::int64_t> gLastRequest{0};

constexpr std::uint32_t kMaxChannels = 8;
constexpr std::uint32_t kScratchFrames = 8192;

struct Output {
    OutputHandle handle = 0;
    OutputOptions opts;
    DeviceEntry entry;
    Handle source = 0;
    Handle pullFrom = 0;  // the source, or the resampling mixer in front of it
    Handle resampler = 0;
    std::uint32_t rate = 0;
    std::uint32_t srcChannels = 0;
    std::uint32_t devChannels = 0;  // channels of the card stream
    int map[2] = {0, 1};            // card channel of source channel 0 and 1 (-1 none)
    bool directLayout = true;
    std::uint32_t bufferMs = 0;

    std::mutex ctl;                 // control side: the card stream; never taken by the callback
    std::unique_ptr<RtAudio> rt;    // the card stream of every method but PulseAudio
    std::unique_ptr<detail::PulsePlayback> pulse;
    std::unique_ptr<detail::SampleRing> ring;
    std::size_t target = 0;           // samples the update thread keeps buffered
    std::unique_ptr<float[]> scratch; // callback only
    GainRamp gain{1.0f};              // callback only

    std::thread updater;
    std::mutex sleepLock;            // the update thread's sleep; never taken by the callback
    std::condition_variable sleepCv; // control calls cut that sleep short
    std::atomic<std::uint32_t> nudges{0};
    std::atomic<bool> quit{false};
    std::atomic<bool> paused{true};
    std::atomic<bool> stopped{true};
    std::atomic<bool> resetRequest{false};
    std::atomic<bool> priming{true}; // silence until the ring is half full (after play or a reset)
    std::atomic<bool> sourceEnded{false};
    std::atomic<std::uint32_t> volumeBits{std::bit_cast<std::uint32_t>(1.0f)};
    std::atomic<std::uint64_t> framesPlayed{0};
    std::atomic<std::uint64_t> underruns{0};
    std::atomic<std::uint64_t> deviceXruns{0};
    std::atomic<std::int64_t> lastCallbackMs{0};
    std::atomic<std::int64_t> playSinceMs{0};

    // Failure, set from the card's thread or the watcher; the text is written once, before the flag.
    std::atomic<bool> errorFlag{false};
    char errorText[256] = {};
    std::atomic<bool> failed{false};
    std::atomic<bool> reported{false};
    std::atomic<bool> closing{false};
};

thread_local Output *tCurrent = nullptr;

struct Registry {
    detail::HandleRegistry<Output> outputs;
    std::mutex lock; // the watcher's start
    std::mutex handlerLock;
    std::function<void(const DeviceEvent &)> handler;
    std::thread watcher;
    std::mutex watchLock;
    std::condition_variable watchWake;
    bool watcherStarted = false;
    std::atomic<bool> watcherStop{false};
};

Registry &reg()
{
    static Registry *r = new Registry; // the watcher runs for the life of the process
    return *r;
}

std::shared_ptr<Output> find(OutputHandle h)
{
    return reg().outputs.find(h);
}

// A driver error, on the card's thread: the first text is kept and the watcher reports it now.
void driverError(Output *o, const char *text)
{
    if (o->errorFlag.load(std::memory_order_acquire))
        return;
    std::snprintf(o->errorText, sizeof o->errorText, "%s", text);
    o->errorFlag.store(true, std::memory_order_release);
    reg().watchWake.notify_all(); // an error path, not the audio path
}

// RtAudio reports driver errors through a plain function on the thread that met them: the card's
// thread for write errors, where tCurrent names the output.
void rtError(RtAudioError::Type type, const std::string &text)
{
    Output *o = tCurrent;
    if (!o)
        return;
    if (type == RtAudioError::WARNING && text.find("underrun") != std::string::npos) {
        o->deviceXruns.fetch_add(1, std::memory_order_relaxed);
        return; // the driver recovered by itself
    }
    driverError(o, text.c_str());
}

int cardCallback(void *outBuf, void *, unsigned int frames, double, RtAudioStreamStatus status, void *user)
{
    auto *o = static_cast<Output *>(user);
    tCurrent = o;
    o->lastCallbackMs.store(monotonicMs(), std::memory_order_relaxed);
    auto *out = static_cast<float *>(outBuf);
    const std::size_t total = std::size_t(frames) * o->devChannels;
    if (o->resetRequest.exchange(false, std::memory_order_acq_rel)) {
        o->ring->dropAll();
        o->priming.store(true, std::memory_order_release);
    }
    if (o->priming.load(std::memory_order_acquire) && (o->ring->available() >= o->target / 2
                                                       || o->sourceEnded.load(std::memory_order_acquire)))
        o->priming.store(false, std::memory_order_release);
    if (o->paused.load(std::memory_order_acquire) || o->failed.load(std::memory_order_acquire)
        || o->priming.load(std::memory_order_acquire)) {
        std::memset(out, 0, total * sizeof(float));
        return 0;
    }
    if (status & RTAUDIO_OUTPUT_UNDERFLOW)
        o->deviceXruns.fetch_add(1, std::memory_order_relaxed);

    const std::uint32_t sc = o->srcChannels;
    std::size_t gotFrames = 0;
    if (o->directLayout) {
        gotFrames = o->ring->read(out, std::size_t(frames) * sc) / sc;
        std::memset(out + gotFrames * sc, 0, (total - gotFrames * sc) * sizeof(float));
    } else {
        std::memset(out, 0, total * sizeof(float));
        std::size_t done = 0;
        while (done < frames) {
            const std::size_t want = std::min<std::size_t>(frames - done, kScratchFrames);
            const std::size_t got = o->ring->read(o->scratch.get(), want * sc) / sc;
            for (std::size_t f = 0; f < got; ++f)
                for (std::uint32_t c = 0; c < sc && c < 2; ++c)
                    if (o->map[c] >= 0)
                        out[(done + f) * o->devChannels + std::uint32_t(o->map[c])] = o->scratch[f * sc + c];
            done += got;
            gotFrames += got;
            if (got < want)
                break;
        }
    }
    if (gotFrames < frames && !o->sourceEnded.load(std::memory_order_acquire))
        o->underruns.fetch_add(1, std::memory_order_relaxed);

    // Output volume, ramped per sample (across blocks too) so that a change never clicks.
    o->gain.setTarget(std::bit_cast<float>(o->volumeBits.load(std::memory_order_relaxed)), gainRampFrames(o->rate));
    if (!o->gain.unity())
        o->gain.apply(out, frames, o->devChannels);
    o->framesPlayed.fetch_add(frames, std::memory_order_relaxed);
    return 0;
}

const detail::PulsePlayback::Callbacks kPulseCallbacks{
    [](float *out, std::uint32_t frames, void *user) { cardCallback(out, nullptr, frames, 0.0, 0, user); },
    [](const char *text, void *user) { driverError(static_cast<Output *>(user), text); },
    [](void *user) { static_cast<Output *>(user)->deviceXruns.fetch_add(1, std::memory_order_relaxed); },
    nullptr,
};

// Whether an output has gone bad: its stream closed by the driver (Disabled), a driver error or a card that
// stopped taking data (Failed). False while a close is under way. Never waits.
bool assess(Output &o, DeviceEventKind &kind, bool &open)
{
    open = true;
    {
        std::unique_lock<std::mutex> lock(o.ctl, std::try_to_lock);
        if (!lock.owns_lock())
            return false; // a close is under way
        if (o.rt)
            open = o.rt->isStreamOpen();
        else if (o.pulse)
            open = o.pulse->isOpen();
    }
    const std::int64_t stallMs = std::max<std::int64_t>(2000, 4 * std::int64_t(o.bufferMs));
    const bool playing = !o.paused.load(std::memory_order_acquire);
    const std::int64_t last = std::max(o.lastCallbackMs.load(), o.playSinceMs.load());
    kind = open ? DeviceEventKind::Failed : DeviceEventKind::Disabled;
    return !open || o.errorFlag.load(std::memory_order_acquire) || (playing && last > 0 && monotonicMs() - last > stallMs);
}

// The update thread tops the ring up to its target in blocks of one update period, then sleeps until the
// ring has played down to half its target (at most this long, so two cards sharing a split stay close):
// a few wake-ups a second instead of one per period. A control call that empties the ring or starts
// playing wakes it at once.
constexpr std::int64_t kMaxUpdateSleepMs = 200;

void nudgeUpdater(Output &o)
{
    o.nudges.fetch_add(1, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(o.sleepLock);
    }
    o.sleepCv.notify_all();
}

void updateLoop(Output *o)
{
    pthread_setname_np(pthread_self(), "sl-output");
    setRealtimePuller(true); // feeds a card: a dry stream plays silence, nothing waits for a reader
    std::vector<float> block;
    while (!o->quit.load(std::memory_order_acquire)) {
        const std::uint32_t seen = o->nudges.load(std::memory_order_acquire);
        std::int64_t period = detail::configValue(Option::UpdatePeriod);
        if (period <= 0)
            period = 20;
        bool dry = false;
        const std::uint32_t chunk = std::max<std::uint32_t>(64, std::uint32_t(o->rate * period / 1000));
        block.resize(std::size_t(chunk) * o->srcChannels);
        while (!o->failed.load(std::memory_order_acquire) && !o->sourceEnded.load(std::memory_order_acquire)
               && o->ring->available() + block.size() <= std::max(o->target, block.size())) {
            const std::int64_t n = channelGetData(o->pullFrom, block.data(), std::uint32_t(block.size() * sizeof(float)));
            if (n < 0) {
                if (lastError() == Error::Ended)
                    o->sourceEnded.store(true, std::memory_order_release);
                break;
            }
            gLastRequest.store(monotonicMs(), std::memory_order_relaxed);
            o->ring->write(block.data(), std::size_t(n) / sizeof(float));
            if (std::size_t(n) < block.size() * sizeof(float)) {
                dry = true; // the source ran dry (stalled): try again next period
                break;
            }
        }
        // The device watcher sleeps long; this thread wakes anyway and tells it when something went wrong.
        DeviceEventKind kind;
        bool open;
        if (!o->reported.load(std::memory_order_acquire) && assess(*o, kind, open))
            reg().watchWake.notify_all();
        std::int64_t sleepMs = period;
        const std::size_t have = o->ring->available(), half = o->target / 2;
        if (!dry && have > half && !o->priming.load(std::memory_order_acquire)
            && !o->resetRequest.load(std::memory_order_acquire))
            sleepMs = std::clamp<std::int64_t>(std::int64_t((have - half) / o->srcChannels) * 1000 / o->rate, period,
                                               std::max(period, kMaxUpdateSleepMs));
        std::unique_lock<std::mutex> lock(o->sleepLock);
        o->sleepCv.wait_for(lock, std::chrono::milliseconds(sleepMs), [&] {
            return o->quit.load(std::memory_order_acquire) || o->nudges.load(std::memory_order_acquire) != seen;
        });
    }
}

void deliver(const DeviceEvent &ev)
{
    std::function<void(const DeviceEvent &)> h;
    {
        std::lock_guard<std::mutex> lock(reg().handlerLock);
        h = reg().handler;
    }
    if (h)
        h(ev);
}

DeviceEvent eventOf(const Output &o, DeviceEventKind kind, std::string text)
{
    DeviceEvent ev;
    ev.kind = kind;
    ev.output = o.handle;
    ev.method = o.opts.method;
    ev.device = o.opts.device;
    ev.deviceId = o.entry.id;
    ev.deviceName = o.entry.name;
    ev.text = std::move(text);
    return ev;
}

// Closes the card stream of a failed output on a thread of its own: a stalled server can keep the
// close waiting for as long as it stalls, and neither the watcher nor the caller may wait for that. The
// thread keeps the output alive until the card's thread has let go of it.
void closeInBackground(const std::shared_ptr<Output> &o)
{
    if (o->closing.exchange(true))
        return;
    detail::startThread("sl-close", [o] {
        std::lock_guard<std::mutex> lock(o->ctl);
        o->pulse.reset();
        if (!o->rt)
            return;
        tCurrent = o.get();
        if (o->opts.method == Method::Jack)
            detail::awaitDriverClose(*o->rt);
        try {
            if (o->rt->isStreamOpen())
                o->rt->closeStream();
            else
                detail::letDriverCloseReturn();
        } catch (const std::exception &) {
        }
        tCurrent = nullptr;
        o->rt.reset();
    });
}

// One pass of the watcher over every output; returns the events to deliver.
std::vector<DeviceEvent> inspect(const std::shared_ptr<Output> &op)
{
    Output &o = *op;
    std::vector<DeviceEvent> events;
    DeviceEventKind kind{};
    bool open = true;
    if (o.reported.load(std::memory_order_acquire) || !assess(o, kind, open))
        return events;
    o.failed.store(true, std::memory_order_release);
    o.reported.store(true, std::memory_order_release);
    if (open)
        closeInBackground(op); // a closed stream was closed by its driver, on the driver's thread
    const char *text = !open                      ? "the sound server closed the device"
                       : o.errorFlag.load(std::memory_order_acquire) ? o.errorText
                                                                     : "the device stopped taking data";
    events.push_back(eventOf(o, kind, text));
    return events;
}

void watchLoop()
{
    while (!reg().watcherStop.load(std::memory_order_acquire)) {
        {
            std::unique_lock<std::mutex> lock(reg().watchLock);
            // Woken by a driver error (rtError) or by an output's update thread that found its device
            // gone bad; the look every few seconds is only a safety net.
            reg().watchWake.wait_for(lock, std::chrono::seconds(5));
        }
        for (auto &o : reg().outputs.all())
            for (const DeviceEvent &ev : inspect(o))
                deliver(ev);
    }
}

void ensureWatcher()
{
    Registry &r = reg();
    std::lock_guard<std::mutex> lock(r.lock);
    if (r.watcherStarted)
        return;
    r.watcherStarted = true;
    detail::startThread("sl-devwatch", watchLoop, [] {
        reg().watcherStop.store(true, std::memory_order_release);
        reg().watchWake.notify_all();
    });
}

void shutdown(const std::shared_ptr<Output> &o)
{
    o->quit.store(true, std::memory_order_release);
    nudgeUpdater(*o);
    if (o->updater.joinable())
        o->updater.join();
    // A device that failed, or whose callback has gone quiet, may hang a close: never wait for it here.
    const std::int64_t quietMs = monotonicMs() - o->lastCallbackMs.load(std::memory_order_relaxed);
    const bool jackQuiet = o->opts.method == Method::Jack && quietMs > detail::kJackQuietMs;
    if (o->failed.load(std::memory_order_acquire) || jackQuiet || quietMs > std::max<std::int64_t>(500, o->bufferMs)) {
        closeInBackground(o); // also keeps the object alive for a driver thread still closing it
    } else {
        std::lock_guard<std::mutex> lock(o->ctl);
        o->pulse.reset();
        if (o->rt) {
            tCurrent = o.get();
            try {
                if (o->rt->isStreamRunning())
                    o->rt->abortStream();
                if (o->rt->isStreamOpen())
                    o->rt->closeStream();
            } catch (const std::exception &) {
            }
            tCurrent = nullptr;
            o->rt.reset();
        }
    }
    if (o->resampler) {
        mixerRemoveChannel(o->source);
        channelFree(o->resampler);
        o->resampler = 0;
    }
    deviceRelease(o->opts.method, o->opts.device);
}

// Opens and starts the card stream; on failure `error` says why (Init unless the driver knows better).
bool openCard(Output &o, std::uint32_t rate, unsigned int rtIndex, Error &error)
{
    error = Error::Init;
    if (o.opts.method == Method::Pulse) {
        detail::PulsePlayback::Callbacks cb = kPulseCallbacks;
        cb.user = &o;
        o.pulse = detail::PulsePlayback::open(o.entry.name, rate, o.devChannels, o.bufferMs, cb, error);
        return o.pulse != nullptr;
    }
    RtAudio::StreamParameters p;
    p.deviceId = rtIndex;
    p.nChannels = o.devChannels;
    p.firstChannel = 0;
    if (o.opts.method == Method::Jack) {
        int lo = o.opts.chan1, hi = o.opts.chan2;
        if (hi < 0 || lo < 0)
            lo = hi = std::max(lo, hi);
        else if (lo > hi)
            std::swap(lo, hi);
        p.firstChannel = unsigned(lo);
    }
    RtAudio::StreamOptions so;
    so.streamName = "Orvanta";
    unsigned int frames = std::clamp<unsigned int>(unsigned(std::uint64_t(rate) * o.bufferMs / 4000), 256, 4096);
    frames = std::bit_floor(frames);
    tCurrent = &o;
    try {
        o.rt->openStream(&p, nullptr, RTAUDIO_FLOAT32, rate, &frames, &cardCallback, &o, &so, &rtError);
        o.rt->startStream();
    } catch (const std::exception &) {
        tCurrent = nullptr;
        return false;
    }
    tCurrent = nullptr;
    return o.rt->isStreamOpen() && !o.errorFlag.load();
}

} // namespace

OutputHandle outputCreate(Handle source, const OutputOptions &options)
{
    ChannelInfo ci;
    if (!channelInfo(source, ci))
        return fail(Error::Handle, OutputHandle(0));
    if (!(ci.flags & StreamFlag::Decode) || ci.bytesPerSample != 4)
        return fail(Error::Format, OutputHandle(0));
    if (ci.channels < 1 || ci.channels > kMaxChannels)
        return fail(Error::Format, OutputHandle(0));
    if (options.rate != 0 && (options.rate < 1000 || options.rate > 384000))
        return fail(Error::Freq, OutputHandle(0));
    detail::ResolvedDevice dev;
    if (!detail::resolveDevice(options.method, options.device, false, dev))
        return 0;

    auto o = std::make_shared<Output>();
    o->opts = options;
    o->entry = dev.entry;
    o->source = source;
    o->pullFrom = source;
    o->srcChannels = ci.channels;
    o->bufferMs = options.bufferMs ? options.bufferMs : std::uint32_t(detail::configValue(Option::BufferLength));
    o->bufferMs = std::clamp<std::uint32_t>(o->bufferMs, 10, 5000);
    o->rate = options.rate ? options.rate : ci.rate;
    if (options.method == Method::Jack) {
        o->rate = dev.entry.mixRate ? dev.entry.mixRate : o->rate; // JACK runs at its server's rate
        const int c1 = options.chan1, c2 = options.chan2;
        if (c1 < 0 && c2 < 0)
            return fail(Error::IllegalParam, OutputHandle(0));
        if ((c1 >= 0 && std::uint32_t(c1) >= dev.entry.channels) || (c2 >= 0 && std::uint32_t(c2) >= dev.entry.channels))
            return fail(Error::IllegalParam, OutputHandle(0));
        const int lo = (c1 < 0 || c2 < 0) ? std::max(c1, c2) : std::min(c1, c2);
        const int hi = std::max(c1, c2);
        o->devChannels = std::uint32_t(hi - lo + 1);
        o->map[0] = c1 >= 0 ? c1 - lo : c2 - lo;
        o->map[1] = ci.channels > 1 ? (c2 >= 0 ? c2 - lo : -1) : -1;
        o->directLayout = ci.channels == o->devChannels && o->map[0] == 0 && (ci.channels == 1 || o->map[1] == 1);
    } else {
        o->devChannels = ci.channels;
    }
    o->scratch = std::make_unique<float[]>(std::size_t(kScratchFrames) * ci.channels);
    o->target = std::size_t(o->rate) * o->bufferMs / 1000 * ci.channels;
    o->ring = std::make_unique<detail::SampleRing>(o->target + std::size_t(o->rate) / 5 * ci.channels);

    if (o->rate != ci.rate) {
        o->resampler = mixerCreate(o->rate, ci.channels, StreamFlag::Decode | StreamFlag::Float | StreamFlag::MixerNonStop);
        if (!o->resampler || !mixerAddChannel(o->resampler, source)) {
            const Error e = lastError();
            if (o->resampler)
                channelFree(o->resampler);
            return fail(e, OutputHandle(0));
        }
        o->pullFrom = o->resampler;
    }

    if (options.method != Method::Pulse)
        o->rt = detail::makeRtAudio(options.method);
    deviceAcquire(options.method, options.device);
    const bool haveDriver = o->rt || options.method == Method::Pulse;
    Error openError = Error::Driver;
    if (!haveDriver || !openCard(*o, o->rate, dev.rtIndex, openError)) {
        shutdown(o);
        return fail(openError, OutputHandle(0));
    }
    ensureWatcher();
    o->handle = reg().outputs.add(o);
    if (!o->handle) {
        shutdown(o);
        return fail(Error::Memory, OutputHandle(0));
    }
    o->updater = std::thread(updateLoop, o.get());
    setError(Error::Ok);
    return o->handle;
}

bool outputFree(OutputHandle h)
{
    const std::shared_ptr<Output> o = reg().outputs.take(h);
    if (!o)
        return fail(Error::Handle, false);
    shutdown(o);
    setError(Error::Ok);
    return true;
}

bool outputPlay(OutputHandle h)
{
    auto o = find(h);
    if (!o)
        return fail(Error::Handle, false);
    if (o->failed.load())
        return fail(Error::Start, false);
    o->stopped.store(false);
    if (o->paused.exchange(false))
        o->playSinceMs.store(monotonicMs());
    nudgeUpdater(*o);
    setError(Error::Ok);
    return true;
}

bool outputPause(OutputHandle h)
{
    auto o = find(h);
    if (!o)
        return fail(Error::Handle, false);
    o->paused.store(true);
    setError(Error::Ok);
    return true;
}

bool outputStop(OutputHandle h)
{
    auto o = find(h);
    if (!o)
        return fail(Error::Handle, false);
    o->paused.store(true);
    o->stopped.store(true);
    o->resetRequest.store(true);
    nudgeUpdater(*o);
    setError(Error::Ok);
    return true;
}

bool outputReset(OutputHandle h)
{
    auto o = find(h);
    if (!o)
        return fail(Error::Handle, false);
    o->resetRequest.store(true);
    nudgeUpdater(*o);
    setError(Error::Ok);
    return true;
}

bool outputSetVolume(OutputHandle h, float volume)
{
    auto o = find(h);
    if (!o)
        return fail(Error::Handle, false);
    if (!(volume >= 0.0f) || volume > 16.0f)
        return fail(Error::IllegalParam, false);
    o->volumeBits.store(std::bit_cast<std::uint32_t>(volume));
    setError(Error::Ok);
    return true;
}

float outputVolume(OutputHandle h)
{
    auto o = find(h);
    if (!o)
        return fail(Error::Handle, -1.0f);
    setError(Error::Ok);
    return std::bit_cast<float>(o->volumeBits.load());
}

ChannelState outputState(OutputHandle h)
{
    auto o = find(h);
    if (!o)
        return fail(Error::Handle, ChannelState::Stopped);
    setError(Error::Ok);
    if (o->failed.load() || o->stopped.load())
        return ChannelState::Stopped;
    if (o->paused.load())
        return ChannelState::Paused;
    return o->ring->available() == 0 && !o->sourceEnded.load() ? ChannelState::Stalled : ChannelState::Playing;
}

bool outputStats(OutputHandle h, OutputStats &s)
{
    auto o = find(h);
    if (!o)
        return fail(Error::Handle, false);
    s.rate = o->rate;
    s.channels = o->srcChannels;
    s.framesPlayed = o->framesPlayed.load();
    s.underruns = o->underruns.load();
    s.deviceXruns = o->deviceXruns.load();
    s.bufferedMs = std::uint32_t(o->ring->available() / o->srcChannels * 1000 / o->rate);
    s.failed = o->failed.load();
    setError(Error::Ok);
    return true;
}

std::int64_t lastOutputRequestMs()
{
    return gLastRequest.load(std::memory_order_relaxed);
}

std::int64_t outputClockMs()
{
    return monotonicMs();
}

void detail::closeAllOutputs()
{
    for (const auto &o : reg().outputs.all())
        outputFree(o->handle);
}

void setDeviceEventHandler(std::function<void(const DeviceEvent &)> handler)
{
    std::lock_guard<std::mutex> lock(reg().handlerLock);
    reg().handler = std::move(handler);
}

} // namespace sl
