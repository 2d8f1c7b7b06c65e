#include "https_test_server.h"

#include "test_env.h"
#include "child_process.h"

#include <QProcess>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace httpstest {

namespace {
// Runs the openssl tool with a 30-second limit; on failure its stderr goes into AError so start()
// can report why.
bool RunOpenssl(const QStringList &AArgs, std::string &AError)
{
    const orvanta::test::ChildResult r = orvanta::test::runChild(QStringLiteral("openssl"), AArgs, 30000);
    if (!r.ok()) {
        AError = "openssl failed: " + QString::fromUtf8(r.Err).toStdString();
        return false;
    }
    return true;
}
} // namespace

HttpsTestServer::HttpsTestServer(const std::vector<std::string> &AHosts) : mHosts(AHosts) {}

// Order matters: clearing the flag and shutting the socket down let the poll/accept loop exit,
// join waits for any connection in progress, and only then are the descriptor closed and the
// context freed, so the thread never uses either after release.
HttpsTestServer::~HttpsTestServer()
{
    mRunning = false;
    if (mListenFd >= 0)
        ::shutdown(mListenFd, SHUT_RDWR);
    if (mThread.joinable())
        mThread.join();
    if (mListenFd >= 0)
        ::close(mListenFd);
    if (mCtx)
        SSL_CTX_free(static_cast<SSL_CTX *>(mCtx));
}

QString HttpsTestServer::caFile() const
{
    return QString::fromStdString(mDir + "/ca.pem");
}

bool HttpsTestServer::start()
{
    mDir = orvanta::test::makeScratchDir(QStringLiteral("https")).toStdString();
    const QString d = QString::fromStdString(mDir);
    std::string san = "subjectAltName=IP:127.0.0.1";
    for (const auto &h : mHosts)
        san += ",DNS:" + h;
    std::ofstream(mDir + "/ext.cnf") << san << "\nbasicConstraints=CA:FALSE\n";
    // Three steps in order: a self-signed authority, a server key with a signing request, then the
    // authority signs it using ext.cnf; the first failure stops the chain with mError already set.
    if (!RunOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Orvanta Test CA",
                     "-keyout", d + "/ca.key", "-out", d + "/ca.pem"}, mError)
        || !RunOpenssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=test server", "-keyout", d + "/srv.key",
                        "-out", d + "/srv.csr"}, mError)
        || !RunOpenssl({"x509", "-req", "-in", d + "/srv.csr", "-CA", d + "/ca.pem", "-CAkey", d + "/ca.key",
                        "-CAcreateserial", "-days", "2", "-extfile", d + "/ext.cnf", "-out", d + "/srv.pem"}, mError))
        return false;
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    mCtx = ctx;
    // Clients must speak TLS 1.2 or newer.
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_file(ctx, (mDir + "/srv.pem").c_str(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_use_PrivateKey_file(ctx, (mDir + "/srv.key").c_str(), SSL_FILETYPE_PEM) != 1) {
        mError = "cannot load the server certificate";
        return false;
    }
    mListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(mListenFd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(mListenFd, 16) != 0) {
        mError = "cannot bind";
        return false;
    }
    // The zeroed address asked for port 0, so the kernel picked a free port; getsockname reads it
    // back.
    socklen_t len = sizeof a;
    ::getsockname(mListenFd, reinterpret_cast<sockaddr *>(&a), &len);
    mPort = ntohs(a.sin_port);
    mRunning = true;
    mThread = std::thread([this] {
        while (mRunning) {
            // The 100 ms poll timeout lets the loop check mRunning regularly instead of blocking
            // in accept.
            pollfd p{mListenFd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int fd = ::accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            // Connections are served one after another, so a route delay also holds up every later
            // client.
            serve(fd);
            ::close(fd);
        }
    });
    return true;
}

void HttpsTestServer::setRoute(const std::string &AHost, const std::string &APath, const std::string &ABody, int AStatus,
                               int ADelayMs)
{
    std::lock_guard g(mLock);
    mRoutes[{AHost, APath}] = TRoute{ABody, AStatus, ADelayMs};
}

std::vector<std::string> HttpsTestServer::requests() const
{
    std::lock_guard g(mLock);
    return mRequests;
}

void HttpsTestServer::serve(int AFd)
{
    SSL *ssl = SSL_new(static_cast<SSL_CTX *>(mCtx));
    SSL_set_fd(ssl, AFd);
    if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        return;
    }
    std::string req;
    char buf[4096];
    // Reads until the blank line ending the headers or until 64 KiB; a request body is not read.
    while (req.find("\r\n\r\n") == std::string::npos && req.size() < 65536) {
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0)
            break;
        req.append(buf, std::size_t(n));
    }
    std::istringstream in(req);
    std::string method, target, host;
    in >> method >> target;
    // "Host: a.test:443" gives host "a.test"; without the header the host stays empty and only
    // any-host routes match.
    const auto hp = req.find("\r\nHost: ");
    if (hp != std::string::npos) {
        host = req.substr(hp + 8, req.find("\r\n", hp + 8) - hp - 8);
        host = host.substr(0, host.find(':'));
    }
    // The query is dropped for matching but kept in the logged target.
    const std::string path = target.substr(0, target.find('?'));
    // With no matching route the reply is 404 with an empty body.
    TRoute r{std::string(), 404, 0};
    {
        std::lock_guard g(mLock);
        mRequests.push_back(host + " " + target);
        // An exact host match wins over the empty-host route for the same path.
        auto it = mRoutes.find({host, path});
        if (it == mRoutes.end())
            it = mRoutes.find({std::string(), path});
        if (it != mRoutes.end())
            r = it->second;
    }
    if (r.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
    // Status 0 writes nothing and skips the TLS shutdown, so the client sees the connection drop
    // when the caller closes the socket.
    if (r.status != 0) {
        const std::string reply = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: text/plain\r\nContent-Length: "
                                  + std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body;
        SSL_write(ssl, reply.data(), int(reply.size()));
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
}

} // namespace httpstest
