/*
 * Tests how listener statistics are read: TStatReader against a local HTTP test server for
 * SHOUTcast admin.cgi and the Icecast admin pages, the XML parsers on their own, the background
 * reader started by StartStatsReader, and a real icecast2 server with curl listeners. Reading one
 * output takes a fixed order of calls. SetStatsServer(idx) checks and picks the output,
 * ReadStatsInfo fetches and parses, and then, under BroadcastLocker, EncoderValid and
 * UpdateEncoderData copy the results into the output. The results are the count, the peak and
 * StatsError. Several tests also check that no password reaches an error text or the log.
 */
#include "bo_test_env.h"

#include "broadcast/outputs/bo_encoders.h"
#include "broadcast/outputs/bo_formats.h"
#include "broadcast/stats/broadcast_stats.h"
#include "broadcast/stats/stats_xml.h"
#include "stream_test_server.h"
#include "wait.h"
#include "require_service.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace botest;
using namespace orvanta;

namespace {

// A SHOUTcast server's admin.cgi viewxml page as it answers (trimmed of its song history).
QByteArray AdminCgiReply(const QString &ACurrent, const QString &APeak)
{
    // %1 fills both the current and the unique listener counts. The text is returned as UTF-8
    // bytes.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<SHOUTCASTSERVER>"
                          "<CURRENTLISTENERS>%1</CURRENTLISTENERS><PEAKLISTENERS>%2</PEAKLISTENERS>"
                          "<MAXLISTENERS>100</MAXLISTENERS><UNIQUELISTENERS>%1</UNIQUELISTENERS>"
                          "<AVERAGETIME>1234</AVERAGETIME><SERVERGENRE>Misc</SERVERGENRE>"
                          "<SERVERURL>http://example.org</SERVERURL><SERVERTITLE>Test &amp; Co</SERVERTITLE>"
                          "<SONGTITLE>Artist - Song</SONGTITLE><STREAMHITS>77</STREAMHITS><STREAMSTATUS>1</STREAMSTATUS>"
                          "<BITRATE>128</BITRATE><CONTENT>audio/mpeg</CONTENT><VERSION>2.6.1.777 (posix(linux x64))</VERSION>"
                          "</SHOUTCASTSERVER>")
        .arg(ACurrent, APeak)
        .toUtf8();
}

QByteArray IcecastStatsReply()
{
    // The document holds three counts: a server-wide total of 9, the /other mount with 4 and /live
    // with 5. /other comes first, so picking the first <listeners> element would give the wrong
    // answer for /live.
    return "<?xml version=\"1.0\"?><icestats><admin>a@b</admin><listeners>9</listeners>"
           "<source mount=\"/other\"><listeners>4</listeners></source>"
           "<source mount=\"/live\"><genre>x</genre><listeners>5</listeners></source></icestats>";
}

QByteArray ListClientsReply(int AN)
{
    // The tag is spelled "Listeners" with a capital L. The count comes from AN and does not depend
    // on the single <listener> element.
    return QStringLiteral("<?xml version=\"1.0\"?><icestats><source mount=\"/live\"><Listeners>%1</Listeners>"
                          "<listener><IP>127.0.0.1</IP><ID>3</ID></listener></source></icestats>")
        .arg(AN)
        .toUtf8();
}

streamtest::Route XmlRoute(const QByteArray &ABody)
{
    return streamtest::documentRoute(ABody, "text/xml");
}

class StatsReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The broadcast is switched on because SetStatsServer returns 1 while bEnableBroadcast is
        // false, as the next test shows.
        ASSERT_TRUE(FHttp.start());
        FSettings.bEnableBroadcast = true;
    }
    void TearDown() override { FHttp.stop(); }

    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(FHttp.port()); }

    streamtest::HttpTestServer FHttp;
    TBroadcastSettings FSettings;
};

// Each case is one output polled once: how it is configured, what the server answers on path, the
// request target expected there, and the count, peak and error expected afterwards.
struct TCase {
    const char *name;
    QString server;       // "%h" stands for the test server's host:port
    QString password;
    bool relay = false;
    int relayType = 0;
    QString relayMount;
    const char *path;     // the path asked, nullptr: none
    QByteArray reply;
    const char *target;   // the request target expected (when a path is asked)
    int storedPeak = 0;
    int listeners;        // expected count
    int peak;             // expected peak after the poll
    const char *error;    // expected part of the error text; "" none
};

TEST_F(StatsReader, RepliesStreamIdsPasswordFormsAndPeaks)
{
    // The first 70 bytes end inside the opening root tag, so the parser never sees a complete
    // element.
    const QByteArray truncated = AdminCgiReply("12", "40").left(70);
    // The expected peak is the largest of the stored peak, the reported peak and the current
    // count. With a stored peak of 25: reported 40 gives 40; reported 10 with 3 current gives 25;
    // reported 10 with 30 current gives 30. A failed poll sets the count to 0 but leaves the
    // stored peak, as in the truncated case (5).
    const std::vector<TCase> cases = {
        {"sc1 host and port: sid 1", "%h", "adm", false, 0, {}, "/admin.cgi", AdminCgiReply("12", "40"),
         "/admin.cgi?pass=adm&mode=viewxml&page=1&sid=1", 25, 12, 40, ""},
        {"sc2 stream id 2", "%h,2", "adm", false, 0, {}, "/admin.cgi", AdminCgiReply("3", "10"),
         "/admin.cgi?pass=adm&mode=viewxml&page=1&sid=2", 25, 3, 25, ""},
        {"reported peak below, count above", "%h,2", "adm", false, 0, {}, "/admin.cgi", AdminCgiReply("30", "10"),
         "/admin.cgi?pass=adm&mode=viewxml&page=1&sid=2", 25, 30, 30, ""},
        {"http:// prefix dropped", "http://%h", "adm", false, 0, {}, "/admin.cgi", AdminCgiReply("1", "2"),
         "/admin.cgi?pass=adm&mode=viewxml&page=1&sid=1", 0, 1, 2, ""},
        {"password encoded", "%h", "p&ss w/rd", false, 0, {}, "/admin.cgi", AdminCgiReply("1", "1"),
         "/admin.cgi?pass=p%26ss%20w%2Frd&mode=viewxml&page=1&sid=1", 0, 1, 1, ""},
        {"relay sc with mount as sid", "", "ignored", true, 0, QStringLiteral("3"), "/admin.cgi", AdminCgiReply("7", "8"),
         "/admin.cgi?pass=rp&mode=viewxml&page=1&sid=3", 0, 7, 8, ""},
        {"relay ice user:pass mount", "", "", true, 1, QStringLiteral("/live"), "/admin/stats", IcecastStatsReply(),
         "/admin/stats", 0, 5, 5, ""},
        {"relay ice user:pass no mount", "", "", true, 1, {}, "/admin/stats", IcecastStatsReply(), "/admin/stats", 0, 9, 9, ""},
        {"relay ice user:pass unknown mount", "", "", true, 1, QStringLiteral("/gone"), "/admin/stats", IcecastStatsReply(),
         "/admin/stats", 0, 0, 0, ""},
        {"relay ice password alone", "", "", true, 1, QStringLiteral("/live"), "/admin/listclients", ListClientsReply(6),
         "/admin/listclients?mount=%2Flive", 0, 6, 6, ""},
        {"truncated XML", "%h", "adm", false, 0, {}, "/admin.cgi", truncated, "/admin.cgi?pass=adm&mode=viewxml&page=1&sid=1",
         5, 0, 5, "Malformed"},
        {"HTML error page", "%h", "adm", false, 0, {}, "/admin.cgi", "<html><body><h1>Unauthorized</h1></body></html>",
         "/admin.cgi?pass=adm&mode=viewxml&page=1&sid=1", 0, 0, 0, "No current listener count"},
        {"HTML that is no XML", "%h", "adm", false, 0, {}, "/admin.cgi", "<html><body>Error<br></body></html>",
         "/admin.cgi?pass=adm&mode=viewxml&page=1&sid=1", 0, 0, 0, "Malformed"},
        {"negative count", "%h", "adm", false, 0, {}, "/admin.cgi", AdminCgiReply("-4", "2"),
         "/admin.cgi?pass=adm&mode=viewxml&page=1&sid=1", 0, 0, 0, "Implausible"},
        {"absurd count", "%h", "adm", false, 0, {}, "/admin.cgi", AdminCgiReply("99999999999", "2"),
         "/admin.cgi?pass=adm&mode=viewxml&page=1&sid=1", 0, 0, 0, "Implausible"},
        {"absurd peak", "%h", "adm", false, 0, {}, "/admin.cgi", AdminCgiReply("3", "1e9"),
         "/admin.cgi?pass=adm&mode=viewxml&page=1&sid=1", 0, 0, 0, "Implausible"},
        {"windows media: 0, no error", "WMA=8080;5", "", false, 0, {}, nullptr, {}, nullptr, 0, 0, 0, ""},
        {"statistics-only without address", "", "x", false, 0, {}, nullptr, {}, nullptr, 0, 0, 0, "No statistics server address"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.path)
            FHttp.setRoute(c.path, XmlRoute(c.reply));
        const int before = c.path ? FHttp.requests(c.path) : 0;
        TBroadcastOutput *o = FSettings.BOutputs->Add();
        o->bEnabled = true;
        o->sServer = QString(c.server).replace(QLatin1String("%h"), Host());
        o->sPassword = c.password;
        o->bUseRelay = c.relay;
        o->iRelayType = c.relayType;
        o->sRelayAddress = Host();
        o->sRelayMount = c.relayMount;
        // The Icecast admin password takes the user:pass form only for the /admin/stats cases. The
        // other cases get the plain password, which for an Icecast relay leads to
        // /admin/listclients.
        o->sAdminPassword = c.relayType == 1 && QString(c.path) == QLatin1String("/admin/stats") ? QStringLiteral("admin:rp")
                                                                                                  : QStringLiteral("rp");
        o->SetPeakListeners(c.storedPeak);
        // Starting from 99 shows that every case writes a count, including 0 when it fails.
        o->SetListeners(99);
        // Outputs pile up across the cases, so the newest one is always the last in the list.
        const int idx = FSettings.BOutputs->Count() - 1;
        TStatReader r(&FSettings, {});
        // 0 means the output is enabled and can be polled.
        ASSERT_EQ(r.SetStatsServer(idx), 0);
        r.ReadStatsInfo();
        {
            // The lock is held across both the validity check and the copy into the output.
            BroadcastLocker lock;
            ASSERT_TRUE(r.EncoderValid(idx));
            r.UpdateEncoderData(idx);
        }
        EXPECT_EQ(o->Listeners(), c.listeners);
        EXPECT_EQ(o->PeakListeners(), c.peak);
        if (*c.error)
            EXPECT_TRUE(o->StatsError.contains(QLatin1String(c.error))) << o->StatsError.toStdString();
        else
            EXPECT_EQ(o->StatsError, QString());
        // The admin password "adm" must never appear in the error text.
        EXPECT_FALSE(o->StatsError.contains(QLatin1String("adm"))) << o->StatsError.toStdString();
        if (c.path) {
            EXPECT_EQ(FHttp.requests(c.path), before + 1);
            EXPECT_EQ(FHttp.lastTarget(c.path), c.target);
        }
    }
    // 16 requests = 18 cases minus the two that ask no path.
    EXPECT_EQ(FHttp.requests("/admin.cgi") + FHttp.requests("/admin/stats") + FHttp.requests("/admin/listclients"), 16);
}

// Skipped outputs keep their values; a built-in server is never asked; a moved output's result is dropped.
TEST_F(StatsReader, SkipsBuiltInServerAndMovedOutputs)
{
    TBroadcastOutput *a = FSettings.BOutputs->Add();
    // A server in this bracketed form is handled by the built-in server, and ReadStatsInfo marks
    // that with FIntSrv.
    a->sServer = QStringLiteral("[IA]:8000:50");
    a->bEnabled = false;
    TStatReader r(&FSettings, {});
    // The return codes: 1 for an output that is disabled, or whenever the broadcast is off; 2 for
    // an index outside the list, in both directions; 0 when the output can be read.
    EXPECT_EQ(r.SetStatsServer(0), 1);
    EXPECT_EQ(r.SetStatsServer(1), 2);
    EXPECT_EQ(r.SetStatsServer(-1), 2);
    a->bEnabled = true;
    FSettings.bEnableBroadcast = false;
    EXPECT_EQ(r.SetStatsServer(0), 1);
    FSettings.bEnableBroadcast = true;
    ASSERT_EQ(r.SetStatsServer(0), 0);
    a->SetListeners(17);
    r.ReadStatsInfo();
    EXPECT_TRUE(r.FIntSrv);
    r.UpdateEncoderData(0);
    EXPECT_EQ(a->Listeners(), 17);
    EXPECT_EQ(a->PeakListeners(), 17);

    // An Icecast output that does not run has no cast statistics: the library's error, no request.
    TBroadcastOutput *ice = FSettings.BOutputs->Add();
    ice->bEnabled = true;
    // An Icecast mount on the test server, but the output's encoder was never started.
    ice->sServer = Host() + QStringLiteral("/live");
    TStatReader cast(&FSettings, {});
    ASSERT_EQ(cast.SetStatsServer(1), 0);
    cast.ReadStatsInfo();
    // The error text ends in the library call's name; the leading number is whatever the library
    // reported.
    EXPECT_TRUE(cast.FStatError.endsWith(QLatin1String("(5) (CastGetStats)"))) << cast.FStatError.toStdString();
    EXPECT_EQ(FHttp.requests("/admin/listclients"), 0);

    TStatReader moved(&FSettings, {});
    ASSERT_EQ(moved.SetStatsServer(0), 0);
    FSettings.BOutputs->Add();
    // Adding one output and deleting the first shifts the list, so index 0 now holds a different
    // output than the one SetStatsServer picked.
    FSettings.BOutputs->Delete(0);
    EXPECT_FALSE(moved.EncoderValid(0));
}

// The parsers alone: names without case, the first match wins, a broken document after every match is fine.
TEST(StatsXml, ValuesAndMounts)
{
    // Element names match without regard to case, and only the first match counts.
    EXPECT_EQ(stats::ParseXmlValues("<a><Listeners>3</Listeners><listeners>4</listeners></a>", {"LISTENERS"}),
              QStringList{"3"});
    // The values come back in the order the names were asked. The broken tail does not matter,
    // because both names are found before it.
    EXPECT_EQ(stats::ParseXmlValues("<a><x>1</x><y>2</y><broken", {"y", "x"}), (QStringList{"2", "1"}));
    // The document breaks before y is ever found, so the parse fails.
    EXPECT_THROW(stats::ParseXmlValues("<a><x>1", {"y"}), stats::EStatParseError);
    // A name that is never found gives an empty string in its place.
    EXPECT_EQ(stats::ParseXmlValues("<a/>", {"y"}), QStringList{QString()});
    EXPECT_EQ(stats::GetMountListeners(IcecastStatsReply(), "/live"), "5");
    // Mount names are matched with case, and an unknown mount counts as "0".
    EXPECT_EQ(stats::GetMountListeners(IcecastStatsReply(), "/LIVE"), "0");
    // A mount that exists but has no listeners element gives an empty string.
    EXPECT_EQ(stats::GetMountListeners("<i><source mount=\"/a\"><x>1</x></source></i>", "/a"), QString());
    EXPECT_EQ(stats::ListenerCount(" 42 ", "n"), 42);
    // These all throw: an empty string, a non-number, a negative count, 1000001, and a fraction.
    // Surrounding spaces alone are accepted, as " 42 " above shows.
    for (const char *bad : {"", "x", "-1", "1000001", "4.5"})
        EXPECT_THROW(stats::ListenerCount(bad, "n"), stats::EStatParseError) << bad;
}

// A failing poll is logged once per cause, polling goes on, and the next good poll clears the error; the
// history gets one entry per clock minute and keeps 60; a stop during the pause is quick.
TEST(StatsReaderThread, LogsOncePerCauseAndKeepsPolling)
{
    streamtest::HttpTestServer http;
    ASSERT_TRUE(http.start());
    World w(QStringLiteral("statsthread"));
    TBroadcastOutput *o = w.AddOutput(QStringLiteral("127.0.0.1:%1").arg(http.port()), QStringLiteral("adm"), fmtMP3);
    // The clock is atomic because the reader thread calls it while this thread moves it forward.
    // 46000.5 is a day number at noon.
    std::atomic<double> clock{46000.5};
    stats::TStatsReaderOptions opt;
    opt.IntervalMs = 50;
    opt.Clock = [&] { return clock.load(); };
    StartStatsReader(&w.Settings, opt);
    // No route is set yet, so every poll gets a 404. Even after five of them, the message is
    // logged only once.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return http.requests("/admin.cgi") >= 5; }, 10000));
    EXPECT_EQ(w.Log.Count(QStringLiteral("Cannot read listener statistics (output 1): HTTP status 404")), 1)
        << w.Log.All().join('\n').toStdString();
    http.setRoute("/admin.cgi", XmlRoute(AdminCgiReply("4", "6")));
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return GetTotalListeners() == 4; }, 5000));
    {
        BroadcastLocker lock;
        EXPECT_EQ(o->StatsError, QString());
        EXPECT_EQ(o->PeakListeners(), 6);
        // The clock has not moved, so every poll so far lands on one minute and one history entry.
        EXPECT_EQ(o->Q->Count(), 1); // every poll so far fell in one minute
    }
    // The station peak follows the polled totals (4), not the peak of 6 that the server reports.
    EXPECT_EQ(GetPeakListeners(), 4);
    // "<html>" gives a parse error, a second distinct cause, so it gets its own log line.
    http.setRoute("/admin.cgi", XmlRoute("<html>"));
    ASSERT_TRUE(w.Log.Wait(QStringLiteral("Malformed"), 1, 5000));
    // 70 minutes pass: the history keeps the newest 60 entries.
    http.setRoute("/admin.cgi", XmlRoute(AdminCgiReply("2", "6")));
    for (int m = 1; m <= 70; ++m) {
        const int asked = http.requests("/admin.cgi");
        // m / 1440 is m minutes as a fraction of a day. Waiting for two more requests makes sure
        // at least one full poll ran at the new minute.
        clock = 46000.5 + m / 1440.0;
        ASSERT_TRUE(orvanta::test::settleUntil([&] { return http.requests("/admin.cgi") >= asked + 2; }, 5000));
    }
    {
        BroadcastLocker lock;
        EXPECT_EQ(o->Q->Count(), 60);
        EXPECT_EQ(o->Q->Item(59).L, 2);
        // The newest entry, at index 59, holds the minute-70 time and the count of 2.
        EXPECT_NEAR(o->Q->Item(59).TS, 46000.5 + 70 / 1440.0, 1e-9);
    }
    // The two log lines are the 404 and the Malformed error; the good polls add none.
    EXPECT_EQ(w.Log.Count(QStringLiteral("Cannot read listener statistics")), 2);
    for (const QString &m : w.Log.All())
        EXPECT_FALSE(m.contains(QLatin1String("adm"))) << m.toStdString();
    const qint64 t0 = NowMs();
    StopStatsReader();
    EXPECT_LT(NowMs() - t0, 250);
    EXPECT_FALSE(StatsReaderRunning());
}

// With no outputs a cycle publishes 0 and leaves the peak.
TEST(StatsReaderThread, NoOutputsPublishZero)
{
    TBroadcastSettings s;
    s.bEnableBroadcast = true;
    // These starting values show that the cycle sets the total to 0 but leaves the station peak
    // alone.
    SetTotalListeners(5);
    SetPeakListeners(7);
    stats::TStatsReaderOptions opt;
    opt.IntervalMs = 50;
    StartStatsReader(&s, opt);
    EXPECT_TRUE(orvanta::test::settleUntil([] { return GetTotalListeners() == 0; }, 3000));
    EXPECT_EQ(GetPeakListeners(), 7);
    StopStatsReader();
}

class StatsIcecast : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test is skipped, with the server's error text, when icecast2 cannot start here.
        ORVANTA_REQUIRE_SERVICE(FIcecast.start(), FIcecast.error());
    }
    void TearDown() override
    {
        for (auto &p : FListeners)
            p->kill(), p->waitForFinished(3000);
    }
    void Listen(const std::string &AMount, int ACount)
    {
        for (int i = 0; i < ACount; ++i) {
            auto p = std::make_unique<QProcess>();
            // Each curl process stays connected to the mount, writing the stream to /dev/null,
            // until it is killed.
            p->start(QStringLiteral("curl"), {"-s", "-o", "/dev/null", QString::fromStdString(FIcecast.mountUrl(AMount))});
            ASSERT_TRUE(p->waitForStarted(5000));
            FListeners.push_back(std::move(p));
        }
    }
    void Leave()
    {
        for (auto &p : FListeners)
            p->kill(), p->waitForFinished(3000);
        FListeners.clear();
    }
    streamtest::IcecastServer FIcecast;
    std::vector<std::unique_ptr<QProcess>> FListeners;
};

// Three curl listeners on an output's own icecast2 mount: 3 current, peak and station total within a
// cycle, 0 after they leave; an Icecast statistics server with admin credentials counts the same mount.
TEST_F(StatsIcecast, ThreeListenersComeAndGo)
{
    World w(QStringLiteral("statsice"));
    const QString server = QStringLiteral("127.0.0.1:%1/live").arg(FIcecast.port());
    TBroadcastOutput *own = w.AddOutput(server, QStringLiteral("srcpass"), fmtMP3, 64);
    // This output has no server of its own. It only reads statistics from the same icecast2
    // through the relay settings: type 1, mount /live, and admin credentials in user:pass form.
    TBroadcastOutput *relay = w.AddOutput(QString(), QString(), fmtMP3);
    relay->bUseRelay = true;
    relay->iRelayType = 1;
    relay->sRelayAddress = QStringLiteral("127.0.0.1:%1").arg(FIcecast.port());
    relay->sRelayMount = QStringLiteral("/live");
    relay->sAdminPassword = QStringLiteral("admin:admpass");
    // Only output 0 gets an encoder, and the relay output just counts its listeners.
    StartEncoder(0);
    ASSERT_TRUE(w.WaitConnected(1, 15000)) << w.Log.All().join('\n').toStdString();
    ASSERT_TRUE(FIcecast.waitMount("/live", 10000));
    w.Prog->Play(ToneFile(500, 30));
    Listen("/live", 3);
    // The station values are reset so the checks below see only this run.
    SetTotalListeners(0);
    SetPeakListeners(0);
    stats::TStatsReaderOptions opt;
    opt.IntervalMs = 1000;
    StartStatsReader(&w.Settings, opt);
    const auto counts = [&] {
        BroadcastLocker lock;
        return std::make_pair(own->Listeners(), relay->Listeners());
    };
    // 6 = the 3 curl listeners counted by the own output plus the same 3 counted again through the
    // relay output.
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return GetTotalListeners() == 6; }, 12000))
        << counts().first << " " << counts().second << " " << w.Log.All().join('\n').toStdString();
    {
        BroadcastLocker lock;
        EXPECT_EQ(own->Listeners(), 3);
        EXPECT_EQ(own->PeakListeners(), 3);
        EXPECT_EQ(relay->Listeners(), 3);
        EXPECT_EQ(own->StatsError, QString());
        EXPECT_GE(own->Q->Count(), 1);
    }
    EXPECT_EQ(GetPeakListeners(), 6);
    Leave();
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return GetTotalListeners() == 0; }, 12000));
    {
        BroadcastLocker lock;
        EXPECT_EQ(own->Listeners(), 0);
        // The output's own peak and the station peak keep their highest values after the listeners
        // leave.
        EXPECT_EQ(own->PeakListeners(), 3);
    }
    EXPECT_EQ(GetPeakListeners(), 6);
    // A wrong source password: an error that names the cast statistics and counts 0.
    {
        BroadcastLocker lock;
        // The password is changed under the lock because the reader thread reads the settings
        // between polls.
        own->sPassword = QStringLiteral("wrong-secret");
    }
    EXPECT_TRUE(orvanta::test::settleUntil([&] {
        BroadcastLocker lock;
        return own->StatsError.endsWith(QLatin1String("(CastGetStats)"));
    }, 12000));
    StopStatsReader();
    StopEncoder(0);
    // Neither the wrong source password nor the admin password may appear in any log line.
    for (const QString &m : w.Log.All()) {
        EXPECT_FALSE(m.contains(QLatin1String("wrong-secret"))) << m.toStdString();
        EXPECT_FALSE(m.contains(QLatin1String("admpass"))) << m.toStdString();
    }
}

} // namespace
