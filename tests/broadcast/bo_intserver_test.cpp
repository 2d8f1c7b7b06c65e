#include "bo_test_env.h"

#include "broadcast/outputs/bo_connect.h"
#include "broadcast/outputs/bo_encoders.h"
#include "broadcast/outputs/bo_formats.h"
#include "broadcast/outputs/bo_titles.h"
#include "platform/soundlib/soundlib.h"
#include "sl_test_util.h"
#include "stream_test_server.h"
#include "wait.h"

#include <QFile>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace botest;
using namespace orvanta;

namespace {

// A listener: connects, sends ARequest, returns the socket (or -1).
int Listen(int APort, const std::string &ARequest)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(APort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    ::send(fd, ARequest.data(), ARequest.size(), MSG_NOSIGNAL);
    return fd;
}

// What arrives within AMs (at most AMax bytes), up to the peer's close.
std::string Receive(int AFd, int AMs, std::size_t AMax = 65536)
{
    std::string out;
    char buf[4096];
    const qint64 until = NowMs() + AMs;
    while (out.size() < AMax) {
        pollfd p{AFd, POLLIN, 0};
        const qint64 left = until - NowMs();
        if (left <= 0 || ::poll(&p, 1, int(left)) != 1)
            break;
        const ssize_t n = ::recv(AFd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        out.append(buf, std::size_t(n));
    }
    return out;
}

QString ServerLog(const World &AWorld)
{
    QFile f(AWorld.Dir + QStringLiteral("Log/internalserver.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The built-in server: "HTTP/1.0 200 OK" with the content type, "403 Server Full" over the limit, the log.
TEST(InternalServer, ListenerLimitRepliesAndLog)
{
    World w(QStringLiteral("intserver"));
    const int port = FreePort();
    TBroadcastOutput *o = w.AddOutput(QStringLiteral("[IL]:%1:2").arg(port), {}, fmtMP3, 64);
    StartEncoder(0);
    ASSERT_TRUE(w.WaitConnected(1, 5000)) << w.Log.All().join('\n').toStdString();
    w.Prog->Play(ToneFile(440, 20));

    const std::string get = "GET / HTTP/1.0\r\nHost: x\r\n\r\n";
    const int a = Listen(port, get);
    const int b = Listen(port, get);
    const std::string ra = Receive(a, 2000, 20000);
    const std::string rb = Receive(b, 2000, 20000);
    EXPECT_EQ(ra.rfind("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n", 0), 0u) << ra.substr(0, 80);
    EXPECT_EQ(rb.rfind("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n", 0), 0u) << rb.substr(0, 80);
    // The stream follows the headers: MP3 frames.
    const auto body = ra.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    EXPECT_GT(ra.size() - body, 1000u);

    const int c = Listen(port, get);
    const std::string rc = Receive(c, 2000);
    EXPECT_EQ(rc.rfind("HTTP/1.0 403 Server Full\r\n", 0), 0u) << rc.substr(0, 80);
    {
        BroadcastLocker l;
        EXPECT_EQ(o->Listeners(), 2);
        EXPECT_EQ(o->PeakListeners(), 2);
    }
    ::close(c);
    ::close(a);
    EXPECT_TRUE(orvanta::test::settleUntil([&] { BroadcastLocker l; return o->Listeners() == 1; }, 3000));
    const int d = Listen(port, get);
    EXPECT_EQ(Receive(d, 2000, 100).rfind("HTTP/1.0 200 OK", 0), 0u);
    {
        BroadcastLocker l;
        EXPECT_EQ(o->PeakListeners(), 2);
    }

    // Headers over 8 KiB are refused before the listener counts.
    const int big = Listen(port, "GET / HTTP/1.0\r\nX-Filler: " + std::string(9000, 'a') + "\r\n\r\n");
    EXPECT_EQ(Receive(big, 2000).find("200 OK"), std::string::npos);
    ::close(big);

    const QString log = ServerLog(w);
    EXPECT_EQ(log.count(QStringLiteral("\tCONN\t127.0.0.1:")), 4) << log.toStdString();
    EXPECT_GE(log.count(QStringLiteral("\tDCON\t127.0.0.1:")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("\tERROR Unable to connect: listener limit reached\r\n")), 1) << log.toStdString();
    ::close(b);
    ::close(d);
    StopEncoder(0);
    BroadcastLocker l;
    EXPECT_EQ(o->Listeners(), 0);
    EXPECT_EQ(o->PeakListeners(), 0);
}

// "[IL]" listens on loopback only, "[IA]" on every address.
TEST(InternalServer, BindAddressFollowsTheText)
{
    World w(QStringLiteral("bind"));
    const int portL = FreePort(), portA = FreePort();
    w.AddOutput(QStringLiteral("[IL]:%1").arg(portL), {}, fmtMP3, 64);
    w.AddOutput(QStringLiteral("[IA]:%1").arg(portA), {}, fmtMP3, 64);
    StartEncoder(0);
    StartEncoder(1);
    ASSERT_TRUE(w.WaitConnected(2, 5000));
    QFile tcp(QStringLiteral("/proc/net/tcp"));
    ASSERT_TRUE(tcp.open(QIODevice::ReadOnly));
    const QString table = QString::fromLatin1(tcp.readAll());
    EXPECT_TRUE(table.contains(QStringLiteral("0100007F:%1 00000000:0000 0A").arg(portL, 4, 16, QLatin1Char('0')).toUpper()));
    EXPECT_TRUE(table.contains(QStringLiteral("00000000:%1 00000000:0000 0A").arg(portA, 4, 16, QLatin1Char('0')).toUpper()));
    StopEncoder(0);
    StopEncoder(1);
}

// Start and stop are idempotent and leave no thread, process or socket behind.
TEST(OutputLifecycle, StartStopLeaveNothingBehind)
{
    World w(QStringLiteral("lifecycle"));
    const int port = FreePort();
    TBroadcastOutput *o = w.AddOutput(QStringLiteral("[IL]:%1").arg(port), {}, fmtOGG, 96);
    w.AddOutput(QString(), {}, fmtMP3); // statistics only
    int threads = 0, sockets = 0;
    for (int round = 0; round < 3; ++round) {
        if (round == 1) { // the library's lasting threads (notifications, delivery) exist from the first round on
            orvanta::test::settleUntil([] { return orvanta::test::childProcessCount() == 0; }, 3000);
            orvanta::test::settleUntil([] { return false; }, 500);
            threads = Threads();
            sockets = OpenSockets();
            ASSERT_EQ(orvanta::test::childProcessCount(), 0);
        }
        StartEncoder(0);
        StartEncoder(0); // the first encoder is stopped, without a reconnect
        StartEncoder(1);
        ASSERT_TRUE(orvanta::test::settleUntil([&] { BroadcastLocker l; return o->ReaderThrd != nullptr; }, 5000));
        EXPECT_EQ(orvanta::test::childProcessCount(), 1);
        {
            BroadcastLocker l;
            const TBroadcastOutput *stats = w.Settings.BOutputs->Items(1);
            EXPECT_NE(stats->hEncoder, 0u);
            EXPECT_EQ(stats->SplitChan, 0u);
            EXPECT_EQ(sl::encodeProcessId(stats->hEncoder), -1);
        }
        StopEncoder(0);
        StopEncoder(0);
        StopEncoder(1);
        StopEncoder(7); // out of range: nothing
    }
    EXPECT_EQ(ReconnectTimerCount(), 0);
    EXPECT_EQ(w.Log.Count(QStringLiteral("Restarting")), 0) << w.Log.All().join('\n').toStdString();
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return orvanta::test::childProcessCount() == 0 && Threads() <= threads && OpenSockets() <= sockets; }, 5000))
        << orvanta::test::childProcessCount() << " " << Threads() << "/" << threads << " " << OpenSockets() << "/" << sockets;
}

// Titles: the same title once, a custom format only with a track (also when sent again after a connection),
// none for "do not send metadata", the last cast track follows titles with and without a track.
TEST(CastTitles, FormatsAndLastTrack)
{
    World w(QStringLiteral("titles"));
    TBroadcastOutput *plain = w.AddOutput(QStringLiteral("[IL]:%1").arg(FreePort()), {}, fmtMP3, 64);
    TBroadcastOutput *custom = w.AddOutput(QStringLiteral("[IL]:%1").arg(FreePort()), {}, fmtMP3, 64);
    custom->bUseCustomTitleFormat = true;
    custom->sCustomTitleFormat = QStringLiteral("%title by %artist");
    TBroadcastOutput *silent = w.AddOutput(QStringLiteral("[IL]:%1").arg(FreePort()), {}, fmtMP3, 64);
    silent->bDoNotSendMetadata = true;
    for (int i = 0; i < 3; ++i)
        StartEncoder(i);
    ASSERT_TRUE(w.WaitConnected(3, 5000));

    TPlaylistEntry track;
    track.Artist = QStringLiteral("The Band");
    track.Title = QStringLiteral("The Song");
    SetCastTitle(QStringLiteral("The Band - The Song"), &track);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { BroadcastLocker l; return plain->LastCastTitle == plain->NewTitle && custom->LastCastTitle == custom->NewTitle; }, 3000));
    {
        BroadcastLocker l;
        EXPECT_EQ(plain->LastCastTitle, QStringLiteral("The Band - The Song"));
        EXPECT_EQ(custom->LastCastTitle, QStringLiteral("The Song by The Band"));
        EXPECT_EQ(silent->NewTitle, QStringLiteral("The Band - The Song"));
        EXPECT_TRUE(silent->LastCastTitle.isEmpty());
    }
    ASSERT_NE(GetLastCastTrack(), nullptr);
    EXPECT_EQ(GetLastCastTrack()->Title, QStringLiteral("The Song"));
    // A new connection starts without a title; the resend formats the last track again for each output.
    {
        BroadcastLocker l;
        plain->LastCastTitle.clear();
        custom->LastCastTitle.clear();
    }
    ResendLastCastTitle();
    EXPECT_TRUE(orvanta::test::settleUntil([&] { BroadcastLocker l; return !plain->LastCastTitle.isEmpty() && !custom->LastCastTitle.isEmpty(); }, 3000));
    {
        BroadcastLocker l;
        EXPECT_EQ(plain->LastCastTitle, QStringLiteral("The Band - The Song"));
        EXPECT_EQ(custom->LastCastTitle, QStringLiteral("The Song by The Band"));
    }
    SetCastTitle(QStringLiteral("Station ID"), nullptr);
    EXPECT_EQ(GetLastCastTrack(), nullptr);
    EXPECT_EQ(GetLastCastTitle(), QStringLiteral("Station ID"));
    ASSERT_TRUE(orvanta::test::settleUntil([&] { BroadcastLocker l; return custom->LastCastTitle == QStringLiteral("Station ID"); }, 3000));
    EXPECT_EQ(w.Log.Count(QStringLiteral("Title update failed")), 0) << w.Log.All().join('\n').toStdString();
    for (int i = 0; i < 3; ++i)
        StopEncoder(i);
}

} // namespace

namespace {

// A server too slow for the stream: the audio side never waits, the backlog grows; above 30 s, 20 s are
// dropped with one message.
TEST(OutputBacklog, SlowConsumerDropsTwentySeconds)
{
    World w(QStringLiteral("backlog"));
    // An encoder that reads nothing for a while, as a stalled upload would.
    TCustomEncoder *slow = w.Settings.CustomEncoders->Add();
    slow->CommandLine = QStringLiteral("sh -c \"sleep 3; exec cat > /dev/null\"");
    slow->ContentType = QStringLiteral("audio/mpeg");
    w.AddOutput(QStringLiteral("[IL]:%1").arg(FreePort()), {}, fmtCustom);
    // The source is pulled here, faster than real time.
    const sl::Handle fast = sl::mixerCreate(44100, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop);
    SetBroadcastSourceDSP(fast, 0);
    StartEncoder(0);
    ASSERT_TRUE(w.WaitConnected(1, 5000));
    orvanta::test::settleUntil([] { return false; }, 1000); // the feed thread takes its place
    std::vector<float> block(4096 * 2);
    const auto pull = [&](double ASeconds) {
        for (int done = 0; done < int(ASeconds * 44100); done += 4096) {
            const qint64 t0 = NowMs();
            sl::channelGetData(fast, block.data(), std::uint32_t(block.size() * sizeof(float)));
            EXPECT_LT(NowMs() - t0, 50) << "the copying DSP waited";
        }
    };
    pull(31.5);
    const QString slowText = QStringLiteral("Sending data to a server is slow. Please check network upload speed (Output 1)");
    EXPECT_TRUE(w.Log.Wait(slowText, 1, 8000)) << w.Log.All().join('\n').toStdString();
    orvanta::test::settleUntil([] { return false; }, 1000);
    EXPECT_EQ(w.Log.Count(slowText), 1);
    StopEncoder(0);
    SetBroadcastSourceDSP(0, 0);
    sl::channelFree(fast);
}

} // namespace

namespace {

// A new broadcast source in another format: every output gets a new push stream in that format and keeps
// its encoder; the stream goes on.
TEST(BroadcastSource, NewSourceKeepsTheEncoder)
{
    World w(QStringLiteral("source"));
    const int port = FreePort();
    TBroadcastOutput *o = w.AddOutput(QStringLiteral("[IL]:%1").arg(port), {}, fmtMP3, 64);
    StartEncoder(0);
    ASSERT_TRUE(w.WaitConnected(1, 5000));
    sl::Handle oldPush, enc;
    {
        BroadcastLocker l;
        oldPush = o->SplitChan;
        enc = o->hEncoder;
    }
    const int listener = Listen(port, "GET / HTTP/1.0\r\n\r\n");
    ASSERT_GT(Receive(listener, 1500).size(), 1000u);

    // Stands in for a line input: 48 kHz mono.
    const sl::Handle mono = sl::mixerCreate(48000, 1, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop);
    SetBroadcastSourceDSP(mono, 0);
    ResetEncoderFeed(0);
    std::atomic<bool> stop{false};
    std::thread puller([&] {
        std::vector<float> buf(480);
        while (!stop) {
            sl::channelGetData(mono, buf.data(), std::uint32_t(buf.size() * sizeof(float)));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    {
        BroadcastLocker l;
        EXPECT_NE(o->SplitChan, oldPush);
        EXPECT_EQ(o->hEncoder, enc);
        sl::ChannelInfo info;
        ASSERT_TRUE(sl::channelInfo(o->SplitChan, info));
        EXPECT_EQ(info.rate, 48000u);
        EXPECT_EQ(info.channels, 1u);
    }
    const std::uint64_t before = sl::encodeBytesOut(enc);
    EXPECT_GT(Receive(listener, 1500).size(), 1000u);
    EXPECT_GT(sl::encodeBytesOut(enc), before);
    stop = true;
    puller.join();
    ::close(listener);
    StopEncoder(0);
    SetBroadcastSourceDSP(w.Prog->Mixer, 0);
    sl::channelFree(mono);
}

} // namespace
