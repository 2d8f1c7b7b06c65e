#include "audio/engine/audio_preamp.h"
#include "wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <cmath>

namespace {

struct StageCase
{
    double gain, mic, fileType, volume;
    bool mute;
    double expected;
};

TEST(PreampValues, SampleMultiplierOverStages)
{
    const StageCase cases[] = {
        {0, 0, 0, 100, false, 1.0},      {0, 0, -80, 100, false, 0.001}, // -80 dB held at -60 dB
        {0, -50, 0, 100, false, 0.0},    {0, -49.9, 0, 100, false, std::pow(10, -49.9 / 20)},
        {-31, 0, 0, 100, false, 0.0},    {0, 0, 0, 50, false, 0.5},
        {0, 0, 6, 100, true, 0.0},
    };
    for (const auto &c : cases) {
        TPreampValues p;
        p.SetByIndex(TPreampValues::Gain, c.gain);
        p.SetByIndex(TPreampValues::Mic, c.mic);
        p.SetByIndex(TPreampValues::FileType, c.fileType);
        p.SetByIndex(TPreampValues::Volume, c.volume);
        p.SetMute(c.mute);
        EXPECT_NEAR(p.GetSampleMultiplier(), c.expected, 1e-9) << c.gain << " " << c.mic << " " << c.fileType;
    }
}

TEST(PreampValues, LevelTextMixedLevelAndChangeEvent)
{
    TPreampValues p;
    int changes = 0;
    p.OnChange = [&] { ++changes; };
    p.SetByIndex(TPreampValues::Gain, -3);
    p.SetByIndex(TPreampValues::FileType, 2);
    p.SetByIndex(TPreampValues::ReplayGain, -6.4);
    p.SetByIndex(TPreampValues::Gain2, -10);
    p.SetByIndex(9, 5); // no such stage: ignored, no event
    p.SetMute(true);    // mute fires no event
    EXPECT_EQ(p.GetLevelStr(), QStringLiteral("G-3/M0/F2/R-6/T0/S0/g-10"));
    EXPECT_DOUBLE_EQ(p.GetLevelForMixed(), 6.4);
    EXPECT_DOUBLE_EQ(p.GetByIndex(9), 0);
    EXPECT_EQ(changes, 4);
}

TEST(VolumeSlider, StepsToTheExactTarget)
{
    TVolumeSlider s;
    EXPECT_THROW(s.StartSlider(0, -12, 1000), std::runtime_error);
    TSliderUpdateThread t({&s}); // not started: the test advances by hand
    s.StartSlider(0, -12, 1000);
    int steps = 0;
    while (s.Active() && steps < 100) {
        s.Advance();
        ++steps;
    }
    EXPECT_EQ(steps, 20);
    EXPECT_DOUBLE_EQ(s.Position(), -12);

    s.StartSlider(5, 1, 0);
    s.Advance();
    EXPECT_FALSE(s.Active());
    EXPECT_DOUBLE_EQ(s.Position(), 1);
}

// A ramp started by another ramp's last step (the microphone lowering the music right after a fade ended)
// keeps its 50 ms steps, also when the thread had already passed it in that round.
TEST(VolumeSlider, ARampStartedAsAnotherEndsKeepsItsPace)
{
    TVolumeSlider later, first;
    TSliderUpdateThread thread({&later, &first});
    std::atomic<bool> started{false};
    first.OnSliderUpdate = [&](TVolumeSlider *) {
        if (!first.Active() && !started.exchange(true))
            later.StartSlider(0, -10, 200);
    };
    thread.start();
    first.StartSlider(0, -5, 100);
    QElapsedTimer t;
    t.start();
    orvanta::test::settleUntil([&] { return started && !later.Active(); }, 5000);
    EXPECT_TRUE(started);
    EXPECT_FALSE(later.Active()) << "the second ramp stalled";
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_DOUBLE_EQ(later.Position(), -10);
}

// A step the slider thread computed just before the operator stopped the ramp (or started another) waits for
// the main thread; it must not reach the slider after the stop.
TEST(VolumeSlider, AStepComputedBeforeAStopIsNotDelivered)
{
    TVolumeSlider s;
    TSliderUpdateThread t({&s}); // not started: steps are made by hand on a worker
    QList<double> delivered;
    s.OnSliderUpdate = [&](TVolumeSlider *ASender) { delivered << ASender->Position(); };
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart);
        delivered.clear();
        s.StartSlider(100, 0, 1000);
        std::thread worker([&] { s.Advance(); }); // waits until the main thread has run the delivery
        QThread::msleep(50);
        if (restart)
            s.StartSlider(50, 40, 1000);
        else
            s.Stop();
        orvanta::test::settleFor(200);
        worker.join();
        EXPECT_TRUE(delivered.isEmpty()) << delivered.value(0);
        // A step of the current ramp is delivered.
        s.StartSlider(100, 0, 1000);
        s.Advance();
        EXPECT_EQ(delivered, QList<double>{95});
    }
}

} // namespace
