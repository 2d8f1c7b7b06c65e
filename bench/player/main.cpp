// Player benchmark: a one-hour playlist of MP3s played by one player with cross-fades (3 s mix and fade-out
// on every track), rendered through a decoding player mixer pulled here as fast as it goes (the no-device
// mode), against ffmpeg decoding the same files to its null muxer. Prints both CPU times, their ratio (best
// of two each) and the peak memory of this process.

#include "../common/bench_process.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_playerini.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_settingsglobals.h"
#include "platform/soundlib/soundlib.h"

#include <QCoreApplication>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using orvanta::bench::run;
using orvanta::bench::selfCpu;

constexpr int kRate = 44100;
constexpr int kTracks = 15;
constexpr int kTrackSeconds = 240;


// Plays the whole playlist; returns the frames rendered.
std::int64_t renderOurs(const std::vector<std::string> &files, TProfileSettings *profile, int &starts, int &errors)
{
    const sl::Handle mixer =
        sl::mixerCreate(kRate, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop);
    TPlaylist playlist;
    for (const auto &f : files) {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = QString::fromStdString(f);
        it->T.Filename = it->FN;
        it->Mix = 3000;
        it->FadeOut = 3000;
        playlist.AddItem(std::move(it));
    }
    bool stopped = false;
    starts = errors = 0;
    {
        TPlayback player(mixer, nullptr, [] { return 46000.5; });
        player.PlayerSettings = PlayerIni;
        player.ProfileSettings = profile;
        // Rendered faster than real time: the throttle against runs of failing items counts wall-clock
        // time, so render as a mix-down does.
        player.FMixDown = true;
        player.OnAfterPlay = [&](TPlayback *, bool AError) { ++starts, errors += AError; };
        player.OnReportEvent = [&](const QString &AMsg, int AType) {
            if (AType == 0) {
                ++errors;
                std::fprintf(stderr, "%s\n", qPrintable(AMsg));
            }
        };
        player.OnStop = [&](TPlayback *, bool) { stopped = true; };
        playlist.SetPlayback(&player);
        player.SetCurrentPlaylist(&playlist);
        playlist.SetCurrentTrack(playlist.GetPlaylistItem(0));
        player.Play(-1, false);

        std::vector<float> block(4096 * 2);
        std::int64_t frames = 0;
        const std::int64_t limit = std::int64_t(kTracks) * (kTrackSeconds + 5) * kRate;
        // The mixer never ends by itself: stop once the last engine has ended and the player stopped.
        while (frames < limit) {
            const std::int64_t got = sl::channelGetData(mixer, block.data(), std::uint32_t(block.size() * 4));
            if (got <= 0)
                break;
            frames += got / 8;
            QCoreApplication::processEvents();
            // A preload prepared off this thread must not be overtaken by a pull that runs ahead of it.
            while (player.PreloadPending()) {
                QCoreApplication::processEvents();
                QThread::usleep(200);
            }
            if (stopped && player.StreamManager()->Count() == 0)
                break;
            if (stopped && !player.StreamManager()->IsMusic())
                break;
        }
        playlist.SetPlayback(nullptr);
        sl::channelFree(mixer);
        return frames;
    }
}

long peakRssKb()
{
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto files = orvanta::bench::makeToneMp3s(argc > 1 ? argv[1] : orvanta::bench::programFolder() + "/bench-data",
                                                    kTracks, kTrackSeconds);

    TPlayerIni ini;
    ini.ReplayGainType = 0;
    TProfileSettings profile;
    profile.CutSilence = false;
    PlayerIni = &ini;

    double ours = 1e9, ffmpeg = 1e9;
    std::int64_t frames = 0;
    int starts = 0, errors = 0;
    for (int round = 0; round < 2; ++round) {
        const double c0 = selfCpu();
        frames = renderOurs(files, &profile, starts, errors);
        ours = std::min(ours, selfCpu() - c0);
        double f = 0;
        for (const auto &file : files) {
            double one = 0;
            if (run({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-i", file, "-f", "null", "-"}, &one) != 0) {
                std::fprintf(stderr, "ffmpeg failed\n");
                return 1;
            }
            f += one;
        }
        ffmpeg = std::min(ffmpeg, f);
    }
    const double ratio = ours / ffmpeg;
    const double peakMb = double(peakRssKb()) / 1024.0;
    std::printf("rendered %.1f min of audio, %d tracks started, %d errors\n", double(frames) / kRate / 60, starts, errors);
    std::printf("player CPU: %.2f s\nffmpeg CPU: %.2f s (every file to the null muxer)\nratio: %.2f x ffmpeg (target <= 1.15)\n",
                ours, ffmpeg, ratio);
    std::printf("peak memory: %.1f MB (target <= 80)\n", peakMb);
    const bool ok = ratio <= 1.15 && peakMb <= 80 && errors == 0 && starts == kTracks;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
