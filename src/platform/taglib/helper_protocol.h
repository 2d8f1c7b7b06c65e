#pragma once

// The exchange between the program and its tag helper over a local stream socket. A frame is a 32-bit
// little-endian length of the rest, the request id, the code and the payload; a reply carries the id and
// code of its request, so a late reply is recognised and dropped. Payloads of requests and replies are
// records: a 32-bit little-endian byte count and that many bytes (texts UTF-16LE without terminator).

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>

namespace orvanta::taglib {

enum THelperCode : quint32 {
    hcReadTags = 1,
    hcWriteTags = 2,
    hcAudioProperties = 4,
    hcReadTagsAndPicture = 9,
    hcPictureResize = 0x10,
    hcPing = 32874,
};

// The largest frame either side accepts (a picture included).
constexpr quint32 MaxFrameSize = 64u * 1024 * 1024;

struct THelperFrame
{
    quint32 Id = 0;
    quint32 Code = 0;
    QByteArray Payload;
};

using TDeadline = std::chrono::steady_clock::time_point;
// Whole frames over a blocking-free descriptor: false on a closed peer, an error, a frame over the limit or
// the deadline.
bool WriteFrame(int AFd, const THelperFrame &AFrame, TDeadline ADeadline);
// APartial: set when the deadline passed in the middle of a frame (the stream is then out of step).
bool ReadFrame(int AFd, THelperFrame &AFrame, TDeadline ADeadline, bool *APartial = nullptr);

void AppendRecord(QByteArray &AOut, const QByteArray &ABytes);
void AppendTextRecord(QByteArray &AOut, const QString &AText);
// False when a count is negative or runs past the end.
bool SplitRecords(const QByteArray &APayload, QList<QByteArray> &ARecords);
QString RecordText(const QByteArray &ARecord);

} // namespace orvanta::taglib
