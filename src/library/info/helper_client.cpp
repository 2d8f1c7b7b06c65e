/*
 * Runs a helper program as a child process and talks to it over a Unix stream socket in framed
 * requests, each carrying a 32-bit id that its reply repeats. THelperProcess makes a private
 * folder and a listening socket at construction, spawns the helper with its role and that socket
 * path, and accepts only a connection from that child under the same user. Replies are matched by
 * id: those belonging to a batch still outstanding are parked in FKept, all others are dropped.
 * CheckProcess runs before each request to decide whether the connection can be used, relaunching
 * the helper at most once per RelaunchMs. TTagLibExternal fills its function members with lambdas
 * that serialise all exchanges under FRequestLock and decode the reply records into tags and audio
 * properties.
 */
#include "library/info/helper_client.h"

#include "core/util/mz_log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char **environ;

namespace orvanta::library {

namespace {

using namespace std::chrono;
using orvanta::taglib::THelperFrame;

// PingMs bounds both sending a ping and waiting for its answer.
constexpr int PingMs = 500;
constexpr int SendMs = 450;
constexpr int ReplyMs = 500;
// A launch waits until the new helper connects: a loaded machine can take seconds to start a process.
constexpr int ConnectMs = 5000;
// After a failed check no new launch happens within 5000 ms of the previous spawn.
constexpr qint64 RelaunchMs = 5000;
constexpr qint64 AnsweredRecentlyMs = 1000;

qint64 nowMs()
{
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

taglib::TDeadline after(int AMs) { return steady_clock::now() + milliseconds(AMs); }

// False once the peer has closed its end (or the descriptor failed).
bool IsOpen(int AFd)
{
    // A zero timeout makes this a non-blocking check; nothing pending, or a failing poll, counts
    // as open.
    pollfd p{AFd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return true;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
        return false;
    char c;
    // recv returning 0 means the peer shut down; a waiting byte (1) or an error (-1) counts as
    // open, and MSG_PEEK leaves the byte for the frame reader.
    return ::recv(AFd, &c, 1, MSG_PEEK | MSG_DONTWAIT) != 0;
}

QString runtimeBase()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    // Uses XDG_RUNTIME_DIR when it is set, otherwise Qt's temporary folder.
    return xdg.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(xdg);
}

} // namespace

THelperProcess::THelperProcess(const QString &AProgram, const QString &ARole)
    : FProgram(AProgram)
    , FRole(ARole)
{
    // A folder only we can enter, holding the socket; it listens before any helper starts.
    QByteArray tmpl = QFile::encodeName(runtimeBase() + QStringLiteral("/orvanta-helper-XXXXXX"));
    // mkdtemp replaces the XXXXXX and creates the folder with mode 0700; on failure FDir stays
    // empty and the destructor removes nothing.
    if (!mkdtemp(tmpl.data())) {
        FLastError = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    FDir = QFile::decodeName(tmpl);
    FSocketPath = FDir + QStringLiteral("/tags.sock");
    const QByteArray path = QFile::encodeName(FSocketPath);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating NUL, which the zeroed addr supplies after
    // the memcpy.
    if (static_cast<size_t>(path.size()) >= sizeof(addr.sun_path)) {
        FLastError = QStringLiteral("Socket path too long: %1").arg(FSocketPath);
        return;
    }
    std::memcpy(addr.sun_path, path.constData(), static_cast<size_t>(path.size()));
    // The listener is non-blocking so accept4 after poll cannot hang, and close-on-exec so the
    // spawned helper does not inherit it.
    FListen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0
        || ::listen(FListen, 4) != 0) {
        FLastError = QString::fromLocal8Bit(std::strerror(errno));
        if (FListen >= 0)
            ::close(FListen);
        FListen = -1;
    }
}

THelperProcess::~THelperProcess()
{
    // Stop kills the child first; rmdir only succeeds once the socket file is gone.
    Stop();
    if (FListen >= 0)
        ::close(FListen);
    if (!FSocketPath.isEmpty())
        QFile::remove(FSocketPath);
    if (!FDir.isEmpty())
        QDir().rmdir(FDir);
}

void THelperProcess::Drop()
{
    if (FConn >= 0)
        ::close(FConn);
    FConn = -1;
    // FOut and FKept are cleared because their ids belong to the connection just closed; TakeMany
    // then finds no batch and returns 0.
    FReader.Reset(-1);
    FOut.clear();
    FKept.clear();
}

void THelperProcess::Stop()
{
    Drop();
    FConnecting = false;
    if (FPid > 0) {
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
    }
    FPid = -1;
}

bool THelperProcess::Ping()
{
    QByteArray reply;
    if (FConn < 0)
        return false;
    const quint32 id = FNextId++;
    if (!taglib::WriteFrame(FConn, {id, taglib::hcPing, {}}, after(PingMs))) {
        Drop();
        return false;
    }
    bool partial = false;
    if (ReadReply(id, after(PingMs), reply, partial))
        return reply == QByteArray("\1\0\0\0", 4);
    // A ping that merely timed out on an open connection keeps it; its late reply is dropped by
    // id.
    if (partial || !IsOpen(FConn))
        Drop();
    return false;
}

bool THelperProcess::Outstanding(quint32 AId) const
{
    for (const auto &b : FOut)
        if (AId - b.first < b.second - b.first)
            return true;
    return false;
}

bool THelperProcess::ReadReply(quint32 AId, taglib::TDeadline ADeadline, QByteArray &AReply, bool &APartial)
{
    // A reply may already have arrived while another id was being waited for.
    const auto kept = FKept.constFind(AId);
    if (kept != FKept.constEnd()) {
        AReply = *kept;
        FKept.erase(kept);
        return true;
    }
    THelperFrame f;
    while (FReader.Read(f, ADeadline, &APartial)) {
        if (f.Id == AId) {
            AReply = f.Payload;
            return true;
        }
        // Replies of batch ids still to be taken are parked for TakeMany; any other id belongs to
        // a request that gave up.
        if (Outstanding(f.Id))
            FKept.insert(f.Id, f.Payload);
        // others: replies of requests that gave up
    }
    return false;
}

bool THelperProcess::Spawn()
{
    // FLaunched is set even when the spawn then fails, so a failed launch also starts the relaunch
    // pause.
    Stop();
    FLaunched = nowMs();
    if (FListen < 0)
        return false;
    const QByteArray prog = QFile::encodeName(FProgram);
    const QByteArray role = FRole.toLocal8Bit();
    const QByteArray sock = QFile::encodeName(FSocketPath);
    // argv is program, role, socket path; posix_spawn does no PATH search, so FProgram must name
    // the program by path.
    char *argv[] = {const_cast<char *>(prog.constData()), const_cast<char *>(role.constData()),
                    const_cast<char *>(sock.constData()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, prog.constData(), nullptr, nullptr, argv, environ) != 0) {
        FLastError = QStringLiteral("Cannot start %1").arg(FProgram);
        return false;
    }
    FPid = pid;
    // FConnecting marks a child spawned but not yet accepted; CheckProcess or Launch completes it
    // with Connect.
    FConnecting = true;
    return true;
}

bool THelperProcess::Launch()
{
    return Spawn() && Connect();
}

void THelperProcess::StartAhead()
{
    if (FConn < 0 && FPid <= 0)
        Spawn();
}

bool THelperProcess::Connect()
{
    // Cleared first so CheckProcess does not retry a connect that failed.
    FConnecting = false;
    const auto deadline = after(ConnectMs);
    while (steady_clock::now() < deadline) {
        pollfd p{FListen, POLLIN, 0};
        const int left = static_cast<int>(duration_cast<milliseconds>(deadline - steady_clock::now()).count());
        // A poll timeout or interruption just loops until the 5000 ms deadline.
        if (::poll(&p, 1, qMax(left, 0)) <= 0)
            continue;
        const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            continue;
        // Only the process we started, under our own user, may serve us.
        ucred cred{};
        socklen_t len = sizeof(cred);
        // SO_PEERCRED reports the connecting process's pid and uid; a connection from any other
        // process is closed and waiting goes on.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.pid == FPid && cred.uid == ::getuid()) {
            FConn = fd;
            FReader.Reset(fd);
            return true;
        }
        ::close(fd);
    }
    FLastError = QStringLiteral("The helper did not connect");
    return false;
}

bool THelperProcess::CheckProcess()
{
    // One started ahead connects now (it has been loading meanwhile).
    if (FConnecting && FConn < 0 && FPid > 0 && Connect())
        return true;
    // A helper that answered a moment ago needs no ping; one that died since fails its next exchange at once.
    if (FConn >= 0 && FLastAnswer != 0 && nowMs() - FLastAnswer < AnsweredRecentlyMs && IsOpen(FConn))
        return true;
    // One still working on requests answers them before a ping: its replies tell whether it lives.
    if (FConn >= 0 && !FOut.isEmpty() && IsOpen(FConn))
        return true;
    if (Ping())
        return true;
    // Example: spawned at 10000 ms, a failed check at 13000 ms returns false without a launch; at
    // 15001 ms it relaunches.
    if (FLaunched != 0 && nowMs() - FLaunched <= RelaunchMs)
        return false;
    return Launch();
}

bool THelperProcess::Exchange(quint32 ACode, const QByteArray &APayload, QByteArray &AReply)
{
    if (FConn < 0)
        return false;
    const quint32 id = FNextId++;
    if (!taglib::WriteFrame(FConn, {id, ACode, APayload}, after(SendMs))) {
        Drop();
        return false;
    }
    bool partial = false;
    if (ReadReply(id, after(ReplyMs), AReply, partial)) {
        // FLastAnswer lets CheckProcess skip the ping for the next 1000 ms.
        FLastAnswer = nowMs();
        return true;
    }
    // A late reply comes whole and is dropped by its id; a closed or out-of-step connection is not used again.
    if (partial || !IsOpen(FConn))
        Drop();
    return false;
}

qsizetype THelperProcess::ExchangeMany(quint32 ACode, const QList<QByteArray> &APayloads, QList<QByteArray> &AReplies)
{
    AReplies.clear();
    if (APayloads.isEmpty())
        return 0;
    const quint32 first = SendMany(ACode, APayloads);
    // A first id of 0 means the batch was not sent.
    return first == 0 ? 0 : TakeMany(first, APayloads.size(), AReplies);
}

quint32 THelperProcess::SendMany(quint32 ACode, const QList<QByteArray> &APayloads)
{
    if (FConn < 0 || APayloads.isEmpty())
        return 0;
    // Example: FNextId 0xFFFFFFF0 and 64 payloads would wrap below FNextId, so ids restart at 1
    // and the range test in Outstanding stays valid.
    if (FNextId == 0 || FNextId + static_cast<quint32>(APayloads.size()) < FNextId)
        FNextId = 1; // 0 stands for "nothing sent"; a batch never wraps
    const quint32 first = FNextId;
    FNextId += static_cast<quint32>(APayloads.size());
    // One call for the whole batch: the helper then reads it in one too.
    QByteArray frames;
    for (qsizetype k = 0; k < APayloads.size(); ++k)
        taglib::AppendFrame(frames, {first + static_cast<quint32>(k), ACode, APayloads[k]});
    if (!taglib::WriteAll(FConn, frames, after(SendMs))) {
        Drop();
        return 0;
    }
    // The batch is recorded as [first, FNextId) so ReadReply parks its replies while other ids are
    // awaited.
    FOut.append({first, FNextId});
    return first;
}

qsizetype THelperProcess::TakeMany(quint32 AFirst, qsizetype ACount, QList<QByteArray> &AReplies)
{
    AReplies.clear();
    const auto batch = std::find_if(FOut.begin(), FOut.end(), [AFirst](const auto &b) { return b.first == AFirst; });
    // Drop clears FOut, so a batch sent before the connection was lost is no longer found.
    if (FConn < 0 || batch == FOut.end())
        return 0; // the connection was dropped since
    qsizetype k = 0;
    for (; k < ACount; ++k) {
        QByteArray reply;
        bool partial = false;
        // Each id gets its own 500 ms deadline; replies arriving out of order wait in FKept.
        if (!ReadReply(AFirst + static_cast<quint32>(k), after(ReplyMs), reply, partial)) {
            if (partial || !IsOpen(FConn))
                Drop();
            break;
        }
        AReplies << reply;
        FLastAnswer = nowMs();
    }
    // Only a live connection needs cleanup: the batch leaves FOut and kept replies of ids never
    // taken are discarded; after a Drop both are already empty.
    if (FConn >= 0) {
        FOut.erase(std::find_if(FOut.begin(), FOut.end(), [AFirst](const auto &b) { return b.first == AFirst; }));
        for (quint32 id = AFirst + static_cast<quint32>(k); id < AFirst + static_cast<quint32>(ACount); ++id)
            FKept.remove(id);
    }
    return k;
}

namespace {

// The helper's own result comes first, then the records of the operation.
int replyRecords(const QByteArray &AReply, int AExpectedRecords, QList<QByteArray> &ARecords)
{
    QList<QByteArray> all;
    // A reply is the helper's status record plus AExpectedRecords records; any other count gives
    // -1.
    if (AReply.isEmpty() || !taglib::SplitRecords(AReply, all) || all.size() != AExpectedRecords + 1)
        return -1;
    const int rc = taglib::RecordText(all.takeFirst()).toInt();
    // A non-zero status is the result and ARecords is left as it was.
    if (rc != 0)
        return rc;
    ARecords = all;
    return 0;
}

void tagsFromRecords(const QList<QByteArray> &r, TTagLibTags &ATags)
{
    ATags = TTagLibTags();
    // Records come in the order artist, album, title, genre, comment, year, the two ReplayGain
    // values and the raw picture; a year that is not a number becomes 0.
    ATags.Artist = taglib::RecordText(r[0]);
    ATags.Album = taglib::RecordText(r[1]);
    ATags.Title = taglib::RecordText(r[2]);
    ATags.Genre = taglib::RecordText(r[3]);
    ATags.Comment = taglib::RecordText(r[4]);
    ATags.Year = taglib::RecordText(r[5]).toUInt();
    ATags.ReplayGain_T = taglib::RecordText(r[6]);
    ATags.ReplayGain_A = taglib::RecordText(r[7]);
    ATags.Picture = r[8];
}

QByteArray fileRecord(const QString &AFileName)
{
    QByteArray payload;
    taglib::AppendTextRecord(payload, AFileName);
    return payload;
}

} // namespace

TTagLibExternal::TTagLibExternal(const QString &AProgram)
    : FHelper(AProgram, QStringLiteral("--info"))
{
    // Its start (loading TagLib and Qt) runs while the program goes on; the first read then finds it ready.
    FHelper.StartAhead();
    ReadTag = [this](const QString &AFileName, bool ANeedPicture, TTagLibTags &ATags) {
        QList<QByteArray> r;
        // A tag read expects nine records after the status, whether or not the picture was asked
        // for.
        const int rc = Request(ANeedPicture ? taglib::hcReadTagsAndPicture : taglib::hcReadTags, fileRecord(AFileName), 9, r);
        if (rc == 0)
            tagsFromRecords(r, ATags);
        return rc;
    };
    ReadTags = [this](const QStringList &AFiles, QList<int> &AResults, QList<TTagLibTags> &ATags) {
        RequestTags(AFiles, AResults, ATags);
    };
    SendTags = [this](const QStringList &AFiles) {
        TTagRequests r;
        r.Files = AFiles;
        QMutexLocker lock(&FRequestLock);
        if (!AFiles.isEmpty() && FHelper.CheckProcess()) {
            QList<QByteArray> payloads;
            for (const QString &f : AFiles)
                payloads << fileRecord(f);
            // First is set only when the batch was sent; TakeTags collects its replies later.
            r.First = FHelper.SendMany(taglib::hcReadTags, payloads);
        }
        return r;
    };
    TakeTags = [this](TTagRequests &ARequests, QList<int> &AResults, QList<TTagLibTags> &ATags) {
        TakeRequestedTags(ARequests, AResults, ATags);
    };
    WriteTag = [this](const QString &AFileName, const QString &AArtist, const QString &AAlbum, const QString &ATitle,
                      const QString &AGenre, const QString &AComment, int AYear) {
        QByteArray payload;
        // Seven text records, the year as decimal text.
        for (const QString &s : {AFileName, AArtist, AAlbum, ATitle, AGenre, AComment, QString::number(AYear)})
            taglib::AppendTextRecord(payload, s);
        QList<QByteArray> r;
        return Request(taglib::hcWriteTags, payload, 1, r);
    };
    ReadAudioProperties = [this](const QString &AFileName, TAudioProperties &AProps) {
        AProps = TAudioProperties();
        QList<QByteArray> r;
        const int rc = Request(taglib::hcAudioProperties, fileRecord(AFileName), 4, r);
        if (rc != 0)
            return rc;
        AProps.LengthMs = taglib::RecordText(r[0]).toInt();
        AProps.Bitrate = taglib::RecordText(r[1]).toInt();
        AProps.SampleRate = taglib::RecordText(r[2]).toInt();
        AProps.Channels = taglib::RecordText(r[3]).toInt();
        return 0;
    };
    // The helper takes no code page, so setting one does nothing.
    SetCodePage = [](unsigned) {};
}

int TTagLibExternal::Request(quint32 ACode, const QByteArray &APayload, int AExpectedRecords, QList<QByteArray> &ARecords)
{
    QMutexLocker lock(&FRequestLock);
    QByteArray reply;
    // The lock keeps one exchange at a time on the single reply stream.
    if (!FHelper.CheckProcess() || !FHelper.Exchange(ACode, APayload, reply))
        return -1;
    return replyRecords(reply, AExpectedRecords, ARecords);
}

void TTagLibExternal::RequestTags(const QStringList &AFiles, QList<int> &AResults, QList<TTagLibTags> &ATags)
{
    // Every file starts as failed (-1) until a reply says otherwise.
    AResults.fill(-1, AFiles.size());
    ATags.resize(AFiles.size());
    // Up to a share of a read of many in flight: the helper reads on while the replies are taken, and the
    // socket buffers hold the replies whole (the requests need not fit: the helper keeps taking them).
    constexpr qsizetype Window = 64;
    qsizetype done = 0;
    {
        QMutexLocker lock(&FRequestLock);
        while (done < AFiles.size() && FHelper.CheckProcess()) {
            QList<QByteArray> payloads, replies;
            // Files go in windows of 64: 150 files make batches of 64, 64 and 22.
            for (qsizetype k = done; k < std::min(done + Window, AFiles.size()); ++k)
                payloads << fileRecord(AFiles[k]);
            const qsizetype got = FHelper.ExchangeMany(taglib::hcReadTags, payloads, replies);
            for (qsizetype k = 0; k < got; ++k) {
                QList<QByteArray> r;
                AResults[done + k] = replyRecords(replies[k], 9, r);
                if (AResults[done + k] == 0)
                    tagsFromRecords(r, ATags[done + k]);
            }
            done += got;
            // A short batch means a reply was missing; batching stops there.
            if (got < payloads.size())
                break;
        }
    }
    // After a failure the rest go one at a time, with the checks and the relaunch rule of single requests.
    for (qsizetype k = done; k < AFiles.size(); ++k)
        AResults[k] = ReadTag(AFiles[k], false, ATags[k]);
}

void TTagLibExternal::TakeRequestedTags(TTagRequests &ARequests, QList<int> &AResults, QList<TTagLibTags> &ATags)
{
    const QStringList &files = ARequests.Files;
    AResults.fill(-1, files.size());
    ATags.resize(files.size());
    qsizetype got = 0;
    // A First of 0 means nothing was sent, so every file is read singly.
    if (ARequests.First != 0) {
        QMutexLocker lock(&FRequestLock);
        QList<QByteArray> replies;
        got = FHelper.TakeMany(ARequests.First, files.size(), replies);
        for (qsizetype k = 0; k < got; ++k) {
            QList<QByteArray> r;
            AResults[k] = replyRecords(replies[k], 9, r);
            if (AResults[k] == 0)
                tagsFromRecords(r, ATags[k]);
        }
    }
    // Cleared so the same batch is not taken twice.
    ARequests.First = 0;
    for (qsizetype k = got; k < files.size(); ++k)
        AResults[k] = ReadTag(files[k], false, ATags[k]);
}

} // namespace orvanta::library
