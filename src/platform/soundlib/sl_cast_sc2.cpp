// SHOUTcast v2 source client: framed messages (sync 0x5A, flags, class and type, length, payload, 0x00),
// a login with the password enciphered by the server's key, then stream data, titles as XML metadata and
// pictures as binary metadata, each split into parts with an id, a span and an index.

#include "platform/soundlib/sl_cast.h"

#include "platform/soundlib/sl_core.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace sl::detail {

namespace {

// Request types of the login, which openShoutcast2 sends in this order: cipher, auth, setup,
// buffer, payload, the ICY fields, flush and standby.
constexpr std::uint16_t kCipher = 0x1009;
constexpr std::uint16_t kAuth = 0x1001;
constexpr std::uint16_t kSetup = 0x1002;
constexpr std::uint16_t kBuffer = 0x1004;
constexpr std::uint16_t kPayload = 0x1006;
constexpr std::uint16_t kFlush = 0x1008;
constexpr std::uint16_t kStandby = 0x1005;
constexpr std::uint16_t kIcyName = 0x1100;
constexpr std::uint16_t kIcyGenre = 0x1101;
constexpr std::uint16_t kIcyUrl = 0x1102;
constexpr std::uint16_t kIcyPub = 0x1103;
constexpr std::uint16_t kXmlMeta = 0x3902;
// The largest data payload per frame, also announced to the server in the payload request; a
// metadata part leaves 6 bytes of it for its part header.
constexpr std::size_t kMaxPayload = 16377;
constexpr std::size_t kMetaPart = kMaxPayload - 6;

// Builds one frame: sync, a zero flags byte, the type and length big-endian, the data and a
// closing zero, 7 bytes more than the payload. Length must fit 16 bits, and callers keep it at
// most kMaxPayload. An empty flush frame is 5A 00 10 08 00 00 00.
std::string frame(std::uint16_t type, const char *data, std::size_t length)
{
    std::string f;
    f.reserve(length + 7);
    f += char(0x5A);
    f += char(0x00);
    f += char(type >> 8);
    f += char(type & 0xFF);
    f += char(length >> 8);
    f += char(length & 0xFF);
    f.append(data, length);
    f += char(0x00);
    return f;
}

// Reads the 6-byte head, then length + 1 bytes so the closing byte is consumed; only the sync byte
// is checked. It blocks up to the socket's receive timeout, and a short read or a wrong sync
// returns false.
bool readFrame(int fd, std::uint16_t &type, std::string &payload)
{
    unsigned char head[6];
    std::size_t got = 0;
    while (got < sizeof head) {
        const ssize_t n = ::recv(fd, head + got, sizeof head - got, 0);
        if (n <= 0)
            return false;
        got += std::size_t(n);
    }
    if (head[0] != 0x5A)
        return false;
    type = std::uint16_t(head[2] << 8 | head[3]);
    const std::size_t length = std::size_t(head[4] << 8 | head[5]);
    payload.assign(length + 1, '\0');
    got = 0;
    while (got < payload.size()) {
        const ssize_t n = ::recv(fd, payload.data() + got, payload.size() - got, 0);
        if (n <= 0)
            return false;
        got += std::size_t(n);
    }
    payload.pop_back(); // the 0x00 that ends a frame
    return true;
}

std::string xmlEscape(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

class Sc2Sink final : public EncodeSink
{
public:
    Sc2Sink(int fd, std::uint16_t dataType) : FFd(fd), FDataType(dataType) {}
    ~Sc2Sink() override { close(); }

    // Cuts data into frames of at most kMaxPayload: 40000 bytes go out as 16377, 16377 and 7246. A
    // failed write returns false with the earlier frames already sent.
    bool send(const char *data, std::size_t bytes) override
    {
        std::lock_guard<std::mutex> g(FLock);
        while (bytes > 0) {
            const std::size_t n = std::min(bytes, kMaxPayload);
            if (!write(frame(FDataType, data, n)))
                return false;
            data += n;
            bytes -= n;
        }
        return true;
    }
    bool setTitle(const std::string &title) override
    {
        const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><metadata><TIT2>" + xmlEscape(title) +
                                "</TIT2></metadata>";
        return sendParts(kXmlMeta, xml.data(), xml.size());
    }
    // The type is cut to 16 bits.
    bool sendMeta(std::uint32_t type, const void *data, std::uint32_t length) override
    {
        return sendParts(std::uint16_t(type), static_cast<const char *>(data), length);
    }
    bool peerClosed() override
    {
        std::lock_guard<std::mutex> g(FLock);
        return FFd >= 0 && socketPeerClosed(FFd);
    }
    void close() override
    {
        std::lock_guard<std::mutex> g(FLock);
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }

private:
    bool write(const std::string &f)
    {
        return FFd >= 0 && sendAllFd(FFd, f.data(), f.size());
    }
    // Metadata parts: id, span and index (16 bits each, big-endian) before each part's data.
    bool sendParts(std::uint16_t type, const char *data, std::size_t length)
    {
        std::lock_guard<std::mutex> g(FLock);
        // Each message gets the next id, wrapping at 16 bits, so its parts are kept apart from
        // another message's.
        const std::uint16_t id = ++FMetaId;
        // There is always at least one part, so empty metadata still goes out as one frame holding
        // just the 6-byte header; 30000 bytes at 16371 per part give span 2, with parts of 16371
        // and 13629.
        const std::size_t span = std::max<std::size_t>(1, (length + kMetaPart - 1) / kMetaPart);
        if (span > 0xFFFF)
            return fail(Error::IllegalParam, false);
        for (std::size_t i = 0; i < span; ++i) {
            // Every part but the last is full; the last carries the remainder.
            const std::size_t n = std::min(kMetaPart, length - std::min(length, i * kMetaPart));
            std::string p;
            p += char(id >> 8);
            p += char(id & 0xFF);
            p += char(span >> 8);
            p += char(span & 0xFF);
            p += char((i + 1) >> 8);
            p += char((i + 1) & 0xFF);
            if (n > 0)
                p.append(data + i * kMetaPart, n);
            if (!write(frame(type, p.data(), p.size())))
                return fail(Error::FileOpen, false);
        }
        setError(Error::Ok);
        return true;
    }

    std::mutex FLock;
    int FFd;
    const std::uint16_t FDataType;
    std::uint16_t FMetaId = 0;
};

// One request and its answer; the answer's payload when it begins "ACK", else nothing.
bool exchange(int fd, std::uint16_t type, const std::string &payload, std::string &answer)
{
    // A reply counts only if it echoes the request's type and its payload begins "ACK"; send or
    // read failures are Timeout, and refusals are Denied.
    const std::string f = frame(type, payload.data(), payload.size());
    std::uint16_t rtype = 0;
    if (!sendAllFd(fd, f.data(), f.size()) || !readFrame(fd, rtype, answer))
        return fail(Error::Timeout, false);
    if (rtype != type || answer.rfind("ACK", 0) != 0)
        return fail(Error::Denied, false);
    return true;
}

} // namespace

// Packs the key's first 16 bytes into four big-endian words and enciphers the zero-padded text 8
// bytes at a time over 32 rounds, writing each block as 16 lower-case hex digits. A 5-byte
// password pads to one block and gives 16 digits.
std::string xteaHex(const std::string &text, const std::string &key)
{
    std::uint32_t k[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 16 && i < key.size(); ++i)
        k[i / 4] |= std::uint32_t(static_cast<unsigned char>(key[i])) << (24 - 8 * (i % 4));
    std::string padded = text;
    padded.resize((padded.size() + 7) / 8 * 8, '\0');
    static const char *hex = "0123456789abcdef";
    std::string out;
    for (std::size_t b = 0; b < padded.size(); b += 8) {
        std::uint32_t v0 = 0, v1 = 0;
        for (int i = 0; i < 4; ++i) {
            v0 = v0 << 8 | static_cast<unsigned char>(padded[b + std::size_t(i)]);
            v1 = v1 << 8 | static_cast<unsigned char>(padded[b + 4 + std::size_t(i)]);
        }
        std::uint32_t sum = 0;
        const std::uint32_t delta = 0x9E3779B9;
        for (int r = 0; r < 32; ++r) {
            v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + k[sum & 3]);
            sum += delta;
            v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + k[(sum >> 11) & 3]);
        }
        for (std::uint32_t v : {v0, v1})
            for (int s = 28; s >= 0; s -= 4)
                out += hex[(v >> s) & 15];
    }
    return out;
}

// Connects, then runs the login as a fixed series of exchanges, each of which must be
// acknowledged; any failure closes the socket and returns null with the error the exchange set. A
// 10 s receive timeout bounds each reply during login.
std::unique_ptr<EncodeSink> openShoutcast2(const CastInfo &info, const CastAddress &a, const std::string &user,
                                           const std::string &password)
{
    const int fd = connectTcp(a.host, a.port, 10000);
    if (fd < 0)
        return fail(Error::FileOpen, nullptr);
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const auto bad = [fd]() -> std::unique_ptr<EncodeSink> {
        ::close(fd);
        return nullptr; // the error is set
    };
    std::string answer;
    if (!exchange(fd, kCipher, "2.1", answer))
        return bad();
    // The cipher reply is "ACK:" followed by the key, so the key starts at offset 4.
    const std::string cipher = answer.size() > 4 ? answer.substr(4) : std::string();
    // The auth request is the version, the stream id and the enciphered user and password, joined
    // by colons.
    const std::string auth = "2.1:" + std::to_string(a.sid) + ":" + xteaHex(user, cipher) + ":" + xteaHex(password, cipher);
    if (!exchange(fd, kAuth, auth, answer))
        return bad();
    // info.bitrate is multiplied by 1000: 128 gives "128000:128000".
    const std::string bps = std::to_string(info.bitrate * 1000);
    if (!exchange(fd, kSetup, bps + ":" + bps, answer) || !exchange(fd, kBuffer, "256:256", answer) ||
        !exchange(fd, kPayload, "16377:16000", answer) || !exchange(fd, kIcyName, info.name, answer) ||
        !exchange(fd, kIcyGenre, info.genre, answer) || !exchange(fd, kIcyUrl, info.url, answer) ||
        !exchange(fd, kIcyPub, info.isPublic ? "1" : "0", answer) || !exchange(fd, kFlush, "", answer) ||
        !exchange(fd, kStandby, "", answer))
        return bad();
    // Clears the receive timeout set for the login.
    tv = {0, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // Content types containing "aac" stream under one data type, and all others under the other.
    const bool aac = info.contentType.find("aac") != std::string::npos;
    return std::make_unique<Sc2Sink>(fd, aac ? 0x8001 : 0x7000);
}

} // namespace sl::detail
