#pragma once

// Process and CPU-time helpers shared by the benchmarks, which measure our work against a reference
// program (ffmpeg, liquidsoap) run from the same command.

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char **environ;

namespace orvanta::bench {

inline double rusageSeconds(const struct rusage &ru)
{
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// What a whole process cost, from wait4: user + system CPU over all its threads (start-up included) and
// its peak resident memory; and the wall time from its start to its end.
struct ProcessCost {
    int exitCode = -1;
    double cpu = 0;
    double peakMb = 0;
    double wall = 0;
};

// Runs a program (no shell) and waits for it with wait4.
inline ProcessCost measure(const std::vector<std::string> &args)
{
    std::fflush(stdout); // the child writes to the same stdout
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    ProcessCost cost;
    pid_t pid;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return cost;
    int status = 0;
    struct rusage ru {};
    if (wait4(pid, &status, 0, &ru) < 0)
        return cost;
    cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.cpu = rusageSeconds(ru);
    cost.peakMb = double(ru.ru_maxrss) / 1024.0;
    cost.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return cost;
}

// Runs a program (no shell) and waits; its exit code, or -1. *cpu gets the child's user + system time.
inline int run(const std::vector<std::string> &args, double *cpu = nullptr)
{
    const ProcessCost c = measure(args);
    if (cpu)
        *cpu = c.cpu;
    return c.exitCode;
}

// The running program's own path: a benchmark runs its own work as a child process ("--work"), so that it
// is measured exactly as the reference program is.
inline std::string selfPath()
{
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    self.resize(n > 0 ? std::size_t(n) : 0);
    return self;
}

// Runs each of `commands` `rounds` times, by turns (a, b, a, b, ...), so that every side meets the same load
// of a shared machine; the median cost of each (CPU, wall time and memory each), or exitCode != 0 where a run
// failed.
inline std::vector<ProcessCost> mediansByTurns(int rounds, const std::vector<std::vector<std::string>> &commands)
{
    std::vector<std::vector<double>> cpu(commands.size()), wall(commands.size()), mem(commands.size());
    std::vector<ProcessCost> out(commands.size());
    for (int i = 0; i < rounds; ++i)
        for (std::size_t k = 0; k < commands.size(); ++k) {
            const ProcessCost c = measure(commands[k]);
            if (c.exitCode != 0) {
                out[k].exitCode = c.exitCode;
                return out;
            }
            cpu[k].push_back(c.cpu);
            wall[k].push_back(c.wall);
            mem[k].push_back(c.peakMb);
        }
    for (std::size_t k = 0; k < commands.size(); ++k) {
        std::sort(cpu[k].begin(), cpu[k].end());
        std::sort(wall[k].begin(), wall[k].end());
        std::sort(mem[k].begin(), mem[k].end());
        out[k].exitCode = 0;
        out[k].cpu = cpu[k][cpu[k].size() / 2];
        out[k].wall = wall[k][wall[k].size() / 2];
        out[k].peakMb = mem[k][mem[k].size() / 2];
    }
    return out;
}

// ffmpeg decoding `files` one after another in one process to its null muxer, with nothing else: the
// limit any player of these files has to pay. The list is written beside the first file.
inline std::vector<std::string> ffmpegDecodeInSequence(const std::vector<std::string> &files)
{
    const std::string list = files.front().substr(0, files.front().rfind('/')) + "/sequence-"
                             + std::to_string(files.size()) + ".txt";
    if (FILE *f = std::fopen(list.c_str(), "w")) {
        for (const auto &file : files)
            std::fprintf(f, "file '%s'\n", file.c_str());
        std::fclose(f);
    }
    return {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-f", "concat", "-safe", "0", "-i", list, "-f", "null", "-"};
}

// A TCP port on 127.0.0.1 that was free a moment ago, for a server the benchmark starts; -1 when none.
inline int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// The machine's load when the figures were taken (they are shared and noisy).
inline void printLoad()
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average: %.2f %.2f %.2f on %ld CPUs\n", load[0], load[1], load[2], sysconf(_SC_NPROCESSORS_ONLN));
}

// User + system CPU time of this process so far.
inline double selfCpu()
{
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return rusageSeconds(ru);
}

// The folder of the running program (generated fixtures are kept beside it, so a second run only measures).
inline std::string programFolder()
{
    const std::string self = selfPath();
    return self.empty() ? std::string(".") : self.substr(0, self.rfind('/'));
}

// `count` MP3 files of `seconds` each in `dir` (made once, kept): a tone over pink noise at 192 kbit/s, a
// realistic load for the decoder. Exits when ffmpeg cannot make them.
inline std::vector<std::string> makeToneMp3s(const std::string &dir, int count, int seconds)
{
    mkdir(dir.c_str(), 0755);
    std::vector<std::string> files;
    const std::string d = std::to_string(seconds);
    for (int i = 0; i < count; ++i) {
        const std::string f = dir + "/track" + std::to_string(i) + "-" + d + "s.mp3";
        files.push_back(f);
        struct stat st {};
        if (stat(f.c_str(), &st) == 0 && st.st_size > 1000000)
            continue;
        const std::string tone = "sine=f=" + std::to_string(220 + 40 * i) + ":d=" + d + ":r=44100";
        const std::string noise = "anoisesrc=d=" + d + ":c=pink:a=0.2:r=44100";
        const int rc = run({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", tone,
                            "-f", "lavfi", "-i", noise, "-filter_complex", "[0][1]amix=inputs=2,aformat=channel_layouts=stereo",
                            "-c:a", "libmp3lame", "-b:a", "192k", f});
        if (rc != 0) {
            std::fprintf(stderr, "cannot make %s\n", f.c_str());
            std::exit(1);
        }
    }
    return files;
}

// CPU seconds of this process's threads now, summed by thread name (from schedstat, in nanoseconds).
inline std::map<std::string, double> threadCpuByName()
{
    std::map<std::string, double> byName;
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return byName;
    while (const dirent *e = readdir(tasks)) {
        if (e->d_name[0] == '.')
            continue;
        const std::string at = std::string("/proc/self/task/") + e->d_name;
        std::ifstream comm(at + "/comm");
        std::ifstream sched(at + "/schedstat");
        std::string name;
        unsigned long long ns = 0;
        if (std::getline(comm, name) && (sched >> ns))
            byName[name] += double(ns) / 1e9;
    }
    closedir(tasks);
    return byName;
}

// Prints what each thread name used between two threadCpuByName() readings, largest first.
inline void printThreadShares(const std::map<std::string, double> &ABefore, const std::map<std::string, double> &AAfter)
{
    std::vector<std::pair<double, std::string>> used;
    for (const auto &[name, cpu] : AAfter) {
        const auto was = ABefore.find(name);
        used.emplace_back(cpu - (was == ABefore.end() ? 0.0 : was->second), name);
    }
    std::sort(used.rbegin(), used.rend());
    std::printf("  by thread:");
    for (const auto &[cpu, name] : used)
        if (cpu >= 0.0005)
            std::printf(" %s %.3f", name.c_str(), cpu);
    std::printf(" (CPU-s over the windows)\n");
}

} // namespace orvanta::bench
