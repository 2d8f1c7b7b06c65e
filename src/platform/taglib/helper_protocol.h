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

// A frame appended to AOut as WriteFrame sends it, for several frames to leave in one call (WriteAll).
void AppendFrame(QByteArray &AOut, const THelperFrame &AFrame);
// All of AData; false as WriteFrame.
bool WriteAll(int AFd, const QByteArray &AData, TDeadline ADeadline);

// Frames of one connection read through a buffer: one call to the kernel takes whatever has arrived, often
// many frames, where ReadFrame makes three calls a frame. Bytes once read stay with the reader: one
// connection is read either through its reader or with ReadFrame, never both.
class TFrameReader
{
public:
    explicit TFrameReader(int AFd = -1) : FFd(AFd) {}
    // A new connection (or none); what was buffered is dropped.
    void Reset(int AFd);
    // As ReadFrame; APartial is set when the deadline passed with part of a frame buffered.
    bool Read(THelperFrame &AFrame, TDeadline ADeadline, bool *APartial = nullptr);
    // A whole frame is buffered: the next Read takes it without waiting.
    bool HasFrame() const;

private:
    int FFd;
    QByteArray FBuf;
    qsizetype FPos = 0; // start of the first frame not yet taken
};

void AppendRecord(QByteArray &AOut, const QByteArray &ABytes);
void AppendTextRecord(QByteArray &AOut, const QString &AText);
// False when a count is negative or runs past the end.
bool SplitRecords(const QByteArray &APayload, QList<QByteArray> &ARecords);
QString RecordText(const QByteArray &ARecord);

} // namespace orvanta::taglib
