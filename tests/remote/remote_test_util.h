#pragma once

// curl as the client of the remote-control tests, run while the main thread's event loop turns (actions
// reach the main thread), and raw sockets for what curl cannot do.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace remotetest {

struct CurlReply
{
    int Exit = -1;
    int Status = 0;
    QByteArray Headers;
    QByteArray Body;
    qint64 Ms = 0;
    bool HasHeader(const QByteArray &ALine) const;
};

// curl -s -i with AArgs; the event loop runs meanwhile.
CurlReply curl(const QStringList &AArgs);
// GET http://127.0.0.1:APort/?AQuery.
CurlReply get(int APort, const QByteArray &AQuery);

// A connected TCP socket to 127.0.0.1:APort, or -1.
int connectTo(int APort);
// Reads until the peer closes or AMs pass; what was read.
QByteArray readAll(int AFd, int AMs);
// True when the peer closed the connection within AMs.
bool closedByPeer(int AFd, int AMs);

} // namespace remotetest
