/*
 * Runs real sound servers as child processes for hardware-path tests and measures what they play.
 * spawn starts programs without a shell, sending their output to a file or /dev/null. PulseServer
 * starts a private pulseaudio with a null sink and points PULSE_SERVER at its socket. JackServer
 * starts a dummy-driver jackd under a per-process name and makes it the default server.
 * recordMonitor captures a sink's monitor with parec as raw stereo floats, which rms and
 * zeroCrossingHz then measure. Each server's destructor stops its process.
 */
#include "audio_server.h"

#include "test_env.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

extern char **environ;

namespace sltest {

namespace {

// Starts a program (argument list, no shell) with extra environment entries; -1 on failure.
pid_t spawn(const std::vector<std::string> &args, const std::vector<std::string> &env, const char *outFile = nullptr)
{
    // The child inherits this process's whole environment, with the extra entries appended after
    // it.
    std::vector<std::string> envCopy;
    for (char **e = environ; *e; ++e)
        envCopy.emplace_back(*e);
    envCopy.insert(envCopy.end(), env.begin(), env.end());
    std::vector<char *> argv, envp;
    // argv and envp point into the strings of args and envCopy, which stay alive until
    // posix_spawnp returns.
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto &e : envCopy)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // stdout goes to outFile, created or truncated with mode 0600, or else to /dev/null. stderr is
    // always discarded.
    posix_spawn_file_actions_addopen(&fa, 1, outFile ? outFile : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

int waitExit(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return -1;
    // Death by a signal returns -1, the same as a waitpid failure, so callers treat both as
    // failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void stop(pid_t &pid, int sig = SIGKILL)
{
    if (pid > 0) {
        ::kill(pid, sig);
        // The child is reaped so it does not linger as a zombie. pid is then set to -1, so a later
        // stop, such as kill followed by the destructor, does nothing.
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

} // namespace

PulseServer::~PulseServer()
{
    stop(mPid);
}

int PulseServer::pactl(const std::vector<std::string> &args)
{
    std::vector<std::string> a{"pactl"};
    a.insert(a.end(), args.begin(), args.end());
    const pid_t p = spawn(a, {});
    // Returns pactl's exit status, or -1 when pactl could not be started or was ended by a signal.
    return p > 0 ? waitExit(p) : -1;
}

bool PulseServer::start()
{
    mDir = orvanta::test::makeScratchDir(QStringLiteral("pulse")).toStdString();
    // A private HOME and XDG_RUNTIME_DIR keep this server's state apart from any user session. The
    // socket sits inside the scratch directory.
    const std::string home = mDir + "/home", xdg = mDir + "/xdg", socket = mDir + "/native";
    mkdir(home.c_str(), 0700);
    mkdir(xdg.c_str(), 0700);
    mPid = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                  "--log-target=stderr", "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                  "--load=module-null-sink sink_name=test_null rate=48000"},
                 {"HOME=" + home, "XDG_RUNTIME_DIR=" + xdg});
    if (mPid < 0) {
        mError = "pulseaudio cannot be started (is the pulseaudio package installed?)";
        return false;
    }
    // PULSE_SERVER is set in this process, so the library under test and every later pactl or
    // parec child, which inherit environ, reach this server.
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        // WNOHANG polls without blocking. A child that has already exited is reaped here, and
        // start fails at once instead of waiting out the 10 s.
        if (waitpid(mPid, nullptr, WNOHANG) == mPid) {
            mPid = -1;
            mError = "pulseaudio exited at start-up";
            return false;
        }
        // The server counts as ready only when its socket exists and pactl can make test_null the
        // default sink.
        if (access(socket.c_str(), F_OK) == 0 && pactl({"set-default-sink", "test_null"}) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    mError = "pulseaudio did not answer within 10 s";
    stop(mPid);
    return false;
}

void PulseServer::kill()
{
    stop(mPid);
}

void PulseServer::freeze()
{
    // SIGSTOP keeps the server process alive but unresponsive. It stays stopped until the SIGKILL
    // sent by kill or the destructor.
    if (mPid > 0)
        ::kill(mPid, SIGSTOP);
}

bool PulseServer::addNullSink(const std::string &name, const std::string &description)
{
    return pactl({"load-module", "module-null-sink", "sink_name=" + name,
                  "sink_properties=device.description=" + description})
        == 0;
}

std::vector<float> PulseServer::recordMonitor(double seconds, int rate, const std::string &sink)
{
    const std::string file = mDir + "/monitor.raw";
    const pid_t p = spawn({"parec", "-d", sink + ".monitor", "--raw", "--format=float32le", "--channels=2",
                           "--rate=" + std::to_string(rate), "--latency-msec=100"},
                          {}, file.c_str());
    std::vector<float> out;
    if (p < 0)
        return out;
    // parec takes a while to start on a busy machine: record until the file holds the time asked for (its
    // latency's worth may still be in parec's buffer), within a bound.
    const auto wanted = std::uintmax_t(seconds * rate) * 2 * sizeof(float);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000) + 5000);
    // The loop first sleeps for the nominal duration. It then polls every 20 ms until the file is
    // large enough or the extra 5 s run out.
    std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000)));
    std::error_code ec;
    while (std::chrono::steady_clock::now() < until && std::filesystem::file_size(file, ec) < wanted)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(p, SIGINT); // parec writes out what it holds on SIGINT only
    waitExit(p);
    if (FILE *f = std::fopen(file.c_str(), "rb")) {
        float buf[4096];
        std::size_t n;
        // Reads back whatever parec wrote, which may be more or less than was asked for.
        while ((n = std::fread(buf, sizeof(float), 4096, f)) > 0)
            out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    return out;
}

// jackd is always ended by SIGTERM: a killed one stays in JACK's shared server registry, and after a
// few of those no server can start on the machine any more.
JackServer::~JackServer()
{
    stop(mPid, SIGTERM);
}

bool JackServer::start(int rate)
{
    // A server killed just before may leave its shared-memory registry busy for a moment: retry.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (startOnce(rate, attempt))
            return true;
    }
    return false;
}

bool JackServer::startOnce(int rate, int attempt)
{
    // The pid and the attempt number go into the name, so retries and concurrent test processes
    // never share a server name.
    const std::string name = "orvanta" + std::to_string(getpid()) + "_" + std::to_string(attempt);
    mPid = spawn({"jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", std::to_string(rate), "-p", "1024"},
                 {"JACK_NO_AUDIO_RESERVATION=1"});
    if (mPid < 0) {
        mError = "jackd cannot be started (is the jackd2 package installed?)";
        return false;
    }
    // JACK_DEFAULT_SERVER points this process's JACK clients and its children at the new server.
    // JACK_NO_START_SERVER stops a client from launching a server of its own.
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(mPid, nullptr, WNOHANG) == mPid) {
            mPid = -1;
            mError = "jackd exited at start-up";
            return false;
        }
        // A successful jack_lsp run shows that the server accepts clients.
        const pid_t p = spawn({"jack_lsp"}, {});
        if (p > 0 && waitExit(p) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    mError = "jackd did not answer within 10 s";
    stop(mPid, SIGTERM);
    return false;
}

void JackServer::kill()
{
    stop(mPid, SIGTERM);
}

double rms(const std::vector<float> &s, int channel, std::size_t from)
{
    double sum = 0;
    std::size_t n = 0;
    // Samples are interleaved stereo, so from * 2 + channel picks the channel's sample in frame
    // from. For example, channel 1 from frame 10 starts at index 21. A full-scale 0.5 sine gives
    // about 0.354.
    for (std::size_t i = from * 2 + std::size_t(channel); i < s.size(); i += 2, ++n)
        sum += double(s[i]) * s[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

double zeroCrossingHz(const std::vector<float> &s, int channel, int rate, std::size_t from)
{
    std::size_t crossings = 0, frames = 0;
    float prev = 0;
    for (std::size_t i = from * 2 + std::size_t(channel); i < s.size(); i += 2, ++frames) {
        // Only upward crossings are counted, one per period. A 1000 Hz sine over 48000 frames at
        // 48000 Hz gives about 1000. frames > 0 keeps the first sample from counting against the
        // starting prev of 0.
        if (prev <= 0 && s[i] > 0 && frames > 0)
            ++crossings;
        prev = s[i];
    }
    return frames ? double(crossings) * rate / double(frames) : 0.0;
}

} // namespace sltest

// The sound servers' client libraries keep some allocations for the life of the process; this binary
// names them itself, so its leak check holds whatever options the test runner passes.
extern "C" const char *__lsan_default_suppressions()
{
    // Each line is a LeakSanitizer suppression for leaks whose stack passes through the named
    // shared library.
    return "leak:libpulse.so\nleak:libasound.so\nleak:libjack.so\nleak:libdb-5.3.so\nleak:librtaudio.so\n";
}
