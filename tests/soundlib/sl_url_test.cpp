/*
 * Plays network streams from a local HTTP server through the sound library. IcyServer accepts one
 * connection on a background thread and records the request. It answers either with an error
 * status or with an MP3 body interleaved with ICY metadata blocks, which mp3Fixture produces by
 * encoding a sine with ffmpeg. The tests check a full play's headers, titles, positions and
 * decoded audio. They also check the errors for a bad status, a refused connection and a
 * non-network URL, and that a cancel flag cuts short both the connecting and the pre-buffering
 * against a silent server.
 */
#include "sl_test_util.h"

#include "test_env.h"

#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace sl;
using namespace sltest;

namespace {

// A one-shot ICY/HTTP server on 127.0.0.1 that sends `body` with stream titles every `metaint` bytes.
class IcyServer
{
public:
    // listenLoopback runs before the thread starts. As a result, mFd and mPort are set before
    // serve calls accept, and url() is valid as soon as the constructor returns.
    IcyServer(QByteArray body, int status, int metaint) : mBody(std::move(body)), mStatus(status), mMetaint(metaint)
    {
        mFd = listenLoopback(mPort);
        mThread = std::thread([this] { serve(); });
    }
    ~IcyServer()
    {
        // Shutting down the listening socket makes a pending accept return, so join does not wait
        // forever when no client ever connected.
        shutdown(mFd, SHUT_RDWR);
        close(mFd);
        mThread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/live"; }
    // mRequest is filled in by the serve thread. Read it only after the client has been answered,
    // as the tests do once streamCreateUrl has returned.
    std::string request() const { return mRequest; }

private:
    void serve()
    {
        const int c = accept(mFd, nullptr, nullptr);
        if (c < 0)
            return;
        mRequest = readRequest(c);
        // A 200 response announces MP3 content, a station name and the metadata interval. Any
        // other status gets only a 404 status line.
        std::string head = mStatus == 200 ? "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nicy-name: Test Radio\r\n"
                                          : "HTTP/1.0 404 Not Found\r\n";
        if (mStatus == 200)
            head += "icy-metaint: " + std::to_string(mMetaint) + "\r\n";
        head += "\r\n";
        sendAll(c, head.data(), head.size());
        if (mStatus == 200) {
            int title = 0;
            // The body goes out in chunks of mMetaint bytes, each followed by a metadata block. A
            // final short chunk ends the response without one.
            for (int off = 0; off < mBody.size(); off += mMetaint) {
                const int n = std::min<int>(mMetaint, int(mBody.size()) - off);
                sendAll(c, mBody.constData() + off, std::size_t(n));
                if (n < mMetaint)
                    break;
                // The first block carries the title First, and one block past three quarters of
                // the body carries Second. Every other block is empty and is sent as a single zero
                // length byte.
                std::string meta = off == 0 ? "StreamTitle='First';" : (off > mBody.size() * 3 / 4 && title++ == 0 ? "StreamTitle='Second';" : "");
                // The length byte counts 16-byte blocks, and the text is padded with zero bytes to
                // fill them. For example, "StreamTitle='First';" is 20 bytes, so it is sent as 2
                // blocks, 32 bytes in all.
                const std::size_t blocks = (meta.size() + 15) / 16;
                meta.resize(blocks * 16, '\0');
                const char lenByte = char(blocks);
                sendAll(c, &lenByte, 1);
                sendAll(c, meta.data(), meta.size());
                std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a live pace: titles change while playing
            }
        }
        close(c);
    }
    static void sendAll(int fd, const char *p, std::size_t n)
    {
        while (n > 0) {
            // MSG_NOSIGNAL stops a client that has hung up from raising SIGPIPE in the test
            // process. A failed send drops whatever is left.
            const ssize_t r = send(fd, p, n, MSG_NOSIGNAL);
            if (r <= 0)
                return;
            p += r;
            n -= std::size_t(r);
        }
    }

    QByteArray mBody;
    int mStatus, mMetaint;
    int mFd = -1;
    int mPort = 0;
    std::string mRequest;
    std::thread mThread;
};

// Encodes the given number of seconds of a 440 Hz stereo sine at 44100 Hz and amplitude 0.3 into a
// 128 kbit/s MP3, then returns the file's bytes.
QByteArray mp3Fixture(int seconds)
{
    const QString dir = orvanta::test::makeScratchDir("slurl");
    writeWav(dir + "/s.wav", sine(seconds * 44100, 2, 44100, 440, 0.3f), 44100, 2);
    EXPECT_TRUE(encode(dir + "/s.wav", dir + "/s.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}));
    QFile f(dir + "/s.mp3");
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// A network stream: response headers, ICY titles with a meta sync, positions, decoded audio to the end.
TEST(SoundlibUrl, PlaysIcyStreamWithTitlesAndHeaders)
{
    // The agent is set before connecting so that the request recorded by the server can be checked
    // for it.
    setConfigText(TextOption::UserAgent, "OrvantaTest/1");
    const QByteArray body = mp3Fixture(12);
    IcyServer server(body, 200, 4096);
    std::vector<std::string> headers;
    std::atomic<std::int64_t> downloaded{0};
    // The first callback collects each response header line. The second adds up the body bytes as
    // they download.
    const Handle h = streamCreateUrl(server.url(), StreamFlag::Decode | StreamFlag::Float | StreamFlag::Status,
                                     UrlCallbacks{[&](std::string_view line) { headers.emplace_back(line); },
                                                  [&](const void *, std::uint32_t n) { downloaded += n; }});
    ASSERT_NE(h, 0u) << errorName(lastError());
    EXPECT_NE(server.request().find("User-Agent: OrvantaTest/1"), std::string::npos);
    std::atomic<int> metas{0};
    channelSetSync(h, SyncType::Meta, 0, 0, [&](Handle, Handle, std::uint32_t) { ++metas; });
    ChannelInfo info;
    ASSERT_TRUE(channelInfo(h, info));
    EXPECT_EQ(info.codec, CodecType::Mp3);
    EXPECT_EQ(info.rate, 44100u);
    const auto icy = channelTags(h, TagKind::Icy);
    EXPECT_NE(std::find(icy.begin(), icy.end(), "icy-name: Test Radio"), icy.end());
    EXPECT_NE(std::find(headers.begin(), headers.end(), "icy-name: Test Radio"), headers.end());
    // A live stream has no known length and cannot seek, so its length reads -1 and setting a
    // position fails.
    EXPECT_EQ(channelLength(h), -1);
    EXPECT_FALSE(channelSetPosition(h, 0));

    // Pull like an output would, waiting while the stream is stalled.
    std::vector<float> all, block(4096 * 2);
    // Pulls run until a negative result, which marks the end. A zero result means the stream is
    // stalled, so the loop waits 2 ms and tries again, all within a 20 s bound.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        const std::int64_t got = channelGetData(h, block.data(), std::uint32_t(block.size() * 4));
        if (got < 0)
            break;
        all.insert(all.end(), block.begin(), block.begin() + got / 4);
        if (got == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(lastError(), Error::Ended);
    // floats / 2 channels / 44100 gives seconds of audio, which should come to the 12 s that was
    // encoded.
    EXPECT_NEAR(double(all.size()) / 2 / 44100, 12.0, 0.1);
    // Index 2 * 44100 * 3 is the left sample of the frame at 3 s. It is compared with the sine's
    // value at that time, allowing 0.05 for the MP3 coding.
    EXPECT_NEAR(all[2 * 44100 * 3 + 0], 0.3 * std::sin(2 * M_PI * 440 * 3.0), 0.05);
    ASSERT_TRUE(waitSyncDelivery());
    EXPECT_GE(metas.load(), 1);
    const auto meta = channelTags(h, TagKind::Meta);
    // After First and Second have both arrived, the meta tags hold only the latest title.
    ASSERT_EQ(meta.size(), 1u);
    EXPECT_EQ(meta[0], "StreamTitle='Second';");
    // The download position equals the body size, so the ICY metadata bytes the server interleaved
    // are not counted.
    EXPECT_EQ(streamFilePosition(h, FilePos::Download), body.size());
    EXPECT_EQ(downloaded.load(), body.size());
    EXPECT_EQ(streamFilePosition(h, FilePos::Connected), 0);
    EXPECT_EQ(channelState(h), ChannelState::Stopped);
    channelFree(h);
}

TEST(SoundlibUrl, ConnectionErrors)
{
    {
        IcyServer server(QByteArray(), 404, 0);
        EXPECT_EQ(streamCreateUrl(server.url(), StreamFlag::Decode), 0u);
        EXPECT_EQ(lastError(), Error::FileOpen);
    }
    // Nothing listens on that port.
    int port = 0;
    // Closing the socket right after binding leaves a port with no listener, so the connect
    // attempt is refused.
    close(listenLoopback(port));
    EXPECT_EQ(streamCreateUrl("http://127.0.0.1:" + std::to_string(port) + "/", StreamFlag::Decode), 0u);
    EXPECT_EQ(lastError(), Error::FileOpen);
    // Only network protocols: a URL never reaches a local file.
    EXPECT_EQ(streamCreateUrl("file:///etc/passwd", StreamFlag::Decode), 0u);
    EXPECT_EQ(lastError(), Error::Protocol);
}

// A stop must not wait out a silent server's time-out: the caller's cancel flag ends the connecting and the
// pre-buffering phases alike.
TEST(SoundlibUrl, CancelEndsConnectingAndPrebuffering)
{
    // The first run's server sends nothing after the request. The second sends headers but never
    // any audio.
    for (const bool sendHeaders : {false, true}) {
        SCOPED_TRACE(sendHeaders ? "pre-buffering" : "connecting");
        int port = 0;
        const int fd = listenLoopback(port);
        std::atomic<bool> done{false};
        std::thread server([&] {
            const int c = accept(fd, nullptr, nullptr);
            if (c < 0)
                return;
            readRequest(c);
            if (sendHeaders) {
                const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n";
                (void)send(c, head.data(), head.size(), MSG_NOSIGNAL);
            }
            // The connection is held open without data until done is set, so only the cancel flag
            // can end streamCreateUrl early.
            while (!done.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            close(c);
        });
        std::atomic<bool> cancel{false};
        UrlCallbacks cb;
        cb.cancel = &cancel;
        std::thread stopper([&] {
            // The cancel is raised 300 ms after the start. The 3000 ms bound below shows it ended
            // the call long before any read time-out.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancel.store(true);
        });
        const auto t0 = std::chrono::steady_clock::now();
        const Handle h = streamCreateUrl("http://127.0.0.1:" + std::to_string(port) + "/live", StreamFlag::Decode, cb);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        const Error e = lastError();
        stopper.join();
        // done is set before the shutdown so that a connected server thread leaves its wait. The
        // shutdown wakes an accept that never got a client, and only after both does join return.
        done.store(true);
        shutdown(fd, SHUT_RDWR);
        close(fd);
        server.join();
        EXPECT_EQ(h, 0u);
        EXPECT_EQ(e, Error::Cancelled);
        // The read time-out is 10 s; a cancel is seen within a few polling slices.
        EXPECT_LT(ms, 3000);
    }
}
