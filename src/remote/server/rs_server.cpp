#include "remote/server/rs_server.h"

#include "core/util/mz_utils_thread.h"

#include <QFileInfo>
#include <QThread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cctype>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orvanta::remote {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

// One thread of the pool with its own context, reused for every connection it serves.
struct TRemoteWorker
{
    std::unique_ptr<net::io_context> Ioc = std::make_unique<net::io_context>();
    std::mutex IocLock; // held to replace Ioc and, on other threads, to use it
    std::unique_ptr<QThread> Thread;
    const std::atomic<bool> *Stopping = nullptr;
    // Set and called on the worker's own thread only (from a handler posted to Ioc).
    std::function<void()> Cancel;
    // An exception left the context in the middle of a step: its handlers may refer to what is gone.
    bool Broken = false;
    // While a connection has not yet given a whole request it may be dropped for a new one when every place
    // is taken, the oldest first. Reading and Serial are written on the worker's thread only.
    std::atomic<bool> Reading{false};
    std::atomic<std::int64_t> ReadingSince{0};
    std::atomic<std::uint64_t> Serial{0};
    std::atomic<bool> Dropping{false};
    std::string LocalAddress; // the address the connection came in on
};

namespace {

std::string toStd(const QString &S)
{
    return S.toStdString();
}

// Runs one asynchronous step on the connection's own context; the error of the step, or operation_aborted
// when the server is stopping.
template <typename Start>
beast::error_code runStep(TRemoteWorker &AConn, Start &&AStart)
{
    if (*AConn.Stopping)
        return net::error::operation_aborted;
    beast::error_code result = net::error::operation_aborted;
    AStart([&result](beast::error_code ec, auto &&...) { result = ec; });
    AConn.Ioc->restart();
    AConn.Ioc->run();
    return result;
}

http::response<http::string_body> makeResponse(const TRemoteReply &AReply)
{
    http::response<http::string_body> res{http::status(unsigned(AReply.Status)), 11};
    res.set(http::field::content_type,
            AReply.Kind == rkXml ? "text/xml; charset=UTF-8" : "text/html; charset=UTF-8");
    if (AReply.Kind == rkEmpty && AReply.Status == 200)
        res.body() = "<HTML><BODY><B>200 OK</B></BODY></HTML>";
    else
        res.body().assign(AReply.Body.constData(), std::size_t(AReply.Body.size()));
    res.keep_alive(false);
    res.prepare_payload();
    return res;
}

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The host part of a Host header or an origin's authority, lower case, without port or IPv6 brackets.
std::string hostPart(std::string_view AText)
{
    std::string h(AText);
    for (char &c : h)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (!h.empty() && h.front() == '[') {
        const auto end = h.find(']');
        return end == std::string::npos ? std::string() : h.substr(1, end - 1);
    }
    const auto colon = h.find(':');
    if (colon != std::string::npos && h.find(':', colon + 1) == std::string::npos)
        h.resize(colon);
    while (!h.empty() && h.back() == '.')
        h.pop_back();
    return h;
}

std::string machineName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return hostPart(name);
}

} // namespace

bool RemoteHostAllowed(std::string_view AHost, std::string_view AOrigin, const std::string &ALocalAddress,
                       const std::vector<std::string> &AOtherNames)
{
    const auto own = [&](const std::string &AName) {
        if (AName.empty())
            return false;
        for (const std::string &n : AOtherNames)
            if (AName == hostPart(n))
                return true;
        const std::string local = hostPart(ALocalAddress);
        if (AName == "localhost" || AName == local || "::ffff:" + AName == local)
            return true;
        const std::string machine = machineName();
        return !machine.empty() && (AName == machine || AName.rfind(machine + '.', 0) == 0);
    };
    // A client that is no browser may leave Host out; a browser always sends it.
    if (!AHost.empty() && !own(hostPart(AHost)))
        return false;
    if (AOrigin.empty())
        return true;
    const auto scheme = AOrigin.find("://");
    if (scheme == std::string_view::npos)
        return false; // "null" and the like: a page that hides where it comes from
    return own(hostPart(AOrigin.substr(scheme + 3)));
}

// A plain request whose answer may wait (a wrong password, a command, an upload, an action that calls the
// main thread) or is streamed, with the connection it came on: a worker answers it.
struct TRemoteJob
{
    TRemoteRequest Request;
    std::optional<TRemoteReply> Reply; // already known (a size limit, a streamed answer); else the dispatcher's
    bool Head = false;
    bool Drain = false;
};

// Accepted work for a free worker: a TLS connection (without Job) or a plain request.
struct TRemotePending
{
    int Fd = -1;
    std::optional<TRemoteJob> Job;
};

// A plain connection on the loop thread, from accepting to the last byte of an answer given at once.
struct TLoopConn
{
    enum TState { csFree, csReading, csWriting };
    TState State = csFree;
    int Fd = -1;
    bool Watched = false; // registered with the loop's epoll
    std::uint64_t Order = 0; // the oldest reader is dropped first
    std::chrono::steady_clock::time_point Deadline;
    QString Client;
    beast::flat_buffer Buffer;
    std::optional<http::request_parser<http::string_body>> Parser;
    std::string Head; // the answer's status line and headers, kept for its capacity
    QByteArray Body;
    std::size_t Sent = 0;
};

struct TRemoteServer::TImpl
{
    explicit TImpl(TRemoteDispatcher &ADispatcher) : Dispatcher(ADispatcher) {}

    TRemoteDispatcher &Dispatcher;
    TRemoteServerOptions Options;
    net::io_context ListenIoc; // the acceptor's; never run: the loop accepts
    std::optional<tcp::acceptor> Acceptor;
    std::optional<ssl::context> Tls;
    std::thread ListenThread;
    std::vector<std::unique_ptr<TRemoteWorker>> Workers;
    // Accepted work waiting for a free worker; never more than MaxConnections.
    std::mutex QueueLock;
    std::condition_variable QueueReady;
    std::deque<TRemotePending> Pending;
    // The loop thread's own: its epoll, the descriptor that wakes it to stop, its connections.
    int Epoll = -1;
    int WakeFd = -1;
    std::vector<TLoopConn> Conns;
    std::uint64_t NextOrder = 0;
    std::chrono::steady_clock::time_point Now;
    std::string BoundAddress; // the listener's address unless it listens on every address
    std::atomic<bool> Stopping{false};
    std::atomic<int> Active{0};
    std::atomic<bool> Running{false};
    int BoundPort = 0;
    tcp Protocol = tcp::v4();
    std::vector<std::string> HostNames; // Options.HostNames, as the check takes them

    void LoadTls();
    void Loop();
    void AcceptAll();
    void HandOff(TRemotePending APending);
    void HandOffConn(TLoopConn &C, TRemoteJob AJob);
    bool DropOldestReader();
    bool DropOldestLoopReader();
    void ReadRequest(TLoopConn &C);
    void Answer(TLoopConn &C);
    void StartWrite(TLoopConn &C, const TRemoteReply &AReply, bool AHead);
    void WriteMore(TLoopConn &C);
    void Watch(TLoopConn &C, std::uint32_t AEvents);
    void CloseConn(TLoopConn &C);
    void FreeConn(TLoopConn &C);
    void Expire();
    int NextTimeoutMs() const;
    void CloseLoopFds();
    void Work(TRemoteWorker &AWorker);
    void Serve(TRemoteWorker &AConn, tcp::socket ASocket);
    void ServeJob(TRemoteWorker &AConn, tcp::socket ASocket, TRemoteJob &AJob);
    template <typename Stream>
    void Exchange(TRemoteWorker &AConn, Stream &AStream, const QString &AClient);
    template <typename Stream>
    void Reply(TRemoteWorker &AConn, Stream &AStream, const TRemoteReply &AReply, bool AHead, bool ADrain);
    template <typename Stream>
    void SendStreamed(TRemoteWorker &AConn, Stream &AStream, const TRemoteReply &AReply);
};

void TRemoteServer::TImpl::LoadTls()
{
    struct stat st{};
    const std::string key = toStd(Options.KeyFile);
    if (::stat(key.c_str(), &st) != 0)
        throw std::runtime_error("cannot read the key file " + key);
    if (st.st_mode & S_IROTH)
        throw std::runtime_error("the key file " + key + " can be read by other users; TLS is not started");
    Tls.emplace(ssl::context::tls_server);
    Tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                     ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    SSL_CTX_set_min_proto_version(Tls->native_handle(), TLS1_2_VERSION);
    Tls->use_certificate_chain_file(toStd(Options.CertFile));
    Tls->use_private_key_file(key, ssl::context::pem);
    if (!Options.RootFile.isEmpty() && QFileInfo::exists(Options.RootFile)) {
        BIO *bio = BIO_new_file(toStd(Options.RootFile).c_str(), "r");
        if (!bio)
            throw std::runtime_error("cannot read " + toStd(Options.RootFile));
        while (X509 *cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
            SSL_CTX_add1_chain_cert(Tls->native_handle(), cert);
            X509_free(cert);
        }
        BIO_free(bio);
    }
}

namespace {

constexpr std::uint64_t kListenTag = 0;
constexpr std::uint64_t kWakeTag = 1;
constexpr std::uint64_t kFirstConnTag = 2;
constexpr std::size_t kReadPiece = 16384;
// A read buffer grown past this by a long request is given back when its connection ends.
constexpr std::size_t kKeptBuffer = 65536;

std::string addressText(const sockaddr_storage &AAddress, socklen_t ALength)
{
    tcp::endpoint ep;
    if (ALength == 0 || ALength > ep.capacity())
        return {};
    std::memcpy(ep.data(), &AAddress, ALength);
    ep.resize(ALength);
    beast::error_code ec;
    std::string text = ep.address().to_string(ec);
    return ec ? std::string() : text;
}

template <typename N>
void appendNumber(std::string &AOut, N AValue)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, AValue);
    AOut.append(buf, std::size_t(r.ptr - buf));
}

// The status line and headers the workers' writer gives for the same reply, byte for byte.
void makeHead(std::string &AOut, int AStatus, TRemoteReplyKind AKind, std::size_t ALength)
{
    AOut.assign("HTTP/1.1 ");
    appendNumber(AOut, AStatus);
    AOut += ' ';
    const auto reason = http::obsolete_reason(http::int_to_status(unsigned(AStatus)));
    AOut.append(reason.data(), reason.size());
    AOut += AKind == rkXml ? "\r\nContent-Type: text/xml; charset=UTF-8" : "\r\nContent-Type: text/html; charset=UTF-8";
    AOut += "\r\nConnection: close\r\nContent-Length: ";
    appendNumber(AOut, ALength);
    AOut += "\r\n\r\n";
}

// Answers whose headers differ from the plain form (no body allowed) are left to the workers' writer.
bool plainHeadFits(int AStatus)
{
    return AStatus >= 200 && AStatus <= 999 && AStatus != 204 && AStatus != 304;
}

} // namespace

// The listener, every plain connection until its request is read and every answer given at once run on this
// one thread; only what may wait goes to a worker, so the common request costs no hand-off and no wake-up.
void TRemoteServer::TImpl::Loop()
{
    SetCurrentThreadName(QStringLiteral("RemoteListen"));
    std::array<epoll_event, 64> events{};
    for (;;) {
        const int n = ::epoll_wait(Epoll, events.data(), int(events.size()), NextTimeoutMs());
        Now = std::chrono::steady_clock::now();
        if (n < 0 && errno != EINTR) {
            // Not a state to wait out: the server says it no longer serves instead of staying silent.
            qWarning("Remote interface: waiting for connections failed (%s); it no longer answers",
                     std::strerror(errno));
            Running = false;
            break;
        }
        bool stop = false;
        for (int i = 0; i < n; ++i) {
            const std::uint64_t tag = events[std::size_t(i)].data.u64;
            if (tag == kListenTag) {
                AcceptAll();
            } else if (tag == kWakeTag) {
                stop = true;
            } else {
                TLoopConn &c = Conns[std::size_t(tag - kFirstConnTag)];
                const std::uint32_t ev = events[std::size_t(i)].events;
                if (c.State == TLoopConn::csReading)
                    ReadRequest(c);
                else if (c.State == TLoopConn::csWriting && (ev & (EPOLLOUT | EPOLLERR | EPOLLHUP)))
                    WriteMore(c);
            }
        }
        if (stop)
            break;
        Expire();
    }
    for (TLoopConn &c : Conns)
        if (c.State != TLoopConn::csFree)
            CloseConn(c);
}

void TRemoteServer::TImpl::AcceptAll()
{
    const int listenFd = Acceptor->native_handle();
    for (;;) {
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr *>(&peer), &len,
                                 SOCK_CLOEXEC | (Tls ? 0 : SOCK_NONBLOCK));
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN, or out of descriptors: the rest wait in the backlog
        }
        if (Tls) {
            if (Active.load() >= Options.MaxConnections && !DropOldestReader()) {
                ::close(fd);
                continue;
            }
            ++Active;
            HandOff({fd, std::nullopt});
            continue;
        }
        if (Active.load() >= Options.MaxConnections && !DropOldestLoopReader()) {
            ::close(fd);
            continue;
        }
        TLoopConn *c = nullptr;
        for (TLoopConn &x : Conns)
            if (x.State == TLoopConn::csFree) {
                c = &x;
                break;
            }
        if (!c) {
            ::close(fd);
            continue;
        }
        ++Active;
        c->State = TLoopConn::csReading;
        c->Fd = fd;
        c->Watched = false;
        c->Order = NextOrder++;
        c->Deadline = Now + Options.ReadTimeout;
        c->Client = QString::fromStdString(addressText(peer, len));
        c->Buffer.clear();
        c->Parser.emplace();
        c->Parser->header_limit(std::uint32_t(Options.HeaderLimit));
        c->Parser->body_limit(Options.BodyLimit);
        // A client usually sends its request with the connection: read it before waiting for it.
        ReadRequest(*c);
    }
}

void TRemoteServer::TImpl::HandOff(TRemotePending APending)
{
    {
        std::lock_guard g(QueueLock);
        Pending.push_back(std::move(APending));
    }
    QueueReady.notify_one();
}

// As DropOldestReader, for the loop's connections: the one accepted first among those still reading ends.
bool TRemoteServer::TImpl::DropOldestLoopReader()
{
    TLoopConn *oldest = nullptr;
    for (TLoopConn &c : Conns)
        if (c.State == TLoopConn::csReading && (!oldest || c.Order < oldest->Order))
            oldest = &c;
    if (!oldest)
        return false;
    CloseConn(*oldest);
    return true;
}

void TRemoteServer::TImpl::Watch(TLoopConn &C, std::uint32_t AEvents)
{
    epoll_event ev{};
    ev.events = AEvents;
    ev.data.u64 = kFirstConnTag + std::uint64_t(&C - Conns.data());
    if (::epoll_ctl(Epoll, C.Watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, C.Fd, &ev) != 0) {
        CloseConn(C);
        return;
    }
    C.Watched = true;
}

// The place is given back before the socket closes, so a client that connects again as soon as it has read
// the end of its reply finds it free.
void TRemoteServer::TImpl::CloseConn(TLoopConn &C)
{
    --Active;
    ::close(C.Fd); // leaves the epoll set with it
    FreeConn(C);
}

void TRemoteServer::TImpl::FreeConn(TLoopConn &C)
{
    C.Fd = -1;
    C.State = TLoopConn::csFree;
    C.Watched = false;
    C.Parser.reset();
    C.Body.clear();
    C.Client.clear();
    if (C.Buffer.capacity() > kKeptBuffer)
        C.Buffer = beast::flat_buffer();
    if (C.Head.capacity() > kKeptBuffer)
        C.Head = std::string();
}

// The connection and its request go to a worker, which gives the place back.
void TRemoteServer::TImpl::HandOffConn(TLoopConn &C, TRemoteJob AJob)
{
    if (C.Watched)
        ::epoll_ctl(Epoll, EPOLL_CTL_DEL, C.Fd, nullptr);
    const int fd = C.Fd;
    FreeConn(C);
    HandOff({fd, std::move(AJob)});
}

void TRemoteServer::TImpl::ReadRequest(TLoopConn &C)
{
    beast::error_code ec;
    for (;;) {
        const auto room = C.Buffer.prepare(kReadPiece);
        const ssize_t got = ::recv(C.Fd, room.data(), room.size(), 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!C.Watched)
                    Watch(C, EPOLLIN);
                return;
            }
            CloseConn(C); // reset: nothing to answer
            return;
        }
        if (got == 0) {
            if (C.Parser->got_some())
                C.Parser->put_eof(ec);
            if (ec || !C.Parser->is_done()) {
                CloseConn(C); // gone before its request was whole
                return;
            }
            break;
        }
        C.Buffer.commit(std::size_t(got));
        while (C.Buffer.size() > 0 && !C.Parser->is_done()) {
            const std::size_t used = C.Parser->put(C.Buffer.data(), ec);
            C.Buffer.consume(used);
            if (ec == http::error::need_more) {
                ec = {};
                break;
            }
            if (ec || used == 0)
                break;
        }
        if (ec || C.Parser->is_done())
            break;
    }
    if (ec == http::error::header_limit || ec == http::error::body_limit) {
        TRemoteJob job;
        job.Reply = ec == http::error::header_limit ? TRemoteReply{rkText, 414, "Request-URI Too Long", {}}
                                                    : TRemoteReply{rkText, 413, "Request Entity Too Large", {}};
        job.Drain = true;
        HandOffConn(C, std::move(job));
        return;
    }
    if (ec) {
        CloseConn(C); // not HTTP: nothing to answer
        return;
    }
    Answer(C);
}

void TRemoteServer::TImpl::Answer(TLoopConn &C)
{
    const auto &req = C.Parser->get();
    const auto method = req.method();
    const auto host = req[http::field::host];
    const auto origin = req[http::field::origin];
    if (!host.empty() || !origin.empty()) {
        std::string local = BoundAddress;
        if (local.empty()) {
            sockaddr_storage own{};
            socklen_t len = sizeof own;
            if (::getsockname(C.Fd, reinterpret_cast<sockaddr *>(&own), &len) == 0)
                local = addressText(own, len);
        }
        if (!RemoteHostAllowed(std::string_view(host.data(), host.size()), std::string_view(origin.data(), origin.size()),
                               local, HostNames)) {
            // A web page the station's browser shows must not drive the player through it.
            StartWrite(C, {rkText, 403, "Forbidden", {}}, false);
            return;
        }
    }
    if (method != http::verb::get && method != http::verb::head && method != http::verb::post) {
        StartWrite(C, {rkText, 405, "Method Not Allowed", {}}, false);
        return;
    }
    static const QByteArray kGet = QByteArrayLiteral("GET");
    static const QByteArray kPost = QByteArrayLiteral("POST");
    const bool head = method == http::verb::head;
    TRemoteRequest r;
    r.Method = method == http::verb::post ? kPost : kGet;
    r.Target = QByteArray(req.target().data(), qsizetype(req.target().size()));
    const auto ct = req[http::field::content_type];
    r.ContentType = QByteArray(ct.data(), qsizetype(ct.size()));
    r.Body = QByteArray::fromStdString(req.body());
    r.ClientAddress = C.Client;
    std::optional<TRemoteReply> reply = Dispatcher.HandleAtOnce(r);
    if (reply && !reply->Producer && plainHeadFits(reply->Status)) {
        StartWrite(C, *reply, head);
        return;
    }
    TRemoteJob job;
    job.Request = std::move(r);
    job.Reply = std::move(reply);
    job.Head = head;
    HandOffConn(C, std::move(job));
}

void TRemoteServer::TImpl::StartWrite(TLoopConn &C, const TRemoteReply &AReply, bool AHead)
{
    C.Parser.reset();
    if (AReply.Kind == rkEmpty && AReply.Status == 200)
        C.Body = QByteArrayLiteral("<HTML><BODY><B>200 OK</B></BODY></HTML>");
    else
        C.Body = AReply.Body;
    makeHead(C.Head, AReply.Status, AReply.Kind, std::size_t(C.Body.size()));
    if (AHead)
        C.Body.clear();
    C.Sent = 0;
    C.State = TLoopConn::csWriting;
    C.Deadline = Now + Options.WriteTimeout;
    WriteMore(C);
}

void TRemoteServer::TImpl::WriteMore(TLoopConn &C)
{
    const std::size_t headSize = C.Head.size();
    const std::size_t total = headSize + std::size_t(C.Body.size());
    while (C.Sent < total) {
        iovec parts[2];
        int count = 0;
        if (C.Sent < headSize)
            parts[count++] = {C.Head.data() + C.Sent, headSize - C.Sent};
        const std::size_t bodyFrom = C.Sent > headSize ? C.Sent - headSize : 0;
        if (std::size_t(C.Body.size()) > bodyFrom)
            parts[count++] = {const_cast<char *>(C.Body.constData()) + bodyFrom, std::size_t(C.Body.size()) - bodyFrom};
        msghdr msg{};
        msg.msg_iov = parts;
        msg.msg_iovlen = std::size_t(count);
        // The close right after the last byte sends the FIN; held back with MSG_MORE, the tail of the answer
        // leaves with it in one segment instead of two, which the client's side then handles once.
        const ssize_t sent = ::sendmsg(C.Fd, &msg, MSG_NOSIGNAL | MSG_MORE);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                Watch(C, EPOLLOUT);
                return;
            }
            break;
        }
        C.Sent += std::size_t(sent);
    }
    CloseConn(C);
}

void TRemoteServer::TImpl::CloseLoopFds()
{
    if (Epoll >= 0)
        ::close(Epoll);
    if (WakeFd >= 0)
        ::close(WakeFd);
    Epoll = WakeFd = -1;
}

// Requests not whole within ReadTimeout of connecting, and answers not taken within WriteTimeout, end.
void TRemoteServer::TImpl::Expire()
{
    for (TLoopConn &c : Conns)
        if (c.State != TLoopConn::csFree && Now >= c.Deadline)
            CloseConn(c);
}

int TRemoteServer::TImpl::NextTimeoutMs() const
{
    std::optional<std::chrono::steady_clock::time_point> next;
    for (const TLoopConn &c : Conns)
        if (c.State != TLoopConn::csFree && (!next || c.Deadline < *next))
            next = c.Deadline;
    if (!next)
        return -1;
    // From the time the loop woke: a deadline is at most one turn of the loop late, and the clock is read once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - Now).count();
    return int(std::clamp<std::int64_t>(left, 0, 3600000));
}

// Connections that never finish their request must not keep others out: when every place is taken, the one
// that has been reading longest is dropped and the new one takes its place once it is free.
bool TRemoteServer::TImpl::DropOldestReader()
{
    TRemoteWorker *oldest = nullptr;
    std::int64_t since = 0;
    for (const auto &w : Workers) {
        if (!w->Reading || w->Dropping)
            continue;
        const std::int64_t s = w->ReadingSince.load();
        if (!oldest || s < since) {
            oldest = w.get();
            since = s;
        }
    }
    if (!oldest)
        return false;
    oldest->Dropping = true;
    const std::uint64_t serial = oldest->Serial.load();
    std::lock_guard g(oldest->IocLock);
    net::post(*oldest->Ioc, [oldest, serial] {
        // Runs on the worker's thread: only the connection that was chosen, and only while it still reads.
        if (oldest->Serial == serial && oldest->Reading && oldest->Cancel)
            oldest->Cancel();
    });
    return true;
}

void TRemoteServer::TImpl::Work(TRemoteWorker &AWorker)
{
    SetCurrentThreadName(AWorker.Thread->objectName());
    for (;;) {
        TRemotePending work;
        {
            std::unique_lock lk(QueueLock);
            QueueReady.wait(lk, [this] { return Stopping.load() || !Pending.empty(); });
            if (Stopping)
                return; // Stop closes what is still queued
            work = std::move(Pending.front());
            Pending.pop_front();
        }
        const int fd = work.Fd;
        if (AWorker.Broken) {
            std::lock_guard g(AWorker.IocLock);
            AWorker.Ioc = std::make_unique<net::io_context>();
            AWorker.Broken = false;
        }
        tcp::socket socket(*AWorker.Ioc);
        beast::error_code ec;
        socket.assign(Protocol, fd, ec);
        if (ec) {
            ::close(fd);
            --Active;
            continue;
        }
        if (work.Job)
            ServeJob(AWorker, std::move(socket), *work.Job);
        else
            Serve(AWorker, std::move(socket));
    }
}

void TRemoteServer::TImpl::ServeJob(TRemoteWorker &AConn, tcp::socket ASocket, TRemoteJob &AJob)
{
    beast::tcp_stream stream(std::move(ASocket));
    beast::error_code ec;
    try {
        AConn.Cancel = [&stream] { stream.cancel(); };
        const TRemoteReply reply = AJob.Reply ? *AJob.Reply : Dispatcher.Handle(AJob.Request);
        Reply(AConn, stream, reply, AJob.Head, AJob.Drain);
    } catch (const std::exception &) {
        // The connection ends; nothing of it is kept, not even its context.
        AConn.Broken = true;
    }
    AConn.Cancel = nullptr;
    --Active;
    stream.socket().close(ec);
}

void TRemoteServer::TImpl::Serve(TRemoteWorker &AConn, tcp::socket ASocket)
{
    beast::error_code ec;
    const auto endpoint = ASocket.remote_endpoint(ec);
    const QString client = ec ? QString() : QString::fromStdString(endpoint.address().to_string());
    const auto local = ASocket.local_endpoint(ec);
    AConn.LocalAddress = ec ? std::string() : local.address().to_string();
    ++AConn.Serial;
    AConn.ReadingSince = nowNs();
    AConn.Dropping = false;
    AConn.Reading = true;
    beast::tcp_stream tcpStream(std::move(ASocket));
    // The place is given back before the socket closes, so a client that connects again as soon as it has
    // read the end of its reply finds it free.
    bool released = false;
    const auto release = [this, &released] {
        if (!released) {
            released = true;
            --Active;
        }
    };
    try {
        if (Tls) {
            beast::ssl_stream<beast::tcp_stream> tls(std::move(tcpStream), *Tls);
            auto &lowest = beast::get_lowest_layer(tls);
            AConn.Cancel = [&lowest] { lowest.cancel(); };
            lowest.expires_after(Options.ReadTimeout);
            if (!runStep(AConn, [&](auto h) { tls.async_handshake(ssl::stream_base::server, h); })) {
                Exchange(AConn, tls, client);
                lowest.expires_after(std::chrono::seconds(2));
                runStep(AConn, [&](auto h) { tls.async_shutdown(h); });
            }
            AConn.Cancel = nullptr;
            release();
            lowest.socket().close(ec);
        } else {
            AConn.Cancel = [&tcpStream] { tcpStream.cancel(); };
            Exchange(AConn, tcpStream, client);
            AConn.Cancel = nullptr;
            release();
            tcpStream.socket().close(ec);
        }
    } catch (const std::exception &) {
        // The connection ends; nothing of it is kept, not even its context.
        AConn.Cancel = nullptr;
        AConn.Broken = true;
    }
    AConn.Reading = false;
    release();
}

template <typename Stream>
void TRemoteServer::TImpl::Exchange(TRemoteWorker &AConn, Stream &AStream, const QString &AClient)
{
    beast::tcp_stream &ATcp = beast::get_lowest_layer(AStream);
    beast::flat_buffer buffer;
    http::request_parser<http::string_body> parser;
    parser.header_limit(std::uint32_t(Options.HeaderLimit));
    parser.body_limit(Options.BodyLimit);
    ATcp.expires_after(Options.ReadTimeout);
    beast::error_code ec =
        runStep(AConn, [&](auto h) { http::async_read(AStream, buffer, parser, h); });
    AConn.Reading = false;

    TRemoteReply reply;
    bool head = false;
    bool drain = false;
    if (ec == http::error::header_limit) {
        reply = {rkText, 414, "Request-URI Too Long", {}};
        drain = true;
    } else if (ec == http::error::body_limit) {
        reply = {rkText, 413, "Request Entity Too Large", {}};
        drain = true;
    } else if (ec) {
        return; // timed out, disconnected or not HTTP: nothing to answer
    } else {
        const auto &req = parser.get();
        const auto method = req.method();
        const auto host = req[http::field::host];
        const auto origin = req[http::field::origin];
        if (!RemoteHostAllowed(std::string_view(host.data(), host.size()), std::string_view(origin.data(), origin.size()),
                               AConn.LocalAddress, HostNames)) {
            // A web page the station's browser shows must not drive the player through it.
            reply = {rkText, 403, "Forbidden", {}};
        } else if (method != http::verb::get && method != http::verb::head && method != http::verb::post) {
            reply = {rkText, 405, "Method Not Allowed", {}};
        } else {
            head = method == http::verb::head;
            TRemoteRequest r;
            r.Method = head ? QByteArray("GET") : QByteArray::fromStdString(std::string(req.method_string()));
            r.Target = QByteArray(req.target().data(), qsizetype(req.target().size()));
            const auto ct = req[http::field::content_type];
            r.ContentType = QByteArray(ct.data(), qsizetype(ct.size()));
            r.Body = QByteArray::fromStdString(req.body());
            r.ClientAddress = AClient;
            reply = Dispatcher.Handle(r);
        }
    }
    Reply(AConn, AStream, reply, head, drain);
}

template <typename Stream>
void TRemoteServer::TImpl::Reply(TRemoteWorker &AConn, Stream &AStream, const TRemoteReply &reply, bool head, bool drain)
{
    beast::tcp_stream &ATcp = beast::get_lowest_layer(AStream);
    beast::error_code ec;
    if (reply.Producer && !head && !drain) {
        SendStreamed(AConn, AStream, reply);
        return;
    }
    auto res = makeResponse(reply);
    ATcp.expires_after(Options.WriteTimeout);
    if (head) {
        http::response_serializer<http::string_body> sr{res};
        ec = runStep(AConn, [&](auto h) { http::async_write_header(AStream, sr, h); });
    } else {
        ec = runStep(AConn, [&](auto h) { http::async_write(AStream, res, h); });
    }
    if (drain && !ec) {
        // Reads what the client still sends, so that closing does not reset the connection before it has
        // read the answer.
        beast::error_code ignored;
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>)
            ATcp.socket().shutdown(tcp::socket::shutdown_send, ignored);
        ATcp.expires_after(std::chrono::seconds(2));
        std::array<char, 65536> sink{};
        std::size_t total = 0;
        while (total < (64u << 20)) {
            std::size_t got = 0;
            const auto e = runStep(AConn, [&](auto h) {
                AStream.async_read_some(net::buffer(sink), [h, &got](beast::error_code x, std::size_t n) mutable {
                    got = n;
                    h(x);
                });
            });
            if (e)
                break;
            total += got;
        }
    }
}

template <typename Stream>
void TRemoteServer::TImpl::SendStreamed(TRemoteWorker &AConn, Stream &AStream, const TRemoteReply &AReply)
{
    beast::tcp_stream &tcp = beast::get_lowest_layer(AStream);
    bool started = false;
    bool failed = false;
    const auto startBody = [&] {
        started = true;
        http::response<http::empty_body> res{http::status::ok, 11};
        res.set(http::field::content_type,
                AReply.Kind == rkXml ? "text/xml; charset=UTF-8" : "text/html; charset=UTF-8");
        res.keep_alive(false);
        res.chunked(true);
        http::response_serializer<http::empty_body> sr{res};
        tcp.expires_after(Options.WriteTimeout);
        failed = bool(runStep(AConn, [&](auto h) { http::async_write_header(AStream, sr, h); }));
    };
    const TReplySink sink = [&](const QByteArray &APiece) {
        if (!started)
            startBody();
        if (failed || APiece.isEmpty())
            return !failed;
        tcp.expires_after(Options.WriteTimeout);
        failed = bool(runStep(AConn, [&](auto h) {
            net::async_write(AStream, http::make_chunk(net::const_buffer(APiece.constData(), std::size_t(APiece.size()))), h);
        }));
        return !failed;
    };
    try {
        AReply.Producer(sink);
    } catch (const std::exception &e) {
        if (started)
            return; // the client sees a body without its closing chunk
        auto res = makeResponse(TRemoteReply::Error(QString::fromUtf8(e.what())));
        tcp.expires_after(Options.WriteTimeout);
        runStep(AConn, [&](auto h) { http::async_write(AStream, res, h); });
        return;
    }
    if (!started)
        startBody();
    if (failed)
        return;
    tcp.expires_after(Options.WriteTimeout);
    runStep(AConn, [&](auto h) { net::async_write(AStream, http::make_chunk_last(), h); });
}

TRemoteServer::TRemoteServer(TRemoteDispatcher &ADispatcher) : F(std::make_unique<TImpl>(ADispatcher)) {}

TRemoteServer::~TRemoteServer()
{
    Stop();
}

void TRemoteServer::Start(const TRemoteServerOptions &AOptions)
{
    Stop();
    F->Options = AOptions;
    F->HostNames.clear();
    for (const QString &n : AOptions.HostNames)
        F->HostNames.push_back(n.trimmed().toStdString());
    F->Tls.reset();
    if (!AOptions.CertFile.isEmpty())
        F->LoadTls();
    const auto address = net::ip::make_address(toStd(AOptions.BindAddress));
    tcp::endpoint ep(address, static_cast<unsigned short>(AOptions.Port));
    F->Protocol = ep.protocol();
    F->Acceptor.emplace(F->ListenIoc);
    F->Acceptor->open(ep.protocol());
    F->Acceptor->set_option(net::socket_base::reuse_address(true));
    F->Acceptor->bind(ep);
    F->Acceptor->listen(net::socket_base::max_listen_connections);
    F->Acceptor->non_blocking(true);
    F->BoundPort = F->Acceptor->local_endpoint().port();
    F->BoundAddress = address.is_unspecified() ? std::string() : address.to_string();
    F->Epoll = ::epoll_create1(EPOLL_CLOEXEC);
    F->WakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event listenEv{};
    listenEv.events = EPOLLIN;
    listenEv.data.u64 = kListenTag;
    epoll_event wakeEv{};
    wakeEv.events = EPOLLIN;
    wakeEv.data.u64 = kWakeTag;
    if (F->Epoll < 0 || F->WakeFd < 0 || ::epoll_ctl(F->Epoll, EPOLL_CTL_ADD, F->Acceptor->native_handle(), &listenEv) != 0
        || ::epoll_ctl(F->Epoll, EPOLL_CTL_ADD, F->WakeFd, &wakeEv) != 0) {
        const std::string why = std::strerror(errno);
        F->CloseLoopFds();
        F->Acceptor.reset();
        throw std::runtime_error("cannot wait for connections: " + why);
    }
    F->Conns = std::vector<TLoopConn>(std::size_t(std::max(1, AOptions.MaxConnections)));
    F->Stopping = false;
    for (int i = 0; i < std::max(1, AOptions.MaxConnections); ++i) {
        auto w = std::make_unique<TRemoteWorker>();
        w->Stopping = &F->Stopping;
        TRemoteWorker *raw = w.get();
        w->Thread.reset(QThread::create([this, raw] { F->Work(*raw); }));
        w->Thread->setObjectName(QStringLiteral("RemoteConn %1").arg(i + 1));
        w->Thread->start();
        F->Workers.push_back(std::move(w));
    }
    F->Running = true;
    F->ListenThread = std::thread([this] { F->Loop(); });
}

void TRemoteServer::Stop()
{
    if (F->ListenThread.joinable()) {
        const std::uint64_t one = 1;
        while (::write(F->WakeFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
        F->ListenThread.join();
    }
    F->CloseLoopFds();
    F->Conns.clear();
    F->Acceptor.reset();
    F->Running = false;
    {
        std::lock_guard g(F->QueueLock);
        F->Stopping = true;
        for (const TRemotePending &p : F->Pending) {
            ::close(p.Fd);
            --F->Active;
        }
        F->Pending.clear();
    }
    F->QueueReady.notify_all();
    for (const auto &w : F->Workers) {
        TRemoteWorker *raw = w.get();
        std::lock_guard g(w->IocLock);
        net::post(*w->Ioc, [raw] {
            if (raw->Cancel)
                raw->Cancel();
        });
    }
    // Every worker's calls to the main thread are refused before any is waited for: a worker may wait for
    // another (one copies the playlist for all), so stopping on the main thread never waits for itself.
    std::vector<std::unique_ptr<TRefuseMainThreadCalls>> refused;
    if (IsMainThread())
        for (const auto &w : F->Workers)
            refused.push_back(std::make_unique<TRefuseMainThreadCalls>(w->Thread.get()));
    for (const auto &w : F->Workers)
        w->Thread->wait();
    F->Workers.clear();
}

bool TRemoteServer::Active() const
{
    return F->Running;
}

int TRemoteServer::Port() const
{
    return F->BoundPort;
}

bool TRemoteServer::Tls() const
{
    return F->Tls.has_value();
}

int TRemoteServer::ActiveConnections() const
{
    return F->Active.load();
}

} // namespace orvanta::remote
