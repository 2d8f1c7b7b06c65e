// Engine benchmark: one file engine plays a 3-minute MP3 from its cue-in to its cue-out with a fade-in and
// a fade-out, rendered through a decoding player mixer pulled here (the no-device mode), against ffmpeg
// decoding the same file to its null muxer. Prints both CPU times and their ratio (best of three each).

#include "../common/bench_process.h"
#include "audio/engine/audio_enginebass.h"
#include "platform/soundlib/soundlib.h"

#include <QCoreApplication>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>


namespace {

using orvanta::bench::run;
using orvanta::bench::selfCpu;

constexpr int kRate = 44100;


// Plays the file's 5 s .. 175 s with a 2 s fade-in and a 3 s fade-out at its end; returns frames rendered.
std::int64_t renderOurs(const std::string &file, double &rms)
{
    const sl::Handle mixer = sl::mixerCreate(kRate, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop);
    TPlaybackEngineFile e(QString::fromStdString(file), mixer);
    e.InitPlayback();
    if (e.ErrorCode()) {
        std::fprintf(stderr, "cannot open %s: %u\n", file.c_str(), e.ErrorCode());
        std::exit(1);
    }
    const int len = e.GetPlaybackLen();
    e.SetTimeMark(tmLen, len);
    e.SetTimeMark(tmCueIn, 5000);
    e.SetTimeMark(tmCueOut, len - 5000);
    e.SetTimeMark(tmFadeIn, 2000);
    e.SetTimeMark(tmFadeOut, 8000);
    e.SetTimeMark(tmFadeOutDuration, 3000);
    e.SetTimeMark(tmMix, 8000);
    e.Play();
    std::vector<float> block(4096 * 2);
    std::int64_t frames = 0;
    double check = 0;
    const std::int64_t want = std::int64_t(len - 10000) * kRate / 1000;
    while (e.PlaybackState() != psEnd && frames < want + kRate) {
        const std::int64_t got = sl::channelGetData(mixer, block.data(), std::uint32_t(block.size() * 4));
        if (got <= 0)
            break;
        frames += got / 8;
        for (std::int64_t i = 0; i < got / 4; ++i)
            check += double(block[size_t(i)]) * block[size_t(i)];
        QCoreApplication::processEvents();
    }
    sl::channelFree(mixer);
    if (std::isnan(check))
        std::fprintf(stderr, "render produced NaN\n");
    rms = frames ? std::sqrt(check / double(frames * 2)) : 0;
    return frames;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::string file =
        orvanta::bench::makeToneMp3s(argc > 1 ? argv[1] : orvanta::bench::programFolder() + "/bench-data", 1, 180)[0];

    double ours = 1e9, ffmpeg = 1e9;
    std::int64_t frames = 0;
    double rms = 0;
    for (int round = 0; round < 3; ++round) {
        const double c0 = selfCpu();
        frames = renderOurs(file, rms);
        ours = std::min(ours, selfCpu() - c0);
        double f = 0;
        if (run({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-i", file, "-f", "null", "-"}, &f) != 0) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return 1;
        }
        ffmpeg = std::min(ffmpeg, f);
    }
    const double ratio = ours / ffmpeg;
    std::printf("rendered %.1f s of audio (cue-in to cue-out, fades), RMS %.3f\n", double(frames) / kRate, rms);
    std::printf("engine CPU: %.3f s\nffmpeg CPU: %.3f s (whole file to the null muxer)\nratio: %.2f x ffmpeg (target <= 1.10)\n",
                ours, ffmpeg, ratio);
    const bool ok = ratio <= 1.10;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
