#include "stream_test_server.h"
#include "loopback.h"

#include "audio/stream/http_fetch.h"
#include "sl_test_util.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUrl>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char **environ;

namespace streamtest {

namespace {

bool sendAll(int fd, const char *p, std::size_t n)
{
    while (n > 0) {
        const ssize_t r = send(fd, p, n, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        p += r;
        n -= std::size_t(r);
    }
    return true;
}

bool sendAll(int fd, const std::string &s)
{
    return sendAll(fd, s.data(), s.size());
}

pid_t spawn(const std::vector<std::string> &args, const std::string &logFile)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

int freePort()
{
    return orvanta::test::freeLoopbackPort();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

Route documentRoute(const QByteArray &body, const QByteArray &contentType)
{
    Route r;
    r.body = body;
    r.contentType = contentType;
    return r;
}

Route icyLiveRoute(const std::string &stationName)
{
    Route r;
    r.body = mp3Tone(8);
    r.contentType = "audio/mpeg";
    r.live = true;
    r.byteRate = 16000;
    r.metaint = 8192;
    r.headers = {"icy-name: " + stationName, "icy-br: 128"};
    return r;
}

void killProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// ---- HttpTestServer -------------------------------------------------------------------------------------

HttpTestServer::HttpTestServer() = default;

HttpTestServer::~HttpTestServer()
{
    stop();
}

void HttpTestServer::setRoute(const std::string &path, Route route)
{
    std::lock_guard g(mLock);
    mRoutes[path] = std::move(route);
}

void HttpTestServer::setTitle(const std::string &path, const std::string &title)
{
    std::lock_guard g(mLock);
    mTitles[path] = title;
}

int HttpTestServer::requests(const std::string &path) const
{
    std::lock_guard g(mLock);
    const auto it = mRequests.find(path);
    return it == mRequests.end() ? 0 : it->second;
}

std::string HttpTestServer::lastTarget(const std::string &path) const
{
    std::lock_guard g(mLock);
    const auto it = mTargets.find(path);
    return it == mTargets.end() ? std::string() : it->second;
}

QString HttpTestServer::url(const std::string &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(mPort).arg(QString::fromStdString(path));
}

bool HttpTestServer::start()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(mPort));
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return false;
    }
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    mPort = ntohs(a.sin_port);
    mListenFd = fd;
    mRunning = true;
    mAcceptThread = std::thread([this, fd] { acceptLoop(fd); });
    return true;
}

void HttpTestServer::stop()
{
    if (!mRunning.exchange(false))
        return;
    shutdown(mListenFd, SHUT_RDWR);
    mAcceptThread.join();
    close(mListenFd);
    mListenFd = -1;
    std::vector<std::thread> threads;
    {
        std::lock_guard g(mLock);
        for (int c : mClients)
            shutdown(c, SHUT_RDWR);
        threads.swap(mThreads);
    }
    for (auto &t : threads)
        t.join();
}

void HttpTestServer::acceptLoop(int listenFd)
{
    while (mRunning) {
        const int c = accept(listenFd, nullptr, nullptr);
        if (c < 0)
            return;
        std::lock_guard g(mLock);
        if (!mRunning) {
            close(c);
            return;
        }
        mClients.push_back(c);
        mThreads.emplace_back([this, c] {
            serve(c);
            std::lock_guard g2(mLock);
            std::erase(mClients, c);
            close(c);
        });
    }
}

void HttpTestServer::serve(int fd)
{
    std::string req;
    char buf[4096];
    while (req.find("\r\n\r\n") == std::string::npos && req.size() < 65536) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return;
        req.append(buf, std::size_t(n));
    }
    std::istringstream in(req);
    std::string method, target;
    in >> method >> target;
    const std::string path = target.substr(0, target.find('?'));
    std::string lower = req;
    for (auto &ch : lower)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    const bool icy = lower.find("icy-metadata: 1") != std::string::npos;
    Route r;
    bool found = false;
    {
        std::lock_guard g(mLock);
        ++mRequests[path];
        mTargets[path] = target;
        const auto it = mRoutes.find(path);
        if (it != mRoutes.end()) {
            r = it->second;
            found = true;
        }
    }
    if (!found) {
        sendAll(fd, std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
        return;
    }
    if (r.live) {
        sendLive(fd, path, r, icy);
        return;
    }
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + r.contentType.toStdString() + "\r\nConnection: close\r\n";
    if (r.sendLength)
        head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    for (const auto &h : r.headers)
        head += h + "\r\n";
    head += "\r\n";
    if (sendAll(fd, head) && method != "HEAD")
        sendAll(fd, r.body.constData(), std::size_t(r.body.size()));
}

void HttpTestServer::sendLive(int fd, const std::string &path, const Route &r, bool icy)
{
    const int metaint = icy ? r.metaint : 0;
    std::string head = "HTTP/1.0 200 OK\r\nContent-Type: " + r.contentType.toStdString() + "\r\n";
    for (const auto &h : r.headers)
        head += h + "\r\n";
    if (metaint > 0)
        head += "icy-metaint: " + std::to_string(metaint) + "\r\n";
    head += "\r\n";
    if (!sendAll(fd, head) || r.body.isEmpty())
        return;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::int64_t sent = 0, pos = 0, sinceMeta = 0;
    std::string lastTitle;
    bool firstMeta = true;
    const std::int64_t burst = r.byteRate; // one second at once, as servers do for a quick start
    while (mRunning) {
        const std::int64_t due = burst + std::int64_t(std::chrono::duration<double>(Clock::now() - start).count() * r.byteRate);
        if (sent >= due) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        std::int64_t n = std::min<std::int64_t>(due - sent, 4096);
        n = std::min<std::int64_t>(n, r.body.size() - pos);
        if (metaint > 0)
            n = std::min<std::int64_t>(n, metaint - sinceMeta);
        if (!sendAll(fd, r.body.constData() + pos, std::size_t(n)))
            return;
        sent += n;
        pos = (pos + n) % r.body.size();
        sinceMeta += n;
        if (metaint > 0 && sinceMeta == metaint) {
            sinceMeta = 0;
            std::string title;
            {
                std::lock_guard g(mLock);
                title = mTitles[path];
            }
            std::string meta;
            if (firstMeta || title != lastTitle) {
                meta = "StreamTitle='" + title + "';StreamUrl='http://example.org/';";
                lastTitle = title;
                firstMeta = false;
            }
            const std::size_t blocks = (meta.size() + 15) / 16;
            meta.resize(blocks * 16, '\0');
            const char lenByte = char(blocks);
            if (!sendAll(fd, &lenByte, 1) || !sendAll(fd, meta))
                return;
        }
    }
}

// ---- fixtures -------------------------------------------------------------------------------------------

QByteArray mp3Tone(int seconds)
{
    static std::map<int, QByteArray> cache;
    auto &c = cache[seconds];
    if (c.isEmpty()) {
        const QString dir = orvanta::test::makeScratchDir(QStringLiteral("mp3tone%1").arg(seconds));
        sltest::writeWav(dir + "/t.wav", sltest::sine(seconds * 44100, 2, 44100, 440, 0.3f), 44100, 2);
        if (sltest::encode(dir + "/t.wav", dir + "/t.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}))
            c = readFile(dir + "/t.mp3");
    }
    return c;
}

QByteArray chainedOgg(const std::vector<std::pair<std::string, std::string>> &songs, int seconds)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("chainogg"));
    sltest::writeWav(dir + "/t.wav", sltest::sine(seconds * 44100, 2, 44100, 440, 0.3f), 44100, 2);
    QByteArray out;
    int i = 0;
    for (const auto &[artist, title] : songs) {
        const QString ogg = dir + QStringLiteral("/s%1.ogg").arg(i++);
        QStringList args{"-c:a", "libvorbis", "-q:a", "3"};
        if (!artist.empty())
            args << "-metadata" << QString::fromStdString("artist=" + artist);
        args << "-metadata" << QString::fromStdString("title=" + title);
        if (!sltest::encode(dir + "/t.wav", ogg, args))
            return {};
        out += readFile(ogg);
    }
    return out;
}

// ---- IcecastServer --------------------------------------------------------------------------------------

IcecastServer::~IcecastServer()
{
    stop();
    if (!mDir.empty())
        std::filesystem::remove_all(mDir);
}

void IcecastServer::stopSources()
{
    for (pid_t p : mSources)
        killProcess(p);
    mSources.clear();
}

void IcecastServer::stop()
{
    stopSources();
    // Under runuser the server is runuser's child: killing runuser alone would leave it running.
    if (mPid > 0) {
        std::ifstream children("/proc/" + std::to_string(mPid) + "/task/" + std::to_string(mPid) + "/children");
        pid_t child;
        while (children >> child)
            ::kill(child, SIGKILL);
    }
    killProcess(mPid);
    mPid = -1;
}

std::string IcecastServer::mountUrl(const std::string &mount) const
{
    return "http://127.0.0.1:" + std::to_string(mPort) + mount;
}

bool IcecastServer::start()
{
    if (access("/usr/bin/icecast2", X_OK) != 0) {
        mError = "icecast2 is not installed";
        return false;
    }
    // icecast2 refuses to run as root: it runs as "nobody", which must reach its files.
    if (mDir.empty()) {
        char tmpl[] = "/tmp/orvanta-icecast-XXXXXX";
        if (!mkdtemp(tmpl)) {
            mError = "no temporary folder";
            return false;
        }
        mDir = tmpl;
        mPort = freePort();
    }
    chmod(mDir.c_str(), 0755);
    const std::string logDir = mDir + "/log";
    mkdir(logDir.c_str(), 0777);
    chmod(logDir.c_str(), 0777);
    const std::string cfg = mDir + "/icecast.xml";
    std::ofstream(cfg) << "<icecast><location>test</location><admin>test@localhost</admin>"
                          "<limits><clients>20</clients><sources>4</sources><source-timeout>10</source-timeout>"
                          "<burst-on-connect>1</burst-on-connect></limits>"
                          "<authentication><source-password>srcpass</source-password>"
                          "<relay-password>relpass</relay-password><admin-user>admin</admin-user>"
                          "<admin-password>admpass</admin-password></authentication>"
                          "<hostname>127.0.0.1</hostname>"
                          "<listen-socket><port>" << mPort << "</port><bind-address>127.0.0.1</bind-address>"
                       << (mShoutcastMount.empty() ? std::string() : "<shoutcast-mount>" + mShoutcastMount + "</shoutcast-mount>")
                       << "</listen-socket>"
                          "<fileserve>1</fileserve><paths><basedir>/usr/share/icecast2</basedir>"
                          "<logdir>" << logDir << "</logdir><webroot>/usr/share/icecast2/web</webroot>"
                          "<adminroot>/usr/share/icecast2/admin</adminroot></paths>"
                          "<logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog>"
                          "<loglevel>3</loglevel></logging>"
                          "<security><chroot>0</chroot></security></icecast>\n";
    chmod(cfg.c_str(), 0644);
    const std::vector<std::string> cmd = geteuid() == 0
                                             ? std::vector<std::string>{"runuser", "-u", "nobody", "--", "icecast2", "-c", cfg}
                                             : std::vector<std::string>{"icecast2", "-c", cfg};
    mPid = spawn(cmd, mDir + "/run.log");
    if (mPid <= 0) {
        mError = "icecast2 could not be started";
        return false;
    }
    for (int i = 0; i < 100; ++i) {
        orvanta::THttpFetchOptions o;
        o.ConnectTimeoutMs = 500;
        if (orvanta::HttpFetch(QString::fromStdString(mountUrl("/status-json.xsl")), o).Ok) {
            mPortKept = true;
            return true;
        }
        int st = 0;
        if (waitpid(mPid, &st, WNOHANG) == mPid) {
            mPid = -1;
            std::ifstream log(mDir + "/run.log");
            std::ifstream errors(logDir + "/error.log");
            const std::string errorText(std::istreambuf_iterator<char>(errors), {});
            // Another test's server may have taken the port since it was picked; a restart keeps its port.
            if (!mPortKept && errorText.find("Could not create listener socket") != std::string::npos
                && ++mPortRetries <= 5 && (mPort = freePort()) > 0) {
                std::remove((logDir + "/error.log").c_str());
                return start();
            }
            mError = "icecast2 ended at start: " + std::string(std::istreambuf_iterator<char>(log), {}) + errorText;
            return false;
        }
        QThread::msleep(100);
    }
    mError = "icecast2 does not answer";
    return false;
}

pid_t IcecastServer::startSource(const std::string &mount)
{
    const pid_t p = spawn({"ffmpeg", "-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                           "sine=frequency=440:sample_rate=44100", "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k",
                           "-content_type", "audio/mpeg", "-ice_name", "Relay Test", "-f", "mp3",
                           "icecast://source:srcpass@127.0.0.1:" + std::to_string(mPort) + mount},
                          mDir + "/ffmpeg.log");
    if (p > 0)
        mSources.push_back(p);
    return p;
}

bool IcecastServer::waitMount(const std::string &mount, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        const auto r = orvanta::HttpFetch(QString::fromStdString(mountUrl("/status-json.xsl")), {});
        if (r.Ok && r.Body.contains(QByteArray::fromStdString("\"" + mountUrl(mount) + "\"")))
            return true;
        QThread::msleep(100);
    }
    return false;
}

std::string IcecastServer::errorLog() const
{
    std::ifstream log(mDir + "/log/error.log");
    return std::string(std::istreambuf_iterator<char>(log), {});
}

bool IcecastServer::killSource(const std::string &mount)
{
    const QString url = QStringLiteral("http://admin:admpass@127.0.0.1:%1/admin/killsource?mount=%2")
                            .arg(mPort)
                            .arg(QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(mount))));
    return orvanta::HttpFetch(url, {}).Ok;
}

bool IcecastServer::setTitle(const std::string &mount, const std::string &title)
{
    const QString url = QStringLiteral("http://admin:admpass@127.0.0.1:%1/admin/metadata?mount=%2&mode=updinfo&song=%3")
                            .arg(mPort)
                            .arg(QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(mount))),
                                 QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(title))));
    return orvanta::HttpFetch(url, {}).Ok;
}

} // namespace streamtest
