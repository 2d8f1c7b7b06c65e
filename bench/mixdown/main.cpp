// Mix-down benchmark: a one-hour playlist of 15 MP3s with 3 s cross-fades rendered to one MP3 at 256 kbit/s
// by the mix-down (private player, reader thread, lame fed on its standard input), against ffmpeg decoding
// the same files, joining them with acrossfade and encoding with libmp3lame at the same settings (plain
// stereo, as the mix-down's "-m s"). Both are whole processes with their children (this program run again
// with "--work"); medians of three, wall and CPU. Then the visualisation thread's CPU per second of
// programme, as a share of one core.

#include "../common/bench_process.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "platform/soundlib/soundlib.h"
#include "settingsui/mixdown/mixdown_renderer.h"
#include "services/settingsui/vis_sink.h"
#include "settingsui/vis/thrd_visupdate.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kTracks = 15;
// 15 tracks of 240 s give 3600 s, the one-hour playlist.
constexpr int kTrackSeconds = 240;
constexpr int kFadeSeconds = 3;
constexpr int kVisSeconds = 10;

int renderOurs(const std::vector<std::string> &files, const std::string &out)
{
    TPlayerIni ini;
    ini.ReplayGainType = 0;
    TProfileStd profile;
    profile.CutSilence = false;
    // The settings live on this stack frame and are installed as globals, so they are reset to
    // nullptr before the function returns.
    PlayerIni = &ini;
    Profile = &profile;
    TPlaylist playlist;
    for (const auto &f : files) {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = QString::fromStdString(f);
        it->T.Filename = it->FN;
        // Mix and fade-out are in milliseconds: 3 s becomes 3000.
        it->Mix = kFadeSeconds * 1000;
        it->FadeOut = kFadeSeconds * 1000;
        playlist.AddItem(std::move(it));
    }
    int errors = 0;
    TRenderer renderer(44100, 2, 256, 0, QString::fromStdString(out));
    // Only reports of type 0 count as errors and are printed; other types are ignored.
    renderer.OnReportEvent = [&errors](const QString &AText, int AType) {
        if (AType == 0) {
            ++errors;
            std::fprintf(stderr, "%s\n", qPrintable(AText));
        }
    };
    // DoRender only starts the work; exec blocks until OnFinished quits the loop, so OnFinished
    // must be set before DoRender.
    renderer.OnFinished = [] { QCoreApplication::quit(); };
    renderer.DoRender(playlist);
    QCoreApplication::exec();
    // The cue sheet is expected to have 3 lines plus 4 per track: 3 + 4 × 15 = 63.
    const bool ok = renderer.Finished() && errors == 0 && renderer.CueLines().size() == 3 + 4 * kTracks;
    // 44100 × 8 bytes per second of stereo 4-byte samples; e.g. 1,270,080,000 bytes print as 60.0
    // min.
    std::printf("  mix-down rendered %.1f min\n", double(renderer.TotalBytes()) / (44100.0 * 8) / 60);
    Profile = nullptr;
    PlayerIni = nullptr;
    return ok ? 0 : 1;
}

std::vector<std::string> ffmpegCrossfade(const std::vector<std::string> &files, const std::string &out)
{
    std::vector<std::string> args{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    for (const auto &f : files) {
        args.push_back("-i");
        args.push_back(f);
    }
    std::string graph;
    // Builds a chain of cross-fades: "[0][1]acrossfade=d=3[a1];[a1][2]acrossfade=d=3[a2];" and so
    // on, each fade feeding the next.
    std::string last = "[0]";
    for (std::size_t i = 1; i < files.size(); ++i) {
        const std::string next = "[a" + std::to_string(i) + "]";
        graph += last + "[" + std::to_string(i) + "]acrossfade=d=" + std::to_string(kFadeSeconds) + next + ";";
        last = next;
    }
    // Drops the trailing ';' left after the last fade.
    graph.pop_back();
    for (const char *a : {"-filter_complex"})
        args.push_back(a);
    args.push_back(graph);
    // The mapped label "[a14]" is the last one the chain makes for exactly 15 inputs, so it
    // matches only kTracks = 15. "-joint_stereo 0" gives plain stereo.
    for (const char *a : {"-map", "[a14]", "-c:a", "libmp3lame", "-joint_stereo", "0", "-b:a", "256k", "-ar", "44100", "-ac", "2"})
        args.push_back(a);
    args.push_back(out);
    return args;
}

// CPU seconds of the threads named AName in this process; -1 when there is none.
double threadCpu(const std::string &AName)
{
    const auto byName = orvanta::bench::threadCpuByName();
    const auto it = byName.find(AName);
    return it == byName.end() ? -1 : it->second;
}

// The main window's end: takes the hand-overs, spectrum on.
struct BenchSink : IVisSink
{
    // The sink discards the data; returning the spectrum mode makes the visualisation thread do
    // its spectrum work.
    void SetVisLevels(float, float) override {}
    void SetVisSpectrum(const float *, int) override {}
    TNPVisMode VisMode() const override { return visSpectrum; }
    bool VisRms() const override { return false; }
};

double visShare(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const quint32 mixer = sl::mixerCreate(44100, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop);
    // The phase lives in a shared_ptr so the callback keeps it from one call to the next.
    auto phase = std::make_shared<double>(0.0);
    const quint32 tone = sl::streamCreate(44100, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float,
                                          [phase](void *buf, std::uint32_t bytes) {
                                              auto *f = static_cast<float *>(buf);
                                              // bytes / 8 is the number of stereo float frames;
                                              // both channels get a 1 kHz sine at half amplitude,
                                              // and fmod keeps the phase within one turn.
                                              for (std::uint32_t i = 0; i < bytes / 8; ++i) {
                                                  f[2 * i] = f[2 * i + 1] = 0.5f * float(std::sin(*phase));
                                                  *phase = std::fmod(*phase + 2 * M_PI * 1000 / 44100, 2 * M_PI);
                                              }
                                              return bytes;
                                          });
    sl::mixerAddChannel(mixer, tone);
    // The split stream plays the part of the sound card, pulling from the mixer.
    const quint32 card = sl::splitCreate(mixer, sl::StreamFlag::Decode | sl::StreamFlag::Float);
    std::atomic<bool> quit{false};
    // A sound card's pull in real time, 10 ms at a time.
    std::thread cardThread([&] {
        // 441 stereo frames is 10 ms at 44.1 kHz; the byte count passed is 441 × 2 × 4.
        std::vector<float> block(441 * 2);
        auto next = std::chrono::steady_clock::now();
        while (!quit) {
            sl::channelGetData(card, block.data(), std::uint32_t(block.size() * 4));
            // Sleeping until an absolute deadline keeps the 10 ms pace from drifting with the time
            // each pull takes.
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    });
    BenchSink sink;
    orvanta::SetVisSink(&sink);
    TVisTimer vis(mixer, 0, 0, true);
    vis.start(QThread::LowPriority);
    double cpu = 0;
    // After 10 s, reads the CPU of the "VisUpdate" thread while it still runs, then ends the event
    // loop.
    QTimer::singleShot(kVisSeconds * 1000, [&] {
        cpu = threadCpu("VisUpdate");
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    // Stops the visualisation thread before the card thread and clears the sink only once both
    // have stopped.
    vis.requestInterruption();
    vis.wait();
    quit = true;
    cardThread.join();
    orvanta::SetVisSink(nullptr);
    // E.g. 0.05 s of CPU over 10 s gives 0.005, 0.5 % of one core; a missing thread gives -1 / 10.
    return cpu / kVisSeconds;
}

} // namespace

int main(int argc, char **argv)
{
    // With "--work" the program only renders, so the parent can measure it as a whole process
    // beside ffmpeg.
    const bool work = argc > 1 && std::string(argv[1]) == "--work";
    const std::string dir = orvanta::bench::programFolder() + "/bench-data";
    // Both modes build the same file list, so parent and child work on the same inputs.
    const auto files = orvanta::bench::makeToneMp3s(dir, kTracks, kTrackSeconds);
    if (work) {
        QCoreApplication app(argc, argv);
        return renderOurs(files, dir + "/mixdown-ours.mp3");
    }
    const auto costs = orvanta::bench::mediansByTurns(
        3, {{orvanta::bench::selfPath(), "--work"}, ffmpegCrossfade(files, dir + "/mixdown-ffmpeg.mp3")});
    const auto &ours = costs[0], &ffmpeg = costs[1];
    if (ours.exitCode != 0 || ffmpeg.exitCode != 0) {
        std::fprintf(stderr, "a run failed (ours %d, ffmpeg %d)\n", ours.exitCode, ffmpeg.exitCode);
        return 1;
    }
    std::printf("one hour of playlist, 15 tracks with 3 s cross-fades, to MP3 at 256 kbit/s; whole processes with "
                "their encoders run by turns, medians of 3\n");
    orvanta::bench::printLoad();
    std::printf("mix-down: wall %.2f s  CPU %.2f s\nffmpeg:   wall %.2f s  CPU %.2f s (acrossfade, libmp3lame)\n"
                "ratios: wall %.2f x  CPU %.2f x ffmpeg (target <= 1.10 each)\n",
                ours.wall, ours.cpu, ffmpeg.wall, ffmpeg.cpu, ours.wall / ffmpeg.wall, ours.cpu / ffmpeg.cpu);
    // Runs after the timed processes, in the parent, with its own QCoreApplication.
    const double share = visShare(argc, argv);
    std::printf("visualisation thread (spectrum on, 44.1 kHz): %.4f s CPU per s of programme = %.2f %% of one core\n",
                share, share * 100);
    // Passes only if both wall and CPU are within 10 % of ffmpeg's, e.g. ffmpeg CPU 20 s allows up
    // to 22 s.
    const bool ok = ours.wall <= 1.10 * ffmpeg.wall && ours.cpu <= 1.10 * ffmpeg.cpu;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
