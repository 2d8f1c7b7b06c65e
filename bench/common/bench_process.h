#pragma once

// Process and CPU-time helpers shared by the benchmarks, which measure our work against a reference
// program (ffmpeg, liquidsoap) run from the same command.

#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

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

} // namespace orvanta::bench
