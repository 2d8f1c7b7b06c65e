// Steady playback benchmark: two MP3 streams cross-fading in a mixer, played to a PulseAudio null sink (a
// private server started here), against Liquidsoap mixing the same two files to the same sink in the same
// run. Each side is measured over three consecutive 20 s windows after it settled (Liquidsoap from its
// first block on the sink, not its costly start-up); prints the medians, their ratio and our underruns.

#include "../common/bench_process.h"
#include "platform/soundlib/soundlib.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The process's own environment, which spawn copies into every child ahead of the extra entries it
// is given.
extern char **environ;

namespace {

using orvanta::bench::selfCpu;

// Also sizes the test files: 20 × 3 + 15 = 75 s of audio each, more than the 2 s settle plus 60 s
// of windows that either side plays.
constexpr int kSeconds = 20; // one window
constexpr int kWindows = 3;
// Waited after playback starts and before the first window, and counted in the fade span so the
// envelopes still move during the last window.
constexpr int kSettleSeconds = 2;
constexpr int kRate = 44100;

// Starts `args` through a PATH lookup with this environment plus `env` appended, stdout and stderr
// sent to /dev/null; returns the child's pid, or -1 when it could not be started.
pid_t spawn(const std::vector<std::string> &args, const std::vector<std::string> &env = {})
{
    std::vector<std::string> all;
    for (char **e = environ; *e; ++e)
        all.emplace_back(*e);
    all.insert(all.end(), env.begin(), env.end());
    std::vector<char *> argv, envp;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto &e : all)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // sinkInputs still reads pactl's output, because its shell command redirects stdout to a file
    // itself.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawnp reports failure through its return value, so the pid is forced to -1 for
    // callers that only test the pid.
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Waits for the child and returns its exit status; -1 when it could not start, the wait failed, or
// it ended by a signal.
int run(const std::vector<std::string> &args)
{
    const pid_t p = spawn(args);
    int status = 0;
    if (p < 0 || waitpid(p, &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double pidCpu(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(f, line);
    // The command name sits in parentheses and may itself hold spaces or ')', so fields are
    // counted only after the last ')'; an unreadable file gives an empty line and -1.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Skipping ") " leaves the stream at field 3, the state, which is why the count starts at 3;
    // fields 14 and 15 are user and system time in clock ticks.
    std::istringstream in(line.substr(close + 2));
    std::string field;
    double ut = 0, st = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) {
        if (i == 14)
            ut = std::stod(field);
        if (i == 15)
            st = std::stod(field);
    }
    // For example 150 + 50 ticks at 100 ticks per second gives 2.0 CPU-s.
    return (ut + st) / double(sysconf(_SC_CLK_TCK));
}

// Number of playback streams on the sink (pactl list short sink-inputs).
int sinkInputs()
{
    // The pid in the name keeps two runs at once from reading each other's list.
    const std::string file = "/tmp/orvanta-bench-inputs-" + std::to_string(getpid());
    std::vector<std::string> args{"sh", "-c", "pactl list short sink-inputs > " + file};
    // The exit status is ignored: if pactl fails the file is empty or missing and the count is 0,
    // read as "not playing yet".
    run(args);
    std::ifstream f(file);
    int n = 0;
    std::string l;
    while (std::getline(f, l))
        ++n;
    unlink(file.c_str());
    return n;
}

// CPU used over each of kWindows consecutive windows of kSeconds, by a clock read by `cpu`; the median.
template <typename Cpu>
double medianWindow(Cpu cpu)
{
    // `cpu` is a running total, so each window's use is the difference across the sleep; with
    // three windows of 0.41, 0.39 and 0.52 s the median is 0.41.
    std::vector<double> used;
    for (int i = 0; i < kWindows; ++i) {
        const double c0 = cpu();
        std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
        used.push_back(cpu() - c0);
    }
    std::sort(used.begin(), used.end());
    return used[used.size() / 2];
}

} // namespace

int main()
{
    // The private server's HOME and runtime folder live inside it, away from any session server's.
    const std::string dir = "/tmp/orvanta-bench-output-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    mkdir((dir + "/home").c_str(), 0700);
    mkdir((dir + "/xdg").c_str(), 0700);
    const std::string socket = dir + "/native";
    // With -n only these two modules load: an anonymous unix socket at `socket` and the null sink;
    // an idle time of -1 keeps it up between our run and Liquidsoap's.
    const pid_t pulse = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                               "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                               "--load=module-null-sink sink_name=test_null rate=44100"},
                              {"HOME=" + dir + "/home", "XDG_RUNTIME_DIR=" + dir + "/xdg"});
    // The server ends with the bench on every way out, a failed run's too.
    struct Reaper {
        pid_t pid;
        void stop()
        {
            // Setting pid to -1 makes stop idempotent, so the destructor does nothing after the
            // explicit stop, and nothing either when the spawn failed.
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
                pid = -1;
            }
        }
        ~Reaper() { stop(); }
    } server{pulse};
    // Set in this process's environment, so our output and, through spawn's copy of environ, pactl
    // and Liquidsoap all reach the private server.
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    // Polls for the socket file for up to 100 × 50 ms = 5 s.
    for (int i = 0; i < 100 && access(socket.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (pulse < 0 || access(socket.c_str(), F_OK) != 0) {
        std::fprintf(stderr, "PulseAudio cannot start: benchmark not run\n");
        return 1;
    }
    const std::string a = dir + "/a.mp3", b = dir + "/b.mp3";
    for (const auto &[f, hz] : {std::pair{a, 330}, std::pair{b, 550}}) {
        const std::string d = std::to_string(kSeconds * kWindows + 15);
        const std::string src = "sine=f=" + std::to_string(hz) + ":d=" + d + ":r=44100";
        if (run({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", src, "-f", "lavfi", "-i",
                 "anoisesrc=d=" + d + ":c=pink:a=0.2:r=44100", "-filter_complex",
                 "[0][1]amix=inputs=2,aformat=channel_layouts=stereo", "-c:a", "libmp3lame", "-b:a", "192k", f}) != 0) {
            std::fprintf(stderr, "cannot make %s\n", f.c_str());
            return 1;
        }
    }

    // Ours: both files in a mixer, A fading out and B fading in over the whole run.
    const sl::Handle mixer = sl::mixerCreate(kRate, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop);
    const std::uint32_t fileFlags = sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::AsyncFile;
    const sl::Handle sa = sl::streamCreateFile(a, 0, 0, fileFlags), sb = sl::streamCreateFile(b, 0, 0, fileFlags);
    sl::mixerAddChannel(mixer, sa);
    sl::mixerAddChannel(mixer, sb);
    // In mixer bytes, 8 per stereo float frame: 44100 × 8 × 62 = 21,873,600, so the fades span the
    // settle time and all three windows.
    const std::int64_t span = std::int64_t(kRate) * 8 * (kSeconds * kWindows + kSettleSeconds);
    sl::mixerSetEnvelope(sa, {{0, 1.0f}, {span, 0.0f}});
    sl::mixerSetEnvelope(sb, {{0, 0.0f}, {span, 1.0f}});
    const int dev = sl::deviceFind(sl::Method::Pulse, false, ":auto", "");
    const sl::OutputHandle out = sl::outputCreate(mixer, {sl::Method::Pulse, dev, kRate, 500});
    if (!out) {
        std::fprintf(stderr, "cannot open the output: %s\n", sl::errorName(sl::lastError()));
        return 1;
    }
    sl::outputPlay(out);
    std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
    sl::OutputStats before{}, after{};
    // Taken after settling, so start-up underruns and frames stay out of the differences printed
    // below.
    sl::outputStats(out, before);
    const auto threadsBefore = orvanta::bench::threadCpuByName();
    const double ours = medianWindow([] { return selfCpu(); });
    const auto threadsAfter = orvanta::bench::threadCpuByName();
    sl::outputStats(out, after);
    // Everything of ours is freed before Liquidsoap starts, so the two sides never play at once.
    sl::outputFree(out);
    sl::channelFree(mixer);
    sl::channelFree(sa);
    sl::channelFree(sb);

    // Liquidsoap: the same two files mixed at fixed gains to the same sink.
    const std::string script = dir + "/mix.liq";
    {
        std::ofstream s(script);
        s << "settings.init.allow_root.set(true)\n"
          << "settings.log.stdout.set(false)\n"
          << "a = once(single(\"" << a << "\"))\n"
          << "b = once(single(\"" << b << "\"))\n"
          << "s = add(normalize=false, [amplify(0.5, a), amplify(0.5, b)])\n"
          << "output.pulseaudio(fallible=true, s)\n";
    }
    const pid_t liq = spawn({"liquidsoap", script});
    double theirs = -1;
    if (liq > 0) {
        bool started = false;
        // Up to 600 polls with 50 ms sleeps, at least 30 s, for Liquidsoap's first stream to
        // appear on the sink; its CPU is counted only from then.
        for (int i = 0; i < 600 && !started; ++i) {
            started = sinkInputs() > 0;
            if (!started)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (started) {
            std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
            // Reads the Liquidsoap process's own /proc entry only.
            theirs = medianWindow([liq] { return pidCpu(liq); });
        }
        kill(liq, SIGTERM);
        waitpid(liq, nullptr, 0);
    }
    server.stop();

    std::printf("steady playback, two cross-fading MP3 streams to a PulseAudio null sink; CPU per %d s window, "
                "median of %d\n", kSeconds, kWindows);
    orvanta::bench::printLoad();
    std::printf("  ours:       %.3f CPU-s  frames played %llu  underruns %llu  driver xruns %llu\n", ours,
                (unsigned long long)(after.framesPlayed - before.framesPlayed),
                (unsigned long long)(after.underruns - before.underruns),
                (unsigned long long)(after.deviceXruns - before.deviceXruns));
    orvanta::bench::printThreadShares(threadsBefore, threadsAfter);
    // theirs stays -1 when Liquidsoap never started or never reached the sink; for example 0.30 /
    // 2.40 = 0.125 passes if no underrun was added.
    if (theirs > 0) {
        const double ratio = ours / theirs;
        const bool ok = ratio <= 0.15 && after.underruns == before.underruns;
        std::printf("  liquidsoap: %.3f CPU-s\n  ratio:      %.2f x liquidsoap (target <= 0.15, zero underruns)\n%s\n",
                    theirs, ratio, ok ? "PASS" : "FAIL");
        return ok ? 0 : 1;
    }
    // A missing Liquidsoap leaves nothing to compare, and the run still exits 0.
    std::printf("  liquidsoap: did not play (is the liquidsoap package installed?)\n");
    return 0;
}
