// Streaming outputs: one hour of programme (twelve five-minute tracks, rendered without a device as fast as
// the encoders take it) to three outputs on a local icecast2: MP3 128 kbit/s (lame), Ogg (oggenc) and Opus
// 96 kbit/s (opusenc). Our process's own CPU against the encoders' CPU, and the whole against one ffmpeg
// encoding the same PCM to the same three formats in one command, run before and after ours in the same run.

#include "../common/bench_process.h"
#include "broadcast/outputs/bo_encoders.h"
#include "broadcast/outputs/bo_feed.h"
#include "broadcast/outputs/bo_formats.h"
#include "broadcast/outputs/bo_module.h"
#include "broadcast/outputs/bo_titles.h"
#include "core/settings/basetype_settings.h"
#include "platform/soundlib/soundlib.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Declared so that posix_spawnp can pass this process's own environment, and with it the PATH used
// to find icecast2 or runuser, on to the server.
extern char **environ;

namespace {

using orvanta::bench::freePort;
using orvanta::bench::rusageSeconds;

// Not const because main sets it from "--tracks" before anything reads it. makeTracks, the name of
// the ffmpeg list and the render's total of frames all depend on it, so it must be set first.
int kTracks = 12; // "--tracks N" renders fewer (for a profile)
constexpr int kTrackSeconds = 300;
constexpr int kRate = 44100;
// Checked before each 4096-frame block is pulled, so the render can pass this limit by at most one
// block, about 0.09 s at 44.1 kHz.
constexpr double kMaxAhead = 2.0; // seconds of programme the render may run ahead of the slowest encoder

// RUSAGE_CHILDREN counts only children that have ended and been waited for. The encoders' CPU
// therefore shows up only once they are reaped, which is why main settles after StopEncoder before
// reading this.
double childrenCpu()
{
    struct rusage ru {};
    getrusage(RUSAGE_CHILDREN, &ru);
    return rusageSeconds(ru);
}

// A readiness probe: it succeeds only once something listens on the loopback port, and it closes
// the connection at once without sending anything.
bool accepts(int APort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(APort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// icecast2 on 127.0.0.1, as the tests start it: as "nobody" when we are root, its files in a scratch folder.
class LocalIcecast
{
public:
    ~LocalIcecast() { stop(); }
    // Returns false when /usr/bin/icecast2 is not executable, the scratch folder cannot be made,
    // the spawn fails, or the port does not accept within 100 tries 100 ms apart (about 10 s).
    // Whatever it made is still removed by stop() from the destructor.
    bool start()
    {
        char tmpl[] = "/tmp/orvanta-bench-icecast-XXXXXX";
        if (access("/usr/bin/icecast2", X_OK) != 0 || !mkdtemp(tmpl))
            return false;
        const std::string dir = tmpl;
        FDir = dir;
        // mkdtemp makes the folder 0700. Widening it, and making the log folder 0777, lets the
        // server read its config and write its logs when it runs as "nobody".
        chmod(dir.c_str(), 0755);
        const std::string logDir = dir + "/log";
        mkdir(logDir.c_str(), 0777);
        chmod(logDir.c_str(), 0777);
        Port = freePort();
        const std::string cfg = dir + "/icecast.xml";
        // The source password must match the sPassword main gives each output. Four sources leave
        // room for the three mounts.
        std::ofstream(cfg) << "<icecast><location>bench</location><admin>bench@localhost</admin>"
                              "<limits><clients>20</clients><sources>4</sources><source-timeout>30</source-timeout>"
                              "</limits><authentication><source-password>srcpass</source-password>"
                              "<admin-user>admin</admin-user><admin-password>admpass</admin-password></authentication>"
                              "<hostname>127.0.0.1</hostname><listen-socket><port>"
                           << Port
                           << "</port><bind-address>127.0.0.1</bind-address></listen-socket>"
                              "<paths><basedir>/usr/share/icecast2</basedir><logdir>"
                           << logDir
                           << "</logdir><webroot>/usr/share/icecast2/web</webroot>"
                              "<adminroot>/usr/share/icecast2/admin</adminroot></paths>"
                              "<logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog>"
                              "<loglevel>2</loglevel></logging><security><chroot>0</chroot></security></icecast>\n";
        chmod(cfg.c_str(), 0644);
        // When running as root the spawned pid is runuser, not icecast2, and stopServer has to
        // allow for that.
        const std::vector<std::string> cmd = geteuid() == 0
                                                 ? std::vector<std::string>{"runuser", "-u", "nobody", "--", "icecast2", "-c", cfg}
                                                 : std::vector<std::string>{"icecast2", "-c", cfg};
        std::vector<char *> argv;
        for (const auto &a : cmd)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The server's stdout and stderr go to /dev/null so they do not mix with the benchmark's
        // printed figures.
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&FPid, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) {
            FPid = -1;
            return false;
        }
        for (int i = 0; i < 100; ++i) {
            if (accepts(Port))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Can be called twice: FPid goes back to -1 and FDir is cleared, so the destructor after
    // main's explicit stop does nothing.
    void stop()
    {
        stopServer();
        if (!FDir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(FDir, ec);
            FDir.clear();
        }
    }
    int Port = 0;

private:
    void stopServer()
    {
        if (FPid <= 0)
            return;
        // Under runuser the server is runuser's child: it goes first.
        std::ifstream children("/proc/" + std::to_string(FPid) + "/task/" + std::to_string(FPid) + "/children");
        pid_t child;
        while (children >> child)
            ::kill(child, SIGKILL);
        ::kill(FPid, SIGKILL);
        // Only the spawned pid is reaped here; its killed child is not waited for in this process.
        waitpid(FPid, nullptr, 0);
        FPid = -1;
    }
    pid_t FPid = -1;
    std::string FDir;
};

// The programme: tone over pink noise, one pitch per track, as 16-bit WAV (made once, kept).
std::vector<std::string> makeTracks(const std::string &ADir)
{
    // A file is reused when it holds at least kTrackSeconds * 44100 * 4 bytes of 16-bit stereo.
    // For 300 s that is 52,920,000 bytes, with the header not counted. The duration is part of the
    // name, so changing kTrackSeconds makes new files. Pitches go from 220 Hz for track 0 up to
    // 660 Hz for track 11.
    mkdir(ADir.c_str(), 0755);
    std::vector<std::string> files;
    const std::string d = std::to_string(kTrackSeconds);
    for (int i = 0; i < kTracks; ++i) {
        const std::string f = ADir + "/track" + std::to_string(i) + "-" + d + "s.wav";
        files.push_back(f);
        struct stat st {};
        if (stat(f.c_str(), &st) == 0 && st.st_size >= std::int64_t(kTrackSeconds) * kRate * 4)
            continue;
        const std::string tone = "sine=f=" + std::to_string(220 + 40 * i) + ":d=" + d + ":r=44100";
        const std::string noise = "anoisesrc=d=" + d + ":c=pink:a=0.2:r=44100";
        if (orvanta::bench::run({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", tone,
                                 "-f", "lavfi", "-i", noise, "-filter_complex",
                                 "[0][1]amix=inputs=2,aformat=channel_layouts=stereo", "-c:a", "pcm_s16le", f})
            != 0) {
            std::fprintf(stderr, "cannot make %s\n", f.c_str());
            std::exit(1);
        }
    }
    return files;
}

// Walks PATH segment by segment. With "/usr/bin:/bin", b=0 gives e=8 ("/usr/bin"), b=9 gives e=13
// ("/bin"), and b=14 ends the loop. Taking the min with size() makes the last segment, where find
// returns npos, end at the string's end.
bool onPath(const std::string &AProgram)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t b = 0; b <= dirs.size();) {
        const std::size_t e = std::min(dirs.find(':', b), dirs.size());
        if (access((dirs.substr(b, e - b) + "/" + AProgram).c_str(), X_OK) == 0)
            return true;
        b = e + 1;
    }
    return false;
}

// CPU seconds of this process's live threads, summed by thread name, as one line.
std::string threadCpu()
{
    // Cumulative totals for the threads alive at the moment of the call. main reads it before
    // StopEncoder so that the feed threads are still listed.
    std::string out;
    for (const auto &[name, cpu] : orvanta::bench::threadCpuByName()) {
        char text[32];
        std::snprintf(text, sizeof text, " %.2f s; ", cpu);
        out += name + text;
    }
    return out;
}

// Keeps the main thread's Qt event loop running for at least AMs milliseconds, so queued events
// are delivered while the benchmark waits.
void settle(int AMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(AMs);
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A value that is not a number reads as 0 and is clamped to 1 track.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--tracks")
            kTracks = std::clamp(std::atoi(argv[i + 1]), 1, 12);
    // All four tools are checked before any fixture is made or anything is measured.
    for (const char *p : {"lame", "oggenc", "opusenc", "ffmpeg"}) {
        if (!onPath(p)) {
            std::fprintf(stderr, "%s is not installed\n", p);
            return 1;
        }
    }
    const std::vector<std::string> tracks = makeTracks(orvanta::bench::programFolder() + "/broadcast-programme");
    // The reference: ffmpeg encodes the same PCM (the same WAV files) to the same three formats in one command.
    // It runs before and after our round, on the same machine in the same command: the mean of the two damps
    // the machine's drift during the run; each round is printed.
    const std::string scratch = orvanta::bench::programFolder() + "/";
    // The track count is part of the name, so runs with different "--tracks" values keep separate
    // lists. The list is rewritten on every run.
    const std::string list = scratch + "broadcast-programme/list" + std::to_string(kTracks) + ".txt";
    if (FILE *f = std::fopen(list.c_str(), "w")) {
        for (const auto &t : tracks)
            std::fprintf(f, "file '%s'\n", t.c_str());
        std::fclose(f);
    }
    // One ffmpeg decodes the concatenated list once and encodes it to all three formats,
    // discarding the output. "-safe 0" lets the list hold absolute paths. A failed reference ends
    // the whole program.
    const auto reference = [&list] {
        const orvanta::bench::ProcessCost c = orvanta::bench::measure(
            {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "concat", "-safe", "0", "-i", list,
             "-map", "0:a", "-c:a", "libmp3lame", "-b:a", "128k", "-compression_level", "2", "-f", "mp3", "/dev/null",
             "-map", "0:a", "-c:a", "libvorbis", "-b:a", "128k", "-f", "ogg", "/dev/null",
             "-map", "0:a", "-c:a", "libopus", "-b:a", "96k", "-f", "opus", "/dev/null"});
        if (c.exitCode != 0) {
            std::fprintf(stderr, "the ffmpeg reference failed\n");
            std::exit(1);
        }
        return c.cpu;
    };
    // Runs, and is reaped, before children0 is read, so its CPU is not counted as the encoders'.
    const double ffmpegBefore = reference();

    LocalIcecast icecast;
    if (!icecast.start()) {
        std::fprintf(stderr, "icecast2 could not be started\n");
        return 1;
    }
    orvanta::bench::printLoad();

    TBroadcastSettings settings;
    settings.bEnableBroadcast = true;
    struct OutputDef {
        const char *Mount;
        int Format;
        int Bitrate;
    };
    // The outputs are added in this order, and the report later names output i by defs[i].Mount,
    // so the two orders must stay the same.
    const OutputDef defs[] = {{"/mp3", orvanta::fmtMP3, 128}, {"/ogg", orvanta::fmtOGG, 128}, {"/opus", orvanta::fmtOPUS, 96}};
    for (const OutputDef &d : defs) {
        TBroadcastOutput *o = settings.BOutputs->Add();
        o->bEnabled = true;
        o->sServer = QStringLiteral("127.0.0.1:%1%2").arg(icecast.Port).arg(QLatin1String(d.Mount));
        o->sPassword = QStringLiteral("srcpass");
        o->iFormat = d.Format;
        o->iBitrate = d.Bitrate;
    }
    int messages = 0;
    InitBroadcasting(&settings, [&messages](const QString &AText) { ++messages; std::fprintf(stderr, "message: %s\n", qPrintable(AText)); },
                     QString::fromStdString(scratch), QString::fromStdString(scratch), [] { return false; }, nullptr);

    const std::uint32_t decodeFloat = sl::StreamFlag::Decode | sl::StreamFlag::Float;
    const sl::Handle programme = sl::mixerCreate(kRate, 2, decodeFloat | sl::StreamFlag::MixerNonStop);
    // The byte offset in the mixer where the next track starts, so the tracks play back to back. A
    // 300 s track is 300 * 44100 * 8 = 105,840,000 bytes, so track 1 starts there.
    std::int64_t at = 0;
    for (const std::string &f : tracks) {
        const sl::Handle s = sl::streamCreateFile(f, 0, 0, decodeFloat);
        sl::SourceOptions opts;
        // The mixer frees each track when it ends, so only the mixer itself is freed at the end.
        opts.flags = sl::SourceFlag::AutoFree;
        opts.startAtBytes = at;
        if (!s || !sl::mixerAddChannel(programme, s, opts)) {
            std::fprintf(stderr, "cannot open %s\n", f.c_str());
            return 1;
        }
        at += sl::channelLength(s); // float stereo at 44.1 kHz, as the mixer
    }
    SetBroadcastSourceDSP(programme, 0);

    // The baselines are taken after fixtures, the first reference and icecast start-up, so only
    // the encoders' start, the render and the drain are measured.
    const double self0 = orvanta::bench::selfCpu();
    const double children0 = childrenCpu();
    const auto wall0 = std::chrono::steady_clock::now();
    for (int i = 0; i < settings.BOutputs->Count(); ++i)
        StartEncoder(i);
    // Checked under the broadcast lock because other threads set ReaderThrd. The loop below waits
    // for it up to 1000 × 10 ms, about 10 s.
    const auto allConnected = [&] {
        orvanta::BroadcastLocker lock;
        for (int i = 0; i < settings.BOutputs->Count(); ++i)
            if (!settings.BOutputs->Items(i)->ReaderThrd)
                return false;
        return true;
    };
    for (int i = 0; i < 1000 && !allConnected(); ++i)
        settle(10);
    if (!allConnected()) {
        std::fprintf(stderr, "the outputs did not connect\n");
        return 1;
    }
    settle(300); // every feed thread has taken its place on the source before the first block

    // The render: as fast as the slowest encoder takes it, never more than kMaxAhead seconds ahead of it.
    const std::int64_t total = std::int64_t(kTracks) * kTrackSeconds * kRate;
    constexpr std::uint32_t kBlock = 4096;
    std::vector<float> buf(kBlock * 2);
    std::int64_t done = 0;
    while (done < total) {
        if (orvanta::broadcast::LargestFeedBacklog() > kMaxAhead) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // The samples are thrown away: pulling the mixer is what moves the programme on. got is in
        // bytes, and 8 bytes make one float stereo frame, so a full block is 32768 bytes and 4096
        // frames.
        const std::int64_t got = sl::channelGetData(programme, buf.data(), std::uint32_t(buf.size() * sizeof(float)));
        if (got <= 0)
            break;
        done += got / 8;
    }
    // Gives the feeds up to about 10 s to empty before the encoders are watched.
    for (int i = 0; i < 1000 && orvanta::broadcast::LargestFeedBacklog() > 0; ++i)
        settle(10);
    // The encoders finish what they hold: until none of them has written anything for a second.
    const auto totalOut = [&] {
        orvanta::BroadcastLocker lock;
        std::uint64_t n = 0;
        for (int i = 0; i < settings.BOutputs->Count(); ++i)
            n += sl::encodeBytesOut(settings.BOutputs->Items(i)->hEncoder);
        return n;
    };
    // last starts at the largest value, so the first pass always settles. The loop then compares
    // totals one second apart and stops when a second adds no bytes.
    for (std::uint64_t last = ~0ull, now = totalOut(); now != last; last = now, now = totalOut())
        settle(1000);
    const std::string threads = threadCpu();
    // What each encoder made: at its bitrate, the whole programme reached it.
    std::string made;
    {
        orvanta::BroadcastLocker lock;
        for (int i = 0; i < settings.BOutputs->Count(); ++i) {
            const TBroadcastOutput *o = settings.BOutputs->Items(i);
            // kbps = bytes × 8 / 1000 / seconds of programme rendered. A full hour of MP3 at
            // 57,600,000 bytes gives 128.
            const double kbps = double(sl::encodeBytesOut(o->hEncoder)) * 8 / 1000 / (double(done) / kRate);
            made += std::string(defs[i].Mount) + " " + std::to_string(int(kbps + 0.5)) + " kbit/s over the programme; ";
        }
        for (int i = 0; i < settings.BOutputs->Count(); ++i)
            StopEncoder(i);
    }
    // The encoders must be reaped before childrenCpu is read, or their CPU is missing from the
    // figure.
    settle(1000); // every encoder reaped
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double ours = orvanta::bench::selfCpu() - self0;
    const double encoders = childrenCpu() - children0;
    DoneBroadcasting();
    DoneTitleUpdates();
    sl::channelFree(programme);
    icecast.stop();
    // Run after icecast and the outputs are gone, so the second reference runs on a machine in the
    // same state as the first.
    const double ffmpegAfter = reference();
    const double ffmpegCpu = (ffmpegBefore + ffmpegAfter) / 2;

    const double hours = double(done) / kRate / 3600.0;
    std::printf("programme rendered: %.3f h in %.1f s (wall), %d messages from the outputs\n", hours, wall, messages);
    std::printf("encoded: %s\n", made.c_str());
    std::printf("our threads (whole run, by name): %s\n", threads.c_str());
    std::printf("our process: %.2f s CPU; encoders (lame, oggenc, opusenc): %.2f s CPU\n", ours, encoders);
    std::printf("ffmpeg, same PCM to the same three formats in one command: %.2f s CPU before our round, %.2f s "
                "after, mean %.2f s\n",
                ffmpegBefore, ffmpegAfter, ffmpegCpu);
    // The process exits with 0 only when both targets below are met, so a script can check the
    // result from the exit status.
    const double r1 = encoders > 0 ? ours / encoders : 0;
    const double r2 = ffmpegCpu > 0 ? (ours + encoders) / ffmpegCpu : 0;
    std::printf("(ours + encoders) / ffmpeg before = %.3f, / ffmpeg after = %.3f\n", (ours + encoders) / ffmpegBefore,
                (ours + encoders) / ffmpegAfter);
    std::printf("ours / encoders = %.3f (target <= 0.15) %s\n", r1, r1 <= 0.15 ? "met" : "MISSED");
    std::printf("(ours + encoders) / ffmpeg = %.3f (target <= 1.10) %s\n", r2, r2 <= 1.10 ? "met" : "MISSED");
    return r1 <= 0.15 && r2 <= 1.10 ? 0 : 1;
}
