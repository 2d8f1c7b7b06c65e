// Files and addresses made to harm: joined layouts, descriptions that open further addresses, headers that
// claim gigabytes, files that never answer, redirects to other schemes.

#include "sl_test_util.h"

#include "platform/soundlib/sl_decoder.h"
#include "test_env.h"

extern "C" {
#include <libavutil/mem.h>
}

#include <QFile>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace sl;
using namespace sltest;

namespace {

using Clock = std::chrono::steady_clock;

QString scratch()
{
    static const QString dir = orvanta::test::makeScratchDir("slhostile");
    return dir;
}

void writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

double rms(const std::vector<float> &s, int channels, int channel, int from, int to)
{
    double sum = 0;
    for (int i = from; i < to; ++i)
        sum += double(s[std::size_t(i) * channels + channel]) * s[std::size_t(i) * channels + channel];
    return std::sqrt(sum / std::max(1, to - from));
}

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A TCP port on 127.0.0.1 that only notes whether anyone connected.
class Listener
{
public:
    Listener() : mFd(listenLoopback(mPort, SOCK_NONBLOCK)) {}
    ~Listener() { close(mFd); }
    int port() const { return mPort; }
    int fd() const { return mFd; }
    bool connected() const
    {
        pollfd p{mFd, POLLIN, 0};
        return poll(&p, 1, 50) > 0;
    }

private:
    int mPort = 0;
    int mFd = -1;
};

// Answers one HTTP request on 127.0.0.1 with a fixed reply.
class OneReply
{
public:
    explicit OneReply(QByteArray reply) : mReply(std::move(reply))
    {
        mThread = std::thread([this] {
            pollfd p{mListener.fd(), POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0)
                return;
            const int c = accept4(mListener.fd(), nullptr, nullptr, 0);
            if (c < 0)
                return;
            const int fl = fcntl(c, F_GETFL);
            fcntl(c, F_SETFL, fl & ~O_NONBLOCK);
            readRequest(c);
            const char *d = mReply.constData();
            qsizetype left = mReply.size();
            while (left > 0) {
                const ssize_t n = send(c, d, std::size_t(left), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                d += n;
                left -= n;
            }
            shutdown(c, SHUT_WR);
            close(c);
        });
    }
    ~OneReply()
    {
        shutdown(mListener.fd(), SHUT_RDWR);
        mThread.join();
    }
    int port() const { return mListener.port(); }

private:
    Listener mListener;
    QByteArray mReply;
    std::thread mThread;
};

// A stereo MP3 (tone left, silence right) joined with a mono one (tone), as `cat a.mp3 b.mp3` makes it.
QString joinedMp3()
{
    const QString out = scratch() + "/joined.mp3";
    if (QFile::exists(out))
        return out;
    auto stereo = sine(kRate, 2, kRate, 440, 0.3f);
    for (int i = 0; i < kRate; ++i)
        stereo[std::size_t(i) * 2 + 1] = 0;
    writeWav(scratch() + "/stereo.wav", stereo, kRate, 2);
    writeWav(scratch() + "/mono.wav", sine(kRate, 1, kRate, 660, 0.3f), kRate, 1);
    EXPECT_TRUE(encode(scratch() + "/stereo.wav", scratch() + "/stereo.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}));
    EXPECT_TRUE(encode(scratch() + "/mono.wav", scratch() + "/mono.mp3", {"-c:a", "libmp3lame", "-b:a", "64k"}));
    writeBytes(out, readBytes(scratch() + "/stereo.mp3") + readBytes(scratch() + "/mono.mp3"));
    return out;
}

QByteArray le32(quint32 v)
{
    return QByteArray(reinterpret_cast<const char *>(&v), 4);
}

QByteArray le16(quint16 v)
{
    return QByteArray(reinterpret_cast<const char *>(&v), 2);
}

// 887 bytes: a WAV whose LIST chunk holds an INFO entry that claims about 2 GB.
QByteArray hugeListWav()
{
    QByteArray fmt = "fmt " + le32(16) + le16(1) + le16(2) + le32(44100) + le32(44100 * 4) + le16(4) + le16(16);
    QByteArray list = "LIST" + le32(0x7FFFFFF0u) + "INFO" + "INAM" + le32(0x7FFFFF00u);
    QByteArray out = "RIFF" + le32(0x7FFFFFF0u + 100) + "WAVE" + fmt + list;
    out += QByteArray(887 - out.size(), 'A');
    return out;
}

// A WavPack block and an APE tag whose one binary item claims 1.2 GB of codec data.
QByteArray hugeClaimWavPack()
{
    const quint32 flags = (1u << 11) | (1u << 12) | (9u << 23) | 1u; // initial, final, 44.1 kHz, 16-bit
    QByteArray block = "wvpk" + le32(24 + 64) + le16(0x410) + QByteArray(2, '\0') + le32(1000) + le32(0) +
                       le32(1000) + le32(flags) + le32(0) + QByteArray(64, '\0');
    QByteArray item = le32(1200000000u) + le32(1u << 1) + QByteArray("Data") + QByteArray(1, '\0') +
                      QByteArray("x.bin") + QByteArray(1, '\0') + QByteArray(1200, 'B');
    QByteArray footer = "APETAGEX" + le32(2000) + le32(quint32(item.size() + 32)) + le32(1) + le32(0) +
                        QByteArray(8, '\0');
    return block + item + footer;
}

} // namespace

// A stream whose channel count changes mid-file (stereo joined with mono) decodes to the end; the mono part
// plays on both channels, in every opening mode.
TEST(SoundlibHostile, JoinedStereoAndMonoMp3DecodesToTheEnd)
{
    const std::string path = joinedMp3().toStdString();
    for (const std::uint32_t flags : {kDec, kDec | StreamFlag::Prescan, kDec | StreamFlag::AsyncFile}) {
        SCOPED_TRACE(flags);
        const Handle h = streamCreateFile(path, 0, 0, flags);
        ASSERT_NE(h, 0u) << errorName(lastError());
        ChannelInfo info;
        ASSERT_TRUE(channelInfo(h, info));
        ASSERT_EQ(info.channels, 2u);
        const auto all = render(h, 4 * kRate, 2);
        const int frames = int(all.size() / 2);
        EXPECT_GT(frames, 2 * kRate - 3000);
        EXPECT_LT(frames, 2 * kRate + 5000);
        EXPECT_GT(rms(all, 2, 0, kRate / 4, kRate * 3 / 4), 0.15);
        EXPECT_LT(rms(all, 2, 1, kRate / 4, kRate * 3 / 4), 0.01);
        const int from = frames - kRate * 3 / 4, to = frames - kRate / 4;
        EXPECT_GT(rms(all, 2, 0, from, to), 0.15);
        EXPECT_GT(rms(all, 2, 1, from, to), 0.15);
        float worst = 0;
        for (int i = from; i < to; ++i)
            worst = std::max(worst, std::fabs(all[std::size_t(i) * 2] - all[std::size_t(i) * 2 + 1]));
        EXPECT_LT(worst, 1e-6f);
        EXPECT_TRUE(channelFree(h));
    }
    const Handle mono = streamCreateFile(path, 0, 0, kDec | StreamFlag::Mono);
    ASSERT_NE(mono, 0u);
    const auto m = render(mono, 4 * kRate, 1);
    EXPECT_GT(m.size(), std::size_t(2 * kRate - 3000));
    EXPECT_TRUE(channelFree(mono));
}

// Stream descriptions, manifests and playlists named ".mp3" are refused at once as unsupported: nothing
// binds a port, nothing connects to the addresses written inside.
TEST(SoundlibHostile, DescriptionsThatOpenFurtherAddressesAreRefused)
{
    Listener tcp;
    const QByteArray port = QByteArray::number(tcp.port());
    const QByteArray base = "http://127.0.0.1:" + port;
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"sdp", "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=x\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio " + port +
                    " RTP/AVP 0\r\n"},
        {"dash", "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
                 "mediaPresentationDuration=\"PT10S\" minBufferTime=\"PT1S\" "
                 "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\"><Period><AdaptationSet "
                 "mimeType=\"audio/mp4\"><Representation id=\"a\" bandwidth=\"64000\" codecs=\"mp4a.40.2\"><BaseURL>" +
                     base + "/a.mp4</BaseURL></Representation></AdaptationSet></Period></MPD>\n"},
        {"hls", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:10,\n" + base +
                    "/seg.ts\n#EXT-X-ENDLIST\n"},
        {"concat", "ffconcat version 1.0\nfile '" + base + "/x.mp3'\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = scratch() + "/" + c.name + ".mp3";
        writeBytes(path, c.text);
        const auto start = Clock::now();
        EXPECT_EQ(streamCreateFile(path.toStdString(), 0, 0, kDec), 0u);
        EXPECT_EQ(lastError(), Error::FileFormat) << errorName(lastError());
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        EXPECT_FALSE(tcp.connected());
    }
}

// Headers that claim gigabytes fail fast: no single FFmpeg allocation may exceed the layer's ceiling.
TEST(SoundlibHostile, HugeClaimsFailFastWithoutTakingMemory)
{
    const struct
    {
        const char *name;
        QByteArray data;
    } cases[] = {{"list.wav", hugeListWav()}, {"claim.wv", hugeClaimWavPack()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = scratch() + "/" + c.name;
        writeBytes(path, c.data);
        const long before = peakRssKb();
        const auto start = Clock::now();
        const Handle h = streamCreateFile(path.toStdString(), 0, 0, kDec);
        if (h) {
            render(h, kRate, 2);
            channelFree(h);
        }
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        EXPECT_LT(peakRssKb() - before, 100 * 1024);
    }
    void *big = av_malloc(std::size_t(64) << 20);
    EXPECT_EQ(big, nullptr);
    av_free(big);
    void *fine = av_malloc(std::size_t(4) << 20);
    EXPECT_NE(fine, nullptr);
    av_free(fine);
}

// A file that never answers (here a pipe with no writer) costs the caller the open bound, not its thread.
TEST(SoundlibHostile, OpeningAFileThatNeverAnswersTimesOut)
{
    const QString path = scratch() + "/never.mp3";
    QFile::remove(path);
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const std::int64_t old = config(Option::FileOpenTimeout);
    ASSERT_TRUE(setConfig(Option::FileOpenTimeout, 300));
    const auto start = Clock::now();
    EXPECT_EQ(streamCreateFile(path.toStdString(), 0, 0, kDec), 0u);
    EXPECT_EQ(lastError(), Error::Timeout) << errorName(lastError());
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    // Let the abandoned opening finish: a writer appears and goes, so the reader sees the end.
    const int w = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    EXPECT_GE(w, 0);
    if (w >= 0)
        ::close(w);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(setConfig(Option::FileOpenTimeout, old));
}

// Addresses: http and https only (icy read as http), their scheme in any case; nothing else is opened.
TEST(SoundlibHostile, UrlStreamsStayOnNetworkProtocols)
{
    const QString mp3 = scratch() + "/stereo.mp3";
    joinedMp3();
    const QByteArray body = readBytes(mp3);
    ASSERT_FALSE(body.isEmpty());
    {
        OneReply server("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + body);
        const Handle h = streamCreateUrl("HTTP://127.0.0.1:" + std::to_string(server.port()) + "/live", kDec);
        EXPECT_NE(h, 0u) << errorName(lastError());
        if (h)
            channelFree(h);
    }
    for (const char *url : {"file:///etc/hostname", "rtp://127.0.0.1:5004", "tcp://127.0.0.1:9", "pipe:0",
                            "/etc/hostname", "concat:/etc/hostname"}) {
        SCOPED_TRACE(url);
        const auto start = Clock::now();
        EXPECT_EQ(streamCreateUrl(url, kDec), 0u);
        EXPECT_EQ(lastError(), Error::Protocol);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    }
}
