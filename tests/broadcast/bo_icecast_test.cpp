#include "bo_test_env.h"

#include "broadcast/outputs/bo_connect.h"
#include "broadcast/outputs/bo_encoders.h"
#include "broadcast/outputs/bo_formats.h"
#include "broadcast/outputs/bo_titles.h"
#include "audio/stream/http_fetch.h"
#include "platform/soundlib/soundlib.h"
#include "stream_test_server.h"
#include "wait.h"
#include "require_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>

using namespace botest;
using namespace orvanta;

namespace {

class IcecastOutputs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FIcecast.setShoutcastMount("/sc");
        ORVANTA_REQUIRE_SERVICE(FIcecast.start(), FIcecast.error());
    }
    QString Server(const char *AMount) const
    {
        return QStringLiteral("127.0.0.1:%1%2").arg(FIcecast.port()).arg(QLatin1String(AMount));
    }
    // The title icecast shows for a mount; empty when the mount is not listed.
    QString MountTitle(const std::string &AMount) const
    {
        const auto r = HttpFetch(QString::fromStdString(FIcecast.mountUrl("/status-json.xsl")), {});
        const QJsonValue sources = QJsonDocument::fromJson(r.Body).object().value("icestats").toObject().value("source");
        const QJsonArray list = sources.isArray() ? sources.toArray() : QJsonArray{sources};
        for (const QJsonValue &s : list) {
            const QJsonObject o = s.toObject();
            if (o.value("listenurl").toString().endsWith(QString::fromStdString(AMount)))
                return o.value("title").toString(QStringLiteral("(none)"));
        }
        return {};
    }
    bool WaitTitle(const std::string &AMount, const QString &ATitle, int AMs) const
    {
        return orvanta::test::settleUntil([&] { return MountTitle(AMount) == ATitle; }, AMs);
    }
    int TitleChanges(const std::string &AMount, const QString &ATitle) const
    {
        const std::string log = FIcecast.errorLog();
        const std::string line = "Metadata on mountpoint " + AMount + " changed to \"" + ATitle.toStdString() + "\"";
        int n = 0;
        for (std::size_t p = log.find(line); p != std::string::npos; p = log.find(line, p + 1))
            ++n;
        return n;
    }
    // ffprobe's codec name and bit rate of a mount.
    QStringList Probe(const std::string &AMount) const
    {
        QProcess p;
        p.start(QStringLiteral("ffprobe"), {"-v", "error", "-rw_timeout", "12000000", "-show_entries",
                                            "stream=codec_name,bit_rate", "-of", "default=nw=1",
                                            QString::fromStdString(FIcecast.mountUrl(AMount))});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    streamtest::IcecastServer FIcecast;
};

// Three outputs (MP3 by lame, Ogg by oggenc, AAC by ffmpeg) on air from a programme of generated tracks.
TEST_F(IcecastOutputs, ThreeFormatsCarryTitlesOncePerTrack)
{
    World w(QStringLiteral("three"));
    w.AddOutput(Server("/mp3"), QStringLiteral("srcpass"), fmtMP3, 128);
    w.AddOutput(Server("/ogg"), QStringLiteral("source:srcpass"), fmtOGG, 128);
    w.AddOutput(Server("/aac"), QStringLiteral("srcpass"), fmtAAC, 96);
    for (int i = 0; i < 3; ++i)
        StartEncoder(i);
    ASSERT_TRUE(w.WaitConnected(3, 15000)) << w.Log.All().join('\n').toStdString();
    EXPECT_EQ(w.Log.Count(QStringLiteral("Cannot")), 0) << w.Log.All().join('\n').toStdString();
    const std::vector<std::string> mounts{"/mp3", "/ogg", "/aac"};
    for (const auto &m : mounts)
        ASSERT_TRUE(FIcecast.waitMount(m, 10000)) << m;

    w.Prog->Play(ToneFile(600, 20)); // Vorbis of silence is too thin for a probe
    // A listener's burst (64 KiB, over 5 s of AAC at 96 kbit/s) then holds the tone only, not the silence
    // before it, which would lower the rate the probe reads.
    orvanta::test::settleUntil([] { return false; }, 6000);
    struct {
        const char *mount;
        const char *codec;
        int minRate, maxRate;
    } probes[] = {{"/mp3", "codec_name=mp3", 127000, 129000},
                  {"/ogg", "codec_name=vorbis", 100000, 160000},
                  {"/aac", "codec_name=aac", 60000, 130000}};
    for (const auto &p : probes) {
        const QStringList lines = Probe(p.mount);
        EXPECT_TRUE(lines.contains(QLatin1String(p.codec))) << p.mount << " " << lines.join(' ').toStdString();
        const QStringList rate = lines.filter(QStringLiteral("bit_rate="));
        ASSERT_FALSE(rate.isEmpty()) << p.mount;
        const int br = rate.first().mid(9).toInt();
        EXPECT_GE(br, p.minRate) << p.mount << " " << rate.first().toStdString();
        EXPECT_LE(br, p.maxRate) << p.mount << " " << rate.first().toStdString();
    }


    for (int track = 1; track <= 3; ++track) {
        const QString title = QStringLiteral("Test Artist - Track %1").arg(track);
        w.Prog->Play(ToneFile(300 + 100 * track, 3));
        SetCastTitle(title, nullptr);
        SetCastTitle(title, nullptr); // the same title again is not sent again
        // icecast2 rebuilds an Ogg stream's comments later and shows them in its status only then; its log
        // shows the change at once.
        for (const auto &m : {"/mp3", "/aac"})
            EXPECT_TRUE(WaitTitle(m, title, 8000)) << m << " " << MountTitle(m).toStdString();
        EXPECT_TRUE(orvanta::test::settleUntil([&] { return TitleChanges("/ogg", title) == 1; }, 8000));
    }
    for (const auto &m : mounts)
        for (int track = 1; track <= 3; ++track)
            EXPECT_EQ(TitleChanges(m, QStringLiteral("Test Artist - Track %1").arg(track)), 1) << m << " " << track;

    for (int i = 0; i < 3; ++i)
        StopEncoder(i);
}

// icecast2 goes away and comes back: the Part's message, a retry after 1000 ms, then every ReconnectMS, and
// the title is sent again once connected.
TEST_F(IcecastOutputs, ServerLossReconnectsAndSendsTheTitleAgain)
{
    World w(QStringLiteral("reconnect"));
    w.AddOutput(Server("/live"), QStringLiteral("srcpass"), fmtMP3, 64);
    StartEncoder(0);
    ASSERT_TRUE(w.WaitConnected(1, 15000)) << w.Log.All().join('\n').toStdString();
    SetCastTitle(QStringLiteral("Before The Break"), nullptr);
    ASSERT_TRUE(WaitTitle("/live", QStringLiteral("Before The Break"), 8000));

    FIcecast.stop();
    const QString closed = QStringLiteral("Server connection closed (output 1) Restarting...");
    ASSERT_TRUE(w.Log.Wait(closed, 1, 15000)) << w.Log.All().join('\n').toStdString();
    const QString refused = QStringLiteral("Cannot start broadcasting (output 1)");
    ASSERT_TRUE(w.Log.Wait(refused, 2, 10000)) << w.Log.All().join('\n').toStdString();
    const qint64 lost = w.Log.Times(closed).front();
    const std::vector<qint64> tries = w.Log.Times(refused);
    EXPECT_GE(tries[0] - lost, 900);
    EXPECT_LT(tries[0] - lost, 1800);
    EXPECT_GE(tries[1] - tries[0], 1900);
    EXPECT_LT(tries[1] - tries[0], 3000);
    for (const QString &m : w.Log.All())
        EXPECT_FALSE(m.contains(QLatin1String("srcpass"))) << m.toStdString();

    ASSERT_TRUE(FIcecast.start()) << FIcecast.error();
    ASSERT_TRUE(w.WaitConnected(2, 15000)) << w.Log.All().join('\n').toStdString();
    EXPECT_TRUE(WaitTitle("/live", QStringLiteral("Before The Break"), 8000)) << MountTitle("/live").toStdString();
    StopEncoder(0);
}

// The encoder program is killed: "Encoder terminated" and a new encoder after ReconnectMS.
TEST_F(IcecastOutputs, KilledEncoderIsRestarted)
{
    World w(QStringLiteral("killed"));
    TBroadcastOutput *o = w.AddOutput(Server("/ogg2"), QStringLiteral("srcpass"), fmtOGG, 96);
    StartEncoder(0);
    ASSERT_TRUE(w.WaitConnected(1, 15000)) << w.Log.All().join('\n').toStdString();
    int pid;
    {
        BroadcastLocker lock;
        pid = sl::encodeProcessId(o->hEncoder);
    }
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(w.Log.Wait(QStringLiteral("Encoder terminated (output 1) Restarting..."), 1, 5000))
        << w.Log.All().join('\n').toStdString();
    ASSERT_TRUE(w.WaitConnected(2, 10000)) << w.Log.All().join('\n').toStdString();
    BroadcastLocker lock;
    EXPECT_NE(sl::encodeProcessId(o->hEncoder), pid);
    StopEncoder(0);
}

// Ogg outputs in silence: the encoders make a few small pages (Vorbis about every 6 s, Opus every second)
// and these leave at once, so icecast2 (source time-out 10 s) keeps both sources. When the server drops
// one, the output notices at once, not at its next page.
TEST_F(IcecastOutputs, SilentOggOutputsStayOnAirAndADropIsSeenAtOnce)
{
    World w(QStringLiteral("silent"));
    w.AddOutput(Server("/quiet-vorbis"), QStringLiteral("srcpass"), fmtOGG, 96);
    w.AddOutput(Server("/quiet-opus"), QStringLiteral("srcpass"), fmtOPUS, 64);
    for (int i = 0; i < 2; ++i)
        StartEncoder(i);
    ASSERT_TRUE(w.WaitConnected(2, 15000)) << w.Log.All().join('\n').toStdString();
    const QString closed = QStringLiteral("Server connection closed");
    orvanta::test::settleUntil([] { return false; }, 14000);
    for (const char *m : {"/quiet-vorbis", "/quiet-opus"})
        EXPECT_TRUE(FIcecast.waitMount(m, 100)) << m << "\n" << FIcecast.errorLog();
    EXPECT_EQ(w.Log.Count(closed), 0) << w.Log.All().join('\n').toStdString();

    ASSERT_TRUE(FIcecast.killSource("/quiet-vorbis"));
    const qint64 dropped = NowMs();
    ASSERT_TRUE(w.Log.Wait(QStringLiteral("Server connection closed (output 1) Restarting..."), 1, 5000))
        << w.Log.All().join('\n').toStdString();
    EXPECT_LT(w.Log.Times(closed).front() - dropped, 1000);
    EXPECT_EQ(w.Log.Count(QStringLiteral("(output 2)")), 0) << w.Log.All().join('\n').toStdString();
    for (int i = 0; i < 2; ++i)
        StopEncoder(i);
}

// icecast2 takes no titles for an Opus stream yet answers 200: a warning (once), never taken for sent.
// Vorbis takes them.
TEST_F(IcecastOutputs, TitlesRefusedForOpusAreReportedOnce)
{
    World w(QStringLiteral("opus-titles"));
    TBroadcastOutput *opus = w.AddOutput(Server("/opus-t"), QStringLiteral("srcpass"), fmtOPUS, 64);
    w.AddOutput(Server("/vorbis-t"), QStringLiteral("srcpass"), fmtOGG, 96);
    for (int i = 0; i < 2; ++i)
        StartEncoder(i);
    ASSERT_TRUE(w.WaitConnected(2, 15000)) << w.Log.All().join('\n').toStdString();
    for (const char *m : {"/opus-t", "/vorbis-t"})
        ASSERT_TRUE(FIcecast.waitMount(m, 10000)) << m;
    const QString refused = QStringLiteral("[W51] Warning! The server does not accept the title (Output 1)");
    for (const char *title : {"First Song", "Second Song"}) {
        SetCastTitle(QString::fromLatin1(title), nullptr);
        EXPECT_TRUE(orvanta::test::settleUntil([&] { return TitleChanges("/vorbis-t", QString::fromLatin1(title)) == 1; }, 8000)) << title;
        EXPECT_TRUE(w.Log.Wait(refused, 1, 8000)) << w.Log.All().join('\n').toStdString();
        BroadcastLocker l;
        EXPECT_TRUE(opus->LastCastTitle.isEmpty()) << opus->LastCastTitle.toStdString();
    }
    EXPECT_EQ(w.Log.Count(refused), 1) << w.Log.All().join('\n').toStdString();
    EXPECT_EQ(w.Log.Count(QStringLiteral("Title update failed")), 0) << w.Log.All().join('\n').toStdString();
    for (int i = 0; i < 2; ++i)
        StopEncoder(i);
}

// SHOUTcast v1 (a source on port + 1) through icecast2's shoutcast mount.
TEST_F(IcecastOutputs, ShoutcastV1SourceAndTitle)
{
    World w(QStringLiteral("sc1"));
    w.AddOutput(QStringLiteral("127.0.0.1:%1").arg(FIcecast.port()), QStringLiteral("srcpass"), fmtMP3, 64);
    StartEncoder(0);
    ASSERT_TRUE(w.WaitConnected(1, 15000)) << w.Log.All().join('\n').toStdString();
    ASSERT_TRUE(FIcecast.waitMount("/sc", 10000));
    SetCastTitle(QStringLiteral("Old School"), nullptr);
    EXPECT_TRUE(WaitTitle("/sc", QStringLiteral("Old School"), 8000)) << MountTitle("/sc").toStdString();
    StopEncoder(0);
}

// Bad input: a missing program, a program that ends at once, a refused password. The Part's messages, and
// a reconnect timer each time; never a hang.
TEST_F(IcecastOutputs, BadEncodersAndPasswordsReportAndRetry)
{
    World w(QStringLiteral("bad"));
    TCustomEncoder *missing = w.Settings.CustomEncoders->Add();
    missing->CommandLine = QStringLiteral("/nonexistent/encoder -");
    TCustomEncoder *quits = w.Settings.CustomEncoders->Add();
    quits->CommandLine = QStringLiteral("false");
    quits->ContentType = QStringLiteral("audio/mpeg");
    w.AddOutput(Server("/m1"), QStringLiteral("srcpass"), fmtCustom);
    w.AddOutput(Server("/m2"), QStringLiteral("srcpass"), fmtCustom + 1);
    w.AddOutput(Server("/m3"), QStringLiteral("wrong-secret"), fmtMP3);
    for (int i = 0; i < 3; ++i)
        StartEncoder(i);
    EXPECT_TRUE(w.Log.Wait(QStringLiteral("Cannot start encoder for broadcasting (output 1). Error code: 2"), 1, 1000))
        << w.Log.All().join('\n').toStdString();
    EXPECT_TRUE(w.Log.Wait(QStringLiteral("Encoder closed (output 2) - possibly unsupported format. Restarting..."), 1, 10000))
        << w.Log.All().join('\n').toStdString();
    EXPECT_TRUE(w.Log.Wait(QStringLiteral("[E49] Cannot start broadcasting (output 3) Error 49"), 1, 10000))
        << w.Log.All().join('\n').toStdString();
    EXPECT_TRUE(orvanta::test::settleUntil([] { return ReconnectTimerCount() == 3; }, 5000)) << ReconnectTimerCount();
    EXPECT_GE(w.Window.Failed, 1);
    for (const QString &m : w.Log.All())
        EXPECT_FALSE(m.contains(QLatin1String("wrong-secret"))) << m.toStdString();
    // The timers retry: output 1 reports again after its ReconnectMS.
    EXPECT_TRUE(w.Log.Wait(QStringLiteral("Cannot start encoder for broadcasting (output 1)"), 2, 5000));
}

} // namespace
