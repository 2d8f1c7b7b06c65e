#pragma once

// The remote-control HTTP(S) server, one request per connection, at most MaxConnections at once. One thread
// ("RemoteListen") runs an event loop that accepts, reads and parses plain requests and answers those that
// need no waiting; what may wait (a wrong password's delay, a call to the main thread, a streamed or limit
// answer) and every TLS connection go to a fixed pool of MaxConnections long-lived threads ("RemoteConn N").
// When every place is taken, a new connection takes the place of the one that has been waiting longest for
// its request to arrive; when every connection has its request, it is closed at once, without a reply.

#include "remote/server/rs_dispatch.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::remote {

struct TRemoteServerOptions
{
    QString BindAddress = QStringLiteral("0.0.0.0");
    int Port = 9000; // 0: any free port
    // TLS from these files when CertFile is not empty; RootFile is optional.
    QString CertFile;
    QString KeyFile;
    QString RootFile;
    int MaxConnections = 25;
    std::size_t HeaderLimit = 1 << 20;   // request line and headers; more answers 414
    std::size_t BodyLimit = 16 << 20;    // more answers 413
    std::chrono::milliseconds ReadTimeout{30000};  // the whole request, TLS handshake included
    std::chrono::milliseconds WriteTimeout{60000};
    QStringList HostNames; // names besides its own that requests may give as Host or Origin
};

// Whether a request's Host and Origin headers (either may be empty) name this server: "localhost", the
// address the connection came in on (ALocalAddress) or the machine's own name. Others are refused, so that
// a web page cannot drive the server through the station's browser. AOtherNames are further names the server
// is reached by (a name of the station's router, say).
bool RemoteHostAllowed(std::string_view AHost, std::string_view AOrigin, const std::string &ALocalAddress,
                       const std::vector<std::string> &AOtherNames = {});

class TRemoteServer
{
public:
    explicit TRemoteServer(TRemoteDispatcher &ADispatcher);
    ~TRemoteServer();
    TRemoteServer(const TRemoteServer &) = delete;
    TRemoteServer &operator=(const TRemoteServer &) = delete;

    // Binds and starts listening; raises std::runtime_error with the reason when it cannot (a port in use,
    // an unreadable or unsafe key).
    void Start(const TRemoteServerOptions &AOptions);
    // Closes the listener and ends every connection; connections waiting for the main thread are released.
    void Stop();
    bool Active() const;
    int Port() const;
    bool Tls() const;
    int ActiveConnections() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

} // namespace orvanta::remote
