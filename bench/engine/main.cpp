// Engine benchmark: one file engine plays a 3-minute MP3 from its cue-in to its cue-out with a fade-in and
// a fade-out, rendered through a decoding player mixer pulled here (the no-device mode), against ffmpeg
// decoding the same range of the same file with the same fades to its null muxer. Both are measured as
// whole processes (this program run again with "--work"); medians of three.

#include "../common/bench_process.h"
#include "audio/engine/audio_enginebass.h"
#include "platform/soundlib/soundlib.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kCueInMs = 5000, kCueOutBeforeEndMs = 5000, kFadeInMs = 2000, kFadeOutAtMs = 8000, kFadeOutMs = 3000;

// Plays the file's cue-in to cue-out with the fades; returns frames rendered.
std::int64_t renderOurs(const std::string &file)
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
    e.SetTimeMark(tmCueIn, kCueInMs);
    e.SetTimeMark(tmCueOut, len - kCueOutBeforeEndMs);
    e.SetTimeMark(tmFadeIn, kFadeInMs);
    e.SetTimeMark(tmFadeOut, kFadeOutAtMs);
    e.SetTimeMark(tmFadeOutDuration, kFadeOutMs);
    e.SetTimeMark(tmMix, kFadeOutAtMs);
    e.Play();
    std::vector<float> block(4096 * 2);
    std::int64_t frames = 0;
    const std::int64_t want = std::int64_t(len - kCueInMs - kCueOutBeforeEndMs) * kRate / 1000;
    while (e.PlaybackState() != psEnd && frames < want + kRate) {
        const std::int64_t got = sl::channelGetData(mixer, block.data(), std::uint32_t(block.size() * 4));
        if (got <= 0)
            break;
        frames += got / 8;
        QCoreApplication::processEvents();
    }
    sl::channelFree(mixer);
    return frames;
}

} // namespace

int main(int argc, char **argv)
{
    const bool work = argc > 1 && std::string(argv[1]) == "--work";
    const std::string dir = argc > 1 + int(work) ? argv[1 + int(work)] : orvanta::bench::programFolder() + "/bench-data";
    const std::string file = orvanta::bench::makeToneMp3s(dir, 1, 180)[0];
    if (work) {
        QCoreApplication app(argc, argv);
        const std::int64_t frames = renderOurs(file);
        std::printf("  engine rendered %.2f s of audio\n", double(frames) / kRate);
        return frames > std::int64_t(150) * kRate ? 0 : 1;
    }

    // The same range (input seek to the cue-in, length to the cue-out) and the same fades.
    const double lenS = 180.0, rangeS = lenS - (kCueInMs + kCueOutBeforeEndMs) / 1000.0;
    const std::string fades = "afade=t=in:d=" + std::to_string(kFadeInMs / 1000.0) + ",afade=t=out:st="
                              + std::to_string(rangeS - kFadeOutAtMs / 1000.0) + ":d=" + std::to_string(kFadeOutMs / 1000.0);
    const auto costs = orvanta::bench::mediansByTurns(
        3, {{orvanta::bench::selfPath(), "--work", dir},
            {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-ss", std::to_string(kCueInMs / 1000.0), "-t",
             std::to_string(rangeS), "-i", file, "-af", fades, "-f", "null", "-"}});
    const auto &ours = costs[0], &ffmpeg = costs[1];
    if (ours.exitCode != 0 || ffmpeg.exitCode != 0) {
        std::fprintf(stderr, "a run failed (ours %d, ffmpeg %d)\n", ours.exitCode, ffmpeg.exitCode);
        return 1;
    }
    const double ratio = ours.cpu / ffmpeg.cpu;
    std::printf("one engine, cue-in to cue-out of a 3-minute MP3 with a fade-in and a fade-out; whole processes run by turns, "
                "medians of 3\n");
    orvanta::bench::printLoad();
    std::printf("engine CPU: %.3f s  peak %.1f MB\nffmpeg CPU: %.3f s  peak %.1f MB (same range and fades)\n"
                "ratio: %.2f x ffmpeg (target <= 1.10)\n",
                ours.cpu, ours.peakMb, ffmpeg.cpu, ffmpeg.peakMb, ratio);
    const bool ok = ratio <= 1.10;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
