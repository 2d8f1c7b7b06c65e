// Blocking socket helpers of the cast clients.

#include "platform/soundlib/sl_encode_impl.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace sl::detail {

// Resolves the host and tries each returned address in turn with a non-blocking connect bounded by
// timeoutMs, so n unreachable addresses can wait up to n times that. The first socket that
// connects is switched back to blocking with a 20 s send timeout; -1 means bad arguments, no
// resolution or no address reached.
int connectTcp(const std::string &host, int port, int timeoutMs)
{
    if (port <= 0 || port > 65535 || host.empty())
        return -1;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0 || !res)
        return -1;
    int fd = -1;
    for (addrinfo *a = res; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            // A socket also turns writable when the connect fails, so SO_ERROR decides.
            r = ::poll(&p, 1, timeoutMs) == 1 ? 0 : -1;
            int err = 0;
            socklen_t len = sizeof err;
            if (r == 0 && (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0))
                r = -1;
        }
        if (r == 0)
            break;
        ::close(fd);
        fd = -1;
    }
    freeaddrinfo(res);
    if (fd < 0)
        return -1;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A server that stops reading is a lost server, not a hang.
    timeval tv{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    // Nagle off: each small frame or header goes out at once instead of waiting to be merged.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Loops over partial sends and retries EINTR; MSG_NOSIGNAL turns a closed peer into a false return
// instead of SIGPIPE.
bool sendAllFd(int fd, const char *data, std::size_t bytes)
{
    while (bytes > 0) {
        const ssize_t n = ::send(fd, data, bytes, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        bytes -= std::size_t(n);
    }
    return true;
}

// Reads one byte per recv so nothing past the header end is taken from the socket. One deadline
// covers the whole read, and whatever arrived before a timeout, a close or the size limit is
// returned, possibly empty.
std::string readHeaders(int fd, std::size_t limit, int timeoutMs)
{
    std::string out;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char c;
    while (out.size() < limit) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) != 1)
            break;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n <= 0)
            break;
        out.push_back(c);
        if (out.size() >= 4 && out.compare(out.size() - 4, 4, "\r\n\r\n") == 0)
            break;
        // SHOUTcast v1 answers its login with one line ("OK2\r\n" then headers, or "invalid password").
        if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0 && out.rfind("HTTP", 0) != 0 &&
            out.rfind("ICY", 0) != 0)
            break;
    }
    return out;
}

// Standard base64 with '=' padding; "ab" packs to 0x616200 and gives "YWI=".
std::string base64(const std::string &text)
{
    static const char *t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        const unsigned v = (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8 | (unsigned char)text[i + 2];
        out += t[v >> 18 & 63];
        out += t[v >> 12 & 63];
        out += t[v >> 6 & 63];
        out += t[v & 63];
    }
    // One or two leftover bytes give two or three characters plus padding to a multiple of four.
    if (i + 1 == text.size()) {
        const unsigned v = (unsigned char)text[i] << 16;
        out += t[v >> 18 & 63];
        out += t[v >> 12 & 63];
        out += "==";
    } else if (i + 2 == text.size()) {
        const unsigned v = (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8;
        out += t[v >> 18 & 63];
        out += t[v >> 12 & 63];
        out += t[v >> 6 & 63];
        out += '=';
    }
    return out;
}

// Keeps letters, digits and - _ . ~; every other byte, including each byte of a UTF-8 character,
// becomes %XX in upper-case hex, so a space is "%20".
std::string urlEncode(const std::string &text)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A zero-timeout poll; POLLRDHUP is Linux's flag for a peer that shut down its side, so a server
// that hung up is seen without reading.
bool socketPeerClosed(int fd)
{
    pollfd p{fd, POLLRDHUP, 0};
    return fd >= 0 && ::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Returns the status code of one HTTP/1.0 GET, or 0 when the connection or send fails or no status
// line arrives; connect, send and header read are each limited to 5 s.
int httpGet(const std::string &host, int port, const std::string &target, const std::string &auth,
            std::string *body)
{
    const int fd = connectTcp(host, port, 5000);
    if (fd < 0)
        return 0;
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    std::string req = "GET " + target + " HTTP/1.0\r\nHost: " + host + ":" + std::to_string(port) +
                      "\r\nUser-Agent: Mozilla/5.0 (Orvanta)\r\n";
    if (!auth.empty())
        req += "Authorization: Basic " + base64(auth) + "\r\n";
    req += "\r\n";
    int status = 0;
    if (sendAllFd(fd, req.data(), req.size())) {
        const std::string head = readHeaders(fd, 8192, 5000);
        const auto sp = head.find(' ');
        if (sp != std::string::npos)
            status = std::atoi(head.c_str() + sp + 1);
        if (body) {
            // HTTP/1.0: the server closes after the body.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            char buf[4096];
            // The body is read until the server closes, 5 s pass or 64 KiB are held.
            while (body->size() < 65536) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
                pollfd p{fd, POLLIN, 0};
                if (left <= 0 || ::poll(&p, 1, int(left)) != 1)
                    break;
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                body->append(buf, std::size_t(n));
            }
        }
    }
    ::close(fd);
    return status;
}

} // namespace sl::detail
