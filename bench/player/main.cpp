// Player benchmark: a one-hour playlist of MP3s played by one player with cross-fades (3 s mix and fade-out
// on every track), rendered through a decoding player mixer pulled here as fast as it goes (the no-device
// mode), against one ffmpeg process decoding the same files in sequence to its null muxer. Both are measured
// as whole processes (this program run again with "--work"); medians of three, CPU time and peak memory.

#include "../common/bench_process.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_playerini.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_settingsglobals.h"
#include "platform/soundlib/soundlib.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <string>
#include <vector>

namespace {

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

} // namespace

int main(int argc, char **argv)
{
    const bool work = argc > 1 && std::string(argv[1]) == "--work";
    const std::string dir = argc > 1 + int(work) ? argv[1 + int(work)] : orvanta::bench::programFolder() + "/bench-data";
    const auto files = orvanta::bench::makeToneMp3s(dir, kTracks, kTrackSeconds);
    if (work) {
        QCoreApplication app(argc, argv);
        TPlayerIni ini;
        ini.ReplayGainType = 0;
        TProfileSettings profile;
        profile.CutSilence = false;
        PlayerIni = &ini;
        int starts = 0, errors = 0;
        const std::int64_t frames = renderOurs(files, &profile, starts, errors);
        std::printf("  player rendered %.1f min of audio, %d tracks started, %d errors\n", double(frames) / kRate / 60,
                    starts, errors);
        return errors == 0 && starts == kTracks ? 0 : 1;
    }

    const auto costs = orvanta::bench::mediansByTurns(
        3, {{orvanta::bench::selfPath(), "--work", dir}, orvanta::bench::ffmpegDecodeInSequence(files)});
    const auto &ours = costs[0], &ffmpeg = costs[1];
    if (ours.exitCode != 0 || ffmpeg.exitCode != 0) {
        std::fprintf(stderr, "a run failed (ours %d, ffmpeg %d)\n", ours.exitCode, ffmpeg.exitCode);
        return 1;
    }
    const double ratio = ours.cpu / ffmpeg.cpu;
    std::printf("one hour of playlist with 3 s cross-fades; whole processes run by turns, medians of 3\n");
    orvanta::bench::printLoad();
    std::printf("player CPU: %.2f s  peak %.1f MB\nffmpeg CPU: %.2f s  peak %.1f MB (one process, the files in sequence)\n"
                "ratio: %.2f x ffmpeg (target <= 1.00)\npeak memory: %.1f MB (target <= 80)\n",
                ours.cpu, ours.peakMb, ffmpeg.cpu, ffmpeg.peakMb, ratio, ours.peakMb);
    const bool ok = ratio <= 1.00 && ours.peakMb <= 80;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
