#pragma once

// The tag-library operations served by our helper program in a process of its own: it is started when the
// loader is made, so that it loads while the program goes on, and pinged (500 ms) before a request unless it
// answered within the last second; one that does not answer is killed and started again (at most once per
// 5 s). Each exchange waits at most 450 ms to send and 500 ms for its reply; a reply that belongs to an
// earlier, abandoned request is dropped.

#include "library/info/tagger.h"
#include "platform/taglib/helper_protocol.h"

#include <QHash>
#include <QMutex>
#include <QPair>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace orvanta::library {

class THelperProcess
{
public:
    // ARole: "--info" or "--picresize".
    THelperProcess(const QString &AProgram, const QString &ARole);
    ~THelperProcess();
    THelperProcess(const THelperProcess &) = delete;
    THelperProcess &operator=(const THelperProcess &) = delete;

    // True when a helper answers (a ping, or a launch that connected); launches as needed.
    bool CheckProcess();
    // Starts the helper without waiting for it (the next CheckProcess takes its connection); nothing when
    // one runs already.
    void StartAhead();
    // One request and its reply; false on any failure (no helper, time-out, closed connection).
    bool Exchange(quint32 ACode, const QByteArray &APayload, QByteArray &AReply);
    // Several requests sent together and their replies taken in turn, each within the reply wait after the
    // one before (the helper answers them one after another): the wake-ups of one exchange serve them all.
    // Answers how many leading requests got their reply; the first failure ends it as Exchange's would.
    qsizetype ExchangeMany(quint32 ACode, const QList<QByteArray> &APayloads, QList<QByteArray> &AReplies);
    // ExchangeMany in two halves, so the caller works while the helper does: SendMany answers the first
    // request's id (0 when nothing went out); TakeMany takes the replies of that batch as ExchangeMany does.
    // Replies of a batch still out that another exchange meets on its way are kept for TakeMany.
    quint32 SendMany(quint32 ACode, const QList<QByteArray> &APayloads);
    qsizetype TakeMany(quint32 AFirst, qsizetype ACount, QList<QByteArray> &AReplies);
    pid_t Pid() const { return FPid; }
    QString SocketPath() const { return FSocketPath; }
    QString LastError() const { return FLastError; }

private:
    bool Ping();
    bool Launch();
    bool Spawn();
    bool Connect();
    void Stop();
    void Drop();
    bool Outstanding(quint32 AId) const;
    // The reply with AId: kept earlier, or read now (keeping those of batches still out, dropping others).
    bool ReadReply(quint32 AId, taglib::TDeadline ADeadline, QByteArray &AReply, bool &APartial);

    QString FProgram, FRole, FDir, FSocketPath, FLastError;
    int FListen = -1;
    int FConn = -1;
    pid_t FPid = -1;
    qint64 FLaunched = 0;   // ms on the monotonic clock; 0 = never
    qint64 FLastAnswer = 0; // ms of the last reply to a request
    quint32 FNextId = 1;
    bool FConnecting = false; // spawned, its connection not taken yet
    QList<QPair<quint32, quint32>> FOut; // batches sent and not taken: [first, end) ids
    QHash<quint32, QByteArray> FKept;    // their replies read by another exchange
    taglib::TFrameReader FReader;         // FConn's replies, read several at a time
};

class TTagLibExternal : public TTagLibLoaderBase
{
public:
    explicit TTagLibExternal(const QString &AProgram);
    THelperProcess &Helper() { return FHelper; }

private:
    int Request(quint32 ACode, const QByteArray &APayload, int AExpectedRecords, QList<QByteArray> &ARecords);
    void RequestTags(const QStringList &AFiles, QList<int> &AResults, QList<TTagLibTags> &ATags);
    void TakeRequestedTags(TTagRequests &ARequests, QList<int> &AResults, QList<TTagLibTags> &ATags);

    THelperProcess FHelper;
    QMutex FRequestLock;
};

} // namespace orvanta::library
