#pragma once

// The receiving end of window messages from other processes: a local socket that only the user can open
// (mode 0700 in the runtime folder), whose peers are checked to be the same user. Each record is handed to
// the handler on the server's thread (the main thread) and answered with the handler's result.

#include "platform/wndmsg/wnd_record.h"

#include <QObject>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace orvanta {

using TWndRecordHandler = std::function<qint64(const TWndRecord &)>;

class TWndServer : public QObject
{
    Q_OBJECT
public:
    explicit TWndServer(TWndRecordHandler AHandler, QObject *AParent = nullptr);
    ~TWndServer() override;

    // Opens the socket of AKey. A socket left by a process that ended is replaced; one that still answers
    // is not, and the call fails. AError gets the reason of a failure.
    bool Listen(const QString &AKey, QString *AError = nullptr);
    void Close();
    QString Path() const;
    // The user whose processes may deliver records: this process's user unless set (a test sets another
    // to see its own connections refused as a stranger's would be).
    void SetPeerUid(qint64 AUid) { FPeerUid = AUid; }

private:
    void Accept();
    void Read(QLocalSocket *ASocket);

    TWndRecordHandler FHandler;
    QLocalServer *FServer;
    qint64 FPeerUid;
};

// The user id of a local socket's peer; -1 when the system cannot tell. APid gets its process id.
qint64 PeerUid(qintptr ADescriptor, qint64 *APid = nullptr);

} // namespace orvanta
