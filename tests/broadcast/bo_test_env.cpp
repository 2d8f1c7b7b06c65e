/*
 * Builds the shared fixture for the broadcasting tests. World turns broadcasting on with a scratch
 * folder, sends log lines into Messages, gives PlayerWindow to the broadcasting code as its notice
 * target and hands a Programme mixer over as the source. Programme's thread pulls that mixer in
 * step with the wall clock, so the encoders get audio at real-time pace. World's destructor shuts
 * broadcasting down before it frees the mixer. The free functions make test tones and free ports,
 * and count the process's sockets and threads from /proc.
 */
#include "bo_test_env.h"

#include "broadcast/outputs/bo_connect.h"
#include "broadcast/outputs/bo_encoders.h"
#include "broadcast/outputs/bo_module.h"
#include "broadcast/outputs/bo_titles.h"
#include "platform/soundlib/soundlib.h"
#include "player/core/player_notices.h"
#include "sl_test_util.h"
#include "stream_test_server.h"
#include "test_env.h"
#include "wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace botest {

qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// FTexts and FTimes grow together, so index i of one belongs to index i of the other; Times relies
// on this.
void Messages::Add(const QString &AText)
{
    std::lock_guard<std::mutex> g(FLock);
    FTexts << AText;
    FTimes.push_back(NowMs());
}

QStringList Messages::All() const
{
    std::lock_guard<std::mutex> g(FLock);
    return FTexts;
}

// Counts the messages that contain APart as a case-sensitive substring.
int Messages::Count(const QString &APart) const
{
    std::lock_guard<std::mutex> g(FLock);
    return int(FTexts.filter(APart).size());
}

std::vector<qint64> Messages::Times(const QString &APart) const
{
    std::lock_guard<std::mutex> g(FLock);
    std::vector<qint64> out;
    for (int i = 0; i < FTexts.size(); ++i) {
        if (FTexts.at(i).contains(APart))
            out.push_back(FTimes[std::size_t(i)]);
    }
    return out;
}

// Polls Count until it reaches ACount or AMs has passed, and returns whether the count was
// reached.
bool Messages::Wait(const QString &APart, int ACount, int AMs) const
{
    return orvanta::test::settleUntil([&] { return Count(APart) >= ACount; }, AMs);
}

PlayerWindow::PlayerWindow()
{
    // A failed connection stops its encoder. A successful one sends the last cast title again, so
    // the new connection gets the current title.
    FHandlers.On<orvanta::player::TOutputConnected>([this](const orvanta::player::TOutputConnected &n) {
        if (n.Failed) {
            ++Failed;
            StopEncoder(n.Output);
        } else {
            ++Connected;
            ResendLastCastTitle();
        }
    });
}

bool PlayerWindow::event(QEvent *AEvent)
{
    // Notices that FHandlers dispatches end here; any other event goes on to QObject.
    return FHandlers.Dispatch(AEvent) || QObject::event(AEvent);
}

// Mixer is declared before FStop and FThread, so it already exists when the thread starts pulling
// from it.
Programme::Programme()
    : Mixer(sl::mixerCreate(44100, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop)),
      FThread([this] { Run(); })
{
}

Programme::~Programme()
{
    FStop = true;
    // The thread is joined before the mixer is freed, so Run never pulls from a freed handle.
    FThread.join();
    sl::channelFree(Mixer);
}

void Programme::Play(const QString &AFile)
{
    const sl::Handle s = sl::streamCreateFile(AFile.toStdString(), 0, 0, sl::StreamFlag::Decode | sl::StreamFlag::Float);
    sl::SourceOptions o;
    o.flags = sl::SourceFlag::AutoFree;
    sl::mixerAddChannel(Mixer, s, o);
}

void Programme::Run()
{
    // Each pull takes 441 stereo frames, which is 10 ms at 44100 Hz.
    std::vector<float> buf(441 * 2);
    const auto start = std::chrono::steady_clock::now();
    std::int64_t frames = 0;
    while (!FStop) {
        // Pulls as many 441-frame blocks as the elapsed time allows. After 0.1 s, due is 4410,
        // which gives ten blocks; a late wake-up catches up in one pass.
        const auto due = std::int64_t(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 44100);
        while (frames + 441 <= due && !FStop) {
            sl::channelGetData(Mixer, buf.data(), std::uint32_t(buf.size() * sizeof(float)));
            frames += 441;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

World::World(const QString &AName)
{
    Dir = orvanta::test::makeScratchDir(AName) + QStringLiteral("/");
    Settings.bEnableBroadcast = true;
    Settings.sStreamTitle = QStringLiteral("Orvanta Test Station");
    InitBroadcasting(&Settings, [this](const QString &T) { Log.Add(T); }, Dir, Dir, [] { return false; }, &Window);
    Prog = std::make_unique<Programme>();
    // Hands the programme mixer to the broadcasting code as the audio it encodes.
    SetBroadcastSourceDSP(Prog->Mixer, 0);
}

World::~World()
{
    // Broadcasting and title updates stop before Prog is reset, so the mixer they were given
    // outlives them.
    DoneBroadcasting();
    DoneTitleUpdates();
    Prog.reset();
    // Queued reconnect timers and self-freeing threads end before the next test.
    orvanta::test::settleUntil([] { return false; }, 300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TBroadcastOutput *World::AddOutput(const QString &AServer, const QString &APassword, int AFormat, int ABitrate)
{
    TBroadcastOutput *o = Settings.BOutputs->Add();
    o->bEnabled = true;
    o->sServer = AServer;
    o->sPassword = APassword;
    o->iFormat = AFormat;
    o->iBitrate = ABitrate;
    o->ReconnectMS = 2000;
    return o;
}

bool World::WaitConnected(int ACount, int AMs)
{
    return orvanta::test::settleUntil([&] { return Window.Connected >= ACount; }, AMs);
}

QString ToneFile(int AHz, int ASeconds)
{
    // The scratch folder is named after frequency and length, so the WAV is written once and
    // reused by later calls with the same arguments.
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("tone%1_%2").arg(AHz).arg(ASeconds));
    const QString path = dir + QStringLiteral("/t.wav");
    if (!QFile::exists(path)) {
        // A tone with a little noise: encoders give a pure tone too few bytes for a listener to start soon.
        std::vector<float> s = sltest::sine(ASeconds * 44100, 2, 44100, AHz, 0.3f);
        // A fixed seed makes the noise, and so the file, identical on each run. Each sample moves
        // by at most 0.05: (seed >> 8) / 2^24 lies in [0, 1), minus 0.5 and times 0.1 that gives
        // [-0.05, 0.05).
        std::uint32_t seed = 12345;
        for (float &v : s) {
            seed = seed * 1664525u + 1013904223u;
            v += (float(seed >> 8) / float(1u << 24) - 0.5f) * 0.1f;
        }
        sltest::writeWav(path, s, 44100, 2);
    }
    return path;
}

int FreePort()
{
    int port = 0;
    // Binding a loopback listener lets the system pick the port, which is released again for the
    // caller.
    const int fd = sltest::listenLoopback(port);
    ::close(fd);
    return port;
}

int OpenSockets()
{
    int n = 0;
    // Counts the /proc/self/fd entries whose link target starts with socket:; entries that cannot
    // be read are skipped.
    for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(fd.path(), ec);
        if (!ec && target.string().rfind("socket:", 0) == 0)
            ++n;
    }
    return n;
}

int Threads()
{
    int n = 0;
    // Each entry of /proc/self/task is one thread of this process.
    for ([[maybe_unused]] const auto &t : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

} // namespace botest
