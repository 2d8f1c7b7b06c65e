// Playlist render benchmark: ten 3-minute MP3 files, each cross-fading into the next over 5 s, rendered
// through a decoding mixer to memory, against ffmpeg decoding and cross-fading the same files
// (acrossfade) to its null muxer. Prints both CPU times, their ratio and our peak memory.

#include "../common/bench_process.h"
#include "platform/soundlib/soundlib.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>


namespace {

using orvanta::bench::run;
using orvanta::bench::selfCpu;

constexpr int kFiles = 10;
constexpr int kRate = 44100;
constexpr double kFade = 5.0;


// Our render: every file opened ahead and queued at its start, fades as mixer envelopes.
std::int64_t renderOurs(const std::vector<std::string> &files)
{
    using namespace sl;
    const Handle mixer = mixerCreate(kRate, 2, StreamFlag::Decode | StreamFlag::Float | StreamFlag::MixerEnd);
    const std::int64_t fadeBytes = std::int64_t(kFade * kRate) * 8;
    std::int64_t start = 0;
    for (int i = 0; i < kFiles; ++i) {
        const Handle s = streamCreateFile(files[i], 0, 0, StreamFlag::Decode | StreamFlag::Float | StreamFlag::AsyncFile);
        if (!s) {
            std::fprintf(stderr, "open %s: %s\n", files[i].c_str(), errorName(lastError()));
            std::exit(1);
        }
        ChannelInfo info;
        channelInfo(s, info);
        const std::int64_t len = channelLength(s) / (info.channels * 4) * 8; // in mixer bytes (same rate)
        mixerAddChannel(mixer, s, {SourceFlag::AutoFree | SourceFlag::NoRampIn, start, 0});
        std::vector<EnvelopeNode> env;
        env.push_back({0, i == 0 ? 1.0f : 0.0f});
        env.push_back({fadeBytes, 1.0f});
        env.push_back({len - fadeBytes, 1.0f});
        env.push_back({len, i == kFiles - 1 ? 1.0f : 0.0f});
        mixerSetEnvelope(s, env);
        start += len - fadeBytes;
    }
    std::vector<float> block(8192 * 2);
    std::int64_t frames = 0;
    double check = 0;
    for (;;) {
        const std::int64_t got = channelGetData(mixer, block.data(), std::uint32_t(block.size() * 4));
        if (got <= 0)
            break;
        frames += got / 8;
        check += block[0];
    }
    channelFree(mixer);
    if (std::isnan(check))
        std::fprintf(stderr, "render produced NaN\n");
    return frames;
}

} // namespace

int main(int argc, char **argv)
{
    const auto files =
        orvanta::bench::makeToneMp3s(argc > 1 ? argv[1] : orvanta::bench::programFolder() + "/bench-data", kFiles, 180);

    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = selfCpu();
    const std::int64_t frames = renderOurs(files);
    const double ours = selfCpu() - c0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    const double peakMb = double(ru.ru_maxrss) / 1024.0;

    std::vector<std::string> args{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error"};
    for (const auto &f : files) {
        args.push_back("-i");
        args.push_back(f);
    }
    std::string graph;
    for (int i = 1; i < kFiles; ++i) {
        graph += (i == 1 ? "[0]" : "[a" + std::to_string(i - 1) + "]") + std::string("[") + std::to_string(i) + "]";
        graph += "acrossfade=d=" + std::to_string(int(kFade));
        if (i < kFiles - 1)
            graph += "[a" + std::to_string(i) + "];";
    }
    args.insert(args.end(), {"-filter_complex", graph, "-f", "null", "-"});
    double ffmpeg = 0;
    if (run(args, &ffmpeg) != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }

    const double ratio = ours / ffmpeg;
    std::printf("rendered %.1f s of audio (%lld frames) in %.2f s wall\n", double(frames) / kRate, (long long)frames, wall);
    std::printf("soundlib CPU: %.3f s\nffmpeg   CPU: %.3f s\nratio: %.2f x ffmpeg (target <= 1.00)\n", ours, ffmpeg, ratio);
    std::printf("peak memory: %.1f MB (target <= 60)\n", peakMb);
    const bool ok = ratio <= 1.0 && peakMb <= 60.0;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
