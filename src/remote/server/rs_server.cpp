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

#include <list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace orvanta::remote {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

struct TRemoteConn
{
    net::io_context Ioc;
    std::unique_ptr<QThread> Thread;
    std::atomic<bool> Done{false};
    std::atomic<bool> Stopping{false};
    // Set and called on the connection's own thread only (from a handler posted to Ioc).
    std::function<void()> Cancel;
};

namespace {

std::string toStd(const QString &S)
{
    return S.toStdString();
}

// Runs one asynchronous step on the connection's own context; the error of the step, or operation_aborted
// when the server is stopping.
template <typename Start>
beast::error_code runStep(TRemoteConn &AConn, Start &&AStart)
{
    if (AConn.Stopping)
        return net::error::operation_aborted;
    beast::error_code result = net::error::operation_aborted;
    AStart([&result](beast::error_code ec, auto &&...) { result = ec; });
    AConn.Ioc.restart();
    AConn.Ioc.run();
    return result;
}

http::response<http::string_body> makeResponse(const TRemoteReply &AReply)
{
    http::response<http::string_body> res{http::status(unsigned(AReply.Status)), 11};
    res.set("Access-Control-Allow-Origin", "*");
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

} // namespace

struct TRemoteServer::TImpl
{
    explicit TImpl(TRemoteDispatcher &ADispatcher) : Dispatcher(ADispatcher) {}

    TRemoteDispatcher &Dispatcher;
    TRemoteServerOptions Options;
    net::io_context ListenIoc;
    std::optional<tcp::acceptor> Acceptor;
    std::optional<ssl::context> Tls;
    std::thread ListenThread;
    std::mutex ConnLock;
    std::list<std::shared_ptr<TRemoteConn>> Conns;
    std::atomic<int> Active{0};
    std::atomic<bool> Running{false};
    int BoundPort = 0;

    void LoadTls();
    void Accept();
    void Reap();
    void Serve(const std::shared_ptr<TRemoteConn> &AConn, tcp::socket ASocket);
    template <typename Stream>
    void Exchange(TRemoteConn &AConn, Stream &AStream, const QString &AClient);
    template <typename Stream>
    void SendStreamed(TRemoteConn &AConn, Stream &AStream, const TRemoteReply &AReply);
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

void TRemoteServer::TImpl::Reap()
{
    std::list<std::shared_ptr<TRemoteConn>> done;
    {
        std::lock_guard g(ConnLock);
        for (auto it = Conns.begin(); it != Conns.end();) {
            if ((*it)->Done) {
                done.push_back(*it);
                it = Conns.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto &c : done) {
        c->Thread->wait();
        c->Thread.reset(); // its function holds the connection
    }
}

void TRemoteServer::TImpl::Accept()
{
    auto conn = std::make_shared<TRemoteConn>();
    Acceptor->async_accept(conn->Ioc, [this, conn](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !Acceptor->is_open())
            return;
        Reap();
        if (!ec) {
            if (Active.load() >= Options.MaxConnections) {
                beast::error_code ignored;
                socket.close(ignored);
            } else {
                ++Active;
                auto sock = std::make_shared<tcp::socket>(std::move(socket));
                conn->Thread.reset(QThread::create([this, conn, sock] { Serve(conn, std::move(*sock)); }));
                conn->Thread->setObjectName(QStringLiteral("RemoteConn"));
                // Small stacks stay in the C library's cache of freed stacks: with the default 8 MiB, every
                // connection mapped and unmapped its stack, which cost more than serving the request.
                conn->Thread->setStackSize(1u << 20);
                {
                    std::lock_guard g(ConnLock);
                    Conns.push_back(conn);
                }
                conn->Thread->start();
            }
        }
        Accept();
    });
}

void TRemoteServer::TImpl::Serve(const std::shared_ptr<TRemoteConn> &AConn, tcp::socket ASocket)
{
    SetCurrentThreadName(QStringLiteral("RemoteConn"));
    beast::error_code ec;
    const auto endpoint = ASocket.remote_endpoint(ec);
    const QString client = ec ? QString() : QString::fromStdString(endpoint.address().to_string());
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
            AConn->Cancel = [&lowest] { lowest.cancel(); };
            lowest.expires_after(Options.ReadTimeout);
            if (!runStep(*AConn, [&](auto h) { tls.async_handshake(ssl::stream_base::server, h); })) {
                Exchange(*AConn, tls, client);
                lowest.expires_after(std::chrono::seconds(2));
                runStep(*AConn, [&](auto h) { tls.async_shutdown(h); });
            }
            AConn->Cancel = nullptr;
            release();
            lowest.socket().close(ec);
        } else {
            AConn->Cancel = [&tcpStream] { tcpStream.cancel(); };
            Exchange(*AConn, tcpStream, client);
            AConn->Cancel = nullptr;
            release();
            tcpStream.socket().close(ec);
        }
    } catch (const std::exception &) {
        // The connection ends; nothing of it is kept.
        AConn->Cancel = nullptr;
    }
    release();
    AConn->Done = true;
}

template <typename Stream>
void TRemoteServer::TImpl::Exchange(TRemoteConn &AConn, Stream &AStream, const QString &AClient)
{
    beast::tcp_stream &ATcp = beast::get_lowest_layer(AStream);
    beast::flat_buffer buffer;
    http::request_parser<http::string_body> parser;
    parser.header_limit(std::uint32_t(Options.HeaderLimit));
    parser.body_limit(Options.BodyLimit);
    ATcp.expires_after(Options.ReadTimeout);
    beast::error_code ec =
        runStep(AConn, [&](auto h) { http::async_read(AStream, buffer, parser, h); });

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
        if (method != http::verb::get && method != http::verb::head && method != http::verb::post) {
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
void TRemoteServer::TImpl::SendStreamed(TRemoteConn &AConn, Stream &AStream, const TRemoteReply &AReply)
{
    beast::tcp_stream &tcp = beast::get_lowest_layer(AStream);
    bool started = false;
    bool failed = false;
    const auto startBody = [&] {
        started = true;
        http::response<http::empty_body> res{http::status::ok, 11};
        res.set("Access-Control-Allow-Origin", "*");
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
    F->Tls.reset();
    if (!AOptions.CertFile.isEmpty())
        F->LoadTls();
    const auto address = net::ip::make_address(toStd(AOptions.BindAddress));
    tcp::endpoint ep(address, static_cast<unsigned short>(AOptions.Port));
    F->Acceptor.emplace(F->ListenIoc);
    F->Acceptor->open(ep.protocol());
    F->Acceptor->set_option(net::socket_base::reuse_address(true));
    F->Acceptor->bind(ep);
    F->Acceptor->listen(net::socket_base::max_listen_connections);
    F->BoundPort = F->Acceptor->local_endpoint().port();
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
    std::list<std::shared_ptr<TRemoteConn>> conns;
    {
        std::lock_guard g(F->ConnLock);
        conns.swap(F->Conns);
    }
    for (const auto &c : conns) {
        c->Stopping = true;
        // Runs only on the connection's thread while it lives; a shared pointer here would keep the
        // connection alive through its own context.
        TRemoteConn *raw = c.get();
        net::post(c->Ioc, [raw] {
            if (raw->Cancel)
                raw->Cancel();
        });
    }
    for (const auto &c : conns) {
        if (IsMainThread())
            StopThread(c->Thread.get(), -1);
        else
            c->Thread->wait();
        c->Thread.reset();
    }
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
