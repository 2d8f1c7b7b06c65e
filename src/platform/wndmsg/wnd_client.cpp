/*
 * Sends one encoded window record over a local socket and returns its outcome. Before writing, it
 * checks that the listening process's user id matches this one and, if asked, that it runs an
 * expected executable. It then either returns once the bytes are written or waits for an 8-byte
 * little-endian result. A single deadline bounds the connect, the write and the read together.
 */
#include "platform/wndmsg/wnd_client.h"

#include "platform/wndmsg/wnd_server.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QtEndian>

#include <unistd.h>

namespace orvanta {

TWndSendResult SendWndRecord(const QString &AKey, const TWndRecord &ARecord, int ATimeoutMs, bool AWaitResult,
                             const QString &AExpectedExe)
{
    return SendWndRecordTo(WndServerPath(AKey), ARecord, ATimeoutMs, AWaitResult, AExpectedExe);
}

TWndSendResult SendWndRecordTo(const QString &APath, const TWndRecord &ARecord, int ATimeoutMs, bool AWaitResult,
                               const QString &AExpectedExe)
{
    TWndSendResult res;
    // One deadline for the whole exchange: each wait below gets only the time that is left.
    const QDeadlineTimer deadline(ATimeoutMs);
    QLocalSocket s;
    s.connectToServer(APath);
    if (!s.waitForConnected(int(deadline.remainingTime()))) {
        res.Error = s.errorString();
        return res;
    }
    // The value PeerUid returns, which also fills PeerPid, must equal this process's user id. Any
    // other value refuses the receiver before anything is written.
    if (PeerUid(s.socketDescriptor(), &res.PeerPid) != qint64(getuid())) {
        res.Error = QStringLiteral("the receiver is not run by this user");
        return res;
    }
    if (!AExpectedExe.isEmpty()
        && QFileInfo(ProcessExecutable(res.PeerPid)).canonicalFilePath() != QFileInfo(AExpectedExe).canonicalFilePath()) {
        res.Error = QStringLiteral("the receiver runs another program");
        return res;
    }
    s.write(EncodeWndRecord(ARecord));
    // At least 1 ms is passed, so an expired deadline still gets one short last wait and then
    // fails with the socket's error text.
    while (s.bytesToWrite() > 0)
        if (!s.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))) {
            res.Error = s.errorString();
            return res;
        }
    if (!AWaitResult) {
        res.Ok = true;
        s.disconnectFromServer();
        return res;
    }
    QByteArray reply;
    // Asks only for the bytes still missing, so exactly 8 are taken and anything after the answer
    // stays unread.
    while (reply.size() < 8) {
        if (s.bytesAvailable() == 0 && !s.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            // Tells a timeout apart from a socket error such as the receiver closing.
            res.Error = deadline.hasExpired() ? QStringLiteral("no answer in time") : s.errorString();
            return res;
        }
        reply += s.read(8 - reply.size());
    }
    res.Result = qFromLittleEndian<qint64>(reply.constData());
    res.Ok = true;
    s.disconnectFromServer();
    return res;
}

} // namespace orvanta
