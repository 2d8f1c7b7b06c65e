// Remote-control server benchmark: the server on 127.0.0.1 with a player on ":decode" playing a generated
// playlist of 60 items, loaded by ab (25 concurrent connections, no keep-alive) for action=status and for
// getplaylist2 with cnt=50; then lighttpd serving the very same reply bytes as static files, loaded the same
// way in the same run. Prints requests/s of both, their ratio (target >= 1.0) and ab's 99th percentile
// (target < 20 ms). Rounds of ours and lighttpd in turn after one warm-up each, each side's share of a round
// in two halves around the other's (ABBA); the verdict is the median of the rounds' own ratios, so that a busy
// moment of a shared machine weighs on one pair, not on one side.
// Equal terms: both servers answer on one thread (our event loop, lighttpd's single process) and close the
// connection after the reply; the load comes from two ab processes at once, so that the client is not what
// sets the pace (each run prints how busy they were); CPU per request of each server is printed beside
// (ours: the server's threads; lighttpd: its process), a figure a loaded machine disturbs far less.

#include "../common/bench_process.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "services/frames/playlist_frame.h"
#include "services/mainwindow/playlist_pages.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/tracklist_unit.h"
#include "remote/server/ov_remote.h"
#include "remote/server/rs_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kItems = 60;
constexpr int kConcurrency = 25;
constexpr int kRequests = 5000;
constexpr int kRounds = 11;
constexpr int kClients = 2; // ab processes at once, the connections shared between them
constexpr double kTargetRatio = 1.0;

// The window's playlist page: the one playlist the player plays.
class BenchFrame : public IPlaylistFrame
{
public:
    TPlaylist *Playlist() const override { return FPlaylist.get(); }
    int FocusedRow() const override { return -1; }
    QVector<int> SelectedRows() const override { return {}; }
    void SelectOnly(int) override {}
    void ScrollIntoView(int) override {}
    void SetCurrentTrack() override {}
    void RunMenuCommand(const QString &) override {}
    void RepaintTree() override {}
    bool SavePlaylist(const QString &) override { return false; }
    int LoadFromPlaylist(const QString &, bool) override { return 0; }
    std::unique_ptr<TPlaylist> FPlaylist = std::make_unique<TPlaylist>();
};

class BenchPages : public IPlaylistPages
{
public:
    explicit BenchPages(IPlaylistFrame *AFrame) : FFrame(AFrame) {}
    int PageCount() const override { return 1; }
    int ActivePage() const override { return 0; }
    void SetActivePage(int) override {}
    IPlaylistFrame *PageFrame(int) const override { return FFrame; }

private:
    IPlaylistFrame *FFrame;
};

// Runs a program while the main thread's event loop turns (the server's actions run there); its stdout.
QByteArray runSpinning(const QString &AProgram, const QStringList &AArgs, int *AExit = nullptr)
{
    QProcess p;
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    p.start(AProgram, AArgs);
    if (p.waitForStarted())
        loop.exec();
    p.waitForFinished(5000);
    if (AExit)
        *AExit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

struct AbResult
{
    bool Ok = false;
    double Rps = 0;
    double P99 = 0;
    int Failed = 0;
    int Non2xx = 0;
};

double captured(const QString &AText, const QString &APattern)
{
    const QRegularExpressionMatch m = QRegularExpression(APattern, QRegularExpression::MultilineOption).match(AText);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

double childrenCpuSeconds()
{
    rusage ru{};
    ::getrusage(RUSAGE_CHILDREN, &ru);
    return orvanta::bench::rusageSeconds(ru);
}

// Seconds on a processor from a /proc schedstat file (its first field, in nanoseconds).
double schedSeconds(const QString &AFile)
{
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(0).toDouble() / 1e9;
}

// CPU seconds of a server so far: this process's remote-server threads, or another process whole.
double serverCpuSeconds(qint64 APid)
{
    if (APid > 0)
        return schedSeconds(QStringLiteral("/proc/%1/schedstat").arg(APid));
    double sum = 0;
    for (const auto &[name, cpu] : orvanta::bench::threadCpuByName())
        if (name.rfind("Remote", 0) == 0)
            sum += cpu;
    return sum;
}

struct RunResult
{
    bool Ok = false;
    double Rps = 0;
    double P99 = 0;
    double ClientBusy = 0;  // the ab processes' CPU over their wall time, per process (1 = a whole core)
    double CpuPerRequest = 0; // the server's CPU seconds per request
};

// ARequests requests from kClients ab processes at once (the connections shared out), while the main thread's
// event loop turns; the requests per second of all together.
RunResult ab(const QString &AUrl, int ARequests, qint64 AServerPid)
{
    std::vector<std::unique_ptr<QProcess>> clients;
    QEventLoop loop;
    int running = 0, started = 0;
    const double cpuBefore = childrenCpuSeconds(), serverBefore = serverCpuSeconds(AServerPid);
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < kClients; ++i) {
        auto p = std::make_unique<QProcess>();
        const int conc = kConcurrency / kClients + (i < kConcurrency % kClients ? 1 : 0);
        QObject::connect(p.get(), &QProcess::finished, &loop, [&] {
            if (--running == 0)
                loop.quit();
        });
        p->start(QStringLiteral("ab"), {QStringLiteral("-q"), QStringLiteral("-n"), QString::number(ARequests / kClients),
                                        QStringLiteral("-c"), QString::number(conc), AUrl});
        if (p->waitForStarted()) {
            ++running;
            ++started;
        }
        clients.push_back(std::move(p));
    }
    if (running > 0)
        loop.exec();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    RunResult r;
    r.Ok = started == kClients;
    for (auto &p : clients) {
        p->waitForFinished(5000);
        const QString out = QString::fromLocal8Bit(p->readAllStandardOutput());
        AbResult a;
        a.Rps = captured(out, QStringLiteral("^Requests per second:\\s+([0-9.]+)"));
        a.P99 = captured(out, QStringLiteral("^\\s+99%\\s+([0-9.]+)"));
        a.Failed = int(captured(out, QStringLiteral("^Failed requests:\\s+([0-9]+)")));
        const double non2xx = captured(out, QStringLiteral("^Non-2xx responses:\\s+([0-9]+)"));
        a.Non2xx = non2xx < 0 ? 0 : int(non2xx);
        a.Ok = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 && a.Rps > 0 && a.P99 >= 0;
        if (!a.Ok || a.Non2xx != 0) {
            std::fprintf(stderr, "ab failed (exit %d) on %s:\n%s\n", p->exitCode(), qPrintable(AUrl), qPrintable(out));
            r.Ok = false;
        }
        r.Rps += a.Rps;
        r.P99 = std::max(r.P99, a.P99);
    }
    r.ClientBusy = (childrenCpuSeconds() - cpuBefore) / (seconds * kClients);
    r.CpuPerRequest = (serverCpuSeconds(AServerPid) - serverBefore) / ARequests;
    return r;
}

double median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

struct Figures
{
    double Rps = 0;
    double P99 = 0;
    double CpuPerRequest = 0;
    bool Ok = true;
};

struct Comparison
{
    Figures Ours, Ref;
    double Ratio = 0;    // median of the rounds' ratios
    double CpuRatio = 0; // median of the rounds' ratios of CPU per request (ours / lighttpd's)
    double ClientBusy = 0;
    std::vector<double> Ratios;
};

// Warm-up, then kRounds rounds of ours and the reference in turn; medians.
Comparison compare(const QString &AOurs, const QString &AReference, qint64 ARefPid)
{
    ab(AOurs, kRequests / 5, 0);
    ab(AReference, kRequests / 5, ARefPid);
    std::vector<double> rps[2], p99[2], cpu[2], busy;
    Comparison c;
    std::vector<double> cpuRatios;
    for (int i = 0; i < kRounds; ++i) {
        // Each side's requests in two halves, ours-lighttpd-lighttpd-ours (mirrored in every other round): a
        // load that grows or fades within the round then weighs on both sides alike, not on the one that
        // happened to run second.
        RunResult half[2][2];
        int taken[2] = {0, 0};
        for (int k = 0; k < 4; ++k) {
            const int first = (k == 0 || k == 3) ? 0 : 1;
            const int side = (i % 2 == 0) ? first : 1 - first;
            half[side][taken[side]++] = ab(side == 0 ? AOurs : AReference, kRequests / 2, side == 0 ? 0 : ARefPid);
        }
        RunResult r[2];
        for (int which = 0; which < 2; ++which) {
            const RunResult &a = half[which][0], &b = half[which][1];
            r[which].Ok = a.Ok && b.Ok;
            // The side's rate over both halves: all its requests over the time they took together.
            r[which].Rps = a.Rps > 0 && b.Rps > 0 ? 2 / (1 / a.Rps + 1 / b.Rps) : 0;
            r[which].P99 = std::max(a.P99, b.P99);
            r[which].ClientBusy = (a.ClientBusy + b.ClientBusy) / 2;
            r[which].CpuPerRequest = (a.CpuPerRequest + b.CpuPerRequest) / 2;
        }
        for (int which = 0; which < 2; ++which) {
            Figures &f = which == 0 ? c.Ours : c.Ref;
            if (!r[which].Ok)
                f.Ok = false;
            rps[which].push_back(r[which].Rps);
            p99[which].push_back(r[which].P99);
            cpu[which].push_back(r[which].CpuPerRequest);
            busy.push_back(r[which].ClientBusy);
        }
        c.Ratios.push_back(r[1].Rps > 0 ? r[0].Rps / r[1].Rps : 0);
        cpuRatios.push_back(r[1].CpuPerRequest > 0 ? r[0].CpuPerRequest / r[1].CpuPerRequest : 0);
    }
    for (int which = 0; which < 2; ++which) {
        Figures &f = which == 0 ? c.Ours : c.Ref;
        f.Rps = median(rps[which]);
        f.P99 = median(p99[which]);
        f.CpuPerRequest = median(cpu[which]);
    }
    c.Ratio = median(c.Ratios);
    c.CpuRatio = median(cpuRatios);
    c.ClientBusy = median(busy);
    return c;
}

void report(const char *AName, const Comparison &C)
{
    const bool pass = C.Ours.Ok && C.Ref.Ok && C.Ratio >= kTargetRatio && C.Ours.P99 < 20;
    std::printf("%-22s ours %8.0f req/s p99 %3.0f ms | lighttpd %8.0f req/s p99 %3.0f ms | ratio %.2f (>= %.2f) %s\n",
                AName, C.Ours.Rps, C.Ours.P99, C.Ref.Rps, C.Ref.P99, C.Ratio, kTargetRatio, pass ? "PASS" : "MISS");
    std::printf("%-22s rounds' ratios", "");
    for (double r : C.Ratios)
        std::printf(" %.2f", r);
    std::printf("; CPU per request ours %.1f us, lighttpd %.1f us (ratio %.2f); ab busy %.0f %%\n",
                C.Ours.CpuPerRequest * 1e6, C.Ref.CpuPerRequest * 1e6, C.CpuRatio, C.ClientBusy * 100);
}

std::unique_ptr<TSystemIni> decodeOnlyIni()
{
    auto ini = std::make_unique<TSystemIni>();
    ini->PadDeviceLists();
    for (int i = 0; i < ini->OutputDevice->Count(); ++i) {
        TOutputDevice *d = ini->OutputDevice->Items(i);
        d->Method = 0;
        d->DeviceID = QString::fromLatin1(kDeviceDecode);
        d->DevType = TSoundDevice::odMixer;
    }
    for (int i = 0; i < ini->Inputs->Count(); ++i) {
        ini->Inputs->Items(i)->Method = -1;
        ini->Inputs->Items(i)->KeepAlive = false;
    }
    return ini;
}

bool writeFile(const QString &APath, const QByteArray &AData)
{
    QFile f(APath);
    return f.open(QIODevice::WriteOnly) && f.write(AData) == AData.size();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/orvanta-bench-remote-XXXXXX"));
    const QString base = root.path() + QLatin1Char('/');
    for (const char *var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = base + QLatin1String(var);
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv(var, dir.toLocal8Bit().constData(), 1);
    }
    QCoreApplication app(argc, argv);
    orvanta::bench::printLoad();

    // The player's world: every output ":decode", a data folder of its own, errors of the event log shown.
    DataFolder = base + QStringLiteral("data/");
    QDir().mkpath(DataFolder + QStringLiteral("Profile"));
    ResumePlaybackIniFileName = DataFolder + QStringLiteral("Profile/resumeplayback.ini");
    ProfileFileName = DataFolder + QStringLiteral("Profile/Default.prf");
    auto system = decodeOnlyIni();
    auto player = std::make_unique<TPlayerIni>();
    auto profile = std::make_unique<TProfileStd>();
    player->ReplayGainType = 0;
    profile->CutSilence = false;
    profile->PlaylistTabs->Add()->TabType = 0;
    SystemIni = system.get();
    PlayerIni = player.get();
    Profile = profile.get();
    orvanta::setEventLogWriter([](const QString &AMsg, TReportType AType, const QString &, const TPlaylistEntry *) {
        if (AType == rtError)
            std::fprintf(stderr, "event log: %s\n", qPrintable(AMsg));
    });

    // Four generated tones of ten minutes, repeated over the playlist.
    const QString music = base + QStringLiteral("music/");
    QDir().mkpath(music);
    QStringList tones;
    for (int i = 0; i < 4; ++i) {
        const QString f = music + QStringLiteral("tone%1.wav").arg(i);
        const int rc = orvanta::bench::run({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                            "sine=f=" + std::to_string(330 + 110 * i) + ":d=600:r=44100", "-ac", "2",
                                            f.toStdString()});
        if (rc != 0) {
            std::fprintf(stderr, "cannot make %s with ffmpeg\n", qPrintable(f));
            return 1;
        }
        tones << f;
    }

    InitTrackListUnit();
    BenchFrame frame;
    BenchPages pages(&frame);
    auto dm = std::make_unique<TdmPlayer>();
    dm->Init();
    PlaybackControl->PageControl = &pages;
    PlaybackControl->InitPage(&frame);
    frame.Playlist()->SetPlayback(MainPlayer);
    PlaybackControl->SetCurPlaylistIdx(0);
    for (int i = 0; i < kItems; ++i) {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = tones.at(i % tones.size());
        it->T.Filename = it->FN;
        it->T.Title = QStringLiteral("Tone %1").arg(i + 1);
        it->TrackTitle = it->T.Title;
        frame.Playlist()->AddItem(std::move(it));
    }

    PlayerIni->RemotePassword = QStringLiteral("bench");
    orvanta::remote::SetRemoteBindOverride(QStringLiteral("127.0.0.1"), 0);
    StartRemoteServer();
    if (!orvanta::remote::RemoteServer()) {
        std::fprintf(stderr, "the remote-control server did not start\n");
        return 1;
    }
    const QString ours = QStringLiteral("http://127.0.0.1:%1/?pass=bench&action=").arg(orvanta::remote::RemoteServer()->Port());
    const auto fetch = [&ours](const QString &AAction) {
        return runSpinning(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("20"), ours + AAction});
    };
    dm->ExecCmd(QStringLiteral("play 1"), -1, coOperator);
    QByteArray info;
    QElapsedTimer waited;
    waited.start();
    while (!(info = fetch(QStringLiteral("playbackinfo"))).contains(" state=\"play\"") && waited.elapsed() < 10000)
        QThread::msleep(50);
    if (!info.contains(" state=\"play\"")) {
        std::fprintf(stderr, "the player does not play:\n%s\n", info.constData());
        return 1;
    }
    const QByteArray status = fetch(QStringLiteral("status"));
    const QByteArray playlist = fetch(QStringLiteral("getplaylist2&cnt=50"));
    const int tracks = int(playlist.count("<TRACK "));
    std::printf("status reply %lld bytes; getplaylist2 cnt=50 reply %lld bytes, %d tracks\n", qint64(status.size()),
                qint64(playlist.size()), tracks);
    if (tracks != 50) {
        std::fprintf(stderr, "getplaylist2 did not give 50 tracks:\n%s\n", playlist.constData());
        return 1;
    }

    // lighttpd with the same bytes and content types, on its own port, from a configuration of its own.
    const QString www = base + QStringLiteral("www/");
    QDir().mkpath(www);
    const int refPort = orvanta::bench::freePort();
    const QString conf = base + QStringLiteral("lighttpd.conf");
    const QByteArray confText = QStringLiteral("server.document-root = \"%1\"\n"
                                               "server.bind = \"127.0.0.1\"\n"
                                               "server.port = %2\n"
                                               "server.errorlog = \"%3lighttpd-error.log\"\n"
                                               "server.modules = (\"mod_setenv\")\n"
                                               "setenv.add-response-header = (\"Access-Control-Allow-Origin\" => \"*\")\n"
                                               "mimetype.assign = (\".xml\" => \"text/xml; charset=UTF-8\")\n")
                                    .arg(www)
                                    .arg(refPort)
                                    .arg(base)
                                    .toUtf8();
    if (refPort <= 0 || !writeFile(www + QStringLiteral("status.xml"), status)
        || !writeFile(www + QStringLiteral("playlist.xml"), playlist) || !writeFile(conf, confText)) {
        std::fprintf(stderr, "cannot prepare lighttpd\n");
        return 1;
    }
    QProcess lighttpd;
    lighttpd.setProcessChannelMode(QProcess::ForwardedChannels);
    lighttpd.start(QStringLiteral("lighttpd"), {QStringLiteral("-D"), QStringLiteral("-f"), conf});
    const QString ref = QStringLiteral("http://127.0.0.1:%1/").arg(refPort);
    waited.restart();
    QByteArray refStatus;
    while ((refStatus = runSpinning(QStringLiteral("curl"), {QStringLiteral("-s"), ref + QStringLiteral("status.xml")})).isEmpty()
           && waited.elapsed() < 10000)
        QThread::msleep(50);
    if (refStatus != status) {
        std::fprintf(stderr, "lighttpd does not serve the reply (see %slighttpd-error.log)\n", qPrintable(base));
        return 1;
    }

    const qint64 refPid = lighttpd.processId();
    const Comparison statusFig = compare(ours + QStringLiteral("status"), ref + QStringLiteral("status.xml"), refPid);
    const Comparison listFig = compare(ours + QStringLiteral("getplaylist2&cnt=50"), ref + QStringLiteral("playlist.xml"), refPid);
    std::printf("%d connections from %d ab processes at once, %d requests, without keep-alive; medians of %d rounds:\n",
                kConcurrency, kClients, kRequests, kRounds);
    report("status", statusFig);
    report("getplaylist2 cnt=50", listFig);
    info = fetch(QStringLiteral("playbackinfo"));
    std::printf("player still playing afterwards: %s\n", info.contains(" state=\"play\"") ? "yes" : "no");
    orvanta::bench::printLoad();

    lighttpd.terminate();
    lighttpd.waitForFinished(5000);
    StopRemoteServer();
    orvanta::remote::SetRemoteBindOverride(QString(), -1);
    dm->Deinit();
    frame.Playlist()->SetPlayback(nullptr);
    dm.reset();
    FinalizeTrackListUnit();
    orvanta::setEventLogWriter(nullptr);
    Profile = nullptr;
    PlayerIni = nullptr;
    SystemIni = nullptr;
    return 0;
}
