#pragma once

// Process and CPU-time helpers shared by the benchmarks, which measure our work against a reference
// program (ffmpeg, liquidsoap) run from the same command.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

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

// Runs a program (no shell) and waits; its exit code, or -1. *cpu gets the child's user + system time.
inline int run(const std::vector<std::string> &args, double *cpu = nullptr)
{
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    struct rusage ru {};
    if (wait4(pid, &status, 0, &ru) < 0)
        return -1;
    if (cpu)
        *cpu = rusageSeconds(ru);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    self.resize(n > 0 ? std::size_t(n) : 0);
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

} // namespace orvanta::bench
