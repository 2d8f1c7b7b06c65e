#include "platform/taglib/helper_protocol.h"

#include <QtEndian>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace orvanta::taglib {

namespace {

void put32(QByteArray &AOut, quint32 AValue)
{
    char b[4];
    qToLittleEndian(AValue, b);
    AOut.append(b, 4);
}

int msLeft(TDeadline ADeadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(ADeadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, std::numeric_limits<int>::max()));
}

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

bool readExactly(int AFd, char *AData, size_t ASize, TDeadline ADeadline)
{
    while (ASize > 0) {
        if (!waitFor(AFd, POLLIN, ADeadline))
            return false;
        const ssize_t n = ::recv(AFd, AData, ASize, MSG_DONTWAIT);
        if (n == 0)
            return false;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        AData += n;
        ASize -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

QByteArray EncodeFrame(const THelperFrame &AFrame)
{
    QByteArray out;
    put32(out, static_cast<quint32>(8 + AFrame.Payload.size()));
    put32(out, AFrame.Id);
    put32(out, AFrame.Code);
    out.append(AFrame.Payload);
    return out;
}

bool WriteFrame(int AFd, const THelperFrame &AFrame, TDeadline ADeadline)
{
    if (static_cast<quint64>(AFrame.Payload.size()) + 8 > MaxFrameSize)
        return false;
    const QByteArray bytes = EncodeFrame(AFrame);
    const char *p = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        if (!waitFor(AFd, POLLOUT, ADeadline))
            return false;
        const ssize_t n = ::send(AFd, p, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadFrame(int AFd, THelperFrame &AFrame, TDeadline ADeadline, bool *APartial)
{
    if (APartial)
        *APartial = false;
    char head[12];
    if (!waitFor(AFd, POLLIN, ADeadline))
        return false;
    if (APartial)
        *APartial = true;
    if (!readExactly(AFd, head, 4, ADeadline))
        return false;
    const quint32 len = qFromLittleEndian<quint32>(head);
    if (len < 8 || len > MaxFrameSize)
        return false;
    if (!readExactly(AFd, head + 4, 8, ADeadline))
        return false;
    AFrame.Id = qFromLittleEndian<quint32>(head + 4);
    AFrame.Code = qFromLittleEndian<quint32>(head + 8);
    AFrame.Payload.resize(len - 8);
    if (!readExactly(AFd, AFrame.Payload.data(), len - 8, ADeadline))
        return false;
    if (APartial)
        *APartial = false;
    return true;
}

void AppendRecord(QByteArray &AOut, const QByteArray &ABytes)
{
    put32(AOut, static_cast<quint32>(ABytes.size()));
    AOut.append(ABytes);
}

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
