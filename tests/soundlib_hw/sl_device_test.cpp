// Sound-card outputs and inputs against real servers: PulseAudio with a null sink (recorded through its
// monitor) and JACK with its dummy driver.

#include "audio_server.h"

#include "platform/soundlib/soundlib.h"
#include "require_service.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace sl;
using namespace std::chrono_literals;

// Counts the sound library's JACK client opens and hands each on to JACK.
std::atomic<int> jackClientOpens{0};

extern "C" jack_client_t *jack_client_open(const char *name, jack_options_t options, jack_status_t *status, ...)
{
    jackClientOpens.fetch_add(1);
    using Open = jack_client_t *(*)(const char *, jack_options_t, jack_status_t *, ...);
    static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "jack_client_open"));
    if (options & JackServerName) {
        va_list ap;
        va_start(ap, status);
        const char *server = va_arg(ap, const char *);
        va_end(ap);
        return next(name, options, status, server);
    }
    return next(name, options, status);
}

namespace {

constexpr int kRate = 48000;

// A stereo sine generator (decode, float).
Handle toneStream(double hz, float amp, int rate = kRate)
{
    auto phase = std::make_shared<double>(0.0);
    return streamCreate(std::uint32_t(rate), 2, StreamFlag::Decode | StreamFlag::Float,
                        [phase, hz, amp, rate](void *buf, std::uint32_t bytes) {
                            auto *f = static_cast<float *>(buf);
                            const std::uint32_t frames = bytes / 8;
                            for (std::uint32_t i = 0; i < frames; ++i) {
                                f[2 * i] = f[2 * i + 1] = amp * float(std::sin(*phase));
                                *phase += 2 * M_PI * hz / rate;
                            }
                            *phase = std::fmod(*phase, 2 * M_PI);
                            return bytes;
                        });
}

// Collects device events from the watcher thread.
struct EventLog {
    std::mutex lock;
    std::vector<DeviceEvent> events;
    EventLog()
    {
        setDeviceEventHandler([this](const DeviceEvent &e) {
            std::lock_guard<std::mutex> l(lock);
            events.push_back(e);
        });
    }
    ~EventLog() { setDeviceEventHandler({}); }
    bool waitFor(OutputHandle out, std::chrono::milliseconds timeout, DeviceEvent *got = nullptr)
    {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard<std::mutex> l(lock);
                for (const auto &e : events)
                    if (e.output == out && e.kind != DeviceEventKind::RateChanged) {
                        if (got)
                            *got = e;
                        return true;
                    }
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
};

class PulseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORVANTA_REQUIRE_SERVICE(server.start(), "PulseAudio cannot start: " + server.error());
    }
    int find(bool input, const std::string &id) { return deviceFind(Method::Pulse, input, id, id); }
    int monitorIndex()
    {
        for (const auto &d : deviceList(Method::Pulse, true))
            if (d.loopback)
                return d.index;
        return -1;
    }
    sltest::PulseServer server;
};

// A new Pulse stream may take up to a second or so before the server takes data at its clock's pace.
void waitFlowing(OutputHandle out, std::uint32_t rate = kRate)
{
    OutputStats st;
    const auto until = std::chrono::steady_clock::now() + 8s;
    std::uint64_t start = 0;
    while (std::chrono::steady_clock::now() < until && outputStats(out, st)) {
        if (start == 0 && st.framesPlayed > 0)
            start = st.framesPlayed;
        if (start && st.framesPlayed > start + rate / 2)
            return;
        std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "the output did not start flowing";
}

// Skips the warm-up of the recording: the tone starts where the level first rises.
std::size_t toneStart(const std::vector<float> &s)
{
    for (std::size_t i = 0; i < s.size(); i += 2)
        if (std::fabs(s[i]) > 0.05f)
            return i / 2 + kRate / 10;
    return s.size() / 2;
}

} // namespace

TEST_F(PulseTest, ListsDevicesAndResolvesPseudoIds)
{
    ASSERT_TRUE(methodAvailable(Method::Pulse));
    const auto list = deviceList(Method::Pulse, false);
    ASSERT_EQ(lastError(), Error::Ok);
    int sinks = 0, monitors = 0;
    for (const auto &d : list) {
        EXPECT_EQ(d.index, &d - list.data());
        EXPECT_FALSE(d.name.empty());
        EXPECT_GT(d.mixRate, 0u);
        EXPECT_GT(d.channels, 0u);
        if (d.output) {
            ++sinks;
            EXPECT_TRUE(d.isDefault) << d.name;
            EXPECT_FALSE(d.loopback);
        }
        if (d.loopback) {
            ++monitors;
            EXPECT_TRUE(d.input);
        }
    }
    EXPECT_EQ(sinks, 1);
    EXPECT_EQ(monitors, 1);

    const int sink = deviceFind(Method::Pulse, false, ":auto", "");
    ASSERT_GE(sink, 0);
    EXPECT_TRUE(list[std::size_t(sink)].output);
    EXPECT_EQ(deviceFind(Method::Pulse, false, ":default", ""), sink);
    EXPECT_EQ(deviceFind(Method::Pulse, false, "", list[std::size_t(sink)].name), sink);
    EXPECT_EQ(deviceFind(Method::Pulse, false, "no such device", "nor this"), -1);
    // An output never resolves to the monitor, even by its name.
    EXPECT_EQ(deviceFind(Method::Pulse, false, "", list[std::size_t(monitorIndex())].name), -1);

    // ALSA: "No sound" is 0, the default (through the Pulse plug-in) 1; the pseudo-ids need no list.
    const auto alsa = deviceList(Method::Alsa, false);
    ASSERT_GE(alsa.size(), 1u);
    EXPECT_EQ(alsa[0].name, "No sound");
    EXPECT_EQ(deviceFind(Method::Alsa, false, ":decode", ""), 0);
    EXPECT_EQ(deviceFind(Method::Alsa, false, ":default", ""), 1);
    EXPECT_EQ(deviceFind(Method::Alsa, true, ":default", ""), 0);
}

// A known tone through each method that reaches the null sink, recorded from its monitor.
TEST_F(PulseTest, PlaysToneAtLevelAndFrequencyThroughEachMethod)
{
    struct Case {
        Method method;
        const char *id;
    };
    for (const Case c : {Case{Method::Pulse, ":auto"}, Case{Method::Alsa, ":default"}}) {
        SCOPED_TRACE(methodName(c.method));
        const int dev = deviceFind(c.method, false, c.id, "");
        if (c.method == Method::Alsa && (dev < 0 || deviceList(Method::Alsa, false).size() < 2)) {
            std::printf("ALSA has no default device here (libasound2-plugins missing?): skipped\n");
            continue;
        }
        ASSERT_GE(dev, 0);
        const Handle tone = toneStream(440.0, 0.5f);
        ASSERT_NE(tone, 0u);
        const OutputHandle out = outputCreate(tone, {c.method, dev, kRate, 500});
        ASSERT_NE(out, 0u) << errorName(lastError());
        EXPECT_EQ(outputState(out), ChannelState::Stopped);
        ASSERT_TRUE(outputPlay(out));
        waitFlowing(out);
        const auto rec = server.recordMonitor(1.2, kRate);
        ASSERT_GT(rec.size(), std::size_t(kRate)); // at least half a second of stereo
        const std::size_t from = toneStart(rec);
        EXPECT_NEAR(sltest::rms(rec, 0, from), 0.5 / std::sqrt(2.0), 0.03);
        EXPECT_NEAR(sltest::rms(rec, 1, from), 0.5 / std::sqrt(2.0), 0.03);
        EXPECT_NEAR(sltest::zeroCrossingHz(rec, 0, kRate, from), 440.0, 5.0);

        // The output volume halves the level.
        ASSERT_TRUE(outputSetVolume(out, 0.5f));
        std::this_thread::sleep_for(700ms); // what was buffered before the change plays out
        const auto soft = server.recordMonitor(0.8, kRate);
        EXPECT_NEAR(sltest::rms(soft, 0, kRate / 5), 0.25 / std::sqrt(2.0), 0.03);

        OutputStats st;
        ASSERT_TRUE(outputStats(out, st));
        // A feed that fails starves nearly every period; a test process starved for half a second on an
        // overloaded machine (seen on two shared cores under the sanitizers) may miss one or two.
        EXPECT_LE(st.underruns, 2u);
        EXPECT_GT(st.framesPlayed, std::uint64_t(kRate));
        EXPECT_EQ(outputState(out), ChannelState::Playing);
        EXPECT_GT(lastOutputRequestMs(), outputClockMs() - 1000);
        EXPECT_TRUE(outputFree(out));
        EXPECT_EQ(deviceUseCount(c.method, dev), 0);
        channelFree(tone);
    }
}

// A device chosen by its shown name plays there, and only there, whichever sink is the server's default.
TEST_F(PulseTest, PlaysOnTheChosenSinkOnly)
{
    ASSERT_TRUE(server.addNullSink("second", "Second"));
    const int second = find(false, "Second"), first = find(false, ":auto");
    ASSERT_GE(second, 0);
    ASSERT_NE(second, first);
    const Handle tone = toneStream(440.0, 0.5f);
    const OutputHandle out = outputCreate(tone, {Method::Pulse, second, kRate, 200});
    ASSERT_NE(out, 0u) << errorName(lastError());
    ASSERT_TRUE(outputPlay(out));
    waitFlowing(out);
    const auto there = server.recordMonitor(0.8, kRate, "second");
    EXPECT_NEAR(sltest::rms(there, 0, toneStart(there)), 0.5 / std::sqrt(2.0), 0.03);
    const auto elsewhere = server.recordMonitor(0.5, kRate);
    EXPECT_LT(sltest::rms(elsewhere, 0), 0.01);
    EXPECT_TRUE(outputFree(out));
    channelFree(tone);
}

// The sound server takes no more ahead than the output's own buffer: with its default two seconds it drew a
// 75 ms buffer dry in bursts, and the gaps it filled with silence slowed playback to about 57 % of real time.
TEST_F(PulseTest, ShortBufferKeepsTheFeedWithoutUnderruns)
{
    const int dev = deviceFind(Method::Pulse, false, ":auto", "");
    ASSERT_GE(dev, 0);
    const Handle tone = toneStream(440.0, 0.5f);
    const OutputHandle out = outputCreate(tone, {Method::Pulse, dev, kRate, 75});
    ASSERT_NE(out, 0u) << errorName(lastError());
    ASSERT_TRUE(outputPlay(out));
    waitFlowing(out);
    OutputStats st0{};
    ASSERT_TRUE(outputStats(out, st0));
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(2s);
    OutputStats st{};
    ASSERT_TRUE(outputStats(out, st));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // A burst-driven feed starves in most of the 2 s; a loaded machine (the whole suite on every core) may
    // make it miss a few periods.
    EXPECT_LE(st.underruns - st0.underruns, 5u);
    // The card takes about real time; a burst-driven card takes far more at first, then stalls.
    EXPECT_NEAR(double(st.framesPlayed - st0.framesPlayed) / (wall * kRate), 1.0, 0.15);
    EXPECT_TRUE(outputFree(out));
    channelFree(tone);
}

TEST_F(PulseTest, PauseStopAndBufferReset)
{
    const Handle tone = toneStream(1000.0, 0.5f);
    const OutputHandle out = outputCreate(tone, {Method::Pulse, find(false, ":auto"), kRate, 300});
    ASSERT_NE(out, 0u);
    ASSERT_TRUE(outputPlay(out));
    waitFlowing(out);
    ASSERT_TRUE(outputPause(out));
    EXPECT_EQ(outputState(out), ChannelState::Paused);
    std::this_thread::sleep_for(300ms); // the server's own buffer plays out
    const auto quiet = server.recordMonitor(0.5, kRate);
    EXPECT_LT(sltest::rms(quiet, 0), 0.01);
    OutputStats st;
    ASSERT_TRUE(outputStats(out, st));
    EXPECT_GE(st.bufferedMs, 250u); // the ring was kept full while paused
    const std::int64_t posPaused = channelPosition(tone);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(channelPosition(tone), posPaused); // and the source not pulled further

    ASSERT_TRUE(outputReset(out));
    ASSERT_TRUE(outputPlay(out));
    // The dropped buffer is pulled again from the source.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (channelPosition(tone) == posPaused && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    EXPECT_GT(channelPosition(tone), posPaused);
    ASSERT_TRUE(outputStop(out));
    EXPECT_EQ(outputState(out), ChannelState::Stopped);
    EXPECT_TRUE(outputFree(out));
    EXPECT_FALSE(outputFree(out));
    EXPECT_EQ(lastError(), Error::Handle);
    channelFree(tone);
}

// Two slots on one device: freeing one slot (its output and its device reference) leaves the other
// playing.
TEST_F(PulseTest, SharedDeviceSurvivesFreeingTheOtherSlot)
{
    const int dev = find(false, ":auto");
    const Handle a = toneStream(440.0, 0.3f), b = toneStream(440.0, 0.3f);
    ASSERT_TRUE(deviceAcquire(Method::Pulse, dev));
    ASSERT_TRUE(deviceAcquire(Method::Pulse, dev));
    const OutputHandle oa = outputCreate(a, {Method::Pulse, dev, kRate, 200});
    const OutputHandle ob = outputCreate(b, {Method::Pulse, dev, kRate, 200});
    ASSERT_NE(oa, 0u);
    ASSERT_NE(ob, 0u);
    EXPECT_EQ(deviceUseCount(Method::Pulse, dev), 4);
    ASSERT_TRUE(outputPlay(oa));
    ASSERT_TRUE(outputPlay(ob));
    waitFlowing(oa);
    waitFlowing(ob);

    ASSERT_TRUE(outputFree(oa));
    ASSERT_TRUE(deviceRelease(Method::Pulse, dev));
    EXPECT_EQ(deviceUseCount(Method::Pulse, dev), 2);
    std::this_thread::sleep_for(300ms);
    const auto rec = server.recordMonitor(0.8, kRate);
    EXPECT_NEAR(sltest::rms(rec, 0, kRate / 5), 0.3 / std::sqrt(2.0), 0.03);
    OutputStats st;
    ASSERT_TRUE(outputStats(ob, st));
    EXPECT_FALSE(st.failed);
    EXPECT_EQ(outputState(ob), ChannelState::Playing);

    ASSERT_TRUE(outputFree(ob));
    ASSERT_TRUE(deviceRelease(Method::Pulse, dev));
    EXPECT_EQ(deviceUseCount(Method::Pulse, dev), 0);
    EXPECT_FALSE(deviceRelease(Method::Pulse, dev)); // never below zero
    channelFree(a);
    channelFree(b);
}

TEST_F(PulseTest, ServerKilledDuringPlaybackReportsFailureWithoutBlocking)
{
    EventLog log;
    const Handle tone = toneStream(440.0, 0.5f);
    const OutputHandle out = outputCreate(tone, {Method::Pulse, find(false, ":auto"), kRate, 200});
    ASSERT_NE(out, 0u);
    ASSERT_TRUE(outputPlay(out));
    waitFlowing(out);
    server.kill();

    DeviceEvent ev;
    ASSERT_TRUE(log.waitFor(out, 6000ms, &ev)) << "no failure event after the server died";
    EXPECT_EQ(ev.method, Method::Pulse);
    EXPECT_FALSE(ev.deviceName.empty());
    OutputStats st;
    ASSERT_TRUE(outputStats(out, st));
    EXPECT_TRUE(st.failed);
    EXPECT_EQ(outputState(out), ChannelState::Stopped);
    EXPECT_FALSE(outputPlay(out));

    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(outputFree(out));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1000ms);
    // Without a server the method reports it and outputs fail cleanly.
    EXPECT_FALSE(methodAvailable(Method::Pulse));
    EXPECT_EQ(outputCreate(tone, {Method::Pulse, 0, kRate, 200}), 0u);
    EXPECT_NE(lastError(), Error::Ok);
    channelFree(tone);
}

// A server that stops answering leaves the card's write hanging: the stall is reported and freeing the
// output returns at once, while the hung stream is closed elsewhere.
TEST_F(PulseTest, StalledServerIsReportedAndFreeingDoesNotWait)
{
    EventLog log;
    const Handle tone = toneStream(440.0, 0.5f);
    const OutputHandle out = outputCreate(tone, {Method::Pulse, find(false, ":auto"), kRate, 200});
    ASSERT_NE(out, 0u);
    ASSERT_TRUE(outputPlay(out));
    waitFlowing(out);
    const std::int64_t before = lastOutputRequestMs();
    server.freeze();

    DeviceEvent ev;
    ASSERT_TRUE(log.waitFor(out, 8000ms, &ev)) << "no event for the stalled server";
    EXPECT_EQ(ev.kind, DeviceEventKind::Failed);
    // The source is no longer pulled: a watchdog sees the last pull age.
    EXPECT_LT(lastOutputRequestMs() - before, 1000);
    EXPECT_GT(outputClockMs() - lastOutputRequestMs(), 1000);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(outputFree(out));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);
    server.kill(); // lets the hung stream's close finish
    channelFree(tone);
}

TEST_F(PulseTest, RecordsToneFromTheMonitorAsAnInput)
{
    const Handle tone = toneStream(660.0, 0.4f);
    const OutputHandle out = outputCreate(tone, {Method::Pulse, find(false, ":auto"), kRate, 200});
    ASSERT_NE(out, 0u);
    ASSERT_TRUE(outputPlay(out));
    waitFlowing(out);

    const int mon = monitorIndex();
    ASSERT_GE(mon, 0);
    InputOptions io;
    io.method = Method::Pulse;
    io.device = mon;
    io.rate = kRate;
    const InputHandle in = inputCreate(io);
    ASSERT_NE(in, 0u) << errorName(lastError());
    InputFormat fmt;
    ASSERT_TRUE(inputFormat(in, fmt));
    EXPECT_EQ(fmt.rate, std::uint32_t(kRate));
    EXPECT_EQ(fmt.channels, 2u);
    const Handle s = inputAddStream(in, 0);
    ASSERT_NE(s, 0u);
    const auto until = std::chrono::steady_clock::now() + 8s;
    while (streamQueued(s) < std::int64_t(kRate) * 8 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    std::vector<float> rec(std::size_t(kRate) * 2);
    const std::int64_t got = channelGetData(s, rec.data(), std::uint32_t(rec.size() * sizeof(float)));
    ASSERT_GT(got, std::int64_t(kRate) * 4); // more than half a second
    rec.resize(std::size_t(got) / sizeof(float));
    const std::size_t from = toneStart(rec);
    EXPECT_NEAR(sltest::rms(rec, 0, from), 0.4 / std::sqrt(2.0), 0.03);
    EXPECT_NEAR(sltest::zeroCrossingHz(rec, 1, kRate, from), 660.0, 6.0);

    // Amplification applies to what is recorded from then on.
    ASSERT_TRUE(inputSetAmp(in, -6.0206f));
    std::this_thread::sleep_for(300ms);
    std::vector<float> drop(std::size_t(kRate) * 8);
    channelGetData(s, drop.data(), std::uint32_t(drop.size() * sizeof(float))); // what came before
    const auto until2 = std::chrono::steady_clock::now() + 8s;
    while (streamQueued(s) < std::int64_t(kRate) * 2 && std::chrono::steady_clock::now() < until2)
        std::this_thread::sleep_for(20ms);
    std::vector<float> soft(std::size_t(kRate) / 4 * 2);
    ASSERT_GT(channelGetData(s, soft.data(), std::uint32_t(soft.size() * sizeof(float))), 0);
    EXPECT_NEAR(sltest::rms(soft, 0), 0.2 / std::sqrt(2.0), 0.03);

    // A mono selection of channel 1 gives one channel.
    io.chan1 = 1;
    io.chan2 = -1;
    const InputHandle mono = inputCreate(io);
    ASSERT_NE(mono, 0u);
    ASSERT_TRUE(inputFormat(mono, fmt));
    EXPECT_EQ(fmt.channels, 1u);
    EXPECT_TRUE(inputFree(mono));

    EXPECT_TRUE(inputFree(in));
    // The stream ends once its queue is played.
    std::vector<float> rest(std::size_t(kRate) * 4);
    channelGetData(s, rest.data(), std::uint32_t(rest.size() * sizeof(float)));
    EXPECT_EQ(channelGetData(s, rest.data(), 64), -1);
    EXPECT_EQ(lastError(), Error::Ended);
    channelFree(s);
    outputFree(out);
    channelFree(tone);
}

// No server at all (as on CI machines without sound): lists, outputs and inputs fail cleanly.
TEST(NoDevice, EverythingFallsBackAndReportsIt)
{
    setenv("PULSE_SERVER", "unix:/nonexistent/orvanta/native", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_DEFAULT_SERVER", "orvanta-none", 1);
    EXPECT_TRUE(deviceList(Method::Pulse, false).empty());
    EXPECT_EQ(lastError(), Error::Driver);
    EXPECT_FALSE(methodAvailable(Method::Pulse));
    EXPECT_FALSE(methodAvailable(Method::Jack));
    // Without a server no JACK client is opened: the open attaches to JACK's shared store, and a client
    // killed inside it leaves the store locked, so that the next open (and the program's start) hangs.
    EXPECT_EQ(jackClientOpens.load(), 0);
    const auto alsa = deviceList(Method::Alsa, false);
    ASSERT_GE(alsa.size(), 1u);
    EXPECT_EQ(alsa[0].name, "No sound");

    const Handle tone = toneStream(440.0, 0.5f);
    EXPECT_EQ(outputCreate(tone, {Method::Pulse, 0, kRate, 200}), 0u);
    EXPECT_EQ(lastError(), Error::Driver);
    EXPECT_EQ(outputCreate(tone, {Method::Alsa, 0, kRate, 200}), 0u);
    EXPECT_EQ(lastError(), Error::Device);
    EXPECT_EQ(outputCreate(tone, {Method::Jack, 0, kRate, 200}), 0u);
    EXPECT_EQ(outputCreate(12345, {Method::Pulse, 0, kRate, 200}), 0u);
    EXPECT_EQ(lastError(), Error::Handle);
    InputOptions io;
    io.device = 0;
    EXPECT_EQ(inputCreate(io), 0u);
    EXPECT_EQ(deviceUseCount(Method::Pulse, 0), 0); // failed openings hold no reference
    channelFree(tone);
}

TEST(JackTest, PlaysChannelPairThroughTheDummyDriver)
{
    sltest::JackServer jack;
    ORVANTA_REQUIRE_SERVICE(jack.start(kRate), "JACK cannot start: " + jack.error());
    std::vector<DeviceEntry> list;
    int sys = -1;
    for (int i = 0; i < 50 && sys < 0; ++i) { // the server may still be registering its ports
        if (i > 0)
            std::this_thread::sleep_for(100ms);
        list = deviceList(Method::Jack, false);
        for (const auto &d : list)
            if (d.output && d.channels >= 2)
                sys = d.index;
    }
    ASSERT_GE(sys, 0) << list.size() << " JACK devices, error " << errorName(lastError());
    EXPECT_EQ(list[std::size_t(sys)].mixRate, std::uint32_t(kRate));
    const auto names = deviceChannelNames(Method::Jack, sys, false);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0].rfind("[0]: ", 0), 0u);

    // A 44.1 kHz source on the 48 kHz server is resampled; channels given as a pair.
    const Handle tone = toneStream(440.0, 0.5f, 44100);
    OutputOptions o{Method::Jack, sys, 0, 500, 1, 0};
    const OutputHandle out = outputCreate(tone, o);
    ASSERT_NE(out, 0u) << errorName(lastError());
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(outputPlay(out));
    std::this_thread::sleep_for(1500ms);
    OutputStats st;
    ASSERT_TRUE(outputStats(out, st));
    const double source = double(channelPosition(tone)) / 8 / 44100;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(st.rate, std::uint32_t(kRate));
    // The dummy driver runs on the clock; on a loaded machine it may fall behind, never run ahead.
    const double played = double(st.framesPlayed) / kRate;
    EXPECT_GT(played, 0.3 * elapsed);
    EXPECT_LT(played, elapsed + 0.1);
    EXPECT_EQ(st.underruns, 0u);
    // The source was pulled at its own rate: as far as the card played, plus at most the 500 ms buffer.
    EXPECT_GT(source, played - 0.05);
    EXPECT_LT(source, played + 0.6);

    EXPECT_TRUE(outputFree(out));
    EXPECT_EQ(deviceUseCount(Method::Jack, sys), 0);
    channelFree(tone);
    // The server is stopped only after its client left: a JACK client dropped by a dying server can
    // leave libc's locale lock held by a cancelled library thread, which hangs the process at exit.
}

namespace {

constexpr int kNoJack = 77;

// In a child process: plays on JACK, the server dies, the library shuts down and the process exits.
int jackDiesChild()
{
    sltest::JackServer jack;
    if (!jack.start(kRate))
        return kNoJack;
    int sys = -1;
    for (int i = 0; i < 50 && sys < 0; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(100ms);
        for (const auto &d : deviceList(Method::Jack, false))
            if (d.output && d.channels >= 2)
                sys = d.index;
    }
    if (sys < 0) {
        std::fprintf(stderr, "no JACK output device listed\n");
        return 2;
    }
    const Handle tone = toneStream(440.0, 0.5f);
    // A starved JACK server may time its new client out: that is not what this test is about.
    OutputHandle out = 0;
    for (int attempt = 0; attempt < 3 && !out; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(500ms);
        out = outputCreate(tone, OutputOptions{Method::Jack, sys, 0, 200, 0, 1});
    }
    if (!out || !outputPlay(out)) {
        std::fprintf(stderr, "the JACK output did not open: %s\n", errorName(lastError()));
        return 2;
    }
    std::this_thread::sleep_for(300ms);
    jack.kill();
    std::this_thread::sleep_for(300ms);
    const bool joined = libraryShutdown(3000);
    return joined ? 0 : 3;
}

} // namespace

// JACK dies while a device is open: the library's shutdown joins every thread it started (the device
// watcher and the closing thread included) within its bound and the program exits. Run in a child
// process, so that a hang fails this test instead of holding the suite.
TEST(JackTest, ProgramExitsInItsBoundAfterTheServerDied)
{
    // The process must end: quick_exit, because the exit handlers of other libraries (p11-kit's freelocale)
    // can block forever on the C library's locale lock that a client thread of the JACK library held when
    // the server killed it (seen under load); the program's exit watchdog covers that case.
    if (qEnvironmentVariableIsSet("SL_JACK_DIES_CHILD"))
        std::quick_exit(jackDiesChild());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SL_JACK_DIES_CHILD", "1");
    // RtAudio's closer thread can cancel the JACK library's thread while that one still reports the drop,
    // which aborts the process now and then; that race is inside the libraries, so one abort is retried.
    // A hang or a shutdown over its bound is ours and fails at once.
    for (int attempt = 0;; ++attempt) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        const auto t0 = std::chrono::steady_clock::now();
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=JackTest.ProgramExitsInItsBoundAfterTheServerDied"});
        ASSERT_TRUE(child.waitForStarted());
        const bool ended = child.waitForFinished(30000);
        if (!ended)
            child.kill();
        ASSERT_TRUE(ended) << "the program did not exit after the JACK server died";
        if (child.exitStatus() == QProcess::CrashExit && attempt == 0)
            continue;
        ORVANTA_REQUIRE_SERVICE(child.exitCode() != kNoJack, "JACK cannot start");
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << "3: threads still ran after the shutdown's bound";
        // JACK's own start-up takes most of this; the shutdown is bounded by 3 s.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 25.0);
        break;
    }
}
