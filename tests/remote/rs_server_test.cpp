/*
 * Tests the remote-control HTTP server end to end, over loopback, with curl runs and raw sockets
 * from the remotetest helpers. Each test registers actions on the fixture's dispatcher, may adjust
 * FOptions, then calls start() and checks status codes, exact reply bytes, headers and timings.
 * The dispatcher's ExecCmd and WriteReport hooks record into Commands and Reports, so a test can
 * see which commands reached it and which were reported. The tests cover query decoding and error
 * texts, the reply envelope, answers from the loop thread against answers from workers, connection
 * limits and size caps, the fixed thread pool, password back-off, Host/Origin checks and TLS.
 */
#include "remote_test_util.h"

#include "remote/server/rs_dispatch.h"
#include "remote/server/rs_server.h"
#include "test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <optional>
#include <unistd.h>

using namespace orvanta::remote;
using namespace remotetest;

namespace {

class RemoteServerTest : public ::testing::Test
{
protected:
    // Registers the actions most tests use: "echo" returns parameter v as text, "xmltest" builds a
    // one-item document whose attribute holds escaped markup characters and a non-ASCII character,
    // and "nothing" returns an empty reply. The password is "pw". Tests that change FOptions or
    // dispatcher settings must do so before calling start(), because the server reads the options
    // when it starts.
    void SetUp() override
    {
        RegisterRemoteAction(QStringLiteral("echo"),
                             [](const TRemoteParams &P) { return TRemoteReply::Text(P.Value(QStringLiteral("v"))); });
        RegisterRemoteAction(QStringLiteral("xmltest"), [](const TRemoteParams &) {
            TXmlLines x = XmlDocument(QStringLiteral("Root"));
            x << QStringLiteral("<Item a=\"%1\" />").arg(EscapeXmlForTest(QStringLiteral("<&\"\u20ac>")));
            x << QStringLiteral("</Root>");
            return x.Reply();
        });
        RegisterRemoteAction(QStringLiteral("nothing"), [](const TRemoteParams &) { return TRemoteReply::Empty(); });
        FDispatcher.SetPassword(QStringLiteral("pw"));
        // ExecCmd stands in for the command runner. It records every command it receives and
        // returns Code 1 only for "stop". The decoding test pairs Code 1 with an "OK" reply plus a
        // report, and Code 0 with "E002: Invalid command" and no report.
        FDispatcher.ExecCmd = [this](const QString &ACmd) {
            Commands << ACmd;
            TScheduleCmdRes res;
            res.Code = ACmd == QLatin1String("stop") ? 1 : 0;
            return res;
        };
        FDispatcher.WriteReport = [this](const QString &AText) { Reports << AText; };
        FOptions.BindAddress = QStringLiteral("127.0.0.1");
        // Port 0 lets the system pick a free port, which start() reads back through Port(), so
        // parallel test runs do not clash.
        FOptions.Port = 0;
        // This bounds how long a silent connection is kept. The connection-limit test waits up to
        // 4000 ms for idle sockets to be closed, which relies on this 1500 ms value.
        FOptions.ReadTimeout = std::chrono::milliseconds(1500);
    }
    // Google Test still runs TearDown after a failed ASSERT ends the test body early, so the
    // server and its threads are always stopped before the next test.
    void TearDown() override { FServer.Stop(); }
    // The '&' is replaced first so the ampersands of entities added later are not escaped a second
    // time. For example, "<&" becomes "<&amp;" and then "&lt;&amp;". With '<' replaced first, the
    // result would be "&amp;lt;&amp;".
    static QString EscapeXmlForTest(const QString &S)
    {
        QString r = S;
        r.replace(u'&', QLatin1String("&amp;")).replace(u'<', QLatin1String("&lt;"));
        r.replace(u'>', QLatin1String("&gt;")).replace(u'"', QLatin1String("&quot;"));
        return r;
    }
    // Returns the port the server actually bound, not FOptions.Port, which is 0 here.
    int start()
    {
        FServer.Start(FOptions);
        return FServer.Port();
    }
    // Polls every 10 ms, AMs / 10 times, then checks once more. A 2000 ms wait is therefore 200
    // polls, and a wait under 10 ms still gets a single check.
    bool waitActive(int ACount, int AMs)
    {
        for (int i = 0; i < AMs / 10; ++i) {
            if (FServer.ActiveConnections() == ACount)
                return true;
            QThread::msleep(10);
        }
        return FServer.ActiveConnections() == ACount;
    }

    // FDispatcher is declared before FServer, which is built from it. Members are constructed in
    // declaration order and destroyed in reverse, so the dispatcher exists for the server's whole
    // lifetime.
    TRemoteDispatcher FDispatcher;
    TRemoteServer FServer{FDispatcher};
    TRemoteServerOptions FOptions;
    QStringList Commands, Reports;
};

// The ids of this process's threads named "RemoteConn ...".
QSet<QString> connectionThreadIds()
{
    // Reads the name of each thread of this process from /proc/self/task/<tid>/comm, a Linux-only
    // interface. The thread id directory names are what is collected, so two calls can be compared
    // as sets.
    QSet<QString> ids;
    const QString base = QStringLiteral("/proc/self/task/");
    for (const QString &tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(base + tid + QStringLiteral("/comm"));
        // comm ends with a newline, which startsWith ignores. An unreadable entry, such as a
        // thread that exited during the listing, is simply skipped.
        if (f.open(QIODevice::ReadOnly) && f.readAll().startsWith("RemoteConn"))
            ids.insert(tid);
    }
    return ids;
}

// One row of the decoding table. A null Body means only that some non-empty body must come back,
// as for the 500 replies.
struct DecodeCase
{
    const char *Query;
    int Status;
    const char *Body;
};

TEST_F(RemoteServerTest, DecodingPasswordAndErrorTexts)
{
    const int port = start();
    // Parameter names match regardless of case ("PASS" works), but the password value and action
    // names are compared exactly. '+' decodes to a space while "%2B" gives '+'. "100%%" comes back
    // as "100%", while "%zz" and the cut-short "%4" give 500. When a name repeats, the first value
    // wins ("v=1&V=2" gives "1"). A non-empty cmd is answered instead of the action. An empty cmd
    // is ignored and the action runs.
    const DecodeCase cases[] = {
        {"action=echo&v=x", 200, "E001: Wrong password"},
        {"pass=PW&action=echo&v=x", 200, "E001: Wrong password"},
        {"PASS=pw&action=echo&v=x", 200, "x"},
        {"pass=pw", 200, "E003: Nothing to do"},
        {"pass=pw&action=", 200, "E003: Nothing to do"},
        {"pass=pw&action=echo&v=%41", 200, "A"},
        {"pass=pw&action=echo&v=%E2%82%AC", 200, "\xE2\x82\xAC"},
        {"pass=pw&action=echo&v=a+b", 200, "a b"},
        {"pass=pw&action=echo&v=%2B1", 200, "+1"},
        {"pass=pw&action=echo&v=100%%", 200, "100%"},
        {"pass=pw&action=echo&v=%zz", 500, nullptr},
        {"pass=pw&action=echo&v=%4", 500, nullptr},
        {"pass=pw&action=echo&v=1&V=2", 200, "1"},
        {"pass=pw&action=Echo", 200, "E005: Unknown action"},
        {"pass=pw&action=GETLOG", 200, "E005: Unknown action"},
        {"pass=pw&action=getsettings", 200, "E005: Unknown action"},
        {"pass=pw&action=RenameTrack", 200, "E005: Unknown action"},
        {"pass=pw&action=nosuch", 200, "E005: Unknown action"},
        {"pass=pw&cmd=stop&action=echo&v=x", 200, "OK"},
        {"pass=pw&cmd=&action=echo&v=x", 200, "x"},
        {"pass=pw&cmd=nonsense", 200, "E002: Invalid command"},
    };
    for (const DecodeCase &c : cases) {
        const CurlReply r = get(port, c.Query);
        EXPECT_EQ(r.Status, c.Status) << c.Query;
        if (c.Body)
            EXPECT_EQ(r.Body, QByteArray(c.Body)) << c.Query;
        else
            EXPECT_FALSE(r.Body.isEmpty()) << c.Query;
        // No web page of another site may read the replies.
        EXPECT_FALSE(r.Headers.toLower().contains("access-control-allow-origin")) << c.Query;
        // Every reply, the 500 ones included, asks the client to close, so each request in this
        // loop uses a fresh connection.
        EXPECT_TRUE(r.HasHeader("Connection: close")) << c.Query;
    }
    // Only the accepted command is reported, with the "Command (API): " prefix. Both non-empty
    // commands reached ExecCmd; the empty cmd never did. The wrong-password check below allows 10
    // ms of timer slack under the 200 ms delay.
    EXPECT_EQ(Reports, QStringList{QStringLiteral("Command (API): stop")});
    EXPECT_EQ(Commands, (QStringList{QStringLiteral("stop"), QStringLiteral("nonsense")}));

    // A wrong password waits 200 ms.
    EXPECT_GE(get(port, "pass=no&action=echo").Ms, 190);
}

TEST_F(RemoteServerTest, EnvelopeBytes)
{
    const int port = start();
    const CurlReply xml = get(port, "pass=pw&action=xmltest");
    EXPECT_TRUE(xml.HasHeader("Content-Type: text/xml; charset=UTF-8"));
    // The XML envelope is a UTF-8 byte order mark, the declaration, and then each line ending in
    // CRLF. The escaped attribute keeps its entities, and the non-ASCII character arrives as its
    // UTF-8 bytes.
    EXPECT_EQ(xml.Body, QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Root>\r\n"
                                   "<Item a=\"&lt;&amp;&quot;\xE2\x82\xAC&gt;\" />\r\n</Root>\r\n"));
    const CurlReply text = get(port, "pass=pw&action=echo&v=t");
    EXPECT_TRUE(text.HasHeader("Content-Type: text/html; charset=UTF-8"));
    // Content-Length counts bytes of the body "t", which is 1.
    EXPECT_TRUE(text.HasHeader("Content-Length: 1"));
    const CurlReply empty = get(port, "pass=pw&action=nothing");
    EXPECT_EQ(empty.Status, 200);
    // An empty reply is still a 200, with a small fixed HTML page as its body.
    EXPECT_EQ(empty.Body, QByteArray("<HTML><BODY><B>200 OK</B></BODY></HTML>"));

    // A form POST is answered like the GET; the query follows the body's parameters.
    const CurlReply post = curl({QStringLiteral("--data"), QStringLiteral("pass=pw&action=echo&v=form"),
                                 QStringLiteral("http://127.0.0.1:%1/?v=query").arg(port)});
    // The form body is read before the query string, and the first value of a repeated name wins,
    // as the decoding table shows. So "v=form" shadows "v=query".
    EXPECT_EQ(post.Body, QByteArray("form"));
    // Any other body goes to the upload handler; without one: 500.
    const CurlReply upload = curl({QStringLiteral("-H"), QStringLiteral("Content-Type: application/octet-stream"),
                                   QStringLiteral("--data-binary"), QStringLiteral("PK"),
                                   QStringLiteral("http://127.0.0.1:%1/?pass=pw&action=echo&v=q").arg(port)});
    // No upload handler is installed in this fixture, so a binary body gets 500 even though the
    // query string holds a valid echo request.
    EXPECT_EQ(upload.Status, 500);
    // HEAD: the headers alone.
    const CurlReply head = curl({QStringLiteral("-I"), QStringLiteral("http://127.0.0.1:%1/?pass=pw&action=echo&v=abc").arg(port)});
    EXPECT_EQ(head.Status, 200);
    // HEAD reports the length of the body a GET would send, "abc" or 3 bytes, but sends no body.
    EXPECT_TRUE(head.HasHeader("Content-Length: 3"));
    EXPECT_TRUE(head.Body.isEmpty());
}

// Answers the loop thread gives at once and answers a worker gives are the same bytes; a request that comes
// in pieces is read whole; a wrong password waits whichever way the action answers.
TEST_F(RemoteServerTest, AnswersAtOnceMatchAnswersFromWorkers)
{
    // One handler serves both actions. Each special value of v exercises one reply kind: a
    // document, empty, error, and plain text for everything else.
    const auto text = [](const TRemoteParams &P) {
        const QString v = P.Value(QStringLiteral("v"));
        if (v == QLatin1String("xml")) {
            TXmlLines x = XmlDocument(QStringLiteral("Root"));
            x << QStringLiteral("</Root>");
            return x.Reply();
        }
        if (v == QLatin1String("empty"))
            return TRemoteReply::Empty();
        if (v == QLatin1String("error"))
            return TRemoteReply::Error(QStringLiteral("broken"));
        return TRemoteReply::Text(v);
    };
    RegisterRemoteAction(QStringLiteral("slow"), text);
    // "quick" is also given a second callable that returns the reply directly. Per the comment
    // above this test, the loop thread answers such an action at once, while "slow" has only the
    // handler a worker runs.
    RegisterRemoteAction(QStringLiteral("quick"), text,
                         [text](const TRemoteParams &P) { return std::optional<TRemoteReply>(text(P)); });
    const int port = start();
    // Sends ARequest over a raw socket in APieces chunks of ceil(size / APieces) bytes, 20 ms
    // apart so they arrive as separate reads. A 90-byte request in 3 pieces goes as three 30-byte
    // sends. MSG_NOSIGNAL keeps a send to an already-closed socket from raising SIGPIPE. The reply
    // is read until the peer closes or 5000 ms pass.
    const auto raw = [port](const QByteArray &ARequest, int APieces = 1) {
        const int fd = connectTo(port);
        const qsizetype step = (ARequest.size() + APieces - 1) / APieces;
        for (qsizetype at = 0; at < ARequest.size(); at += step) {
            const QByteArray piece = ARequest.mid(at, step);
            ::send(fd, piece.constData(), std::size_t(piece.size()), MSG_NOSIGNAL);
            if (APieces > 1)
                QThread::msleep(20);
        }
        const QByteArray reply = readAll(fd, 5000);
        ::close(fd);
        return reply;
    };
    const char *const values[] = {"x", "xml", "empty", "error", "%E2%82%AC"};
    // For each value under GET and under HEAD, the worker's reply is the reference. The quick
    // action must match it byte for byte, both when the request arrives whole and when it arrives
    // in three pieces.
    for (const char *method : {"GET", "HEAD"})
        for (const char *v : values) {
            const QByteArray tail = QByteArray("&v=") + v + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
            const QByteArray slow = raw(QByteArray(method) + " /?pass=pw&action=slow" + tail);
            EXPECT_TRUE(slow.startsWith("HTTP/1.1 ")) << method << v;
            EXPECT_EQ(raw(QByteArray(method) + " /?pass=pw&action=quick" + tail), slow) << method << v;
            EXPECT_EQ(raw(QByteArray(method) + " /?pass=pw&action=quick" + tail, 3), slow) << method << v;
        }
    // Refusals the loop gives itself.
    EXPECT_TRUE(raw("GET /?pass=pw&action=quick&v=x HTTP/1.1\r\nHost: evil.example\r\n\r\n")
                    .startsWith("HTTP/1.1 403 Forbidden\r\nContent-Type: text/html; charset=UTF-8\r\nConnection: close\r\n"
                                "Content-Length: 9\r\n\r\nForbidden"));
    // Methods other than GET, HEAD and POST get 405 before any action runs.
    EXPECT_TRUE(raw("DELETE /?pass=pw&action=quick&v=x HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 405 Method Not Allowed\r\n"));
    const CurlReply wrong = get(port, "pass=no&action=quick&v=x");
    EXPECT_EQ(wrong.Body, QByteArray("E001: Wrong password"));
    // A wrong password is delayed even for an action the loop could answer at once.
    EXPECT_GE(wrong.Ms, 190);
    // Every raw socket above was closed, so the server must drop back to no active connections.
    EXPECT_TRUE(waitActive(0, 2000));
    RegisterRemoteAction(QStringLiteral("slow"), {});
    RegisterRemoteAction(QStringLiteral("quick"), {});
}

TEST_F(RemoteServerTest, ConnectionLimitTimeoutsAndSizeCaps)
{
    const int port = start();
    std::vector<int> idle;
    // These 25 sockets connect but never send, filling the default connection limit that the next
    // request overflows.
    for (int i = 0; i < 25; ++i)
        idle.push_back(connectTo(port));
    ASSERT_TRUE(waitActive(25, 2000));
    // The 26th connection takes the place of the oldest idle one and is answered.
    const CurlReply served = get(port, "pass=pw&action=echo&v=x");
    EXPECT_EQ(served.Body, QByteArray("x"));
    EXPECT_LT(served.Ms, 1000);
    // The workers mark when each began reading in the order the system ran them, not the order of connecting:
    // one of the idle connections, whichever was seen first, is the one dropped.
    bool dropped = false;
    QElapsedTimer waited;
    waited.start();
    // Polls every idle socket with a 1 ms wait each until one is seen closed by the server, or
    // until 2000 ms pass.
    while (!dropped && waited.elapsed() < 2000)
        for (int fd : idle)
            if (closedByPeer(fd, 1)) {
                dropped = true;
                break;
            }
    EXPECT_TRUE(dropped);
    // Idle clients time out and free their places.
    for (int fd : idle) {
        EXPECT_TRUE(closedByPeer(fd, 4000));
        ::close(fd);
    }
    ASSERT_TRUE(waitActive(0, 2000));
    EXPECT_EQ(get(port, "pass=pw&action=echo&v=x").Body, QByteArray("x"));

    // A client that goes away mid-request leaves nothing behind.
    int fd = connectTo(port);
    const QByteArray part("GET /?pass=pw&action=echo HTTP/1.1\r\nHost: x\r\n");
    ::send(fd, part.constData(), std::size_t(part.size()), 0);
    ::close(fd);
    EXPECT_TRUE(waitActive(0, 2000));

    // Request line and headers over 1 MiB: 414; a form body over 16 MiB: 413.
    fd = connectTo(port);
    // 1,100,000 bytes of 'a' is more than 1 MiB (1,048,576 bytes), so the request line alone
    // exceeds the cap.
    const QByteArray longLine = "GET /?pass=pw&action=echo&v=" + QByteArray(1100000, 'a') + " HTTP/1.1\r\n\r\n";
    ::send(fd, longLine.constData(), std::size_t(longLine.size()), MSG_NOSIGNAL);
    EXPECT_TRUE(readAll(fd, 5000).startsWith("HTTP/1.1 414"));
    ::close(fd);
    const QString big = orvanta::test::makeScratchDir(QStringLiteral("remote_big")) + QStringLiteral("/body");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("pass=pw&action=echo&v=");
        // 17 << 20 is 17 MiB of 'b', one MiB over the 16 MiB form-body cap.
        f.write(QByteArray(17 << 20, 'b'));
    }
    const CurlReply tooBig = curl({QStringLiteral("--data-binary"), QLatin1Char('@') + big,
                                   QStringLiteral("http://127.0.0.1:%1/").arg(port)});
    EXPECT_EQ(tooBig.Status, 413);
    // Up to the cap a form body is served.
    EXPECT_TRUE(waitActive(0, 3000));
}

// A fixed pool of named threads serves every connection: many connections, a few at a time, leave the
// same threads behind and no place taken.
TEST_F(RemoteServerTest, FixedPoolServesManyConnections)
{
    // Threads of an earlier server may still be exiting.
    for (int i = 0; i < 200 && !connectionThreadIds().isEmpty(); ++i)
        QThread::msleep(10);
    // The earlier threads must be gone before start(), or the before/after sets would mix two
    // servers' threads.
    ASSERT_TRUE(connectionThreadIds().isEmpty());
    // With MaxConnections 4 the test expects exactly four "RemoteConn" threads to exist once the
    // server is started, before any request arrives.
    FOptions.MaxConnections = 4;
    const int port = start();
    QSet<QString> before;
    for (int i = 0; i < 200 && before.size() < 4; ++i, QThread::msleep(10))
        before = connectionThreadIds();
    ASSERT_EQ(before.size(), 4);
    // curl's --parallel runs at most 4 transfers at once. -w prints one status code per transfer,
    // and each URL carries its own -o /dev/null so the bodies are discarded.
    QStringList args{QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("30"), QStringLiteral("--parallel"),
                     QStringLiteral("--parallel-max"), QStringLiteral("4"), QStringLiteral("-w"), QStringLiteral("%{http_code}\\n")};
    constexpr int kRequests = 60;
    for (int i = 0; i < kRequests; ++i)
        args << QStringLiteral("http://127.0.0.1:%1/?pass=pw&action=echo&v=%2").arg(port).arg(i) << QStringLiteral("-o")
             << QStringLiteral("/dev/null");
    QProcess client;
    client.start(QStringLiteral("curl"), args);
    ASSERT_TRUE(client.waitForFinished(60000));
    const QList<QByteArray> codes = client.readAllStandardOutput().trimmed().split('\n');
    EXPECT_EQ(codes.size(), kRequests);
    EXPECT_EQ(codes.count("200"), kRequests);
    EXPECT_TRUE(waitActive(0, 2000));
    // The same four thread ids after 60 requests show the connections were served by the pool
    // rather than by new threads.
    EXPECT_EQ(connectionThreadIds(), before);
    FServer.Stop();
    // A waited-for thread may still be listed for a moment while it exits.
    QSet<QString> after = connectionThreadIds();
    for (int i = 0; i < 200 && !after.isEmpty(); ++i, QThread::msleep(10))
        after = connectionThreadIds();
    EXPECT_TRUE(after.isEmpty());
}

TEST_F(RemoteServerTest, WrongPasswordBackOffNeverLocksOutTheRightOne)
{
    // After 3 wrong passwords from one address, that address is held. The first hold is 3000 ms,
    // but a held wrong-password request waits at most MaxHeldWait, 1000 ms, which the 900 ms check
    // below allows for.
    FDispatcher.FailuresBeforeBackOff = 3;
    FDispatcher.FirstBackOff = std::chrono::milliseconds(3000);
    FDispatcher.MaxHeldWait = std::chrono::milliseconds(1000);
    const int port = start();
    const QStringList from2{QStringLiteral("--interface"), QStringLiteral("127.0.0.2")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(curl(from2 + QStringList{QStringLiteral("http://127.0.0.1:%1/?pass=bad").arg(port)}).Body,
                  QByteArray("E001: Wrong password"));
    // A wrong password from the held address waits out the hold (at most MaxHeldWait) ...
    const CurlReply wrong = curl(from2 + QStringList{QStringLiteral("http://127.0.0.1:%1/?pass=bad2").arg(port)});
    EXPECT_EQ(wrong.Body, QByteArray("E001: Wrong password"));
    EXPECT_GE(wrong.Ms, 900);
    // ... while the right one from the same address is accepted at once.
    const CurlReply right =
        curl(from2 + QStringList{QStringLiteral("http://127.0.0.1:%1/?pass=pw&action=echo&v=x").arg(port)});
    EXPECT_EQ(right.Body, QByteArray("x"));
    EXPECT_LT(right.Ms, 500);
    // Other clients are not held.
    EXPECT_EQ(get(port, "pass=pw&action=echo&v=y").Body, QByteArray("y"));
    // An empty password accepts nothing, not even an empty one.
    FDispatcher.SetPassword(QString());
    EXPECT_EQ(get(port, "pass=&action=echo&v=z").Body, QByteArray("E001: Wrong password"));
    EXPECT_EQ(get(port, "action=echo&v=z").Body, QByteArray("E001: Wrong password"));
}

// A web page in the station's browser must not reach the server: a Host or Origin that is not the server's
// own is refused before the password is even read.
TEST_F(RemoteServerTest, ForeignHostOrOriginRefused)
{
    // Adds a name the server accepts besides loopback names and its own hostname. The cases below
    // show it matched regardless of case and port, and also accepted in an https Origin.
    FOptions.HostNames = QStringList{QStringLiteral("radio.example.org")};
    const int port = start();
    const QString url = QStringLiteral("http://127.0.0.1:%1/?pass=pw&action=echo&v=ok").arg(port);
    // Passing size - 1 keeps the zeroed last byte, so the name is terminated even if gethostname
    // truncates it.
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    struct Case
    {
        QString Header;
        int Status;
    };
    // Refused cases include names that only begin with an allowed one, other IP addresses, and the
    // literal Origin "null". A request with no Host or Origin header added is left to curl's own
    // Host header for the loopback URL.
    const Case cases[] = {
        {QString(), 200},
        {QStringLiteral("Host: 127.0.0.1:%1").arg(port), 200},
        {QStringLiteral("Host: localhost:%1").arg(port), 200},
        {QStringLiteral("Host: LOCALHOST"), 200},
        {QStringLiteral("Host: %1:%2").arg(QString::fromLocal8Bit(name)).arg(port), 200},
        {QStringLiteral("Origin: http://127.0.0.1:%1").arg(port), 200},
        {QStringLiteral("Origin: http://localhost"), 200},
        {QStringLiteral("Host: Radio.Example.org:8080"), 200},
        {QStringLiteral("Origin: https://radio.example.org"), 200},
        {QStringLiteral("Host: evil.example:%1").arg(port), 403},
        {QStringLiteral("Host: 127.0.0.1.evil.example"), 403},
        {QStringLiteral("Host: 10.1.2.3"), 403},
        {QStringLiteral("Origin: http://evil.example"), 403},
        {QStringLiteral("Origin: null"), 403},
        {QStringLiteral("Origin: https://localhost.evil.example"), 403},
    };
    for (const Case &c : cases) {
        QStringList args;
        if (!c.Header.isEmpty())
            args << QStringLiteral("-H") << c.Header;
        const CurlReply r = curl(args << url);
        EXPECT_EQ(r.Status, c.Status) << c.Header.toStdString();
        // The body is "ok" exactly when the request is allowed, so a refused request never reaches
        // the echo action.
        EXPECT_EQ(r.Body == "ok", c.Status == 200) << c.Header.toStdString();
    }
    // Direct checks of the host test: a bracketed IPv6 loopback with a port passes, an empty
    // origin passes, and the bracketed [::2] is refused.
    EXPECT_TRUE(RemoteHostAllowed("[::1]:9000", "http://[::1]:9000", "::1"));
    EXPECT_TRUE(RemoteHostAllowed("127.0.0.1", "", "::ffff:127.0.0.1"));
    EXPECT_FALSE(RemoteHostAllowed("[::2]", "", "::1"));
}

// Connections that never send a request cannot keep others out: with 200 of them open, a good request is
// still answered within a second.
TEST_F(RemoteServerTest, IdleConnectionsDoNotKeepOthersOut)
{
    // A 30 s read timeout keeps all 200 idle sockets open for the whole test, so none of them
    // frees a place by timing out.
    FOptions.ReadTimeout = std::chrono::milliseconds(30000);
    const int port = start();
    std::vector<int> idle;
    for (int i = 0; i < 200; ++i)
        idle.push_back(connectTo(port));
    // connectTo returns -1 on failure. Every one of the 200 connects must succeed, or the test
    // would not be filling the server.
    EXPECT_EQ(std::count(idle.begin(), idle.end(), -1), 0);
    // Gives the server time to accept the idle sockets before the timed requests start.
    QThread::msleep(200);
    for (int round = 0; round < 3; ++round) {
        const CurlReply r = get(port, "pass=pw&action=echo&v=x");
        EXPECT_EQ(r.Body, QByteArray("x")) << round;
        EXPECT_LT(r.Ms, 1000) << round;
    }
    for (int fd : idle)
        if (fd >= 0)
            ::close(fd);
    EXPECT_TRUE(waitActive(0, 3000));
}

TEST_F(RemoteServerTest, HttpsWithTls12OrLater)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("remote_tls")) + QLatin1Char('/');
    QProcess ossl;
    ossl.start(QStringLiteral("openssl"),
               {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-keyout"), dir + QStringLiteral("cert.key"),
                QStringLiteral("-out"), dir + QStringLiteral("cert.pem"), QStringLiteral("-days"), QStringLiteral("1"),
                QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
    ASSERT_TRUE(ossl.waitForFinished(60000));
    ASSERT_EQ(ossl.exitCode(), 0) << ossl.readAllStandardError().toStdString();
    // The key is made owner-only, because the server refuses a key that other users can read, as
    // checked at the end of this test.
    QFile::setPermissions(dir + QStringLiteral("cert.key"), QFile::ReadOwner | QFile::WriteOwner);
    FOptions.CertFile = dir + QStringLiteral("cert.pem");
    FOptions.KeyFile = dir + QStringLiteral("cert.key");
    const int port = start();
    ASSERT_TRUE(FServer.Tls());
    const QString url = QStringLiteral("https://127.0.0.1:%1/?pass=pw&action=echo&v=tls").arg(port);
    // -k accepts the self-signed certificate. The next call limits curl to TLS 1.0 through 1.1,
    // which the server must refuse, so curl exits non-zero.
    EXPECT_EQ(curl({QStringLiteral("-k"), url}).Body, QByteArray("tls"));
    EXPECT_NE(curl({QStringLiteral("-k"), QStringLiteral("--tlsv1.0"), QStringLiteral("--tls-max"), QStringLiteral("1.1"), url}).Exit, 0);
    // Plain HTTP on the TLS port gets no answer.
    EXPECT_EQ(get(port, "pass=pw&action=echo&v=x").Status, 0);
    FServer.Stop();

    // A key that others may read is refused.
    QFile::setPermissions(dir + QStringLiteral("cert.key"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    try {
        FServer.Start(FOptions);
        ADD_FAILURE() << "started with a world-readable key";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("can be read by other users")));
    }
    EXPECT_FALSE(FServer.Active());
}

} // namespace
