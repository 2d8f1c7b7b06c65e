#pragma once

// A small HTTPS server on 127.0.0.1 with a certificate from a test authority made for the test, answering
// fixed documents per host name and path: a stand-in for outside web services.

#include <QString>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httpstest {

class HttpsTestServer
{
public:
    // AHosts: the names the certificate holds (besides 127.0.0.1).
    explicit HttpsTestServer(const std::vector<std::string> &AHosts);
    ~HttpsTestServer();

    // False with error() set when the certificates cannot be made or the port cannot be bound.
    bool start();
    int port() const { return mPort; }
    const std::string &error() const { return mError; }
    // The authority's certificate, for the client to trust.
    QString caFile() const;
    // A body for (host, path); status 200. An empty host matches any host. AStatus 0: drop the connection.
    void setRoute(const std::string &AHost, const std::string &APath, const std::string &ABody, int AStatus = 200,
                  int ADelayMs = 0);
    // Every request target asked so far, as "host target".
    std::vector<std::string> requests() const;

private:
    void serve(int AFd);

    struct TRoute {
        std::string body;
        int status = 200;
        int delayMs = 0;
    };
    std::vector<std::string> mHosts;
    std::string mDir;
    std::string mError;
    int mPort = 0;
    int mListenFd = -1;
    void *mCtx = nullptr;
    std::atomic<bool> mRunning{false};
    std::thread mThread;
    mutable std::mutex mLock;
    std::map<std::pair<std::string, std::string>, TRoute> mRoutes;
    std::vector<std::string> mRequests;
};

} // namespace httpstest
