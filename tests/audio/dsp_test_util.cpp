/*
 * Builds a decode-only audio graph whose music mixer feeds the main mixer, plays a sine into it,
 * pulls stereo float frames from the main mix and turns channel 0 into dB levels. The constructor
 * must set up inputs, mixer and main outputs before tone() or render() touch MusicMixer() or
 * MainMixer().
 */
#include "dsp_test_util.h"

#include "audio_test_util.h"
#include "platform/soundlib/soundlib.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dsptest {

ChainGraph::ChainGraph() : ini(audiotest::decodeIni())
{
    audio = std::make_unique<TAudio>(ini.get(), [this](const QString &e) { errors << e; }, &player);
    audio->InitInputs();
    audio->InitMixer();
    audio->InitMainOutputs(-1);
}

ChainGraph::~ChainGraph()
{
    if (FTone)
        sl::channelFree(FTone);
}

void ChainGraph::tone(double hz, float amp)
{
    // Frees the previous tone so only one sine feeds the mix.
    if (FTone)
        sl::channelFree(FTone);
    FTone = audiotest::toneStream(hz, amp);
    ASSERT_TRUE(sl::mixerAddChannel(audio->MusicMixer(), FTone));
}

std::vector<float> ChainGraph::render(std::size_t frames, std::size_t block)
{
    std::vector<float> out(frames * 2);
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(block, frames - done);
        // n * 8 bytes is n frames of two 4-byte float channels.
        const auto got = sl::channelGetData(audio->MainMixer(), out.data() + done * 2, std::uint32_t(n * 8));
        EXPECT_EQ(got, std::int64_t(n * 8));
        // A failed or empty pull ends the loop and leaves the remaining frames zero.
        if (got <= 0)
            break;
        done += n;
    }
    return out;
}

// Clamping to 1e-9 floors silence at -180 dB instead of taking the log of zero.
double toDb(double linear) { return 20.0 * std::log10(std::max(linear, 1e-9)); }

double peakDb(const std::vector<float> &s, std::size_t from)
{
    return toDb(audiotest::peak(s.data(), s.size() / 2, 0, from));
}

double sineDb(const std::vector<float> &s, std::size_t from)
{
    double sum = 0;
    const std::size_t frames = s.size() / 2;
    for (std::size_t i = from; i < frames; ++i)
        sum += double(s[2 * i]) * s[2 * i];
    // RMS times the square root of 2 gives the amplitude: a 0.1 sine has mean square 0.005,
    // doubled 0.01, root 0.1, so -20 dB.
    return toDb(std::sqrt(2.0 * sum / double(std::max<std::size_t>(1, frames - from))));
}

} // namespace dsptest
