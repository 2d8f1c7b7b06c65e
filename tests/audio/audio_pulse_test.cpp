// Main and Monitor on a PulseAudio null sink: the programme is heard, a shared device stays open while
// one slot closes, and a killed sound server is reported and recovered.

#include "audio_server.h"
#include "audio_test_util.h"

#include "audio/device/audio_device.h"
#include "audio/device/mz_input.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_systemini.h"
#include "platform/soundlib/soundlib.h"
#include "wait.h"
#include "require_service.h"

#include <gtest/gtest.h>

using namespace audiotest;

namespace {

class AudioPulse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORVANTA_REQUIRE_SERVICE(server.start(), "PulseAudio cannot start: " + server.error());
        sinkIdx = sl::deviceFind(sl::Method::Pulse, false, ":auto", "");
        ASSERT_GE(sinkIdx, 0);
        for (const sl::DeviceEntry &e : sl::deviceList(sl::Method::Pulse, false))
            if (e.index == sinkIdx)
                sinkId = QString::fromStdString(e.id), sinkName = QString::fromStdString(e.name);
        for (int slot : {0, 1}) {
            TOutputDevice *d = ini->OutputDevice->Items(slot);
            d->Method = 1;
            d->DevType = TSoundDevice::odMixer;
            d->DeviceID = sinkId;
            d->DeviceName2 = sinkName;
            d->SampleFreq = kDeviceRate;
            d->BufSize = 200;
        }
    }
    // Waits until the slot's card has played a quarter second, then records what the sink hears.
    double heardRms(const TAudio &audio, int slot = 0)
    {
        const sl::OutputHandle out = audio.Outputs()[slot].Handle;
        sl::OutputStats st0{};
        sl::outputStats(out, st0);
        EXPECT_TRUE(orvanta::test::settleUntil(
            [&] {
                sl::OutputStats st{};
                return sl::outputStats(out, st) && st.framesPlayed > st0.framesPlayed + kDeviceRate / 4;
            },
            5000))
            << "the output does not flow";
        const auto rec = server.recordMonitor(0.8, kDeviceRate);
        return sltest::rms(rec, 0, kDeviceRate / 5);
    }

    // A tone played on Main, and microphone 0 on the plain API's default recording device, which is the
    // sound server's default source: the sink's monitor.
    std::unique_ptr<TAudio> startWithMicOnTheMonitor()
    {
        TInputDevice *mic = ini->Inputs->Items(0);
        mic->Method = 0;
        mic->DeviceID = QString::fromLatin1(kDeviceDefault);
        mic->Stereo = true;
        auto audio = std::make_unique<TAudio>(ini.get(), [this](const QString &e) { errors << e; }, &player);
        TMzInput::SetErrorReportCallback([this](const QString &e) { errors << e; });
        audio->InitInputs();
        audio->InitMixer();
        audio->InitMainOutputs(0);
        sl::mixerAddChannel(audio->MusicMixer(), toneStream(440, 0.3f));
        return audio;
    }

    sltest::PulseServer server;
    std::unique_ptr<TSystemIni> ini = decodeIni();
    TPlayerIni player;
    QStringList errors;
    int sinkIdx = -1;
    QString sinkId, sinkName;
};

} // namespace

TEST_F(AudioPulse, MainAndMonitorPlayTheProgrammeAndSurviveALostServer)
{
    TAudio audio(ini.get(), [this](const QString &e) { errors << e; }, &player);
    audio.SetReinitDelays(300, 10);
    audio.InitMixer();
    audio.InitMainOutputs(-1);
    TSplitterArray outs = audio.Outputs();
    ASSERT_NE(outs[0].Handle, 0u) << outs[0].InitResult;
    ASSERT_NE(outs[1].Handle, 0u) << outs[1].InitResult;
    EXPECT_EQ(outs[0].InitResult, 0);

    const sl::Handle tone = toneStream(440, 0.2f);
    sl::mixerAddChannel(audio.MusicMixer(), tone);
    // Both slots play into the same sink. Their sum depends on how far apart they run, so each is
    // checked by what its card took; the level is checked with one of them below.
    for (int slot : {0, 1}) {
        const sl::OutputHandle out = outs[slot].Handle;
        EXPECT_TRUE(orvanta::test::settleUntil(
            [&] {
                sl::OutputStats st{};
                return sl::outputStats(out, st) && st.framesPlayed > kDeviceRate / 2 && !st.failed;
            },
            5000))
            << "slot " << slot << " does not play";
    }

    // The device shared by both slots stays open when one of them closes.
    audio.FreeOutput(1);
    EXPECT_NEAR(heardRms(audio), 0.2 / std::sqrt(2.0), 0.03);
    audio.SetVolume(0, 50);

    server.kill();
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return !errors.isEmpty(); }, 8000)) << "the lost server was not reported";
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Playback device disconnected (Main). Sound processing stopped. "
                                                    "Attempt to reinit device (")))
        << errors[0].toStdString();
    ASSERT_TRUE(server.start()) << server.error();
    ASSERT_TRUE(orvanta::test::settleUntil(
        [&] {
            const TSplitterArray o = audio.Outputs();
            return o[0].Handle != 0 && o[0].InitResult == 0 && sl::outputState(o[0].Handle) == sl::ChannelState::Playing;
        },
        15000))
        << errors.join(QLatin1Char('\n')).toStdString();
    // Played again, at the volume it had.
    EXPECT_EQ(audio.Outputs()[0].Volume, 50);
    EXPECT_NEAR(heardRms(audio), 0.1 / std::sqrt(2.0), 0.03);
    EXPECT_FALSE(errors.join(QLatin1Char('\n')).contains(QStringLiteral("disconnected (Monitor)")));
}

TEST_F(AudioPulse, MicrophoneRecordsThroughThePlainApiAndStopsWithItsLastStream)
{
    const auto audio = startWithMicOnTheMonitor();
    TMzInput *in = audio->GetMic(0);
    ASSERT_NE(in, nullptr);
    const quint32 a = in->CreateChan(sl::StreamFlag::Decode);
    if (a == 0)
        GTEST_SKIP() << "the plain API cannot record from the sound server here: "
                     << errors.join(QLatin1Char('\n')).toStdString();
    const quint32 b = in->CreateChan(sl::StreamFlag::Decode);
    ASSERT_NE(b, 0u);
    auto *src = static_cast<TInputSrc *>(in->Input());
    EXPECT_TRUE(src->DeviceOpen());
    EXPECT_EQ(src->ChanCount(), 2);
    // Both consumers get the programme back.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return sl::streamQueued(b) > kDeviceRate * 8; }, 6000));
    std::vector<float> rec(std::size_t(kDeviceRate) * 2);
    const auto got = sl::channelGetData(b, rec.data(), std::uint32_t(rec.size() * sizeof(float)));
    ASSERT_GT(got, 0);
    rec.resize(std::size_t(got) / sizeof(float));
    EXPECT_GT(sltest::rms(rec, 0, rec.size() / 4), 0.05);

    // A consumer that frees its own stream leaves the list through the notice; the last one closes the device.
    sl::channelFree(a);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return src->ChanCount() == 1; }, 3000));
    EXPECT_TRUE(src->DeviceOpen());
    in->FreeChan(b, false);
    EXPECT_EQ(src->ChanCount(), 0);
    EXPECT_FALSE(src->DeviceOpen());
}

TEST_F(AudioPulse, RateChangeReopensTheSlotAndLeavesTheOthers)
{
    TAudio audio(ini.get(), [this](const QString &e) { errors << e; }, &player);
    audio.InitMixer();
    audio.InitMainOutputs(-1);
    audio.SetVolume(0, 50);
    const TSplitterArray before = audio.Outputs();
    ASSERT_NE(before[0].Handle, 0u);
    ASSERT_NE(before[1].Handle, 0u);
    const sl::Handle tone = toneStream(440, 0.2f);
    sl::mixerAddChannel(audio.MusicMixer(), tone);

    sl::DeviceEvent ev;
    ev.kind = sl::DeviceEventKind::RateChanged;
    ev.output = before[0].Handle;
    ev.method = sl::Method::Pulse;
    ev.deviceName = sinkName.toStdString();
    audio.HandleDeviceEvent(ev);
    const TSplitterArray after = audio.Outputs();
    EXPECT_NE(after[0].Handle, before[0].Handle) << "the slot was not opened again";
    EXPECT_NE(after[0].Handle, 0u);
    EXPECT_EQ(after[0].InitResult, 0);
    EXPECT_EQ(after[0].Volume, 50);
    EXPECT_EQ(after[1].Handle, before[1].Handle);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Device sample rate changed (Main)."))) << errors[0].toStdString();
    audio.FreeOutput(1);
    EXPECT_GT(heardRms(audio), 0.03);
    // An event of an output no slot holds any more changes nothing.
    audio.HandleDeviceEvent(ev);
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(AudioPulse, DummyChannelEffectsChangeTheBlockForTheChannelsMadeAfterIt)
{
    const auto audio = startWithMicOnTheMonitor();
    TMzInput *in = audio->GetMic(0);
    ASSERT_NE(in, nullptr);
    const quint32 before = in->CreateChan(sl::StreamFlag::Decode);
    if (before == 0)
        GTEST_SKIP() << "the plain API cannot record from the sound server here: "
                     << errors.join(QLatin1Char('\n')).toStdString();
    // The dummy channel halves the level with an effect and counts the blocks its DSP sees.
    const quint32 dummy = in->CreateDummyChan(sl::StreamFlag::Decode);
    ASSERT_NE(dummy, 0u);
    static std::atomic<int> blocks{0};
    blocks = 0;
    ASSERT_NE(sl::channelSetDsp(dummy, [](sl::Handle, sl::Handle, float *, std::uint32_t, std::uint32_t) { ++blocks; }, 0),
              0u);
    const sl::Handle half = sl::channelSetFx(dummy, sl::FxType::Volume, 1);
    ASSERT_NE(half, 0u);
    sl::VolumeParams vp;
    vp.volume = 0.5f;
    ASSERT_TRUE(sl::fxSetParams(half, vp));
    const quint32 after = in->CreateChan(sl::StreamFlag::Decode);
    ASSERT_NE(after, 0u);

    ASSERT_TRUE(orvanta::test::settleUntil([&] { return sl::streamQueued(after) > kDeviceRate * 8 && sl::streamQueued(before) > kDeviceRate * 8; },
                          6000));
    EXPECT_GT(blocks.load(), 0) << "the dummy channel's effects never ran";
    const auto recorded = [](quint32 s) {
        std::vector<float> rec(std::size_t(kDeviceRate) * 2);
        const auto got = sl::channelGetData(s, rec.data(), std::uint32_t(rec.size() * sizeof(float)));
        rec.resize(got > 0 ? std::size_t(got) / sizeof(float) : 0);
        return rec;
    };
    // Both hold the same recording from the moment the later one was made: compare their last halves
    // (frames of two channels).
    const auto a = recorded(before), b = recorded(after);
    ASSERT_GT(b.size(), std::size_t(kDeviceRate) / 2);
    const double rmsBefore = sltest::rms(a, 0, (a.size() - b.size() / 2) / 2);
    const double rmsAfter = sltest::rms(b, 0, b.size() / 4);
    ASSERT_GT(rmsBefore, 0.05);
    EXPECT_NEAR(rmsAfter / rmsBefore, 0.5, 0.05);

    in->FreeChan(after, false);
    in->FreeChan(dummy, false);
    in->FreeChan(before, false);
    EXPECT_FALSE(static_cast<TInputSrc *>(in->Input())->DeviceOpen());
}
