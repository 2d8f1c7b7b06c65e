// Connections to streaming servers: our own source client for Icecast (HTTP SOURCE) and SHOUTcast v1 (ICY
// login on port + 1), every content type; SHOUTcast v2 in sl_cast_sc2.cpp. Debian's libshout 2.4.6 is not
// used: its shout_free() leaks every connection and its ICY login reads past its buffer. Titles go
// through the server's admin request, never through the stream connection.

#include "platform/soundlib/sl_cast.h"

#include "platform/soundlib/sl_core.h"
#include "platform/soundlib/sl_encode_impl.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace sl::detail {

// Strips one leading scheme, then needs a non-empty host, a colon and one to five port digits in
// 1..65535; what follows picks the kind. "a:8000" is SHOUTcast v1, "a:8000/live" is Icecast with
// mount "/live", and "a:8000,3" is SHOUTcast v2 with sid 3. Mount and sid are reset before the
// suffix is read, but host and port are already written when a later check fails.
bool parseCastAddress(const std::string &server, CastAddress &out)
{
    std::string s = server;
    for (const char *scheme : {"http://", "icecast://", "shoutcast://"}) {
        if (s.rfind(scheme, 0) == 0)
            s = s.substr(std::string(scheme).size());
    }
    const auto colon = s.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    out.host = s.substr(0, colon);
    std::string rest = s.substr(colon + 1);
    std::size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])))
        ++digits;
    // Five digits at most keep std::stoi from overflowing before the range check.
    if (digits == 0 || digits > 5)
        return false;
    out.port = std::stoi(rest.substr(0, digits));
    if (out.port <= 0 || out.port > 65535)
        return false;
    rest = rest.substr(digits);
    out.mount.clear();
    out.sid = 0;
    if (rest.empty()) {
        out.kind = CastKind::Shoutcast1;
    } else if (rest[0] == '/') {
        out.kind = CastKind::Icecast;
        out.mount = rest;
    } else if (rest[0] == ',') {
        out.kind = CastKind::Shoutcast2;
        // atoi reads the leading digits; a missing, zero or negative id becomes 1, so "a:8000,"
        // means sid 1.
        out.sid = std::atoi(rest.c_str() + 1);
        if (out.sid <= 0)
            out.sid = 1;
    } else {
        return false;
    }
    return true;
}

// Splits at the first colon, so a password may hold colons and a user name may not; "dj:a:b" gives
// user "dj" and password "a:b".
void splitPassword(const std::string &text, std::string &user, std::string &password)
{
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        user.clear();
        password = text;
    } else {
        user = text.substr(0, colon);
        password = text.substr(colon + 1);
    }
}

namespace {

// Title updates through the server's admin interface, shared by every client of Icecast and SHOUTcast v1.
class AdminTitles
{
public:
    AdminTitles(const CastAddress &a, std::string user, std::string password)
        : FAddr(a), FUser(std::move(user)), FPassword(std::move(password))
    {
    }
    bool setTitle(const std::string &title) const
    {
        int status;
        // Icecast takes the title as an admin GET with Basic auth, the user defaulting to
        // "source"; SHOUTcast v1 takes the password in the query and no auth header.
        if (FAddr.kind == CastKind::Icecast) {
            std::string body;
            status = httpGet(FAddr.host, FAddr.port,
                             "/admin/metadata?mount=" + urlEncode(FAddr.mount) + "&mode=updinfo&song=" + urlEncode(title),
                             (FUser.empty() ? std::string("source") : FUser) + ":" + FPassword, &body);
            // icecast2 answers 200 also when the stream's format takes no titles (Opus, FLAC), and says so.
            if (status == 200 && body.find("will not accept") != std::string::npos)
                return fail(Error::Refused, false);
        } else {
            status = httpGet(FAddr.host, FAddr.port,
                             "/admin.cgi?pass=" + urlEncode(FPassword) + "&mode=updinfo&song=" + urlEncode(title), {});
        }
        if (status == 200)
            return true;
        // A status of 0 (no connection or no status line) counts as FileOpen, like any answer
        // other than 200, 401 or 403.
        return fail(status == 401 || status == 403 ? Error::Denied : Error::FileOpen, false);
    }

private:
    CastAddress FAddr;
    std::string FUser, FPassword;
};

// Owns the connected socket; the mutex orders sends, peer checks and close across threads, and
// once closed the descriptor is -1 so later sends return false.
class SourceSink final : public EncodeSink
{
public:
    SourceSink(int fd, const CastAddress &a, const std::string &user, const std::string &password)
        : FFd(fd), FTitles(a, user, password)
    {
    }
    ~SourceSink() override { close(); }
    bool send(const char *data, std::size_t bytes) override
    {
        std::lock_guard<std::mutex> g(FLock);
        return FFd >= 0 && sendAllFd(FFd, data, bytes);
    }
    bool setTitle(const std::string &title) override { return FTitles.setTitle(title); }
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
    std::mutex FLock;
    int FFd;
    AdminTitles FTitles;
};

// Both protocols connect with a 10 s timeout and close the socket on every failure path; the
// returned sink owns it from then on.
std::unique_ptr<EncodeSink> openSource(const CastInfo &info, const CastAddress &a, const std::string &user,
                                       const std::string &password)
{
    const bool icy = a.kind == CastKind::Shoutcast1;
    const int fd = connectTcp(a.host, icy ? a.port + 1 : a.port, 10000);
    if (fd < 0)
        return fail(Error::FileOpen, nullptr);
    std::string req;
    if (icy) {
        // The v1 login is the bare password on one line, sent to port + 1; the server's one-line
        // reply must begin with "OK", and an empty reply means no answer came in time.
        req = password + "\r\n";
        if (!sendAllFd(fd, req.data(), req.size())) {
            ::close(fd);
            return fail(Error::FileOpen, nullptr);
        }
        const std::string reply = readHeaders(fd, 1024, 10000);
        if (reply.rfind("OK", 0) != 0) {
            ::close(fd);
            return fail(reply.empty() ? Error::Timeout : Error::Denied, nullptr);
        }
        // The header block ends with one blank line, so info.headers must be empty or made of
        // lines that each end in CR LF.
        req = "icy-name:" + info.name + "\r\nicy-genre:" + info.genre + "\r\nicy-url:" + info.url +
              "\r\nicy-pub:" + (info.isPublic ? "1" : "0") + "\r\nicy-br:" + std::to_string(info.bitrate) +
              "\r\ncontent-type:" + info.contentType + "\r\n" + info.headers + "\r\n";
        if (!sendAllFd(fd, req.data(), req.size())) {
            ::close(fd);
            return fail(Error::FileOpen, nullptr);
        }
        return std::make_unique<SourceSink>(fd, a, user, password);
    }
    // Icecast takes an HTTP/1.0 SOURCE request on the mount with Basic auth, the user defaulting
    // to "source", and answers with a status line.
    req = "SOURCE " + a.mount + " HTTP/1.0\r\nAuthorization: Basic " +
          base64((user.empty() ? std::string("source") : user) + ":" + password) +
          "\r\nUser-Agent: Orvanta\r\nContent-Type: " + info.contentType + "\r\nice-name: " + info.name +
          "\r\nice-url: " + info.url + "\r\nice-genre: " + info.genre + "\r\nice-description: " +
          info.description + "\r\nice-public: " + (info.isPublic ? "1" : "0") +
          "\r\nice-audio-info: bitrate=" + std::to_string(info.bitrate) + "\r\n\r\n";
    if (!sendAllFd(fd, req.data(), req.size())) {
        ::close(fd);
        return fail(Error::FileOpen, nullptr);
    }
    const std::string reply = readHeaders(fd, 8192, 10000);
    const auto sp = reply.find(' ');
    // "HTTP/1.0 200 OK" gives 200; a reply with no space gives 0, which is reported as a timeout.
    const int status = sp == std::string::npos ? 0 : std::atoi(reply.c_str() + sp + 1);
    if (status != 200) {
        ::close(fd);
        return fail(status == 0 ? Error::Timeout : (status == 401 || status == 403 ? Error::Denied : Error::FileOpen),
                    nullptr);
    }
    return std::make_unique<SourceSink>(fd, a, user, password);
}

} // namespace

// SHOUTcast v2 has its own framed client; the other kinds share openSource.
std::unique_ptr<EncodeSink> openCast(const CastInfo &info)
{
    CastAddress a;
    if (!parseCastAddress(info.server, a))
        return fail(Error::FileOpen, nullptr);
    std::string user, password;
    splitPassword(info.password, user, password);
    if (a.kind == CastKind::Shoutcast2)
        return openShoutcast2(info, a, user, password);
    return openSource(info, a, user, password);
}

} // namespace sl::detail
