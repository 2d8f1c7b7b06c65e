#pragma once

// The broadcasting tests' world: broadcast settings with outputs, the message sink, a stand-in for the
// player's hidden window (it stops an output whose connection failed and sends the last title again
// after a connection, as the player does) and a programme mixer pulled in real time.

#include "core/settings/basetype_settings.h"
#include "core/util/mz_notice.h"
#include "child_process.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace botest {

class Messages
{
public:
    void Add(const QString &AText);
    QStringList All() const;
    int Count(const QString &APart) const;
    // Milliseconds (steady clock) of each message containing APart.
    std::vector<qint64> Times(const QString &APart) const;
    bool Wait(const QString &APart, int ACount, int AMs) const;

private:
    mutable std::mutex FLock;
    QStringList FTexts;
    std::vector<qint64> FTimes;
};

class PlayerWindow : public QObject
{
public:
    PlayerWindow();
    bool event(QEvent *AEvent) override;
    int Connected = 0;
    int Failed = 0;

private:
    orvanta::TNoticeHandlers FHandlers;
};

class Programme
{
public:
    Programme();
    ~Programme();
    // Adds a file at once; the stream is freed at its end.
    void Play(const QString &AFile);
    const std::uint32_t Mixer;

private:
    void Run();
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

class World
{
public:
    explicit World(const QString &AName);
    ~World();
    TBroadcastOutput *AddOutput(const QString &AServer, const QString &APassword, int AFormat, int ABitrate = 128);
    bool WaitConnected(int ACount, int AMs);

    QString Dir;
    TBroadcastSettings Settings;
    Messages Log;
    PlayerWindow Window;
    std::unique_ptr<Programme> Prog;
};

// A generated tone of ASeconds as WAV, made once per frequency.
QString ToneFile(int AHz, int ASeconds);
// A free TCP port of 127.0.0.1.
int FreePort();
// Steady-clock milliseconds.
qint64 NowMs();
int OpenSockets();
int Threads();

} // namespace botest
