/*
 * Runs TNetworkStream and TNetStreamReader against a local HttpTestServer. Each stream test builds
 * a stream with an id and the Notices window, and calls StreamCreate to get a decoding mixer that
 * a Puller reads in real time so audio keeps flowing. It then waits with settleUntil on the
 * notices and on stream state. Each test resets the stream before freeing the mixer handle. The
 * reader tests run Connect inside the reader's own thread through OnExecute and check which stop
 * and free calls it refuses.
 */
#include "audio/engine/audio_msgthread.h"
#include "audio/stream/network_stream.h"
#include "audio/stream/netstream_reader.h"
#include "platform/soundlib/soundlib.h"
#include "stream_test_server.h"
#include "wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

using namespace streamtest;

namespace {

// The owner's window: every notice with the time it arrived.
struct Notices
{
    // kind and id copy the notice's Kind and StreamID; at is milliseconds since the Notices object
    // was built.
    struct N
    {
        int kind, id;
        qint64 at;
    };
    Notices()
    {
        wnd.On<TNetworkStream::TNotice>([this](const TNetworkStream::TNotice &n) {
            list.push_back({int(n.Kind), n.StreamID, clock.elapsed()});
        });
        clock.start();
    }
    int count(int kind) const
    {
        return int(std::count_if(list.begin(), list.end(), [kind](const N &n) { return n.kind == kind; }));
    }
    // Scans from the newest entry and returns -1 when no notice of that kind has arrived.
    qint64 lastAt(int kind) const
    {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (it->kind == kind)
                return it->at;
        return -1;
    }
    QElapsedTimer clock;
    std::vector<N> list;
    orvanta::TMsgWindow wnd;
};

// Pulls a mixer in real time in the background, as an output would.
class Puller
{
public:
    // FThread is declared last, so the thread starts only after FMixer, FStop and FPeak are
    // initialized; members initialize in declaration order.
    explicit Puller(sl::Handle AMixer) : FMixer(AMixer), FThread([this] { run(); }) {}
    ~Puller()
    {
        // run checks FStop once per pass, so the join waits for at most one read and one sleep.
        FStop = true;
        FThread.join();
    }
    float peak() const { return FPeak.load(); }
    void resetPeak() { FPeak = 0; }

private:
    void run()
    {
        std::vector<float> buf(960 * 2);
        while (!FStop) {
            // The buffer holds 1920 floats (960 stereo frames) and its size is passed in bytes.
            // got is a byte count, so got / 4 is the number of floats read.
            const auto got = sl::channelGetData(FMixer, buf.data(), std::uint32_t(buf.size() * 4));
            for (std::int64_t i = 0; i < got / 4; ++i)
                FPeak = std::max(FPeak.load(), std::fabs(buf[size_t(i)]));
            QThread::msleep(10); // 960 frames at 96 kHz
        }
    }
    sl::Handle FMixer;
    std::atomic<bool> FStop{false};
    std::atomic<float> FPeak{0};
    std::thread FThread;
};

} // namespace

// An ICY stream: status, connection, station name, the first title at once and a later one delayed by
// the buffer as the Part of the stream heard says.
TEST(NetworkStream, IcyStreamReportsNameAndTitlesWithTheBufferDelay)
{
    HttpTestServer server;
    server.setRoute("/live", icyLiveRoute("Test Radio"));
    server.setTitle("/live", "Artist - First");
    ASSERT_TRUE(server.start());
    Notices n;
    auto ns = std::make_unique<TNetworkStream>(server.url("/live"), 7, n.wnd.Handle(), 2000, 5000);
    const sl::Handle mixer = ns->StreamCreate(sl::StreamFlag::Decode | sl::StreamFlag::Float, 1, 0, 0);
    ASSERT_NE(mixer, 0u);
    Puller puller(mixer);
    // Waiting for either connection or an error lets a failed connect show ErrCode at once instead
    // of running out the timeout.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return n.count(TNetworkStream::nkConnected) > 0 || n.count(TNetworkStream::nkError) > 0; }, 15000));
    ASSERT_EQ(n.count(TNetworkStream::nkError), 0) << ns->ErrCode();
    EXPECT_GT(n.count(TNetworkStream::nkStatus), 0);
    // Once the stream is connected, Status is empty.
    EXPECT_TRUE(ns->Status().isEmpty());
    EXPECT_EQ(ns->StreamName(), QStringLiteral("Test Radio"));
    // Every notice carries the id given to the constructor, here 7.
    EXPECT_TRUE(std::all_of(n.list.begin(), n.list.end(), [](const Notices::N &x) { return x.id == 7; }));
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return n.count(TNetworkStream::nkTitle) > 0; }, 5000));
    EXPECT_EQ(ns->SongTitle(), QStringLiteral("Artist - First"));
    EXPECT_TRUE(ns->CheckStream());
    // A peak above 0.2 shows that decoded audio really reaches the mixer.
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return puller.peak() > 0.2f; }, 3000));

    // A change waits until the audio that carries it is heard: about the buffered time, at most 2000 ms.
    const int titles = n.count(TNetworkStream::nkTitle);
    server.setTitle("/live", "Artist - Second");
    // SongTitle changes as soon as the metadata arrives, but the nkTitle notice waits for the
    // audio that carries it.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return ns->SongTitle() == QStringLiteral("Artist - Second"); }, 5000));
    const qint64 arrived = n.clock.elapsed();
    const int expected = ns->LastTitleDelay();
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return n.count(TNetworkStream::nkTitle) > titles; }, 4000));
    // The notice may come up to 300 ms earlier than LastTitleDelay predicted, and the delay itself
    // must lie between 500 and 2000 ms.
    EXPECT_GE(n.lastAt(TNetworkStream::nkTitle) - arrived, expected - 300);
    EXPECT_GT(expected, 500);
    EXPECT_LE(expected, 2000);
    // The stream is destroyed before its mixer handle is freed; every test keeps this order.
    ns.reset();
    sl::channelFree(mixer);
}

// With title sync off every change is announced at once.
TEST(NetworkStream, DisabledTitleSyncAnnouncesAtOnce)
{
    HttpTestServer server;
    server.setRoute("/live", icyLiveRoute("Test Radio"));
    server.setTitle("/live", "One");
    ASSERT_TRUE(server.start());
    Notices n;
    auto ns = std::make_unique<TNetworkStream>(server.url("/live"), 1, n.wnd.Handle(), 2000, 5000);
    // Set before StreamCreate, so the first title and every later title are announced without
    // delay and LastTitleDelay stays 0.
    ns->DisableTitleSync = true;
    const sl::Handle mixer = ns->StreamCreate(sl::StreamFlag::Decode | sl::StreamFlag::Float, 1, 0, 0);
    Puller puller(mixer);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return ns->SongTitle() == QStringLiteral("One"); }, 15000));
    server.setTitle("/live", "Two");
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return ns->SongTitle() == QStringLiteral("Two"); }, 5000));
    const qint64 arrived = n.clock.elapsed();
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return n.count(TNetworkStream::nkTitle) >= 2; }, 1000));
    EXPECT_LT(n.lastAt(TNetworkStream::nkTitle) - arrived, 200);
    EXPECT_EQ(ns->LastTitleDelay(), 0);
    ns.reset();
    sl::channelFree(mixer);
}

// A feed (an address ending in ".XML") plays its newest episode, titled by the feed.
TEST(NetworkStream, PodcastFeedPlaysTheNewestEpisode)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    const Route ep = documentRoute(mp3Tone(3), "audio/mpeg");
    // All three episodes serve the same audio, so only the request counts show which one was
    // chosen.
    server.setRoute("/ep1.mp3", ep);
    server.setRoute("/ep2.mp3", ep);
    server.setRoute("/ep3.mp3", ep);
    Route feed;
    feed.contentType = "application/rss+xml";
    // The items are not in date order, so the newest episode (Episode 3) has to be picked by
    // pubDate rather than by position.
    feed.body = QStringLiteral(
                    "<?xml version='1.0'?><rss version='2.0'><channel><title>Station Talk</title>"
                    "<item><title>Episode 2</title><pubDate>Tue, 02 May 2023 06:00:00 +0000</pubDate>"
                    "<enclosure url='%1' type='audio/mpeg'/></item>"
                    "<item><title>Episode 3</title><pubDate>Wed, 03 May 2023 06:00:00 +0000</pubDate>"
                    "<enclosure url='%2' type='audio/mpeg'/></item>"
                    "<item><title>Episode 1</title><pubDate>Mon, 01 May 2023 06:00:00 +0000</pubDate>"
                    "<enclosure url='%3' type='audio/mpeg'/></item></channel></rss>")
                    .arg(server.url("/ep2.mp3"), server.url("/ep3.mp3"), server.url("/ep1.mp3"))
                    .toUtf8();
    server.setRoute("/feed.XML", feed);
    Notices n;
    auto ns = std::make_unique<TNetworkStream>(server.url("/feed.XML"), 2, n.wnd.Handle(), 2000, 5000);
    const sl::Handle mixer = ns->StreamCreate(sl::StreamFlag::Decode | sl::StreamFlag::Float, 1, 0, 0);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return n.count(TNetworkStream::nkTitle) > 0 || n.count(TNetworkStream::nkError) > 0; }, 15000));
    EXPECT_EQ(ns->ErrCode(), 0);
    EXPECT_TRUE(ns->IsPodcast());
    EXPECT_EQ(ns->SongTitle(), QStringLiteral("Episode 3"));
    EXPECT_EQ(ns->StreamName(), QStringLiteral("Station Talk"));
    EXPECT_EQ(server.requests("/ep3.mp3"), 1);
    EXPECT_EQ(server.requests("/ep1.mp3") + server.requests("/ep2.mp3"), 0);
    ns.reset();
    sl::channelFree(mixer);
}

// A chained Ogg stream: the title comes from the Vorbis comments and follows each new song.
TEST(NetworkStream, OggStreamTitlesFollowTheChain)
{
    HttpTestServer server;
    Route r;
    // Two chained songs: with an artist the title is "Band - Opening", and with an empty artist it
    // is the bare "Interlude".
    r.body = chainedOgg({{"Band", "Opening"}, {"", "Interlude"}}, 2);
    ASSERT_FALSE(r.body.isEmpty());
    r.contentType = "application/ogg";
    r.live = true;
    r.byteRate = 24000;
    server.setRoute("/live.ogg", r);
    ASSERT_TRUE(server.start());
    Notices n;
    auto ns = std::make_unique<TNetworkStream>(server.url("/live.ogg"), 3, n.wnd.Handle(), 1000, 5000);
    ns->DisableTitleSync = true;
    const sl::Handle mixer = ns->StreamCreate(sl::StreamFlag::Decode | sl::StreamFlag::Float, 1, 0, 0);
    Puller puller(mixer);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return ns->SongTitle() == QStringLiteral("Band - Opening"); }, 15000)) << qPrintable(ns->SongTitle());
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return ns->SongTitle() == QStringLiteral("Interlude"); }, 8000)) << qPrintable(ns->SongTitle());
    ns.reset();
    sl::channelFree(mixer);
}

// Nothing listens: every attempt fails, the error is stored and reported once; destroying a stream whose
// thread still works returns at once.
TEST(NetworkStream, FailedConnectionReportsTheErrorAndDestroyReturnsAtOnce)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    const QString url = server.url("/gone");
    // The server is stopped after its address is taken, so nothing listens on that port.
    server.stop();
    Notices n;
    auto ns = std::make_unique<TNetworkStream>(url, 4, n.wnd.Handle(), 2000, 2000);
    int errors = 0;
    // OnError counts attempts, while the nkError notice is checked below to arrive exactly once.
    ns->OnError = [&] { ++errors; };
    const sl::Handle mixer = ns->StreamCreate(sl::StreamFlag::Decode | sl::StreamFlag::Float, 2, 100, 0);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return errors > 0; }, 10000));
    EXPECT_EQ(ns->ErrCode(), int(sl::Error::FileOpen));
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return n.count(TNetworkStream::nkError) == 1; }, 2000));
    EXPECT_EQ(n.count(TNetworkStream::nkConnected), 0);
    EXPECT_FALSE(ns->CheckStream());

    // A slow server: the connect thread is still waiting when the stream goes.
    HttpTestServer slow;
    Route r = icyLiveRoute("Test Radio");
    // A low byte rate makes the connect thread still busy when the stream is destroyed.
    r.byteRate = 2000;
    slow.setRoute("/slow", r);
    ASSERT_TRUE(slow.start());
    auto ns2 = std::make_unique<TNetworkStream>(slow.url("/slow"), 5, n.wnd.Handle(), 5000, 5000);
    const sl::Handle mixer2 = ns2->StreamCreate(sl::StreamFlag::Decode | sl::StreamFlag::Float, 1, 0, 0);
    // Only waits for some status text to appear; the result is not checked.
    orvanta::test::settleUntil([&] { return !ns2->Status().isEmpty(); }, 3000);
    QElapsedTimer t;
    t.start();
    const size_t before = n.list.size();
    ns2.reset();
    // Destruction must not wait for the connect thread to finish.
    EXPECT_LT(t.elapsed(), 100);
    // A condition that is never true turns settleUntil into a plain 300 ms wait, during which a
    // destroyed stream must post no notice.
    orvanta::test::settleUntil([] { return false; }, 300);
    EXPECT_EQ(n.list.size(), before); // no notice after destruction
    ns.reset();
    sl::channelFree(mixer);
    sl::channelFree(mixer2);
}

// A stream whose server goes: the check fails once the stall lasts longer than the tolerated time.
TEST(NetworkStream, CheckStreamFailsAfterTheStallTimeout)
{
    HttpTestServer server;
    server.setRoute("/live", icyLiveRoute("Test Radio"));
    ASSERT_TRUE(server.start());
    Notices n;
    auto ns = std::make_unique<TNetworkStream>(server.url("/live"), 6, n.wnd.Handle(), 2000, 3000);
    const sl::Handle mixer = ns->StreamCreate(sl::StreamFlag::Decode | sl::StreamFlag::Float, 1, 0, 0);
    Puller puller(mixer);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return n.count(TNetworkStream::nkConnected) > 0; }, 15000));
    // Both settings are changed after the connection is up, so the stall check applies only to the
    // rest of the test.
    ns->StallTimeout = 1500;
    ns->BufferStateCheckEnabled = true;
    // Data flowing in real time keeps the check passing, however little the download buffer holds.
    QElapsedTimer live;
    live.start();
    // For up to 2.5 s the check must keep passing while data flows.
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return !ns->CheckStream() || live.elapsed() > 2500; }, 5000));
    EXPECT_TRUE(ns->CheckStream());
    server.stop();
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return !ns->CheckStream(); }, 15000));
    // The buffered audio plays out first; the check fails no earlier than the tolerated time after that.
    EXPECT_GT(t.elapsed(), 1000);
    ns.reset();
    sl::channelFree(mixer);
}

TEST(NetStreamReader, ConnectsStopsAndRefusesMisuse)
{
    HttpTestServer server;
    server.setRoute("/live", icyLiveRoute("Test Radio"));
    server.setTitle("/live", "Reader Song");
    ASSERT_TRUE(server.start());
    QStringList titles;
    // Titles reach the callback and the caption; the null argument and the name are passed as
    // given.
    auto reader = std::make_unique<TNetStreamReader>(server.url("/live"), [&](const QString &t) { titles << t; },
                                                     nullptr, QStringLiteral("TestReader"));
    std::atomic<bool> ready{false}, error{false};
    std::atomic<int> loops{0};
    reader->OnExecute = [&] {
        reader->Connect();
        ready = reader->StreamReady();
        error = reader->StreamError();
        while (!reader->Stopped()) {
            if (reader->IsStreamActive())
                ++loops;
            reader->WaitTerminate(100);
        }
    };
    // Connect refuses to run on the main thread and throws std::logic_error.
    EXPECT_THROW(reader->Connect(), std::logic_error); // not from the main thread
    reader->start();
    // More than two loops with an active stream show that Connect succeeded inside the thread.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return loops.load() > 2; }, 15000)) << qPrintable(reader->Caption());
    EXPECT_TRUE(ready.load());
    EXPECT_FALSE(error.load());
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return !titles.isEmpty(); }, 5000));
    EXPECT_EQ(titles.first(), QStringLiteral("Reader Song"));
    EXPECT_EQ(reader->Caption(), QStringLiteral("Reader Song"));

    // Free refuses a reader whose thread is still running and leaves the pointer set. A second
    // StopThread also throws. Once the thread has finished, Free resets the pointer.
    EXPECT_THROW(TNetStreamReader::Free(reader), std::logic_error);
    ASSERT_TRUE(reader);
    reader->StopThread();
    EXPECT_THROW(reader->StopThread(), std::logic_error);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return reader->isFinished(); }, 3000));
    TNetStreamReader::Free(reader);
    EXPECT_FALSE(reader);
}

// A server that accepts but never answers: StopThread wakes a waiting Connect at once.
TEST(NetStreamReader, StopThreadEndsAWaitingConnect)
{
    // The socket listens on an ephemeral loopback port, read back with getsockname. The kernel
    // completes the connection, but no reply is ever sent.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    listen(fd, 4);
    const QString url = QStringLiteral("http://127.0.0.1:%1/mute").arg(ntohs(a.sin_port));
    auto reader = std::make_unique<TNetStreamReader>(url, nullptr, nullptr, QStringLiteral("TestReader2"));
    std::atomic<bool> returned{false}, flags{true};
    reader->OnExecute = [&] {
        reader->Connect();
        flags = reader->StreamReady() || reader->StreamError();
        returned = true;
    };
    reader->start();
    orvanta::test::settleUntil([&] { return reader->Caption() == QStringLiteral("connecting"); }, 3000);
    // The extra 500 ms wait shows that Connect is still blocked before StopThread is called.
    orvanta::test::settleUntil([] { return false; }, 500);
    EXPECT_FALSE(returned.load());
    QElapsedTimer t;
    t.start();
    reader->StopThread();
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return returned.load(); }, 2000));
    EXPECT_LT(t.elapsed(), 500);
    // A Connect woken by StopThread sets neither StreamReady nor StreamError.
    EXPECT_FALSE(flags.load());
    TNetStreamReader::Free(reader);
    // The listening socket is closed only after the reader has been freed.
    close(fd);
}
