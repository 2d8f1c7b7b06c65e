/*
 * Runs a loopback HTTP/1.0 server on a background thread that answers each accepted connection
 * with the reply set for its path, or a 404 "not found" text when none is set. The constructor
 * opens the listening socket before starting serve(), and set() and requests() share the reply map
 * and the logged targets with that thread under FLock. The destructor raises FStop, then shuts
 * down and closes the listening socket so the blocked accept fails and serve() returns before the
 * join.
 */
#pragma once

// A small HTTP server on 127.0.0.1 for the scheduler's tests: canned replies by path, each connection
// answered on its own and closed; the request lines are kept.

#include "sl_test_util.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace schedtest {

struct CannedReply
{
    int Status = 200;
    QByteArray ContentType = "application/json";
    QByteArray Body;
};

class CannedHttpServer
{
public:
    CannedHttpServer()
    {
        FFd = sltest::listenLoopback(FPort);
        FThread = std::thread([this] { serve(); });
    }
    ~CannedHttpServer()
    {
        FStop.store(true);
        shutdown(FFd, SHUT_RDWR);
        close(FFd);
        FThread.join();
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(FPort); }
    // APath: the path without the query, as "/data/2.5/weather".
    void set(const std::string &APath, CannedReply AReply)
    {
        std::lock_guard<std::mutex> g(FLock);
        // A later call for the same path replaces the earlier reply; a request already being
        // answered keeps the copy it took under the lock.
        FReplies[APath] = std::move(AReply);
    }
    QStringList requests() const
    {
        std::lock_guard<std::mutex> g(FLock);
        // Returned by value, so the caller gets a snapshot taken under the lock while the thread
        // keeps appending.
        return FRequests;
    }

private:
    static void sendAll(int AFd, const char *AData, std::size_t ASize)
    {
        while (ASize > 0) {
            // MSG_NOSIGNAL keeps a client that already hung up from raising SIGPIPE; a short send
            // resumes where it stopped, and an error or zero return drops the rest.
            const ssize_t n = ::send(AFd, AData, ASize, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            AData += n;
            ASize -= std::size_t(n);
        }
    }
    void serve()
    {
        while (!FStop.load()) {
            const int c = accept(FFd, nullptr, nullptr);
            if (c < 0)
                return;
            const std::string req = sltest::readRequest(c);
            const std::size_t sp1 = req.find(' '), sp2 = req.find(' ', sp1 + 1);
            // The target lies between the first two spaces: "GET /a?q=1 HTTP/1.0" gives "/a?q=1",
            // and a request with no space gives an empty target.
            const std::string target = sp1 == std::string::npos ? std::string() : req.substr(sp1 + 1, sp2 - sp1 - 1);
            const std::string path = target.substr(0, target.find('?'));
            CannedReply r{404, "text/plain", "not found"};
            {
                std::lock_guard<std::mutex> g(FLock);
                // Logged with its query, and even when no reply matches.
                FRequests << QString::fromStdString(target);
                auto it = FReplies.find(path);
                if (it != FReplies.end())
                    r = it->second;
            }
            const std::string head = "HTTP/1.0 " + std::to_string(r.Status) + " X\r\nContent-Type: " +
                                     r.ContentType.toStdString() + "\r\nContent-Length: " +
                                     std::to_string(r.Body.size()) + "\r\nConnection: close\r\n\r\n";
            sendAll(c, head.data(), head.size());
            sendAll(c, r.Body.constData(), std::size_t(r.Body.size()));
            // Sending FIN before closing lets the client read the whole body.
            shutdown(c, SHUT_WR);
            close(c);
        }
    }

    int FFd = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    mutable std::mutex FLock;
    std::map<std::string, CannedReply> FReplies;
    QStringList FRequests;
    std::thread FThread;
};

} // namespace schedtest
