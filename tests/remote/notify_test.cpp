// Notifications end to end: the event log's entry sends to a real HTTP(S) server and to a real SMTP server
// (STARTTLS on 587, implicit TLS on 465) on workers, while the main thread goes on.

#include "python_servers.h"
#include "remote_test_util.h"

#include "core/settings/com_httpreq.h"
#include "core/util/mz_text.h"
#include "services/remote/http_client.h"
#include "services/remote/send_mail.h"
#include "wait.h"
#include "require_service.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

using orvanta::test::TPythonServer;
using orvanta::test::TTestCertificates;
using remotetest::TSettingsScope;

namespace {

// Function-local statics make the certificates once per test process and return the same files on
// every later call; because the check on made runs on each call, a failure is reported in every
// test that asks, and the struct is returned anyway.
const TTestCertificates &notifyCerts()
{
    static TTestCertificates certs;
    static QString error;
    static const bool made = orvanta::test::makeTestCertificates(
        orvanta::test::makeScratchDir(QStringLiteral("notify_certs")), certs, error);
    if (!made)
        ADD_FAILURE() << "test certificates: " << error.toStdString();
    return certs;
}

class NotifyFixture
{
public:
    // Scope is built in the initializer list, so PlayerIni already points at fresh settings here.
    // The error writer records each line and hands it back to SendNotification as an error, as the
    // event log does; this is what lets the failing-target test check that error reports do not
    // start a second round.
    explicit NotifyFixture(const QString &AName) : Scope(AName)
    {
        orvanta::SetTrustedCaFile(notifyCerts().CaFile);
        PlayerIni->bHTTPOn = true;
        orvanta::SetNotifyErrorWriter([this](const QString &ALine) {
            Errors << ALine;
            // What the event log does with an error line: hand it to notifications again.
            SendNotification(ALine, ntError);
        });
    }
    // Waits up to 30 s for the workers, then runs events so reports they queued still reach the
    // writer, which captures this, before it is removed; Scope's destructor runs after this body,
    // so the settings are restored last.
    ~NotifyFixture()
    {
        EXPECT_TRUE(orvanta::WaitForNotifications(30000));
        QCoreApplication::processEvents();
        orvanta::SetNotifyErrorWriter(nullptr);
        orvanta::SetTrustedCaFile(QString());
    }

    // Add appends, so targets keep the order of these calls, which the failing-target test's "#1"
    // and "#2" rely on; each target is ticked for AKind only and never for playback.
    THTTPRequest *addTarget(const QString &AUrl, TOVNotifyType AKind, bool AEnabled = true)
    {
        THTTPRequest *r = PlayerIni->HTTPReq->Add();
        r->URL = AUrl;
        r->Enabled = AEnabled;
        r->NotifyPlayback = false;
        r->NotifyServer = AKind == ntServer;
        r->NotifySilence = AKind == ntSilence;
        r->NotifyErrors = AKind == ntError;
        return r;
    }

    // Runs the main thread's queue until no worker is left and the queued reports have run.
    void settle()
    {
        // After no worker is left, 20 rounds of about 10 ms let reports queued by the last workers
        // reach the main thread's queue and run.
        orvanta::test::settleUntil([] { return orvanta::LiveNotificationThreads() == 0; }, 30000);
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(5);
        }
    }

    TSettingsScope Scope;
    QStringList Errors;
};

QString expectedMessage(const QString &AText)
{
    // The profile part is left empty and the instance is the test binary's path, so "x" becomes "x
    // (Profile: , instance: " followed by that path and ")".
    return QStringLiteral("%1 (Profile: %2, instance: %3)")
        .arg(AText, QString(), QCoreApplication::applicationFilePath());
}

TEST(NotifyHttp, AnErrorLineReachesTheServerAsTheGetWithTypeAndText)
{
    NotifyFixture f(QStringLiteral("notify_http"));
    TPythonServer server;
    ORVANTA_REQUIRE_SERVICE(server.startHttp(notifyCerts(), true), "the test server cannot start: " + server.error());
    PlayerIni->HTTPRequestUserAgent = QStringLiteral("StationProbe/1.0");
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(server.port());
    // The disabled target and the one ticked only for server events must get no request; only /n
    // and /plain may.
    f.addTarget(base + QStringLiteral("/disabled?t=%msgtext"), ntError, false);
    f.addTarget(base + QStringLiteral("/servers?t=%msgtext"), ntServer);
    // %msgtype and %msgtext are replaced, while the upper-case %MSGTEXT must come back unchanged,
    // so the placeholders match case-sensitively.
    f.addTarget(base + QStringLiteral("/n?type=%msgtype&text=%msgtext&keep=%MSGTEXT"), ntError);
    f.addTarget(base + QStringLiteral("/plain"), ntError);

    const QString line = QStringLiteral("Dead air on Main: 8 s & more, ü");
    QElapsedTimer t;
    t.start();
    SendNotification(line, ntError); // as the event log does for an error line
    // SendNotification only hands the work to a worker; the 1 s bound fails if it did the HTTPS
    // request itself.
    EXPECT_LT(t.elapsed(), 1000) << "the main thread does not wait for the network";
    f.settle();
    const QList<QJsonObject> got = server.records();
    ASSERT_EQ(got.size(), 2) << "only enabled targets ticked for errors";
    QStringList paths;
    for (const QJsonObject &r : got) {
        paths << r.value(QStringLiteral("path")).toString();
        EXPECT_EQ(r.value(QStringLiteral("agent")).toString(), QStringLiteral("StationProbe/1.0"));
    }
    // The workers run in parallel and the server notes requests as they arrive, so the paths are
    // sorted first; "/n?..." sorts before "/plain".
    paths.sort();
    // The sent text is the full message with its profile and instance suffix, percent-encoded from
    // its UTF-8 bytes, so "ü" becomes two escaped bytes and "&" and the spaces are encoded too.
    EXPECT_EQ(paths.at(0), QStringLiteral("/n?type=error&text=") + URLEncode(expectedMessage(line).toUtf8())
                               + QStringLiteral("&keep=%MSGTEXT"));
    EXPECT_EQ(paths.at(1), QStringLiteral("/plain"));
    EXPECT_TRUE(f.Errors.isEmpty()) << f.Errors.join(QLatin1Char('\n')).toStdString();
}

TEST(NotifyHttp, TheMainThreadRunsWhileATargetHoldsTheWorker)
{
    NotifyFixture f(QStringLiteral("notify_hold"));
    TPythonServer server;
    ORVANTA_REQUIRE_SERVICE(server.startHttp(notifyCerts(), false), "the test server cannot start: " + server.error());
    // /hold keeps the request open until the release file exists, so the worker stays busy for the
    // rest of the test.
    f.addTarget(QStringLiteral("http://127.0.0.1:%1/hold?m=%msgtype").arg(server.port()), ntServer);
    SendNotification(QStringLiteral("Connected (output 1)"), ntServer);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&ticks] { ++ticks; });
    timer.start();
    // Ten ticks of a 10 ms main-thread timer while the worker is blocked show the main loop is not
    // waiting for it.
    orvanta::test::settleUntil([&] { return ticks >= 10; }, 10000);
    EXPECT_GE(ticks, 10) << "main-thread timers keep running";
    EXPECT_TRUE(server.records().isEmpty()) << "the target is still holding the request";
    EXPECT_EQ(orvanta::LiveNotificationThreads(), 1);
    // Creating the empty release file lets the server answer; the temporary QFile closes at the
    // end of the statement.
    QFile(server.released()).open(QIODevice::WriteOnly);
    const QList<QJsonObject> got = server.waitForRecords(1, 20000);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.first().value(QStringLiteral("path")).toString(), QStringLiteral("/hold?m=server"));
}

TEST(NotifyHttp, WorkersAreCappedAtTwenty)
{
    NotifyFixture f(QStringLiteral("notify_cap"));
    TPythonServer server;
    ORVANTA_REQUIRE_SERVICE(server.startHttp(notifyCerts(), false), "the test server cannot start: " + server.error());
    // The target holds every request, so no worker finishes during the loop below and each send
    // that gets a worker keeps it.
    f.addTarget(QStringLiteral("http://127.0.0.1:%1/hold").arg(server.port()), ntSilence);
    for (int i = 0; i < 25; ++i)
        SendNotification(QStringLiteral("[silence detector]: action %1").arg(i), ntSilence);
    // Checked straight after the loop, while every started worker is still held, so the live count
    // shows the cap was reached and not passed.
    EXPECT_EQ(orvanta::LiveNotificationThreads(), orvanta::MaxNotificationThreads);
    QFile(server.released()).open(QIODevice::WriteOnly);
    f.settle();
    // Sends past the cap are dropped rather than queued, so after the release the server sees
    // exactly the cap's number of requests.
    EXPECT_EQ(server.records().size(), orvanta::MaxNotificationThreads) << "the notifications past the cap are dropped";
}

TEST(NotifyHttp, AFailingTargetIsReportedOnceAndNotifiesNoMore)
{
    NotifyFixture f(QStringLiteral("notify_fail"));
    TPythonServer server;
    ORVANTA_REQUIRE_SERVICE(server.startHttp(notifyCerts(), true), "the test server cannot start: " + server.error());
    // Nothing listens on loopback port 1, so this target fails to connect; the /fail target fails
    // on its status, and /ok succeeds.
    f.addTarget(QStringLiteral("http://127.0.0.1:1/unreachable?%msgtext"), ntError);
    f.addTarget(QStringLiteral("https://127.0.0.1:%1/fail").arg(server.port()), ntError);
    f.addTarget(QStringLiteral("https://127.0.0.1:%1/ok").arg(server.port()), ntError);
    SendNotification(QStringLiteral("Cannot open file"), ntError);
    f.settle();
    ASSERT_EQ(f.Errors.size(), 2) << f.Errors.join(QLatin1Char('\n')).toStdString();
    // The number in each error line is the target's position among the targets, counting from 1 in
    // the order they were added.
    EXPECT_TRUE(f.Errors.at(0).startsWith(QStringLiteral("Notification (#1) error: "))) << f.Errors.at(0).toStdString();
    EXPECT_TRUE(f.Errors.at(1).startsWith(QStringLiteral("Notification (#2) error: "))) << f.Errors.at(1).toStdString();
    EXPECT_TRUE(f.Errors.at(1).contains(QStringLiteral("HTTP status 404"))) << f.Errors.at(1).toStdString();
    // The error lines went to the event log, which handed them back: no second round was sent.
    EXPECT_EQ(server.records().size(), 2) << "the /fail and /ok targets once each";
}

TEST(NotifyHttp, NothingIsSentWithNotificationsOff)
{
    NotifyFixture f(QStringLiteral("notify_off"));
    TPythonServer server;
    ORVANTA_REQUIRE_SERVICE(server.startHttp(notifyCerts(), false), "the test server cannot start: " + server.error());
    f.addTarget(QStringLiteral("http://127.0.0.1:%1/x").arg(server.port()), ntError);
    // A mail target is gated by the same switch, so with bHTTPOn off no worker starts for either
    // target.
    f.addTarget(QStringLiteral("ops@station.test"), ntError);
    PlayerIni->bHTTPOn = false;
    SendNotification(QStringLiteral("error"), ntError);
    EXPECT_EQ(orvanta::LiveNotificationThreads(), 0);
    PlayerIni->bHTTPOn = true;
    SendNotification(QStringLiteral("silence"), ntSilence);
    // With notifications on again, no target is ticked for silence, so there is still nothing to
    // send.
    EXPECT_EQ(orvanta::LiveNotificationThreads(), 0) << "no target ticked for silence";
    f.settle();
    EXPECT_TRUE(server.records().isEmpty());
}

TEST(NotifyText, TargetsAndEncodings)
{
    struct Case
    {
        const char *Address;
        bool Mail;
    };
    // A comma-separated list counts as mail; a URL that contains an "@" after its host, a bare
    // host and path, and a mailto: address do not.
    const Case cases[] = {{"ops@station.test", true},
                          {"a@b.c, d@e.f", true},
                          {"https://hooks.test/x?to=ops@station.test", false},
                          {"hooks.test/x", false},
                          {"mailto:ops@station.test", false}};
    for (const Case &c : cases)
        EXPECT_EQ(IsEmailTarget(QString::fromUtf8(c.Address)), c.Mail) << c.Address;
    EXPECT_EQ(GetNotifyTypeText(ntServer), QStringLiteral("server"));
    EXPECT_EQ(GetNotifyTypeText(ntSilence), QStringLiteral("silence"));
    EXPECT_EQ(GetNotifyTypeText(ntError), QStringLiteral("error"));
    // With true the text is encoded as UTF-8, so "é" becomes %c3%a9; with false it goes as one
    // byte, %e9. Spaces become "+", "&" becomes %26, and the hex is lower case.
    EXPECT_EQ(EncodeNotifyText(QStringLiteral("a b&é"), true), QStringLiteral("a+b%26%c3%a9"));
    EXPECT_EQ(EncodeNotifyText(QStringLiteral("a b&é"), false), QStringLiteral("a+b%26%e9"));
}

// Mail through a real SMTP server: one message per recipient, over STARTTLS or implicit TLS.
class NotifySmtp : public ::testing::TestWithParam<int>
{
};

TEST_P(NotifySmtp, OneMessagePerRecipientOverTls)
{
    const int port = GetParam();
    NotifyFixture f(QStringLiteral("notify_smtp_%1").arg(port));
    TPythonServer smtp;
    // Port 465 runs implicit TLS, where TLS starts on connect; any other port runs STARTTLS after
    // the greeting.
    const QString mode = port == 465 ? QStringLiteral("implicit") : QStringLiteral("starttls");
    // The password has a space and a non-ASCII letter, so the login must encode it correctly to be
    // accepted.
    ORVANTA_REQUIRE_SERVICE(smtp.startSmtp(notifyCerts(), mode, port, QStringLiteral("station"), QStringLiteral("pä ss")), "the test server cannot start: " + smtp.error());
    PlayerIni->EmailService = esSMTP;
    PlayerIni->EmailHost = QStringLiteral("127.0.0.1");
    PlayerIni->EmailPort = port;
    PlayerIni->EmailUseTLS = true;
    PlayerIni->EmailUser = QStringLiteral("station");
    PlayerIni->EmailPassword = QStringLiteral("pä ss");
    PlayerIni->EmailFrom = QStringLiteral("player@station.test");
    PlayerIni->EmailSubject = QStringLiteral("Studio alert: ü");
    // Padding around the addresses and the empty entries after the trailing commas are dropped,
    // leaving two recipients and so two messages with one RCPT each.
    f.addTarget(QStringLiteral(" ops@station.test , chief@station.test,,"), ntError);
    SendNotification(QStringLiteral("Stream dropped\r\nsecond line"), ntError);
    f.settle();
    EXPECT_TRUE(f.Errors.isEmpty()) << f.Errors.join(QLatin1Char('\n')).toStdString();
    const QList<QJsonObject> mails = smtp.records();
    ASSERT_EQ(mails.size(), 2);
    QStringList rcpts;
    for (const QJsonObject &m : mails) {
        const QJsonArray to = m.value(QStringLiteral("rcpt")).toArray();
        ASSERT_EQ(to.size(), 1);
        rcpts << to.first().toString();
        EXPECT_EQ(m.value(QStringLiteral("from")).toString(), QStringLiteral("player@station.test"));
        // With implicit TLS there is no STARTTLS command for the server to record, so the flag is
        // checked only on 587.
        if (port != 465) {
            EXPECT_TRUE(m.value(QStringLiteral("starttls")).toBool());
        }
        const QString data = m.value(QStringLiteral("data")).toString();
        // The non-ASCII subject must go as a UTF-8 base64 encoded word rather than raw bytes.
        EXPECT_TRUE(data.contains(QStringLiteral("Subject: =?UTF-8?B?"))) << data.toStdString();
        EXPECT_TRUE(data.contains(QStringLiteral("\r\n\r\n["))) << "the body starts with the date and time";
        // The line break inside the text is kept as CRLF in the body, between the timestamp and
        // the profile suffix.
        EXPECT_TRUE(data.contains(QStringLiteral("] Stream dropped\r\nsecond line (Profile: "))) << data.toStdString();
        // The password must not appear anywhere in the sent message.
        EXPECT_FALSE(data.contains(QStringLiteral("pä ss")));
    }
    rcpts.sort();
    EXPECT_EQ(rcpts, (QStringList{QStringLiteral("chief@station.test"), QStringLiteral("ops@station.test")}));
}

INSTANTIATE_TEST_SUITE_P(StartTlsAndImplicit, NotifySmtp, ::testing::Values(587, 465));

TEST(NotifyMail, TlsOffAgainstAServerThatRequiresItFailsOnceWithTheError)
{
    NotifyFixture f(QStringLiteral("notify_smtp_plain"));
    TPythonServer smtp;
    // Port 0 lets the server pick a free port, read back through port() below.
    ORVANTA_REQUIRE_SERVICE(smtp.startSmtp(notifyCerts(), QStringLiteral("starttls"), 0, QStringLiteral("u"),
                                       QStringLiteral("p")), "the test server cannot start: " + smtp.error());
    PlayerIni->EmailService = esSMTP;
    PlayerIni->EmailHost = QStringLiteral("127.0.0.1");
    PlayerIni->EmailPort = smtp.port();
    PlayerIni->EmailUseTLS = false;
    PlayerIni->EmailUser = QStringLiteral("u");
    PlayerIni->EmailPassword = QStringLiteral("p");
    PlayerIni->EmailFrom = QStringLiteral("player@station.test");
    f.addTarget(QStringLiteral("ops@station.test"), ntServer);
    SendNotification(QStringLiteral("Disconnected (output 2)"), ntServer);
    f.settle();
    ASSERT_EQ(f.Errors.size(), 1) << f.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f.Errors.first().startsWith(QStringLiteral("Notification (#1) error: ")));
    EXPECT_FALSE(f.Errors.first().contains(QStringLiteral("p@")));
    EXPECT_TRUE(smtp.records().isEmpty()) << "no TLS was attempted and the server refused the plain login";
}

// Without the fixture there is no error writer: SendMail runs on the main thread and reports a
// failure by throwing.
TEST(NotifyMail, TheRelayGetsOneGetAndAnErrorStatusFails)
{
    remotetest::TSettingsScope scope(QStringLiteral("notify_relay"));
    orvanta::SetTrustedCaFile(notifyCerts().CaFile);
    TPythonServer server;
    ORVANTA_REQUIRE_SERVICE(server.startHttp(notifyCerts(), true), "the test server cannot start: " + server.error());
    // The relay address comes from this variable, so the old value is kept and put back at the
    // end.
    const QByteArray old = qgetenv("ORVANTA_EMAIL_RELAY_URL");
    qputenv("ORVANTA_EMAIL_RELAY_URL", QStringLiteral("https://127.0.0.1:%1/").arg(server.port()).toUtf8());
    TEmailParams p;
    p.EmailService = esTBY;
    p.EmailFrom = QStringLiteral("Studio A");
    p.EmailSubject = QStringLiteral("Alert");
    p.EmailServiceKey = QStringLiteral("k&y");
    EXPECT_NO_THROW(SendMail(QStringLiteral("a@b.c,d@e.f"), QStringLiteral("line 1\r\nline 2"), p));
    const QList<QJsonObject> got = server.records();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.first().value(QStringLiteral("path")).toString(),
              QStringLiteral("/emailservice?key=k%26y&to=a@b.c%2cd@e.f&subject=Alert&body=line+1%0d%0aline+2"
                             "&fromname=Studio+A"));
    qputenv("ORVANTA_EMAIL_RELAY_URL", QStringLiteral("https://127.0.0.1:%1/fail").arg(server.port()).toUtf8());
    EXPECT_THROW(SendMail(QStringLiteral("a@b.c"), QStringLiteral("x"), p), std::exception);
    // The key never reaches the error text that goes to the event log.
    for (const char *relay : {"https://127.0.0.1:%1/fail", "ftp://127.0.0.1:%1", "https://127.0.0.1:1"}) {
        qputenv("ORVANTA_EMAIL_RELAY_URL", QString::fromLatin1(relay).arg(server.port()).toUtf8());
        try {
            SendMail(QStringLiteral("a@b.c"), QStringLiteral("x"), p);
            ADD_FAILURE() << relay;
        } catch (const std::exception &e) {
            const QString text = QString::fromUtf8(e.what());
            EXPECT_FALSE(text.contains(QStringLiteral("k&y")) || text.contains(QStringLiteral("k%26y")))
                << text.toStdString();
        }
    }
    // An authority the client does not trust is refused.
    orvanta::SetTrustedCaFile(QString());
    qputenv("ORVANTA_EMAIL_RELAY_URL", QStringLiteral("https://127.0.0.1:%1").arg(server.port()).toUtf8());
    // Without the trusted CA file the test authority is unknown, so the TLS handshake fails and
    // SendMail throws EHttpError.
    EXPECT_THROW(SendMail(QStringLiteral("a@b.c"), QStringLiteral("x"), p), orvanta::EHttpError);
    if (old.isEmpty())
        qunsetenv("ORVANTA_EMAIL_RELAY_URL");
    else
        qputenv("ORVANTA_EMAIL_RELAY_URL", old);
}

} // namespace
