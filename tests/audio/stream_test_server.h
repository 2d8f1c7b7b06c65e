#pragma once

// Peers for the network-stream tests, on 127.0.0.1 only and private to one test process:
//  - HttpTestServer: our own small HTTP server with static documents (feeds, episodes, artwork) and live
//    streams sent at a set byte rate, looping their body, with ICY titles every `metaint` bytes. It can be
//    stopped (every connection dropped) and started again on the same port, as a station that goes away.
//  - IcecastServer: a real icecast2 run as an unprivileged user, fed by ffmpeg sources.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace streamtest {

struct Route
{
    QByteArray body;
    QByteArray contentType = "application/octet-stream";
    std::vector<std::string> headers; // extra response headers, "Name: value"
    bool live = false;                // loop the body at byteRate until the client or the server goes
    int byteRate = 32000;
    int metaint = 0;                  // ICY metadata interval (only when the client asks for it)
    bool sendLength = true;           // static documents: Content-Length
};

class HttpTestServer
{
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer &) = delete;
    HttpTestServer &operator=(const HttpTestServer &) = delete;

    void setRoute(const std::string &path, Route route);
    // The StreamTitle sent from now on on the live route `path`.
    void setTitle(const std::string &path, const std::string &title);
    // Binds (the same port again after stop()).
    bool start();
    // Closes the listening socket and every connection.
    void stop();
    int port() const { return mPort; }
    QString url(const std::string &path) const;
    int requests(const std::string &path) const;
    // The request target (path and query) of the last request for `path`.
    std::string lastTarget(const std::string &path) const;

private:
    void acceptLoop(int listenFd);
    void serve(int fd);
    void sendLive(int fd, const std::string &path, const Route &r, bool icy);

    mutable std::mutex mLock;
    std::map<std::string, Route> mRoutes;
    std::map<std::string, std::string> mTitles;
    std::map<std::string, int> mRequests;
    std::map<std::string, std::string> mTargets;
    std::vector<int> mClients;
    std::vector<std::thread> mThreads;
    std::thread mAcceptThread;
    int mListenFd = -1;
    int mPort = 0;
    std::atomic<bool> mRunning{false};
};

// An MP3 (44.1 kHz stereo, 128 kbit/s) of `seconds` of a 440 Hz tone, encoded once per process.
QByteArray mp3Tone(int seconds);
// A chained Ogg Vorbis stream: one logical stream per (artist, title), `seconds` each.
QByteArray chainedOgg(const std::vector<std::pair<std::string, std::string>> &songs, int seconds);

// icecast2 on a free port of 127.0.0.1, run as "nobody" with its files in a scratch folder.
class IcecastServer
{
public:
    ~IcecastServer();
    // False with error() set when it cannot start. Started again after stop(), it keeps its port and files.
    bool start();
    // Before start(): also take SHOUTcast v1 sources for `mount` (on port + 1).
    void setShoutcastMount(const std::string &mount) { mShoutcastMount = mount; }
    void stop();
    int port() const { return mPort; }
    const std::string &error() const { return mError; }
    std::string mountUrl(const std::string &mount) const;
    // Starts ffmpeg sending an endless MP3 tone to `mount` at real-time pace; returns its pid.
    pid_t startSource(const std::string &mount);
    // Ends every source at once, as a dropped encoder connection would.
    void stopSources();
    // Drops the source of a mount through the admin interface, as the server does when it gives up on it.
    bool killSource(const std::string &mount);
    // Sets the ICY title of a mount through the admin interface.
    bool setTitle(const std::string &mount, const std::string &title);
    // True once the mount is listed with a source.
    bool waitMount(const std::string &mount, int timeoutMs);
    // The server's error log (metadata changes are logged there).
    std::string errorLog() const;

private:
    std::string mDir;
    std::string mError;
    std::string mShoutcastMount;
    int mPort = 0;
    int mPortRetries = 0;
    bool mPortKept = false;
    pid_t mPid = -1;
    std::vector<pid_t> mSources;
};

// A static document of AContentType.
Route documentRoute(const QByteArray &body, const QByteArray &contentType);
// A live MP3 tone at 128 kbit/s (sent in real time) with ICY titles every 8192 bytes and the station name.
Route icyLiveRoute(const std::string &stationName);

void killProcess(pid_t pid);

} // namespace streamtest
