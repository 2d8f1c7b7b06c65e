/*
 * Runs the Shoutcast2 output against scripted peers. Each Sc2Peer listens on a loopback port and
 * serves one client connection on its own thread. It acknowledges request frames and keeps every
 * frame it parses, and the tests then filter those frames by type. The first test checks xteaHex
 * on its own. The second builds a World with two outputs, starts both encoders and reads back the
 * login, setup, station, data, title and artwork frames each peer received. The peers are declared
 * before the World, so they are destroyed after it.
 */
#include "bo_test_env.h"

#include "broadcast/outputs/bo_encoders.h"
#include "broadcast/outputs/bo_formats.h"
#include "broadcast/outputs/bo_titles.h"
#include "platform/soundlib/sl_cast.h"
#include "sl_test_util.h"
#include "stream_test_server.h"
#include "wait.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <optional>

using namespace botest;
using namespace orvanta;

namespace {

// One parsed frame: the 16-bit type taken from header bytes 2 and 3, and the payload with its
// terminating NUL removed.
struct Frame {
    std::uint16_t type;
    std::string payload;
};

// A scripted SHOUTcast v2 server: answers every request frame with an ACK (the cipher request with its
// key) and records every frame it receives.
class Sc2Peer
{
public:
    Sc2Peer()
    {
        FListen = sltest::listenLoopback(FPort);
        FThread = std::thread([this] { Run(); });
    }
    // Shutting down and closing the listening socket makes a pending accept fail, so Run returns.
    // Once a client is connected, Run returns only when a recv fails or a frame is malformed, so
    // join waits for the client side to close.
    ~Sc2Peer()
    {
        FStop = true;
        ::shutdown(FListen, SHUT_RDWR);
        ::close(FListen);
        FThread.join();
    }
    int Port() const { return FPort; }
    // Returns a copy taken under the lock, so callers can scan it while the peer thread keeps
    // appending.
    std::vector<Frame> Frames() const
    {
        std::lock_guard<std::mutex> g(FLock);
        return FFrames;
    }
    std::vector<Frame> Of(std::uint16_t AType) const
    {
        std::vector<Frame> out;
        for (const Frame &f : Frames())
            if (f.type == AType)
                out.push_back(f);
        return out;
    }
    // Sums the payload sizes over all frames of one type, which shows whether stream data keeps
    // arriving.
    std::size_t DataBytes(std::uint16_t AType) const
    {
        std::size_t n = 0;
        for (const Frame &f : Of(AType))
            n += f.payload.size();
        return n;
    }
    static constexpr const char *kKey = "testkey1";

private:
    // Loops because recv may return fewer bytes than asked; a closed or failed socket (zero or
    // negative result) gives false.
    static bool ReadAll(int AFd, char *ABuf, std::size_t ALen)
    {
        while (ALen > 0) {
            const ssize_t n = ::recv(AFd, ABuf, ALen, 0);
            if (n <= 0)
                return false;
            ABuf += n;
            ALen -= std::size_t(n);
        }
        return true;
    }
    // Serves a single connection. Example: the header 5A 00 10 01 00 05 gives type 0x1001 and
    // length 5, so 6 bytes are read, and the last of them must be NUL before it is dropped.
    void Run()
    {
        const int fd = ::accept(FListen, nullptr, nullptr);
        if (fd < 0)
            return;
        unsigned char head[6];
        while (!FStop && ReadAll(fd, reinterpret_cast<char *>(head), 6)) {
            if (head[0] != 0x5A)
                break;
            Frame f{std::uint16_t(head[2] << 8 | head[3]), std::string(std::size_t(head[4] << 8 | head[5]) + 1, '\0')};
            if (!ReadAll(fd, f.payload.data(), f.payload.size()) || f.payload.back() != '\0')
                break;
            f.payload.pop_back();
            // Only types whose top four bits equal 1 are answered. Type 0x1009 gets kKey, which
            // the login payload is then enciphered with; every other request gets the plain allow
            // text.
            if ((f.type & 0xF000) == 0x1000) {
                const std::string ack = f.type == 0x1009 ? std::string("ACK:") + kKey : std::string("ACK:Allow");
                // The reply has the request's layout: the marker, a zero, the big-endian type, the
                // big-endian length, the text and a closing NUL.
                std::string r{char(0x5A), char(0), char(f.type >> 8), char(f.type & 0xFF), char(ack.size() >> 8),
                              char(ack.size() & 0xFF)};
                r += ack;
                r += '\0';
                ::send(fd, r.data(), r.size(), MSG_NOSIGNAL);
            }
            // Each frame is recorded whether or not it was answered, and after any reply has been
            // sent.
            std::lock_guard<std::mutex> g(FLock);
            FFrames.push_back(std::move(f));
        }
        ::close(fd);
    }

    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    mutable std::mutex FLock;
    std::vector<Frame> FFrames;
    std::thread FThread;
};

TEST(Shoutcast2, XteaMatchesTheKnownVector)
{
    // The key holds the bytes 0 to 15; the 8-byte block must encipher to this exact hex string.
    const std::string key("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16);
    EXPECT_EQ(sl::detail::xteaHex("ABCDEFGH", key), "497df3d072612cb5");
}

// Login, setup and station frames, stream data, titles as XML metadata, artwork to every v2 output and the
// station logo once per connection.
TEST(Shoutcast2, LoginDataTitlesAndArtwork)
{
    Sc2Peer a, b;
    World w(QStringLiteral("sc2"));
    const QString logo = w.Dir + QStringLiteral("logo.jpg");
    QFile lf(logo);
    ASSERT_TRUE(lf.open(QIODevice::WriteOnly));
    lf.write(QByteArray("\xFF\xD8\xFF\xE0 logo bytes"));
    lf.close();
    w.Settings.StationLogo = logo;
    // The number after the comma becomes the second field of the login payload: 1 here, 3 for the
    // second output.
    w.AddOutput(QStringLiteral("127.0.0.1:%1,1").arg(a.Port()), QStringLiteral("srcpass"), fmtMP3, 64);
    w.AddOutput(QStringLiteral("127.0.0.1:%1,3").arg(b.Port()), QStringLiteral("dj:secret"), fmtAAC, 64);
    StartEncoder(0);
    StartEncoder(1);
    ASSERT_TRUE(w.WaitConnected(2, 10000)) << w.Log.All().join('\n').toStdString();

    // A password without a colon logs in with an empty user, so the payload is 2.1:1: followed by
    // xteaHex of the empty string and of srcpass. With dj:secret the user is dj and the password
    // is secret.
    const auto auth = a.Of(0x1001);
    ASSERT_EQ(auth.size(), 1u);
    EXPECT_EQ(auth[0].payload, "2.1:1:" + sl::detail::xteaHex("", Sc2Peer::kKey) + ":" + sl::detail::xteaHex("srcpass", Sc2Peer::kKey));
    EXPECT_EQ(auth[0].payload.find("srcpass"), std::string::npos);
    const auto authB = b.Of(0x1001);
    ASSERT_EQ(authB.size(), 1u);
    EXPECT_EQ(authB[0].payload, "2.1:3:" + sl::detail::xteaHex("dj", Sc2Peer::kKey) + ":" + sl::detail::xteaHex("secret", Sc2Peer::kKey));
    // The 64 kbit/s setting shows up as 64000:64000 in the 0x1002 frame, and the 0x1100 frame
    // carries the World's stream title.
    ASSERT_EQ(a.Of(0x1002).size(), 1u);
    EXPECT_EQ(a.Of(0x1002)[0].payload, "64000:64000");
    ASSERT_EQ(a.Of(0x1100).size(), 1u);
    EXPECT_EQ(a.Of(0x1100)[0].payload, "Orvanta Test Station");

    // The MP3 output's data arrives as type 0x7000 and the AAC output's as 0x8001; both must pass
    // 2000 bytes within 8 s.
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return a.DataBytes(0x7000) > 2000 && b.DataBytes(0x8001) > 2000; }, 8000));

    const QByteArray picture = QByteArray::fromHex("89504E470D0A1A0A") + QByteArray(100, 'p');
    UpdateCastArtwork(&picture);
    // The ampersand comes back escaped inside TIT2 of a 0x3902 frame.
    SetCastTitle(QStringLiteral("Night & Day"), nullptr);
    // A title frame of the suite's earlier cast title may come first (sent again on connection).
    const auto titleFrame = [](const Sc2Peer &p, const std::string &text) -> std::optional<Frame> {
        for (const Frame &f : p.Of(0x3902))
            if (f.payload.find("<TIT2>" + text + "</TIT2>") != std::string::npos)
                return f;
        return std::nullopt;
    };
    for (Sc2Peer *p : {&a, &b}) {
        ASSERT_TRUE(orvanta::test::settleUntil([&] { return titleFrame(*p, "Night &amp; Day") && !p->Of(0x4101).empty(); }, 5000));
        EXPECT_EQ(titleFrame(*p, "Night &amp; Day")->payload.substr(2, 4), std::string("\x00\x01\x00\x01", 4)); // span 1, index 1
        // The picture and logo payloads begin after a 6-byte prefix.
        EXPECT_EQ(p->Of(0x4101).front().payload.substr(6), picture.toStdString());
        ASSERT_TRUE(orvanta::test::settleUntil([&] { return p->Of(0x4000).size() == 1; }, 3000));
        EXPECT_EQ(p->Of(0x4000).front().payload.substr(6), std::string("\xFF\xD8\xFF\xE0 logo bytes"));
    }
    SetCastTitle(QStringLiteral("Second"), nullptr);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return titleFrame(a, "Second") && titleFrame(b, "Second"); }, 5000));
    // The predicate never holds, so this waits the full 300 ms, and a late repeated logo or
    // picture frame would then show in the counts below.
    orvanta::test::settleUntil([] { return false; }, 300);
    EXPECT_EQ(a.Of(0x4000).size(), 1u); // the logo once per connection
    EXPECT_EQ(a.Of(0x4101).size(), 1u); // the picture once
    StopEncoder(0);
    StopEncoder(1);
}

} // namespace
