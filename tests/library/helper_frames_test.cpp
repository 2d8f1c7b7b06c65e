// The tag helper's frames read through a buffer: however the bytes are cut on their way, each frame comes out
// whole and in order; a bad length, a peer gone mid-frame or a deadline mid-frame are told apart.
#include "platform/taglib/helper_protocol.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace orvanta::taglib;

namespace {

// A connected pair of Unix stream sockets. The reader takes Fd[0] and the test writes Fd[1];
// closing Fd[1] early shows the reader a peer that has gone.
struct SocketPair
{
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Fd), 0); }
    ~SocketPair()
    {
        CloseWriter();
        ::close(Fd[0]);
    }
    void CloseWriter()
    {
        // Fd[1] is set to -1 once closed, so the destructor does not close it a second time.
        if (Fd[1] >= 0)
            ::close(Fd[1]);
        Fd[1] = -1;
    }
    // ASSERT_TRUE here returns only from Write. The 2 s deadline ends a write that the reader
    // never drains.
    void Write(const QByteArray &ABytes) const { ASSERT_TRUE(WriteAll(Fd[1], ABytes, after(2000))); }
    static TDeadline after(int AMs) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(AMs); }
    int Fd[2] = {-1, -1};
};

QList<THelperFrame> sampleFrames()
{
    // Four frames together cover a short text record, a large payload, an empty payload, and the
    // largest 32-bit id with a one-byte payload.
    QByteArray big(70 * 1024, '\0'); // more than one read of the buffer takes
    // A varying byte pattern, so a shifted or reordered chunk changes the payload compared below.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + 3);
    QByteArray text;
    AppendTextRecord(text, QStringLiteral("Tïtle"));
    return {{1, hcReadTags, text}, {2, hcReadTags, big}, {3, hcPing, {}}, {0xFFFFFFFFu, hcWriteTags, QByteArray(1, 'x')}};
}

} // namespace

TEST(HelperFrames, EveryCutOfTheStreamGivesTheSameFrames)
{
    const QList<THelperFrame> frames = sampleFrames();
    QByteArray stream;
    for (const THelperFrame &f : frames)
        AppendFrame(stream, f);
    // Cuts range from single bytes to the whole stream in one write, so headers and payloads are
    // split at many different points.
    for (const qsizetype cut : {qsizetype(1), qsizetype(5), qsizetype(12), qsizetype(4099), stream.size()}) {
        SCOPED_TRACE(cut);
        SocketPair s;
        // Writes run on their own thread because the reader reads on this one; a write blocked on
        // a full socket would otherwise never be drained.
        std::thread writer([&] {
            for (qsizetype at = 0; at < stream.size(); at += cut)
                s.Write(stream.mid(at, cut));
        });
        TFrameReader reader(s.Fd[0]);
        for (const THelperFrame &want : frames) {
            THelperFrame got;
            // partial starts true so that a successful read has to clear it.
            bool partial = true;
            if (!reader.Read(got, SocketPair::after(5000), &partial)) {
                ADD_FAILURE() << "frame " << want.Id << " not read";
                // After one missing frame the rest would fail as well. Write's own 2 s deadline
                // lets join return.
                break; // the writer gives up within its own deadline
            }
            EXPECT_FALSE(partial);
            EXPECT_EQ(got.Id, want.Id);
            EXPECT_EQ(got.Code, want.Code);
            EXPECT_EQ(got.Payload, want.Payload);
        }
        writer.join();
        // After the last expected frame, no complete frame may be left in the buffer.
        EXPECT_FALSE(reader.HasFrame());
    }
}

// What one read took into the buffer stays readable after the peer has gone.
TEST(HelperFrames, FramesSentTogetherStayReadableAfterThePeerCloses)
{
    const QList<THelperFrame> frames = sampleFrames();
    QByteArray stream;
    for (const THelperFrame &f : frames)
        AppendFrame(stream, f);
    SocketPair s;
    std::thread writer([&] { s.Write(stream); });
    TFrameReader reader(s.Fd[0]);
    THelperFrame got;
    // The first read may take several frames into the buffer. The writer is joined and closed
    // before the others are read, so they must come from what is already held.
    ASSERT_TRUE(reader.Read(got, SocketPair::after(5000)));
    writer.join();
    s.CloseWriter();
    for (qsizetype k = 1; k < frames.size(); ++k) {
        ASSERT_TRUE(reader.Read(got, SocketPair::after(1000))) << k;
        EXPECT_EQ(got.Id, frames[k].Id);
    }
    bool partial = false;
    // With the buffer empty and the peer closed, the read fails with partial set. This is the same
    // result as the "peer gone between frames" case below.
    EXPECT_FALSE(reader.Read(got, SocketPair::after(1000), &partial));
    EXPECT_TRUE(partial); // the peer closed
}

// Bytes are sent before the reader exists. CloseAfter closes the writer, and Partial is the flag
// the failing Read must report.
struct BrokenCase
{
    const char *Name;
    QByteArray Bytes; // sent before the read
    bool CloseAfter;
    bool Partial;
};

TEST(HelperFrames, BrokenStreamsFailAndSayWhetherTheyAreOutOfStep)
{
    QByteArray whole;
    AppendFrame(whole, {9, hcReadTags, QByteArray("abcdef")});
    // Both arrays are built with explicit lengths, so their zero bytes are kept.
    QByteArray shortLength("\x04\0\0\0\1\0\0\0", 8);
    QByteArray hugeLength("\xFF\xFF\xFF\x7F", 4);
    const BrokenCase cases[] = {
        {"nothing within the deadline", {}, false, false},
        {"half a frame within the deadline", whole.left(9), false, true},
        {"a length under the header's", shortLength, false, true},
        {"a length over the limit", hugeLength, false, true},
        {"peer gone mid-frame", whole.left(15), true, true},
        {"peer gone between frames", {}, true, true},
    };
    for (const BrokenCase &c : cases) {
        SCOPED_TRACE(c.Name);
        SocketPair s;
        if (!c.Bytes.isEmpty())
            s.Write(c.Bytes);
        if (c.CloseAfter)
            s.CloseWriter();
        TFrameReader reader(s.Fd[0]);
        THelperFrame got;
        // partial starts as the opposite of the expected value, so Read has to set it either way.
        bool partial = !c.Partial;
        // Cases that neither close nor complete a frame end at this 100 ms deadline.
        EXPECT_FALSE(reader.Read(got, SocketPair::after(100), &partial));
        EXPECT_EQ(partial, c.Partial);
    }
}

// A deadline that passes mid-frame keeps what came: the rest completes the same frame.
TEST(HelperFrames, AFrameCutByTheDeadlineCompletesLater)
{
    QByteArray whole;
    AppendFrame(whole, {5, hcAudioProperties, QByteArray("0123456789")});
    SocketPair s;
    s.Write(whole.left(7));
    TFrameReader reader(s.Fd[0]);
    THelperFrame got;
    bool partial = false;
    // Only 7 bytes are available, so the 50 ms deadline passes mid-frame.
    EXPECT_FALSE(reader.Read(got, SocketPair::after(50), &partial));
    EXPECT_TRUE(partial);
    // The kept bytes do not yet make a frame.
    EXPECT_FALSE(reader.HasFrame());
    s.Write(whole.mid(7));
    // The second read joins the kept 7 bytes with the rest into frame 5.
    ASSERT_TRUE(reader.Read(got, SocketPair::after(1000), &partial));
    EXPECT_FALSE(partial);
    EXPECT_EQ(got.Id, 5u);
    EXPECT_EQ(got.Payload, QByteArray("0123456789"));
}
