/*
 * Answers the program's requests over a connected Unix stream socket. ConnectAndServe opens the
 * connection and hands it to Serve. Serve reads frames, answers each through the picture handler,
 * AnswerTagRequest or the built-in ping, and sends the replies in batches. Every tag reply starts
 * with a numeric result record followed by a fixed number of records for its operation. A failure
 * keeps the same shape, with empty records, so the reader always finds the count it expects.
 */
#include "helper/helper_serve.h"

#include "platform/taglib/taglib_bridge.h"

#include <QList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orvanta::helper {

using namespace orvanta::taglib;

namespace {

// Builds the result code followed by ARecords empty records; failed(-1, 9), for example, gives
// "-1" and then nine empty records. It is also used for WriteTag's reply, where a result of 0 is a
// success.
QByteArray failed(int ACode, int ARecords)
{
    QByteArray out;
    AppendTextRecord(out, QString::number(ACode));
    for (int i = 0; i < ARecords; ++i)
        AppendRecord(out, {});
    return out;
}

} // namespace

QByteArray AnswerTagRequest(const THelperFrame &ARequest)
{
    QList<QByteArray> in;
    // A payload that does not split into records counts as having none, so the count checks below
    // answer -1.
    if (!SplitRecords(ARequest.Payload, in))
        in.clear();
    switch (ARequest.Code) {
    case hcReadTags:
    case hcReadTagsAndPicture: {
        // A read reply has nine records after the result: five texts, the year, two replay gain
        // texts and the picture.
        if (in.size() != 1)
            return failed(-1, 9);
        TTagLibTags t;
        const int rc = ReadTag(RecordText(in[0]), ARequest.Code == hcReadTagsAndPicture, t);
        if (rc != 0)
            return failed(rc, 9);
        QByteArray out;
        AppendTextRecord(out, QStringLiteral("0"));
        for (const QString *s : {&t.Artist, &t.Album, &t.Title, &t.Genre, &t.Comment})
            AppendTextRecord(out, *s);
        AppendTextRecord(out, QString::number(t.Year));
        AppendTextRecord(out, t.ReplayGain_T);
        AppendTextRecord(out, t.ReplayGain_A);
        AppendRecord(out, t.Picture);
        return out;
    }
    case hcWriteTags: {
        // Seven records are passed in WriteTag's argument order, and the last goes through toInt,
        // so a non-number becomes 0.
        if (in.size() != 7)
            return failed(-1, 1);
        QStringList f;
        for (const QByteArray &r : in)
            f << RecordText(r);
        const int rc = WriteTag(f[0], f[1], f[2], f[3], f[4], f[5], f[6].toInt());
        return failed(rc, 1);
    }
    case hcAudioProperties: {
        // A properties reply has four decimal records after the result: length in ms, bitrate,
        // sample rate and channels.
        if (in.size() != 1)
            return failed(-1, 4);
        TAudioProperties p;
        const int rc = ReadAudioProperties(RecordText(in[0]), p);
        if (rc != 0)
            return failed(rc, 4);
        QByteArray out;
        AppendTextRecord(out, QStringLiteral("0"));
        for (const int v : {p.LengthMs, p.Bitrate, p.SampleRate, p.Channels})
            AppendTextRecord(out, QString::number(v));
        return out;
    }
    default:
        // An unknown code gets only the result -1, with no further records.
        return failed(-1, 0);
    }
}

int Serve(int AFd, const std::function<QByteArray(const QByteArray &)> &APictures)
{
    // Requests sent together arrive together: they are read in one call, and their replies leave a few at a
    // time, so that the program wakes once for several; all that is answered leaves before the helper waits.
    constexpr int RepliesTogether = 8;
    constexpr qsizetype BytesTogether = 256 * 1024;
    TFrameReader in(AFd);
    QByteArray out;
    int held = 0;
    // Writes every held reply with a 10 s deadline. It empties the buffer even when the write
    // fails, and its false return ends serving with exit code 0.
    const auto flush = [&] {
        const bool ok = WriteAll(AFd, out, std::chrono::steady_clock::now() + std::chrono::seconds(10));
        out.resize(0);
        held = 0;
        return ok;
    };
    for (;;) {
        // Held replies leave when the reader has no complete frame buffered, so a reply never
        // waits on a blocking read. They also leave once 8 replies or 256 KiB have gathered.
        if (held > 0 && (!in.HasFrame() || held >= RepliesTogether || out.size() >= BytesTogether) && !flush())
            return 0;
        THelperFrame req;
        // The program keeps the connection while it runs; its end closing ends the helper.
        if (!in.Read(req, std::chrono::steady_clock::now() + std::chrono::hours(24 * 365)))
            return 0;
        // The reply keeps the request's Id and Code so the program can match it to its request.
        THelperFrame reply{req.Id, req.Code, {}};
        // The ping is answered with fixed bytes, whichever role this is.
        if (req.Code == hcPing)
            reply.Payload = QByteArray("\1\0\0\0", 4);
        else if (APictures)
            reply.Payload = APictures(req.Payload);
        else
            reply.Payload = AnswerTagRequest(req);
        if (static_cast<quint64>(reply.Payload.size()) + 8 > MaxFrameSize)
            return 0; // as WriteFrame refuses it: the program sees the connection end
        AppendFrame(out, reply);
        ++held;
    }
}

int ConnectAndServe(const char *AProgram, const char *ASocket,
                    const std::function<QByteArray(const QByteArray &)> &APictures)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero, so a path exactly as long as the array is
    // refused.
    if (std::strlen(ASocket) >= sizeof(addr.sun_path)) {
        std::fprintf(stderr, "%s: socket path too long\n", AProgram);
        return 2;
    }
    std::strcpy(addr.sun_path, ASocket);
    // SOCK_CLOEXEC keeps the descriptor out of programs started through exec.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        std::fprintf(stderr, "%s: connect: %s\n", AProgram, std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return 1;
    }
    const int rc = Serve(fd, APictures);
    ::close(fd);
    return rc;
}

} // namespace orvanta::helper
