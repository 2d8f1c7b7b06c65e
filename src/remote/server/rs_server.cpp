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
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cctype>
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

struct TRemoteServer::TImpl
{
    explicit TImpl(TRemoteDispatcher &ADispatcher) : Dispatcher(ADispatcher) {}

    TRemoteDispatcher &Dispatcher;
    TRemoteServerOptions Options;
    net::io_context ListenIoc;
    std::optional<tcp::acceptor> Acceptor;
    std::optional<ssl::context> Tls;
    std::thread ListenThread;
    std::vector<std::unique_ptr<TRemoteWorker>> Workers;
    // Accepted sockets (descriptors) waiting for a free worker; never more than MaxConnections.
    std::mutex QueueLock;
    std::condition_variable QueueReady;
    std::deque<int> Pending;
    std::atomic<bool> Stopping{false};
    std::atomic<int> Active{0};
    std::atomic<bool> Running{false};
    int BoundPort = 0;
    tcp Protocol = tcp::v4();
    std::vector<std::string> HostNames; // Options.HostNames, as the check takes them

    void LoadTls();
    void Accept();
    bool DropOldestReader();
    void Work(TRemoteWorker &AWorker);
    void Serve(TRemoteWorker &AConn, tcp::socket ASocket);
    template <typename Stream>
    void Exchange(TRemoteWorker &AConn, Stream &AStream, const QString &AClient);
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

void TRemoteServer::TImpl::Accept()
{
    Acceptor->async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !Acceptor->is_open())
            return;
        if (!ec) {
            beast::error_code ignored;
            if (Active.load() >= Options.MaxConnections && !DropOldestReader()) {
                socket.close(ignored);
            } else {
                ++Active;
                const int fd = socket.release(ignored);
                if (fd < 0) {
                    --Active;
                } else {
                    {
                        std::lock_guard g(QueueLock);
                        Pending.push_back(fd);
                    }
                    QueueReady.notify_one();
                }
            }
        }
        Accept();
    });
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
        int fd = -1;
        {
            std::unique_lock lk(QueueLock);
            QueueReady.wait(lk, [this] { return Stopping.load() || !Pending.empty(); });
            if (Stopping)
                return; // Stop closes what is still queued
            fd = Pending.front();
            Pending.pop_front();
        }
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
        Serve(AWorker, std::move(socket));
    }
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
    F->BoundPort = F->Acceptor->local_endpoint().port();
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
    F->ListenIoc.restart();
    F->Accept();
    F->Running = true;
    F->ListenThread = std::thread([this] {
        SetCurrentThreadName(QStringLiteral("RemoteListen"));
        F->ListenIoc.run();
    });
}

void TRemoteServer::Stop()
{
    if (F->ListenThread.joinable()) {
        net::post(F->ListenIoc, [this] {
            beast::error_code ignored;
            F->Acceptor->close(ignored);
        });
        F->ListenThread.join();
    }
    F->Acceptor.reset();
    F->Running = false;
    {
        std::lock_guard g(F->QueueLock);
        F->Stopping = true;
        for (const int fd : F->Pending) {
            ::close(fd);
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
