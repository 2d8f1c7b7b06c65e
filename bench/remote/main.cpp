// Remote-control server benchmark: the server on 127.0.0.1 with a player on ":decode" playing a generated
// playlist of 60 items, loaded by ab (25 concurrent connections, no keep-alive) for action=status and for
// getplaylist2 with cnt=50; then lighttpd serving the very same reply bytes as static files, loaded the same
// way in the same run. Prints requests/s of both, their ratio (target >= 1.0) and ab's 99th percentile
// (target < 20 ms). Medians of three rounds, after one warm-up round each.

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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kItems = 60;
constexpr int kConcurrency = 25;
constexpr int kRequests = 5000;
constexpr int kRounds = 3;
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

AbResult ab(const QString &AUrl, int ARequests)
{
    int rc = -1;
    const QString out = QString::fromLocal8Bit(runSpinning(
        QStringLiteral("ab"),
        {QStringLiteral("-q"), QStringLiteral("-n"), QString::number(ARequests), QStringLiteral("-c"),
         QString::number(kConcurrency), AUrl},
        &rc));
    AbResult r;
    r.Rps = captured(out, QStringLiteral("^Requests per second:\\s+([0-9.]+)"));
    r.P99 = captured(out, QStringLiteral("^\\s+99%\\s+([0-9.]+)"));
    r.Failed = int(captured(out, QStringLiteral("^Failed requests:\\s+([0-9]+)")));
    const double non2xx = captured(out, QStringLiteral("^Non-2xx responses:\\s+([0-9]+)"));
    r.Non2xx = non2xx < 0 ? 0 : int(non2xx);
    r.Ok = rc == 0 && r.Rps > 0 && r.P99 >= 0;
    if (!r.Ok)
        std::fprintf(stderr, "ab failed (exit %d) on %s:\n%s\n", rc, qPrintable(AUrl), qPrintable(out));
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
    bool Ok = true;
};

// Warm-up, then kRounds rounds of ours and the reference alternately; medians.
std::pair<Figures, Figures> compare(const QString &AOurs, const QString &AReference)
{
    ab(AOurs, kRequests / 5);
    ab(AReference, kRequests / 5);
    std::vector<double> rps[2], p99[2];
    Figures f[2];
    for (int i = 0; i < kRounds; ++i) {
        for (int which = 0; which < 2; ++which) {
            const AbResult r = ab(which == 0 ? AOurs : AReference, kRequests);
            if (!r.Ok || r.Non2xx != 0)
                f[which].Ok = false;
            rps[which].push_back(r.Rps);
            p99[which].push_back(r.P99);
        }
    }
    for (int which = 0; which < 2; ++which) {
        f[which].Rps = median(rps[which]);
        f[which].P99 = median(p99[which]);
    }
    return {f[0], f[1]};
}

void report(const char *AName, const Figures &AOurs, const Figures &ARef)
{
    const double ratio = ARef.Rps > 0 ? AOurs.Rps / ARef.Rps : 0;
    const bool pass = AOurs.Ok && ARef.Ok && ratio >= kTargetRatio && AOurs.P99 < 20;
    std::printf("%-22s ours %8.0f req/s p99 %3.0f ms | lighttpd %8.0f req/s p99 %3.0f ms | ratio %.2f (>= %.2f) %s\n",
                AName, AOurs.Rps, AOurs.P99, ARef.Rps, ARef.P99, ratio, kTargetRatio, pass ? "PASS" : "MISS");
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

    const auto [oursStatus, refStatusFig] = compare(ours + QStringLiteral("status"), ref + QStringLiteral("status.xml"));
    const auto [oursList, refList] = compare(ours + QStringLiteral("getplaylist2&cnt=50"), ref + QStringLiteral("playlist.xml"));
    std::printf("ab -c %d -n %d without keep-alive, medians of %d rounds:\n", kConcurrency, kRequests, kRounds);
    report("status", oursStatus, refStatusFig);
    report("getplaylist2 cnt=50", oursList, refList);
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
