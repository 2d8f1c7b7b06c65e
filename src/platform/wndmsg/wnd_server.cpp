/*
 * Runs the receiving end of the window-message socket. Listen opens a local socket at the key's
 * path and takes over a socket file left by a dead process, after a probe record gets no answer.
 * Accept takes every pending connection, drops any whose peer user differs from FPeerUid, and
 * wires the rest to Read. Read keeps unfinished bytes on the socket itself, cuts each complete
 * record from them, passes it to the handler and writes back the result as 8 little-endian bytes.
 */
#include "platform/wndmsg/wnd_server.h"

#include "platform/wndmsg/wnd_client.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace orvanta {

qint64 PeerUid(qintptr ADescriptor, qint64 *APid)
{
    // SO_PEERCRED fills ucred with the peer's pid, uid and gid; a negative descriptor or a failing
    // call gives -1 and leaves APid untouched.
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (ADescriptor < 0 || getsockopt(int(ADescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return -1;
    if (APid)
        *APid = cred.pid;
    return cred.uid;
}

TWndServer::TWndServer(TWndRecordHandler AHandler, QObject *AParent)
    : QObject(AParent), FHandler(std::move(AHandler)), FServer(new QLocalServer(this)), FPeerUid(qint64(getuid()))
{
    // UserAccessOption limits the socket file to this user before listen creates it.
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer, &QLocalServer::newConnection, this, &TWndServer::Accept);
}

TWndServer::~TWndServer()
{
    Close();
}

bool TWndServer::Listen(const QString &AKey, QString *AError)
{
    const QString path = WndServerPath(AKey);
    if (!PrepareWndServerFolder(path, AError))
        return false;
    if (FServer->listen(path))
        return true;
    if (FServer->serverError() == QAbstractSocket::AddressInUseError) {
        // Left by a process that ended without closing it, unless someone still answers there.
        if (SendWndRecord(AKey, TWndRecord{0, 0, 0, {}}, 1000).Ok) {
            if (AError)
                *AError = QStringLiteral("another receiver answers at %1").arg(path);
            return false;
        }
        // Deletes the stale socket file so that the second listen can bind the same path.
        QLocalServer::removeServer(path);
        if (FServer->listen(path))
            return true;
    }
    if (AError)
        *AError = FServer->errorString();
    return false;
}

void TWndServer::Close()
{
    if (FServer->isListening())
        FServer->close();
}

QString TWndServer::Path() const
{
    return FServer->fullServerName();
}

void TWndServer::Accept()
{
    // One newConnection signal may stand for several connections, so the queue is drained here.
    while (QLocalSocket *s = FServer->nextPendingConnection()) {
        s->setParent(this);
        // The check runs before any byte is read, so a refused peer's data never reaches the
        // handler.
        if (PeerUid(s->socketDescriptor()) != FPeerUid) {
            s->abort();
            s->deleteLater();
            continue;
        }
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] { Read(s); });
        // Bytes that came before readyRead was connected are read now instead of waiting for more
        // data.
        if (s->bytesAvailable() > 0)
            Read(s);
    }
}

void TWndServer::Read(QLocalSocket *ASocket)
{
    // The leftover of the last call is kept as the socket property "orvantaBuffer", so a record
    // split across reads is completed by a later call.
    QByteArray buffer = ASocket->property("orvantaBuffer").toByteArray() + ASocket->readAll();
    for (;;) {
        bool bad = false;
        // An empty result without bad means the buffer holds only part of a record, which stays
        // for the next read; bad aborts the connection and drops the buffer.
        const std::optional<TWndRecord> r = TakeWndRecord(buffer, bad);
        if (bad) {
            ASocket->abort();
            return;
        }
        if (!r)
            break;
        // Without a handler every record is answered with 0.
        const qint64 result = FHandler ? FHandler(*r) : 0;
        QByteArray reply(8, Qt::Uninitialized);
        qToLittleEndian<qint64>(result, reply.data());
        // Sent at once: work the handler queued may block this thread before the loop would send it.
        if (ASocket->state() == QLocalSocket::ConnectedState) {
            ASocket->write(reply);
            ASocket->flush();
        }
    }
    // Only the incomplete tail is left here, since each whole record was taken out by
    // TakeWndRecord.
    ASocket->setProperty("orvantaBuffer", buffer);
}

} // namespace orvanta
