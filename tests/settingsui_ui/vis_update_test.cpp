// The visualisation thread: spectrum sizes by the programme's rate, levels of generated tones read through
// slave taps of a mixer the test pulls (as a sound card would), the source choice, the RMS switch taking
// effect while it runs, and a failed read showing 0. The main window's end is IVisSink, the seam.

#include "audio_test_util.h"
#include "modal_dialogs.h"
#include "platform/soundlib/soundlib.h"
#include "services/settingsui/vis_sink.h"
#include "core/util/mz_utils_thread.h"
#include "settingsui/vis/thrd_visupdate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr quint32 kDecodeFloat = sl::StreamFlag::Decode | sl::StreamFlag::Float;

struct VisSinkRecorder : IVisSink
{
    VisSinkRecorder() { orvanta::SetVisSink(this); }
    ~VisSinkRecorder() override { orvanta::SetVisSink(nullptr); }
    void SetVisLevels(float ALeft, float ARight) override
    {
        Left = ALeft;
        Right = ARight;
        ++LevelCalls;
    }
    void SetVisSpectrum(const float *AValues, int ACount) override
    {
        Spectrum.assign(AValues, AValues + ACount);
        Peaks.resize(std::size_t(ACount), 0.0f);
        for (int i = 0; i < ACount; ++i)
            Peaks[std::size_t(i)] = std::max(Peaks[std::size_t(i)], AValues[i]);
        ++SpectrumCalls;
    }
    TNPVisMode VisMode() const override { return Mode; }
    bool VisRms() const override { return Rms; }

    float Left = -1, Right = -1;
    int LevelCalls = 0, SpectrumCalls = 0;
    std::vector<float> Spectrum, Peaks; // the last one; the highest of each value
    TNPVisMode Mode = visNone;
    bool Rms = false;
};

// A programme: a mixer at ARate playing a tone, and the split a sound card would pull it through.
struct VisProgramme
{
    VisProgramme(quint32 ARate, float AAmp)
    {
        Mixer = sl::mixerCreate(ARate, 2, kDecodeFloat | sl::StreamFlag::MixerNonStop);
        sl::mixerAddChannel(Mixer, audiotest::toneStream(1000, AAmp));
        Card = sl::splitCreate(Mixer, kDecodeFloat);
    }
    ~VisProgramme()
    {
        sl::channelFree(Card);
        sl::channelFree(Mixer);
    }
    void Pull(int AMs)
    {
        std::vector<float> block(std::size_t(sl::channelSecondsToBytes(Mixer, AMs / 1000.0) / 4));
        sl::channelGetData(Card, block.data(), std::uint32_t(block.size() * 4));
    }
    quint32 Mixer = 0, Card = 0;
};

double visDb(float AValue)
{
    return 20 * std::log10(double(AValue));
}

TEST(VisUpdate, SpectrumSizeFollowsTheProgrammeRate)
{
    const struct
    {
        quint32 Rate;
        int Values, BarValues;
    } cases[] = {{44100, 256, 256}, {48000, 256, 256}, {96000, 512, 512}, {192000, 1024, 512}};
    for (const auto &c : cases) {
        VisProgramme p(c.Rate, 0.5f);
        TVisMeter meter(p.Mixer, 0, 0, true);
        EXPECT_EQ(meter.FftCount(), c.Values) << c.Rate;

        VisSinkRecorder sink;
        sink.Mode = visSpectrum;
        TVisTimer vis(p.Mixer, 0, 0, true);
        vis.start();
        EXPECT_TRUE(orvanta::test::settleUntil(
            [&] {
                p.Pull(20);
                return sink.SpectrumCalls >= 3;
            },
            5000));
        orvanta::StopThread(&vis, -1);
        EXPECT_EQ(int(sink.Spectrum.size()), c.BarValues) << c.Rate;
        // The 1 kHz tone stands out in its band.
        const std::size_t bin = std::size_t(std::lround(1000.0 * meter.FftCount() * 2 / c.Rate));
        ASSERT_LT(bin, sink.Peaks.size());
        EXPECT_GT(sink.Peaks[bin], 0.1f) << c.Rate;
        EXPECT_LT(sink.Peaks[bin / 4], 0.02f) << c.Rate;
    }
}

TEST(VisUpdate, LevelsOfAToneReadWithinATenthOfADecibel)
{
    VisProgramme p(44100, float(std::pow(10.0, -6.0 / 20)));
    TVisMeter meter(p.Mixer, 0, 0, true);
    // Nothing produced yet: a slave tap never pulls the programme itself.
    EXPECT_EQ(meter.ReadLevels(false).Left, 0.0f);
    p.Pull(100);
    const TVisLevels peak = meter.ReadLevels(false);
    EXPECT_NEAR(visDb(peak.Left), -6.0, 0.1);
    EXPECT_NEAR(visDb(peak.Right), -6.0, 0.1);
    p.Pull(100);
    meter.ResetSplits();
    p.Pull(50);
    const TVisLevels rms = meter.ReadLevels(true);
    EXPECT_NEAR(visDb(rms.Left), -6.0 - 3.01, 0.1);
}

TEST(VisUpdate, ALineInputSourceIsMeasuredAlone)
{
    VisProgramme p(44100, 0.5f);
    // The decoding channel of line input 2 stands in as a generated tone.
    const quint32 line = audiotest::toneStream(1000, 0.25f);
    TVisMeter meter(p.Mixer, 0, line, false);
    p.Pull(100);
    const TVisLevels l = meter.ReadLevels(false);
    EXPECT_NEAR(l.Left, 0.25f, 0.01f);
    EXPECT_NEAR(l.Right, 0.25f, 0.01f);
    // A line input that could not be opened shows nothing rather than the programme.
    TVisMeter none(p.Mixer, 0, 0, false);
    p.Pull(100);
    EXPECT_EQ(none.ReadLevels(false).Left, 0.0f);
}

TEST(VisUpdate, TheRmsSwitchTakesEffectWhileTheThreadRuns)
{
    VisProgramme p(44100, 0.5f);
    VisSinkRecorder sink;
    TVisTimer vis(p.Mixer, 0, 0, true);
    vis.start();
    const auto near = [&](float AWant) {
        return orvanta::test::settleUntil(
            [&] {
                p.Pull(20);
                return std::fabs(sink.Left - AWant) < 0.02f && std::fabs(sink.Right - AWant) < 0.02f;
            },
            5000);
    };
    EXPECT_TRUE(near(0.5f)) << sink.Left;
    sink.Rms = true;
    EXPECT_TRUE(near(0.3536f)) << sink.Left;
    EXPECT_EQ(sink.SpectrumCalls, 0) << "no spectrum while the bar shows none";
    orvanta::StopThread(&vis, -1);
    const int calls = sink.LevelCalls;
    orvanta::test::settleUntil([] { return false; }, 100);
    EXPECT_EQ(sink.LevelCalls, calls) << "nothing handed over after the stop";
}

TEST(VisUpdate, AFailedReadShowsZero)
{
    VisSinkRecorder sink;
    TVisTimer vis(0xDEADBEEF, 0, 0, true);
    vis.start();
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return sink.LevelCalls > 0; }, 5000));
    orvanta::StopThread(&vis, -1);
    EXPECT_EQ(sink.Left, 0.0f);
    EXPECT_EQ(sink.Right, 0.0f);
}

} // namespace
