/*
 * Helpers for the remote-control tests: curl runs as a child process while the main thread's
 * events are processed, and its output is split into headers, body and status. A scope starts and
 * stops the program's remote-control server on loopback, and raw loopback TCP sockets are read
 * with poll and recv. Ask goes through get and curl, so every remote query is an HTTP GET with the
 * password put in front of the query.
 */
#include "remote_test_util.h"

#include "remote/server/ov_remote.h"
#include "remote/server/rs_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace remotetest {

bool CurlReply::HasHeader(const QByteArray &ALine) const
{
    // Headers keep their CRLF, so splitting on '\n' leaves each line ending in '\r'; ALine must be
    // a whole header line without its line end.
    return Headers.split('\n').contains(ALine + '\r');
}

CurlReply curl(const QStringList &AArgs)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("curl"), QStringList{QStringLiteral("-s"), QStringLiteral("-i"), QStringLiteral("--max-time"),
                                                QStringLiteral("20")} + AArgs);
    p.waitForStarted();
    // Short waits for curl alternate with event processing, so a server running on the main thread
    // can answer while curl is still waiting.
    while (p.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        p.waitForFinished(5);
    }
    CurlReply r;
    r.Ms = t.elapsed();
    r.Exit = p.exitCode();
    const QByteArray out = p.readAllStandardOutput();
    const qsizetype split = out.indexOf("\r\n\r\n");
    // split + 2 keeps the last header's CRLF so HasHeader can match it. Without a blank line,
    // everything is headers and the body is empty; for "HTTP/1.1 200 OK" the status is 200, and
    // empty output gives 0.
    r.Headers = split < 0 ? out : out.left(split + 2);
    r.Body = split < 0 ? QByteArray() : out.mid(split + 4);
    const QList<QByteArray> first = r.Headers.left(r.Headers.indexOf('\r')).split(' ');
    r.Status = first.size() > 1 ? first.at(1).toInt() : 0;
    return r;
}

CurlReply get(int APort, const QByteArray &AQuery)
{
    return curl({QStringLiteral("http://127.0.0.1:%1/?%2").arg(APort).arg(QString::fromLatin1(AQuery))});
}

TRemoteServerScope::TRemoteServerScope()
{
    PlayerIni->RemotePassword = QStringLiteral("pw");
    // Port 0 lets the system pick a free port, which is read back once the server is running; if
    // no server comes up, FPort stays 0.
    orvanta::remote::SetRemoteBindOverride(QStringLiteral("127.0.0.1"), 0);
    StartRemoteServer();
    if (orvanta::remote::TRemoteServer *s = orvanta::remote::RemoteServer())
        FPort = s->Port();
}

TRemoteServerScope::~TRemoteServerScope()
{
    StopRemoteServer();
    orvanta::remote::SetRemoteBindOverride(QString(), -1);
}

QByteArray TRemoteServerScope::Ask(const QByteArray &AQuery) const
{
    return get(FPort, "pass=pw&" + AQuery).Body;
}

int connectTo(int APort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(APort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray readAll(int AFd, int AMs)
{
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < AMs) {
        pollfd p{AFd, POLLIN, 0};
        // Each poll waits at most 20 ms; when nothing is ready, events run so a server on the main
        // thread can write before the next poll.
        if (::poll(&p, 1, 20) <= 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            continue;
        }
        char buf[65536];
        const ssize_t n = ::recv(AFd, buf, sizeof buf, 0);
        // 0 means the peer closed and a negative value means an error; both end the read with what
        // has arrived so far.
        if (n <= 0)
            break;
        out.append(buf, n);
    }
    return out;
}

bool closedByPeer(int AFd, int AMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < AMs) {
        pollfd p{AFd, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
            char c;
            // Data that does arrive is read one byte at a time and thrown away; only a recv result
            // of 0 or an error counts as closed.
            if (::recv(AFd, &c, 1, 0) <= 0)
                return true;
        }
    }
    return false;
}

} // namespace remotetest
