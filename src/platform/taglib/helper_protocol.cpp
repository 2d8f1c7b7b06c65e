/*
 * Implements the helper's frame protocol over a non-blocking stream socket. WriteFrame and
 * WriteAll pass byte ranges to sendParts, which sends what it can and waits with poll for room
 * until the deadline. ReadFrame and TFrameReader both parse the 12-byte head (length, id, code)
 * and then the payload. ReadFrame pulls each frame with separate recv calls through readExactly,
 * while TFrameReader fills its buffer FBuf in large pieces and walks it with FPos, so the two must
 * not share a descriptor. The record helpers build and split the length-prefixed records inside a
 * payload, with texts as UTF-16LE units.
 */
#include "platform/taglib/helper_protocol.h"

#include <QtEndian>

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace orvanta::taglib {

namespace {

// Four little-endian bytes, the encoding of every integer field in frames and records.
void put32(QByteArray &AOut, quint32 AValue)
{
    char b[4];
    qToLittleEndian(AValue, b);
    AOut.append(b, 4);
}

// Milliseconds until ADeadline, as a poll timeout. It is 0 once the deadline has passed, so poll
// returns at once, and it is capped at the int maximum so a far deadline cannot overflow; for
// example, 1.5 s left gives 1500.
int msLeft(TDeadline ADeadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(ADeadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, std::numeric_limits<int>::max()));
}

// Returns true as soon as poll reports any event, an error or hang-up included; the following recv
// or sendmsg shows which. A signal interruption repeats the poll with the time left, recomputed
// each pass, so the deadline is not extended.
bool waitFor(int AFd, short AEvents, TDeadline ADeadline)
{
    for (;;) {
        pollfd p{AFd, AEvents, 0};
        const int r = poll(&p, 1, msLeft(ADeadline));
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

// Reads exactly ASize bytes, asking the kernel first and waiting only when nothing is there (each system
// call counts on a loaded machine). AStarted turns true once a byte came or the peer closed.
bool readExactly(int AFd, char *AData, size_t ASize, TDeadline ADeadline, bool &AStarted)
{
    while (ASize > 0) {
        const ssize_t n = ::recv(AFd, AData, ASize, MSG_DONTWAIT);
        if (n > 0) {
            AStarted = true;
            AData += n;
            ASize -= static_cast<size_t>(n);
            continue;
        }
        // A return of 0 is an orderly close by the peer. It counts as started, so ReadFrame
        // reports a close as partial, even before the first byte.
        if (n == 0) {
            AStarted = true;
            return false;
        }
        if (errno == EINTR)
            continue;
        // EAGAIN means nothing has arrived yet, so wait for input and try again; any other error,
        // or the deadline, ends the read.
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(AFd, POLLIN, ADeadline))
            return false;
    }
    return true;
}

// Sends every byte of the parts, waiting for room until the deadline.
bool sendParts(int AFd, iovec *AParts, size_t ACount, TDeadline ADeadline)
{
    // next and count walk through the caller's iovec array, which is changed in place: sent
    // entries are passed over and the first unsent one is shortened.
    iovec *next = AParts;
    size_t count = ACount;
    while (count > 0) {
        msghdr msg{};
        msg.msg_iov = next;
        msg.msg_iovlen = count;
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE signal.
        // MSG_DONTWAIT keeps the call from blocking past the deadline.
        ssize_t n = ::sendmsg(AFd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(AFd, POLLOUT, ADeadline))
                return false;
            continue;
        }
        // Passes over the parts sent in full, then trims the first part sent only in part. For
        // example, parts of 12 and 100 bytes with n = 20 leave the payload part at offset 8 with
        // 92 bytes; the count guard stops at the array's end when everything went out.
        while (count > 0 && static_cast<size_t>(n) >= next->iov_len) {
            n -= static_cast<ssize_t>(next->iov_len);
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char *>(next->iov_base) + n;
            next->iov_len -= static_cast<size_t>(n);
        }
    }
    return true;
}

} // namespace

// The length field counts id, code and payload (8 + payload size) but not itself. A payload that
// would push it over MaxFrameSize is refused before anything is sent.
bool WriteFrame(int AFd, const THelperFrame &AFrame, TDeadline ADeadline)
{
    if (static_cast<quint64>(AFrame.Payload.size()) + 8 > MaxFrameSize)
        return false;
    char head[12];
    qToLittleEndian(static_cast<quint32>(8 + AFrame.Payload.size()), head);
    qToLittleEndian(AFrame.Id, head + 4);
    qToLittleEndian(AFrame.Code, head + 8);
    // Head and payload leave in one call, without copying the payload behind the head.
    iovec parts[2] = {{head, sizeof(head)}, {const_cast<char *>(AFrame.Payload.constData()), static_cast<size_t>(AFrame.Payload.size())}};
    // With an empty payload only the head is passed, so sendmsg gets no zero-length part.
    return sendParts(AFd, parts, AFrame.Payload.isEmpty() ? 1 : 2, ADeadline);
}

// Reads in three steps: the length, then id and code, then the payload. APartial comes out true
// only on failure after a byte arrived or the peer closed, which means further reads would start
// in the middle of a frame.
bool ReadFrame(int AFd, THelperFrame &AFrame, TDeadline ADeadline, bool *APartial)
{
    bool started = false;
    const auto finish = [&](bool AOk) {
        if (APartial)
            *APartial = !AOk && started;
        return AOk;
    };
    char head[12];
    // A frame is awaited (the peer is working on it); once it begins, the rest is mostly there already.
    if (!waitFor(AFd, POLLIN, ADeadline) || !readExactly(AFd, head, 4, ADeadline, started))
        return finish(false);
    const quint32 len = qFromLittleEndian<quint32>(head);
    // A length below 8 cannot hold the id and the code. A length above the limit is refused before
    // any buffer is sized by it.
    if (len < 8 || len > MaxFrameSize)
        return finish(false);
    if (!readExactly(AFd, head + 4, 8, ADeadline, started))
        return finish(false);
    AFrame.Id = qFromLittleEndian<quint32>(head + 4);
    AFrame.Code = qFromLittleEndian<quint32>(head + 8);
    // The payload is len - 8 bytes; for example, len 20 leaves 12 bytes after the id and the code.
    AFrame.Payload.resize(len - 8);
    return finish(readExactly(AFd, AFrame.Payload.data(), len - 8, ADeadline, started));
}

void AppendFrame(QByteArray &AOut, const THelperFrame &AFrame)
{
    put32(AOut, static_cast<quint32>(8 + AFrame.Payload.size()));
    put32(AOut, AFrame.Id);
    put32(AOut, AFrame.Code);
    AOut.append(AFrame.Payload);
}

// Empty data succeeds without a system call. Otherwise a single part covering the buffer goes to
// sendParts, which may send it in several pieces.
bool WriteAll(int AFd, const QByteArray &AData, TDeadline ADeadline)
{
    iovec part{const_cast<char *>(AData.constData()), static_cast<size_t>(AData.size())};
    return AData.isEmpty() || sendParts(AFd, &part, 1, ADeadline);
}

// Buffered bytes belonged to the previous descriptor, so they go with it. With a negative AFd,
// Read then returns false at once.
void TFrameReader::Reset(int AFd)
{
    FFd = AFd;
    FBuf.clear();
    FPos = 0;
}

// Compares only the 4-byte length with the buffered bytes and makes no system call; for example, a
// length of 20 needs 24 bytes from FPos.
bool TFrameReader::HasFrame() const
{
    const qsizetype have = FBuf.size() - FPos;
    if (have < 4)
        return false;
    const quint32 len = qFromLittleEndian<quint32>(FBuf.constData() + FPos);
    // A length out of bounds is "whole" too: Read then fails at once.
    return len < 8 || len > MaxFrameSize || static_cast<quint64>(have) >= 4ull + len;
}

// Returns a buffered frame when one is whole. Otherwise it compacts the buffer, grows it, and
// receives without blocking, waiting with poll only when nothing has arrived.
bool TFrameReader::Read(THelperFrame &AFrame, TDeadline ADeadline, bool *APartial)
{
    constexpr qsizetype Piece = 64 * 1024;
    for (;;) {
        const qsizetype have = FBuf.size() - FPos;
        // Set before any return, so each failure reports whether bytes of an unfinished frame
        // remain buffered; a bad length counts as such.
        if (APartial)
            *APartial = have > 0;
        qsizetype want = 4;
        if (have >= 4) {
            const quint32 len = qFromLittleEndian<quint32>(FBuf.constData() + FPos);
            if (len < 8 || len > MaxFrameSize)
                return false;
            want = 4 + static_cast<qsizetype>(len);
            if (have >= want) {
                const char *f = FBuf.constData() + FPos;
                AFrame.Id = qFromLittleEndian<quint32>(f + 4);
                AFrame.Code = qFromLittleEndian<quint32>(f + 8);
                // The payload is copied out, so later compaction or growth of FBuf leaves the
                // returned frame unchanged.
                AFrame.Payload = QByteArray(f + 12, want - 12);
                FPos += want;
                // Taking the last buffered byte empties the buffer without moving data, so a run
                // of whole reads never shifts bytes.
                if (FPos == FBuf.size()) {
                    FBuf.resize(0);
                    FPos = 0;
                }
                if (APartial)
                    *APartial = false;
                return true;
            }
        }
        // Without a descriptor, only frames already buffered can be returned.
        if (FFd < 0)
            return false;
        // Room for the rest of this frame and whatever else has come; taken frames make room first.
        if (FPos > 0) {
            FBuf.remove(0, FPos);
            FPos = 0;
        }
        const qsizetype used = FBuf.size();
        // Grows by 64 KiB or by what the current frame still lacks, whichever is more. For
        // example, a length field of 199 996 (want 200 000) with 10 bytes buffered grows by 199
        // 990, so one recv can take the rest.
        FBuf.resize(used + std::max(Piece, want - have));
        const ssize_t n = ::recv(FFd, FBuf.data() + used, static_cast<size_t>(FBuf.size() - used), MSG_DONTWAIT);
        // Shrinks back to what was actually received; an n of -1 counts as 0.
        FBuf.resize(used + std::max<qsizetype>(n, 0));
        if (n > 0)
            continue;
        if (n == 0) {
            if (APartial)
                *APartial = true; // the peer closed: out of step whatever was buffered
            return false;
        }
        if (errno == EINTR)
            continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(FFd, POLLIN, ADeadline))
            return false;
    }
}

// The count is stored as an unsigned 32-bit value; SplitRecords reads it back as signed and
// refuses negatives.
void AppendRecord(QByteArray &AOut, const QByteArray &ABytes)
{
    put32(AOut, static_cast<quint32>(ABytes.size()));
    AOut.append(ABytes);
}

// Writes each UTF-16 unit low byte first, which gives UTF-16LE whatever the host byte order;
// surrogate pairs pass through as their two units.
void AppendTextRecord(QByteArray &AOut, const QString &AText)
{
    QByteArray b;
    b.reserve(AText.size() * 2);
    for (const QChar c : AText) {
        b.append(static_cast<char>(c.unicode() & 0xFF));
        b.append(static_cast<char>(c.unicode() >> 8));
    }
    AppendRecord(AOut, b);
}

// An empty payload gives true with no records. On failure, ARecords keeps the records that came
// before the bad count.
bool SplitRecords(const QByteArray &APayload, QList<QByteArray> &ARecords)
{
    ARecords.clear();
    qsizetype pos = 0;
    while (pos < APayload.size()) {
        if (APayload.size() - pos < 4)
            return false;
        const qint32 n = qFromLittleEndian<qint32>(APayload.constData() + pos);
        pos += 4;
        if (n < 0 || n > APayload.size() - pos)
            return false;
        ARecords.append(APayload.mid(pos, n));
        pos += n;
    }
    return true;
}

// Pairs bytes, low byte first, into UTF-16 units. A trailing odd byte is dropped; for example, 5
// bytes give 2 characters.
QString RecordText(const QByteArray &ARecord)
{
    QString s;
    s.reserve(ARecord.size() / 2);
    for (qsizetype i = 0; i + 1 < ARecord.size(); i += 2)
        s.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(ARecord[i])
                                             | (static_cast<unsigned char>(ARecord[i + 1]) << 8))));
    return s;
}

} // namespace orvanta::taglib
