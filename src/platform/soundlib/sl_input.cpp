/*
 * Records from a sound-card input and fans the audio out to streams. The RtAudio callback copies
 * one or two chosen card channels into a one-second SampleRing. A drainer thread wakes every
 * kDrainMs, empties the ring and ramps the amplification. It then hands each block to the feeds in
 * the order they were added: push feeds queue it through a drift compensator, and dummy feeds
 * process it in place. inputCreate takes the device reference, opens and starts the card stream,
 * registers the input and starts the drainer last. closeInput joins the drainer before closing the
 * card and releases the reference.
 */
#include "platform/soundlib/sl_input.h"

#include "platform/soundlib/sl_driver_close.h"

#include "platform/soundlib/sl_channel.h"
#include "platform/soundlib/sl_config_impl.h"
#include "platform/soundlib/sl_core.h"
#include "platform/soundlib/sl_drift.h"
#include "platform/soundlib/sl_gain.h"
#include "platform/soundlib/sl_hw_impl.h"
#include "platform/soundlib/sl_registry.h"
#include "platform/soundlib/sl_ring.h"
#include "platform/soundlib/sl_stream.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace sl {

using detail::fail;
using detail::setError;

namespace {

constexpr std::uint32_t kDrainMs = 10;


// Shared by three sides: the card callback uses ring, map, channels and lastCallbackMs; the
// drainer uses ring, ampBits and streams; control calls use the rest.
struct Input {
    InputHandle handle = 0;
    InputOptions opts;
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;     // of the recorded data and of every push stream
    std::uint32_t devChannels = 0;  // of the card stream
    int map[2] = {0, 1};            // card channel recorded as channel 0 and 1
    std::unique_ptr<RtAudio> rt;
    std::unique_ptr<detail::SampleRing> ring;
    std::thread drainer;
    std::atomic<bool> quit{false};
    // The amplification in dB, stored as the bit pattern of a float so it can live in an atomic
    // integer; it starts at 0 dB.
    std::atomic<std::uint32_t> ampBits{std::bit_cast<std::uint32_t>(0.0f)};
    // Counts callbacks that found the ring full.
    std::atomic<std::uint64_t> overflows{0};
    // Time of the latest callback, checked on close to decide whether a JACK stream went quiet.
    std::atomic<std::int64_t> lastCallbackMs{0};
    std::mutex streamsLock; // control side and drainer; never the card's callback
    // A push feed queues each block, held near its latency target for clock drift; a dummy feed runs the
    // block in place through its DSPs and effects, and the changed block is what the feeds after it receive.
    struct Feed {
        Handle stream;
        // Given the current queue length, produces the frames to queue for each block.
        detail::DriftCompensator drift;
        bool dummy = false;
        bool primed = false; // starts with its target of silence, so the latency is there from the start
    };
    std::vector<Feed> streams; // in the order they were added
};

detail::HandleRegistry<Input> &inputs()
{
    // Allocated once and never deleted, so it stays usable during static destruction.
    static auto *r = new detail::HandleRegistry<Input>;
    return *r;
}

std::shared_ptr<Input> find(InputHandle h)
{
    return inputs().find(h);
}

// Runs on the card's thread and takes no lock: it writes only the ring and atomics. Returning 0
// keeps the RtAudio stream running.
int cardCallback(void *, void *inBuf, unsigned int frames, double, RtAudioStreamStatus, void *user)
{
    auto *in = static_cast<Input *>(user);
    in->lastCallbackMs.store(detail::monotonicMs(), std::memory_order_relaxed);
    const auto *src = static_cast<const float *>(inBuf);
    // A null buffer records nothing but still updates lastCallbackMs.
    if (!src)
        return 0;
    float frame[2];
    for (unsigned int f = 0; f < frames; ++f) {
        const float *s = src + std::size_t(f) * in->devChannels;
        frame[0] = s[in->map[0]];
        // Channel 1 is a copy of the left with leftOnBoth, otherwise the second mapped card
        // channel, or the first again when there is none. With one recorded channel, write takes
        // only frame[0].
        frame[1] = in->opts.leftOnBoth ? frame[0] : s[in->map[1] < 0 ? in->map[0] : in->map[1]];
        if (in->ring->write(frame, in->channels) < in->channels) {
            in->overflows.fetch_add(1, std::memory_order_relaxed);
            break; // the drainer is behind: this block's rest is lost, counted
        }
    }
    return 0;
}

void drainLoop(Input *in)
{
    pthread_setname_np(pthread_self(), "sl-input");
    // One second, the ring's size, so a single pass can take everything the ring holds.
    std::vector<float> block(std::size_t(in->rate) * in->channels); // up to 1 s per pass
    std::vector<float> resampled;
    GainRamp amp(1.0f);
    const std::uint32_t rampFrames = gainRampFrames(in->rate);
    while (!in->quit.load(std::memory_order_acquire)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kDrainMs));
        const std::size_t n = in->ring->read(block.data(), block.size() / in->channels * in->channels);
        if (n == 0)
            continue;
        const std::uint32_t frames = std::uint32_t(n / in->channels);
        // Clamped again on read. The ramp to the new gain takes rate/200 frames; +6 dB gives a
        // factor of about 2.0.
        const float dB = std::clamp(std::bit_cast<float>(in->ampBits.load()), -50.0f, 50.0f);
        amp.setTarget(std::pow(10.0f, dB / 20.0f), rampFrames);
        if (!amp.unity())
            amp.apply(block.data(), frames, in->channels);
        // The lock is taken after amplification and held for the whole fan-out, so adding or
        // removing a feed waits at most one pass.
        std::lock_guard<std::mutex> lock(in->streamsLock);
        const auto bytes = std::uint32_t(n * sizeof(float));
        for (auto it = in->streams.begin(); it != in->streams.end();) {
            if (it->dummy) {
                // The dummy stream processes the block in place, so later feeds receive the
                // changed audio. Error::Handle means its consumer freed it.
                if (channelGetData(it->stream, block.data(), bytes) < 0
                    && lastError() == Error::Handle) {
                    it = in->streams.erase(it); // freed by its consumer
                    continue;
                }
                ++it;
                continue;
            }
            const std::int64_t queued = streamQueued(it->stream);
            // A freed push stream is dropped without being ended.
            if (queued < 0 && lastError() == Error::Handle) {
                it = in->streams.erase(it); // freed by its consumer
                continue;
            }
            std::int64_t queuedFrames = queued / std::int64_t(sizeof(float) * in->channels);
            // A consumer that stopped pulling: past the limit the newest blocks wait out, and what is
            // queued stays (it used to be emptied).
            if (queued > kInputQueueLimit) {
                ++it;
                continue;
            }
            if (!it->primed) {
                it->primed = true;
                // A feed's first block is preceded by its target of silence, counted into
                // queuedFrames; 20 ms at 48000 Hz is 960 frames.
                resampled.assign(std::size_t(it->drift.target()) * in->channels, 0.0f);
                streamPutData(it->stream, resampled.data(), std::uint32_t(resampled.size() * sizeof(float)));
                queuedFrames += it->drift.target();
            }
            const std::uint32_t out = it->drift.process(block.data(), frames, queuedFrames, resampled);
            // Queues the compensator's out frames, not the input frame count.
            streamPutData(it->stream, resampled.data(), std::uint32_t(out * in->channels * sizeof(float)));
            ++it;
        }
    }
}

void closeInput(Input &in)
{
    // The drainer is joined before the card closes, so afterwards only the callback can still
    // touch the ring.
    in.quit.store(true, std::memory_order_release);
    if (in.drainer.joinable())
        in.drainer.join();
    if (in.rt) {
        // A JACK stream whose callback has been silent longer than kJackQuietMs is closed between
        // awaitDriverClose and letDriverCloseReturn.
        const bool jackQuiet = in.opts.method == Method::Jack
                               && detail::monotonicMs() - in.lastCallbackMs.load(std::memory_order_relaxed) > detail::kJackQuietMs;
        const bool byDriver = jackQuiet && detail::awaitDriverClose(*in.rt);
        // Exceptions are swallowed so teardown still ends the feeds and releases the device.
        try {
            if (in.rt->isStreamRunning())
                in.rt->abortStream();
            if (in.rt->isStreamOpen())
                in.rt->closeStream();
        } catch (const std::exception &) {
        }
        if (byDriver)
            detail::letDriverCloseReturn();
        in.rt.reset();
    }
    std::lock_guard<std::mutex> lock(in.streamsLock);
    // Push feeds get an end mark and finish once their queue plays; dummy feeds are simply
    // dropped.
    for (const auto &f : in.streams)
        if (!f.dummy)
            streamPutData(f.stream, nullptr, 0, true); // ends once its queue is played
    in.streams.clear();
    // Balances the deviceAcquire in inputCreate, which every failure path after it reaches through
    // closeInput.
    deviceRelease(in.opts.method, in.opts.device);
}

} // namespace

InputHandle inputCreate(const InputOptions &options)
{
    detail::ResolvedDevice dev;
    if (!detail::resolveDevice(options.method, options.device, true, dev))
        return 0;
    int c1 = options.chan1, c2 = options.chan2;
    // chan1 is required. A chan2 that is negative or equal to chan1 means a single channel.
    if (c1 < 0)
        return fail(Error::IllegalParam, InputHandle(0));
    if (c2 == c1)
        c2 = -1;
    if (std::uint32_t(c1) >= dev.entry.channels || (c2 >= 0 && std::uint32_t(c2) >= dev.entry.channels))
        return fail(Error::IllegalParam, InputHandle(0));
    // A rate of 0 takes the device's own rate, or 48000 when it has none. JACK always uses the
    // device rate when one is known.
    if (options.rate != 0 && (options.rate < 1000 || options.rate > 384000))
        return fail(Error::Freq, InputHandle(0));

    auto in = std::make_shared<Input>();
    in->opts = options;
    // JACK connects from any port; the other servers only open channels from the first one on.
    const int lo = options.method != Method::Jack ? 0 : (c2 < 0 ? c1 : std::min(c1, c2));
    const int hi = std::max(c1, c2);
    in->devChannels = std::uint32_t(hi - lo + 1);
    in->map[0] = c1 - lo;
    in->map[1] = c2 < 0 ? -1 : c2 - lo;
    in->channels = (c2 >= 0 || options.leftOnBoth) ? 2 : 1;
    in->rate = options.rate ? options.rate : (dev.entry.mixRate ? dev.entry.mixRate : 48000);
    if (options.method == Method::Jack && dev.entry.mixRate)
        in->rate = dev.entry.mixRate;
    in->ring = std::make_unique<detail::SampleRing>(std::size_t(in->rate) * in->channels); // 1 s
    in->rt = detail::makeRtAudio(options.method);
    // Taken before any failure below, because each of those goes through closeInput, which
    // releases it.
    deviceAcquire(options.method, options.device);
    if (!in->rt) {
        closeInput(*in);
        return fail(Error::Driver, InputHandle(0));
    }
    RtAudio::StreamParameters p;
    p.deviceId = dev.rtIndex;
    p.nChannels = in->devChannels;
    p.firstChannel = unsigned(lo);
    RtAudio::StreamOptions so;
    so.streamName = "Orvanta input";
    // RtAudio may change this to the buffer size the driver grants.
    unsigned int frames = 512;
    try {
        // The callback gets the raw Input pointer; closeInput closes the stream while its caller
        // still holds the shared_ptr.
        in->rt->openStream(nullptr, &p, RTAUDIO_FLOAT32, in->rate, &frames, &cardCallback, in.get(), &so);
        in->rt->startStream();
    } catch (const std::exception &) {
        closeInput(*in);
        return fail(Error::Init, InputHandle(0));
    }
    // Registered only after the stream started; a zero handle means registration failed.
    in->handle = inputs().add(in);
    if (!in->handle) {
        closeInput(*in);
        return fail(Error::Memory, InputHandle(0));
    }
    // Started last, so every earlier closeInput finds no thread to join.
    in->drainer = std::thread(drainLoop, in.get());
    setError(Error::Ok);
    return in->handle;
}

bool inputFree(InputHandle h)
{
    // An unknown handle fails with Error::Handle; the closing happens here, on the returned input.
    const std::shared_ptr<Input> in = inputs().take(h);
    if (!in)
        return fail(Error::Handle, false);
    closeInput(*in);
    setError(Error::Ok);
    return true;
}

void detail::closeAllInputs()
{
    // Each input goes through inputFree, the same path a caller takes.
    for (const auto &in : inputs().all())
        inputFree(in->handle);
}

namespace {

Handle addConsumer(InputHandle h, std::uint32_t flags, bool dummy)
{
    auto in = find(h);
    if (!in)
        return fail(Error::Handle, Handle(0));
    // Consumers always decode and take float samples, matching the recorded blocks.
    flags |= StreamFlag::Decode | StreamFlag::Float;
    const Handle s = dummy ? streamCreateDummy(in->rate, in->channels, flags)
                           : streamCreatePush(in->rate, in->channels, flags);
    if (!s)
        return 0;
    // Target frames = rate × InputLatency ms / 1000, read once per feed: 48000 Hz and 40 ms give
    // 1920 frames.
    const auto latencyMs = std::uint32_t(detail::configValue(Option::InputLatency));
    std::lock_guard<std::mutex> lock(in->streamsLock);
    // Appended under the lock, so the drainer sees the feed from its next pass, after every older
    // feed.
    in->streams.push_back({s, detail::DriftCompensator(in->channels, in->rate * latencyMs / 1000), dummy});
    setError(Error::Ok);
    return s;
}

} // namespace

Handle inputAddStream(InputHandle h, std::uint32_t flags)
{
    return addConsumer(h, flags, false);
}

Handle inputAddDummyStream(InputHandle h, std::uint32_t flags)
{
    return addConsumer(h, flags, true);
}

// Drops the feed only; the stream itself is neither ended nor freed.
bool inputRemoveStream(InputHandle h, Handle stream)
{
    auto in = find(h);
    if (!in)
        return fail(Error::Handle, false);
    std::lock_guard<std::mutex> lock(in->streamsLock);
    auto it = std::find_if(in->streams.begin(), in->streams.end(), [&](const auto &f) { return f.stream == stream; });
    if (it == in->streams.end())
        return fail(Error::Handle, false);
    in->streams.erase(it);
    setError(Error::Ok);
    return true;
}

bool inputSetAmp(InputHandle h, float dB)
{
    auto in = find(h);
    if (!in)
        return fail(Error::Handle, false);
    // NaN and infinities are refused; finite values are clamped to ±50 dB.
    if (!std::isfinite(dB))
        return fail(Error::IllegalParam, false);
    in->ampBits.store(std::bit_cast<std::uint32_t>(std::clamp(dB, -50.0f, 50.0f)));
    setError(Error::Ok);
    return true;
}

bool inputFormat(InputHandle h, InputFormat &format)
{
    auto in = find(h);
    if (!in)
        return fail(Error::Handle, false);
    format.rate = in->rate;
    format.channels = in->channels;
    setError(Error::Ok);
    return true;
}

} // namespace sl
