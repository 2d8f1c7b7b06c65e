// The device object on ":decode": the mixer graph is pulled by the test itself.

#include "audio_test_util.h"

#include "audio/device/audio_device.h"
#include "audio/device/audio_startup.h"
#include "audio/device/mz_input.h"
#include "audio/device/stream_read_timer.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/startup_log.h"
#include "platform/soundlib/soundlib.h"
#include "test_env.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace audiotest;

namespace {

// Pulls frames stereo float frames (two floats per frame) from a decode channel and expects the
// full byte count back. For example, 9600 frames are 19200 floats, which is 76800 bytes.
std::vector<float> pull(sl::Handle ch, std::size_t frames)
{
    std::vector<float> buf(frames * 2);
    const auto got = sl::channelGetData(ch, buf.data(), std::uint32_t(buf.size() * sizeof(float)));
    EXPECT_EQ(got, std::int64_t(buf.size() * sizeof(float)));
    return buf;
}

// Holds the settings, the collected error texts and the engine for one test. build() runs
// InitInputs, InitMixer and then InitMainOutputs(-1) for every slot; later calls pass a single
// slot index to reopen only that slot.
struct Graph {
    std::unique_ptr<TSystemIni> ini = decodeIni();
    TPlayerIni player;
    QStringList errors;
    std::unique_ptr<TAudio> audio;
    void build()
    {
        // The error callback captures this, so a Graph must stay in place once built.
        audio = std::make_unique<TAudio>(ini.get(), [this](const QString &e) { errors << e; }, &player);
        audio->InitInputs();
        audio->InitMixer();
        audio->InitMainOutputs(-1);
    }
};

} // namespace

TEST(AudioDevice, DecodeGraphCarriesMusicAndMicrophoneToTheMainMixer)
{
    struct Case {
        bool micLocalMute;
        float expectMic;
    };
    // MicLocalMute is read when the graph is built, so each case gets its own Graph. With the mute
    // on, the right side carries no microphone at all.
    for (const Case c : {Case{false, 0.25f}, Case{true, 0.0f}}) {
        SCOPED_TRACE(c.micLocalMute);
        Graph g;
        g.ini->MicLocalMute = c.micLocalMute;
        g.build();
        TAudio &a = *g.audio;
        // Every slot is ":decode": nothing opened and no error.
        const TSplitterArray outs = a.Outputs();
        ASSERT_EQ(outs.size(), TSystemIni::kOutputSlots);
        for (const TSplitter &s : outs) {
            EXPECT_EQ(s.Handle, 0u);
            EXPECT_EQ(s.InitResult, 0);
        }
        // Music left only, microphone right only: each reaches the main mix on its own side.
        const sl::Handle music = toneStream(440, 0.5f);
        const sl::Handle mic = toneStream(660, 0.25f);
        ASSERT_TRUE(sl::mixerAddChannel(a.MusicMixer(), music));
        ASSERT_TRUE(sl::channelSetAttribute(music, sl::Attribute::Pan, -1.0f));
        ASSERT_TRUE(sl::mixerAddChannel(a.MicMixer(), mic));
        ASSERT_TRUE(sl::channelSetAttribute(mic, sl::Attribute::Pan, 1.0f));
        // The 5 ms sleep lets the clock move, so a later output-request tick shows that the main
        // DSP ran for the pulled block.
        const qint64 before = TAudio::GetLastOutputRequestTick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto mix = pull(a.MainMixer(), 9600);
        EXPECT_GT(TAudio::GetLastOutputRequestTick(), before) << "the main DSP did not see the block";
        EXPECT_NEAR(peak(mix.data(), 9600, 0, 2400), 0.5f, 0.05f);
        EXPECT_NEAR(peak(mix.data(), 9600, 1, 2400), c.expectMic, 0.05f);
    }
}

// The halving chain always turns the 0.8 music on the left into 0.4. The microphone on the right
// stays 0.8 when the chain runs on the music alone, and drops to 0.4 when it runs on the whole
// mix.
TEST(AudioDevice, MainDspChainRunsOnTheMusicOrTheWholeMix)
{
    for (const bool separate : {true, false}) {
        SCOPED_TRACE(separate);
        Graph g;
        g.ini->SeparateMicAndMusicDSP = separate;
        g.build();
        TAudio &a = *g.audio;
        // A chain that halves everything it sees.
        ASSERT_NE(sl::channelSetDsp(
                      a.MainMixerDSPChan(),
                      [](sl::Handle, sl::Handle, float *s, std::uint32_t frames, std::uint32_t ch) {
                          for (std::uint32_t i = 0; i < frames * ch; ++i)
                              s[i] *= 0.5f;
                      },
                      0),
                  0u);
        const sl::Handle music = toneStream(440, 0.8f);
        const sl::Handle mic = toneStream(660, 0.8f);
        sl::mixerAddChannel(a.MusicMixer(), music);
        sl::channelSetAttribute(music, sl::Attribute::Pan, -1.0f);
        sl::mixerAddChannel(a.MicMixer(), mic);
        sl::channelSetAttribute(mic, sl::Attribute::Pan, 1.0f);
        const auto mix = pull(a.MainMixer(), 9600);
        EXPECT_NEAR(peak(mix.data(), 9600, 0, 2400), 0.4f, 0.05f);
        EXPECT_NEAR(peak(mix.data(), 9600, 1, 2400), separate ? 0.8f : 0.4f, 0.05f);
    }
}

// A 1000 Hz low-pass almost silences a 7919 Hz tone.
TEST(AudioDevice, LowAndHighPassFiltersFollowThePlayerSettings)
{
    Graph g;
    g.player.UseLPF = true;
    g.player.LPFCutOffFreq = 1000;
    g.build();
    TAudio &a = *g.audio;
    const sl::Handle high = toneStream(7919, 0.5f);
    sl::mixerAddChannel(a.MusicMixer(), high);
    auto mix = pull(a.MainMixer(), 9600);
    EXPECT_LT(peak(mix.data(), 9600, 0, 4800), 0.05f);

    // Off again: the tone passes; a high-pass at 0 Hz is clamped into a stable filter that passes it too.
    g.player.UseLPF = false;
    g.player.UseHPF = true;
    g.player.HPFCutOffFreq = 0;
    a.AddLPF();
    a.AddHPF();
    mix = pull(a.MainMixer(), 9600);
    EXPECT_NEAR(peak(mix.data(), 9600, 0, 4800), 0.5f, 0.05f);

    // A high-pass at 2 kHz removes a 100 Hz hum.
    g.player.HPFCutOffFreq = 2000;
    a.AddHPF();
    // The high tone is freed before the hum is added, so only the 100 Hz hum reaches the
    // high-pass. Twice as many frames are pulled for the lower tone.
    sl::channelFree(high);
    const sl::Handle hum = toneStream(100, 0.5f);
    sl::mixerAddChannel(a.MusicMixer(), hum);
    mix = pull(a.MainMixer(), 19200);
    EXPECT_LT(peak(mix.data(), 19200, 0, 9600), 0.05f);
}

// Slot 4 names an unknown device and fails with the device error. Reopening slot 1 alone keeps
// both set volumes and leaves slot 4's error as it was. Slot names: 0 is "Main", 6 is "Aux2", and
// slot 9 gets the generic "Device 9".
TEST(AudioDevice, SlotsReopenSinglyAndKeepTheirVolume)
{
    Graph g;
    g.ini->OutputDevice->Items(3)->DevType = TSoundDevice::odRegular;
    g.ini->OutputDevice->Items(4)->DeviceID = QStringLiteral("no such device");
    g.build();
    TAudio &a = *g.audio;
    a.SetVolume(1, 40);
    a.SetVolume(4, 70);
    // An unknown plain device fails with "bad device"; the others open (as no-sound) without error.
    EXPECT_EQ(a.Outputs()[4].InitResult, int(sl::Error::Device));
    a.InitMainOutputs(1);
    const TSplitterArray outs = a.Outputs();
    EXPECT_EQ(outs[1].Volume, 40);
    EXPECT_EQ(outs[4].Volume, 70);
    EXPECT_EQ(outs[4].InitResult, int(sl::Error::Device));
    EXPECT_EQ(OutputSlotName(0), QStringLiteral("Main"));
    EXPECT_EQ(OutputSlotName(6), QStringLiteral("Aux2"));
    EXPECT_EQ(OutputSlotName(9), QStringLiteral("Device 9"));
    EXPECT_TRUE(g.errors.isEmpty()) << g.errors.join(QLatin1Char('\n')).toStdString();
}

TEST(AudioDevice, InputListsAndSharedSources)
{
    Graph g;
    g.build();
    TAudio &a = *g.audio;
    EXPECT_NE(a.GetMic(0), nullptr);
    EXPECT_EQ(a.GetMic(3), nullptr);
    a.FreeMic(5);
    EXPECT_NE(a.GetLine(2), nullptr);
    EXPECT_EQ(a.GetLineInput(2), a.GetLine(2));
    // All four entries are alike (unset): one shared source; a changed entry gets its own.
    EXPECT_EQ(orvanta::inputSourceCount(), 1);
    EXPECT_EQ(a.GetMic(0)->Input(), a.GetLine(0)->Input());
    g.ini->Inputs->Items(3)->Chan1 = 5;
    a.InitLine(2, 3);
    EXPECT_EQ(orvanta::inputSourceCount(), 2);
    a.GetMic(0)->SetAmp(6);
    EXPECT_EQ(a.GetLine(1)->Input()->Amp(), 6);
    // An unset device cannot record: 0 and the error text, never an exception.
    QStringList inputErrors;
    TMzInput::SetErrorReportCallback([&inputErrors](const QString &e) { inputErrors << e; });
    EXPECT_EQ(a.GetMic(0)->CreateChan(sl::StreamFlag::Decode), 0u);
    ASSERT_EQ(inputErrors.size(), 1);
    EXPECT_TRUE(inputErrors[0].startsWith(QStringLiteral("Input: Input device error: No input device selected")))
        << inputErrors[0].toStdString();
    a.FreeMic(0);
    EXPECT_EQ(a.GetMic(0), nullptr);
}

// Without a real device the stream read timer pumps the main mixer. It reads 8 bytes a frame (two
// channels of 4-byte floats), so seconds played are bytes consumed divided by kDeviceRate*8. The
// shared frame counter shows that the tone inside the music mixer advanced at the same pace.
TEST(AudioDevice, PumpAdvancesTheMusicMixerInRealTime)
{
    const QString log = orvanta::test::makeScratchDir(QStringLiteral("startlog")) + QStringLiteral("/startuplog.txt");
    orvanta::resetStartupLog(log);
    auto ini = decodeIni();
    auto frames = std::make_shared<std::atomic<std::int64_t>>(0);
    sl::Handle tone = 0;
    auto audio = CreateAudioEngine(ini.get(), nullptr, [&](TAudio &a) {
        tone = toneStream(440, 0.5f, frames);
        sl::mixerAddChannel(a.MusicMixer(), tone);
    });
    ASSERT_NE(StreamReadTimer(), nullptr) << "no real device on Main or Monitor: the pump must run";
    EXPECT_EQ(StreamReadTimer()->BytesPerSec(), kDeviceRate * 8);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double played = double(StreamReadTimer()->BytesConsumed()) / (kDeviceRate * 8);
    // Real-time pace: within a block or two of the clock, never running ahead by more than one block.
    EXPECT_NEAR(played, elapsed, 0.25);
    EXPECT_LE(played, elapsed + 0.2);
    const auto t1 = std::chrono::steady_clock::now();
    StopStreamReadTimer();
    // Stopping the pump must return within 1100 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - t1, std::chrono::milliseconds(1100));
    // The music mixer (and so the engines in it) advanced with the main mixer.
    EXPECT_NEAR(double(frames->load()) / kDeviceRate, played, 0.25);
    audio.reset();

    CloseStartupLog();
    // The startup log records each init stage in this order. Writes after CloseStartupLog no
    // longer reach the file.
    EXPECT_EQ(startupLogTexts(log), (QStringList{"Init P audio", "Init P input", "Init P audio mixer", "Init P stream reader",
                                  "Init P playback", "Audio Init done", "Loading plugins", "Done loading plugins"}));
    WriteStartupLog(QStringLiteral("after close"));
    EXPECT_FALSE(startupLogTexts(log).contains(QStringLiteral("after close")));
}

// The user agent saved in system.ini is passed to the sound library through the callback given to
// InitSettingsUnit. Afterwards it is set back to "Orvanta", so later tests do not inherit the
// station's text.
TEST(AudioStartup, StationUserAgentReachesTheSoundLibrary)
{
    const QString prog = orvanta::test::makeScratchDir(QStringLiteral("useragent")) + QLatin1Char('/');
    TSystemIni stored;
    stored.StreamUserAgent = QStringLiteral("Station Radio/2.1");
    ASSERT_TRUE(stored.Save(prog + QStringLiteral("system.ini")));
    orvanta::InitSettingsUnit(prog, &SetSoundLibUserAgent);
    EXPECT_EQ(sl::configText(sl::TextOption::UserAgent), "Station Radio/2.1");
    orvanta::FinalizeSettingsUnit();
    SetSoundLibUserAgent("Orvanta");
}
