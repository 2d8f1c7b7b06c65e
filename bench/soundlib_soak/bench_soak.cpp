// Soak render: a day of playlist (3-minute MP3 tracks cross-fading over 5 s), a jingle overlaid every
// 10 minutes, a microphone (a push stream fed like an input) talking over for 30 s every 15 minutes with
// the music ducked, all through the main mixer and a split as the no-device card, rendered as fast as it
// goes. Every simulated hour it prints what the library holds (channels, retired objects, threads) and
// the process's resident memory; the run passes when all of them stay flat.
//
//   orvanta_bench_soak [hours (default 24)] [data folder]

#include "../common/bench_process.h"
#include "platform/soundlib/soundlib.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace sl;

constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kDec = StreamFlag::Decode | StreamFlag::Float;
constexpr std::int64_t kFade = 5 * kRate;
constexpr std::int64_t kBlock = kRate / 10; // the card pulls 100 ms at a time

double residentMb()
{
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

Handle openOrDie(const std::string &path)
{
    const Handle s = streamCreateFile(path, 0, 0, kDec);
    if (!s) {
        std::fprintf(stderr, "open %s: %s\n", path.c_str(), errorName(lastError()));
        std::exit(1);
    }
    return s;
}

struct HourFigures {
    LibraryCounts counts;
    double rssMb;
};

} // namespace

int main(int argc, char **argv)
{
    const double hours = argc > 1 ? std::atof(argv[1]) : 24.0;
    const std::string dir = argc > 2 ? argv[2] : orvanta::bench::programFolder() + "/bench-data";
    const auto tracks = orvanta::bench::makeToneMp3s(dir, 3, 180);
    const auto jingle = orvanta::bench::makeToneMp3s(dir, 1, 5).front();
    const std::int64_t total = std::int64_t(hours * 3600 * kRate);

    const Handle mixer = mixerCreate(kRate, 2, kDec | StreamFlag::MixerNonStop);
    const Handle card = splitCreate(mixer, kDec);
    const Handle mic = streamCreatePush(kRate, 1, kDec);
    mixerAddChannel(mixer, mic, {SourceFlag::Paused});
    std::vector<float> block(static_cast<std::size_t>(kBlock) * 2), micBlock(static_cast<std::size_t>(kBlock));
    double micPhase = 0;

    std::int64_t pos = 0, nextStart = 0, nextJingle = 10 * 60 * kRate, nextTalk = 15 * 60 * kRate, talkEnd = -1;
    int trackNo = 0;
    std::vector<Handle> playing; // tracks queued or playing, ducked together
    std::vector<HourFigures> figures;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = orvanta::bench::selfCpu();
    while (pos < total) {
        // Keep the playlist queued two minutes ahead: each track cross-fades into the next.
        while (nextStart < pos + 120 * kRate) {
            const Handle s = openOrDie(tracks[std::size_t(trackNo++ % int(tracks.size()))]);
            const std::int64_t len = channelLength(s) / 8;
            mixerAddChannel(mixer, s, {SourceFlag::AutoFree | SourceFlag::NoRampIn, 0, 0, nextStart * 8});
            mixerSetEnvelope(s, {{0, 0.0f}, {kFade * 8, 1.0f}, {(len - kFade) * 8, 1.0f}, {len * 8, 0.0f}});
            nextStart += len - kFade;
            playing.push_back(s);
        }
        if (pos >= nextJingle) {
            const Handle j = openOrDie(jingle);
            channelSetAttribute(j, Attribute::Volume, 0.5f);
            mixerAddChannel(mixer, j, {SourceFlag::AutoFree});
            nextJingle += 10 * 60 * kRate;
        }
        // Talk-over: the microphone opens and the music ducks, both ramped.
        ChannelInfo info;
        playing.erase(std::remove_if(playing.begin(), playing.end(), [&](Handle h) { return !channelInfo(h, info); }),
                      playing.end());
        if (pos >= nextTalk) {
            mixerSourceFlags(mic, 0, SourceFlag::Paused);
            for (Handle h : playing)
                channelSlideAttribute(h, Attribute::Volume, 0.3f, 500);
            talkEnd = pos + 30 * kRate;
            nextTalk += 15 * 60 * kRate;
        }
        if (talkEnd >= 0 && pos >= talkEnd) {
            mixerSourceFlags(mic, SourceFlag::Paused, SourceFlag::Paused);
            streamClear(mic);
            for (Handle h : playing)
                channelSlideAttribute(h, Attribute::Volume, 1.0f, 500);
            talkEnd = -1;
        }
        if (talkEnd >= 0) {
            for (float &v : micBlock) {
                v = float(0.2 * std::sin(micPhase));
                micPhase = std::fmod(micPhase + 2 * M_PI * 150 / kRate, 2 * M_PI);
            }
            streamPutData(mic, micBlock.data(), std::uint32_t(micBlock.size() * 4));
        }

        const std::int64_t got = channelGetData(card, block.data(), std::uint32_t(block.size() * 4));
        if (got <= 0) {
            std::fprintf(stderr, "the card got nothing at %.0f s: %s\n", double(pos) / kRate, errorName(lastError()));
            return 1;
        }
        const std::int64_t before = pos;
        pos += got / 8;
        if (pos / (3600 * kRate) != before / (3600 * kRate)) {
            waitSyncDelivery(); // auto-frees of the hour done
            figures.push_back({libraryCounts(), residentMb()});
            const auto &f = figures.back();
            std::printf("hour %2zu: %zu channels, %zu retired, %zu threads, %.1f MB resident\n", figures.size(),
                        f.counts.channels, f.counts.retired, f.counts.threads, f.rssMb);
            std::fflush(stdout);
        }
    }
    const double cpu = orvanta::bench::selfCpu() - c0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    channelFree(card);
    channelFree(mixer);
    channelFree(mic);
    const bool joined = libraryShutdown(3000);

    std::printf("rendered %.1f h in %.0f s wall, %.0f s CPU (%.0f x real time)\n", hours, wall, cpu,
                hours * 3600 / std::max(wall, 1e-9));
    bool flat = true;
    if (figures.size() >= 2) {
        auto spread = [&](auto get) {
            double lo = 1e300, hi = -1e300;
            for (std::size_t i = 1; i < figures.size(); ++i) { // from the second hour: the first one warms up
                lo = std::min(lo, double(get(figures[i])));
                hi = std::max(hi, double(get(figures[i])));
            }
            return hi - lo;
        };
        const double ch = spread([](const HourFigures &f) { return f.counts.channels; });
        const double th = spread([](const HourFigures &f) { return f.counts.threads; });
        const double rss = spread([](const HourFigures &f) { return f.rssMb; });
        std::size_t retired = 0;
        for (const auto &f : figures)
            retired = std::max(retired, f.counts.retired);
        std::printf("spread over the hours: channels %.0f (target <= 4), threads %.0f (target <= 4), resident %.1f MB "
                    "(target <= 8); most retired at once %zu (target <= 256)\n",
                    ch, th, rss, retired);
        flat = ch <= 4 && th <= 4 && rss <= 8 && retired <= 256;
    }
    std::printf("shutdown joined every thread: %s\n%s\n", joined ? "yes" : "no", flat && joined ? "PASS" : "FAIL");
    return flat && joined ? 0 : 1;
}
