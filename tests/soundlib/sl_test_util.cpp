/*
 * Builds test signals and files for the sound library tests and reads results back. Sample vectors
 * from clicks and sine are interleaved frame by frame. writeWav stores them as a 32-bit float WAV,
 * and encode turns that into a compressed file by running the ffmpeg program through runFfmpeg.
 * render pulls a channel's float output into memory, and firstAbove finds the first loud frame in
 * such a buffer. constantStream and rampStream make generator streams, while listenLoopback and
 * readRequest give the network tests a local server socket.
 */
#include "sl_test_util.h"

#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace sltest {

void writeWav(const QString &path, const std::vector<float> &s, int rate, int channels)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    auto u32 = [&](quint32 v) { f.write(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](quint16 v) { f.write(reinterpret_cast<const char *>(&v), 2); };
    // Each float sample takes 4 bytes. The RIFF size that follows counts the 36 header bytes after
    // it plus the data: 1000 stereo frames give a data size of 8000 and a RIFF size of 8036.
    const quint32 data = quint32(s.size() * 4);
    f.write("RIFF", 4);
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(3); // IEEE float
    u16(quint16(channels));
    u32(quint32(rate));
    // These are the byte rate and block align. At 44100 Hz stereo that is 44100 * 2 * 4 = 352800
    // bytes per second and 8 bytes per frame.
    u32(quint32(rate * channels * 4));
    u16(quint16(channels * 4));
    u16(32);
    f.write("data", 4);
    u32(data);
    f.write(reinterpret_cast<const char *>(s.data()), qint64(data));
}

bool runFfmpeg(const QStringList &args)
{
    // posix_spawn rather than QProcess: Qt starts its child inside the test's own memory (vfork-like) and runs
    // intercepted calls there, which leaves ThreadSanitizer ignoring the parent's main thread afterwards.
    QList<QByteArray> owned{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    for (const QString &a : args)
        owned << a.toLocal8Bit();
    // argv points into the QByteArrays held by owned, so owned must stay alive until posix_spawnp
    // has returned.
    std::vector<char *> argv;
    for (QByteArray &a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    // waitpid is retried when a signal interrupts it. Any other failure counts as a failed run.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    // A run succeeds only when ffmpeg exited normally with status 0. A crash or a kill signal
    // gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool encode(const QString &wav, const QString &out, const QStringList &codecArgs)
{
    // The arguments come out as "-i wav <codecArgs> out", after the fixed quiet options that
    // runFfmpeg prepends.
    return runFfmpeg(QStringList{"-i", wav} + codecArgs + QStringList{out});
}

std::vector<float> clicks(int frames, int channels, const std::vector<int> &at, float level)
{
    std::vector<float> s(std::size_t(frames) * channels, 0.0f);
    // Each listed frame gets level on every channel. Every listed frame must be below frames.
    for (int f : at)
        for (int c = 0; c < channels; ++c)
            s[std::size_t(f) * channels + c] = level;
    return s;
}

std::vector<float> sine(int frames, int channels, int rate, double hz, float amp)
{
    std::vector<float> s(std::size_t(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[std::size_t(i) * channels + c] = float(amp * std::sin(2 * M_PI * hz * i / rate));
    return s;
}

std::vector<float> render(sl::Handle ch, int frames, int channels)
{
    std::vector<float> out(std::size_t(frames) * channels);
    std::size_t done = 0;
    while (done < out.size()) {
        // At most 4096 frames are asked for per call, counted in bytes. A stereo request is
        // therefore capped at 4096 * 2 * 4 = 32768 bytes.
        const std::uint32_t want = std::uint32_t(std::min<std::size_t>(out.size() - done, 4096 * channels) * 4);
        const std::int64_t got = sl::channelGetData(ch, out.data() + done, want);
        // A zero result (nothing ready, as with a stalled push stream) or a negative one ends the
        // pull. The vector can then come back shorter than frames * channels.
        if (got <= 0)
            break;
        // got counts bytes. Dividing by 4 turns it into a number of floats.
        done += std::size_t(got) / 4;
    }
    out.resize(done);
    return out;
}

int listenLoopback(int &port, int type)
{
    // type is OR-ed into the socket type, so callers may add flags such as SOCK_NONBLOCK.
    const int fd = socket(AF_INET, SOCK_STREAM | type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at zero by the value initialisation, so the kernel picks a free port.
    // getsockname then reads that port back.
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
    listen(fd, 4);
    return fd;
}

std::string readRequest(int fd)
{
    char buf[4096];
    std::string req;
    // Reading stops once the blank line ending the headers appears anywhere in what has arrived.
    // Bytes after it from the same recv stay in the result.
    while (req.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        req.append(buf, std::size_t(n));
    }
    return req;
}

sl::Handle constantStream(int rate, int channels, float value)
{
    return sl::streamCreate(std::uint32_t(rate), std::uint32_t(channels), sl::StreamFlag::Decode | sl::StreamFlag::Float,
                            [value](void *buf, std::uint32_t bytes) {
                                auto *f = static_cast<float *>(buf);
                                for (std::uint32_t i = 0; i < bytes / 4; ++i)
                                    f[i] = value;
                                return bytes;
                            });
}

sl::Handle rampStream(int rate, int channels, float step)
{
    // The frame counter is shared by every copy of the callback and persists between calls. This
    // lets the ramp carry on from one pull to the next.
    auto n = std::make_shared<std::int64_t>(0);
    return sl::streamCreate(std::uint32_t(rate), std::uint32_t(channels), sl::StreamFlag::Decode | sl::StreamFlag::Float,
                            [n, step, channels](void *buf, std::uint32_t bytes) {
                                auto *f = static_cast<float *>(buf);
                                // Bytes are turned into whole frames. For example, 32 bytes of
                                // stereo float give 4 frames, and both channels of frame n hold n
                                // * step.
                                const std::uint32_t frames = bytes / 4 / std::uint32_t(channels);
                                for (std::uint32_t i = 0; i < frames; ++i, ++*n)
                                    for (int c = 0; c < channels; ++c)
                                        f[i * channels + c] = float(*n) * step;
                                return bytes;
                            });
}

int firstAbove(const std::vector<float> &s, int channels, float threshold, int from)
{
    // Every sample from frame from onward is scanned, and the index divided by channels gives the
    // frame. In stereo, a loud right sample of frame 7 (index 15) returns 7.
    for (std::size_t i = std::size_t(from) * channels; i < s.size(); ++i)
        if (std::fabs(s[i]) > threshold)
            return int(i / channels);
    return -1;
}

} // namespace sltest
