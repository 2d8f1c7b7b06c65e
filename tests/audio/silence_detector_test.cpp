// Dead-air detection on the main mixer, pulled in real time by the no-device pump.

#include "audio_test_util.h"

#include "audio/device/audio_device.h"
#include "audio/device/silence_detector.h"
#include "audio/device/stream_read_timer.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_systemini.h"
#include "platform/soundlib/soundlib.h"
#include "wait.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace audiotest;

namespace {

// Lets a test switch whether silence checks are skipped.
struct Gate : ISilenceCheckGate {
    bool suppressed = false;
    bool SilenceCheckSuppressed() const override { return suppressed; }
};

// Builds a TAudio on a decoded system ini with its mixer ready, and starts the stream read timer
// that pulls the mixers.
struct Station {
    std::unique_ptr<TSystemIni> ini = decodeIni();
    TPlayerIni player;
    std::unique_ptr<TAudio> audio;
    Station()
    {
        audio = std::make_unique<TAudio>(ini.get(), nullptr, &player);
        audio->InitMixer();
        StartStreamReadTimer(audio.get());
    }
    ~Station()
    {
        // The timer is stopped before the TAudio it was started with is destroyed.
        StopStreamReadTimer();
        audio.reset();
    }
};

} // namespace

TEST(SilenceDetector, FiresOnceAfterTheDurationOnASilentSourceAndNotOnAQuietOne)
{
    struct Case {
        float amp;      // the programme's level
        bool silence;   // reported as dead air
    };
    // Threshold -50 dB: -60 dB is dead air, -40 dB is a quiet passage.
    for (const Case c : {Case{0.001f, true}, Case{0.01f, false}}) {
        SCOPED_TRACE(c.amp);
        // Each case gets a fresh Station, so no level or state carries over from the previous
        // case.
        Station st;
        const sl::Handle tone = toneStream(440, c.amp);
        sl::mixerAddChannel(st.audio->MusicMixer(), tone);
        Gate gate;
        TSilenceDetector det(st.audio->MainMixer(), &gate);
        det.SetThreshold(-50);
        // 1500 ms of continuous quiet is needed before OnSilence fires.
        det.SetDuration(1500);
        int silences = 0, returns = 0;
        det.OnSilence = [&silences] { ++silences; };
        det.OnReturn = [&returns] { ++returns; };
        QElapsedTimer t;
        t.start();
        // Waits up to 4500 ms for a report. The quiet case times out without one, and that is its
        // expected result.
        orvanta::test::settleUntil([&] { return silences > 0; }, 4500);
        if (!c.silence) {
            EXPECT_EQ(silences, 0);
            EXPECT_FALSE(det.IsSilence());
            continue;
        }
        ASSERT_EQ(silences, 1);
        // The first quiet check comes after one timer period; the report at least Duration after it.
        EXPECT_GE(t.elapsed(), 2400);
        EXPECT_TRUE(det.IsSilence());
        // A condition that is never true just lets another 1200 ms of silence pass.
        orvanta::test::settleUntil([] { return false; }, 1200);
        EXPECT_EQ(silences, 1) << "one report however long the silence lasts";
        // Sound returns: one OnReturn.
        sl::channelSetAttribute(tone, sl::Attribute::Volume, 300.0f);
        ASSERT_TRUE(orvanta::test::settleUntil([&] { return returns > 0; }, 2500));
        EXPECT_FALSE(det.IsSilence());
        EXPECT_EQ(returns, 1);
    }
}

TEST(SilenceDetector, SkippedChecksNeitherStartNorEndAQuietStretch)
{
    Station st;
    Gate gate;
    TSilenceDetector det(st.audio->MainMixer(), &gate);
    // A detector that has not been given its threshold and duration throws on CheckSilence.
    EXPECT_THROW(det.CheckSilence(), std::logic_error);
    det.SetThreshold(-50);
    // With duration 0, a single quiet check that actually runs reports silence at once.
    det.SetDuration(0);
    int silences = 0;
    det.OnSilence = [&silences] { ++silences; };
    // Digital silence (-101 dB on both sides) while a pause item plays: no check runs.
    gate.suppressed = true;
    // Lets 300 ms pass so the mixers have been pulled before the checks.
    orvanta::test::settleUntil([] { return false; }, 300);
    det.CheckSilence();
    EXPECT_EQ(silences, 0);
    bool abort = true;
    // An OnBeforeCheck handler can cancel a check by setting AAbort. A cancelled check reports
    // nothing, as the next assertion shows.
    det.OnBeforeCheck = [&abort](TSilenceDetector *, bool &AAbort) { AAbort = abort; };
    gate.suppressed = false;
    det.CheckSilence();
    EXPECT_EQ(silences, 0);
    abort = false;
    // This is the first check that neither the gate nor the handler skips, and it reports the
    // silence once.
    det.CheckSilence();
    EXPECT_EQ(silences, 1);
}

TEST(SilenceDetector, OneLoudChannelIsNotSilence)
{
    Station st;
    const sl::Handle tone = toneStream(440, 0.5f);
    sl::mixerAddChannel(st.audio->MusicMixer(), tone);
    // Pan −1 puts the whole tone in the left channel, leaving the right channel silent.
    sl::channelSetAttribute(tone, sl::Attribute::Pan, -1.0f);
    // This detector has no gate, so every check runs.
    TSilenceDetector det(st.audio->MainMixer());
    det.SetThreshold(-50);
    det.SetDuration(0);
    int silences = 0;
    det.OnSilence = [&silences] { ++silences; };
    orvanta::test::settleUntil([] { return false; }, 400);
    det.CheckSilence();
    // Two checks with duration 0 would each be able to report; neither does, because one loud side
    // is enough.
    det.CheckSilence();
    EXPECT_EQ(silences, 0);
}
