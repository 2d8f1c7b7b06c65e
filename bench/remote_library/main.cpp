// The remote interface's library reply: action=library over HTTP on a generated library of 100,000 tracks
// (the server and its client in one process, "--work"), beside the sqlite3 program exporting the same
// join as CSV. Both run as whole processes measured with wait4; medians of five alternating rounds after a warm-up. A
// baseline process does everything but the library request, so that the memory the reply costs shows.
// Targets: CPU time ratio <= 2, peak memory growth < 64 MB. Wall times are printed beside them.

#include "../common/bench_process.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "library/db/dm_sqlite.h"
#include "library/db/sqlite_functions.h"
#include "remote/server/ov_remote.h"
#include "remote/server/rs_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr int kTracks = 100000;
constexpr int kRounds = 5;
const QString kLibrary = QStringLiteral("Bench");

// The join the reply is made of (the columns its Track lines carry), as the reference exports it.
std::string joinSql(int ALibraryId)
{
    return "SELECT L.fn, T.track_id, I.title, I.artist, I.album, I.year, I.comment, I.genre, I.length, T.dateadded, "
           "T.bpm, T.rating, T.gender, T.playcount, T.language, T.lastplayed, T.identifier, T.startdate, T.enddate, "
           "T.tagslist, T.cuein, T.cueout FROM library_"
           + std::to_string(ALibraryId)
           + " L LEFT JOIN tracks2 T ON T.track_id = L.track_id LEFT JOIN taginfo I ON I.track_id = L.track_id";
}

// The process's anonymous resident memory in kB (heap and stacks, not mapped files).
long rssAnonKb()
{
    long kb = 0;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "RssAnon: %ld kB", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb;
}

struct TFetched
{
    std::size_t Bytes = 0;
    long PeakAnonKb = 0;
    std::string Head; // the first bytes
    std::string Tail; // the last bytes
};

// GET APath from 127.0.0.1:APort, counting the reply and keeping only its ends (the reference writes to
// /dev/null too).
TFetched fetch(int APort, const std::string &APath)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(APort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    TFetched out;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
        const std::string req = "GET " + APath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (::send(fd, req.data(), req.size(), 0) == ssize_t(req.size())) {
            static char buf[65536];
            ssize_t n;
            int reads = 0;
            while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) {
                if (++reads % 64 == 0)
                    out.PeakAnonKb = std::max(out.PeakAnonKb, rssAnonKb());
                out.Bytes += std::size_t(n);
                if (out.Head.size() < 4096)
                    out.Head.append(buf, std::size_t(std::min<ssize_t>(n, 4096)));
                out.Tail.append(buf, std::size_t(n));
                if (out.Tail.size() > 256)
                    out.Tail.erase(0, out.Tail.size() - 256);
            }
        }
    }
    ::close(fd);
    return out;
}

void isolate(const QString &ABase)
{
    for (const char *var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = ABase + QLatin1String(var);
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv(var, dir.toLocal8Bit().constData(), 1);
    }
}

// The measured process: the track database and the remote server, asked for the library (or, as the
// baseline, for "about") by a client thread. Exit code 0 when the reply was whole.
int work(int argc, char **argv, const QString &ADb, bool ABaseline, bool AShowAnon)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/orvanta-bench-rlib-XXXXXX"));
    const QString base = root.path() + QLatin1Char('/');
    isolate(base);
    QCoreApplication app(argc, argv);
    DataFolder = base + QStringLiteral("data/");
    QDir().mkpath(DataFolder);
    TPlayerIni player;
    player.RemotePassword = QStringLiteral("bench");
    PlayerIni = &player;
    TdmSQLite db;
    db.SetUserDir(DataFolder);
    db.Connect(ADb);
    dmSQLite = &db;
    orvanta::remote::SetRemoteBindOverride(QStringLiteral("127.0.0.1"), 0);
    StartRemoteServer();
    if (!orvanta::remote::RemoteServer())
        return 2;
    const int port = orvanta::remote::RemoteServer()->Port();
    std::atomic<bool> done{false};
    TFetched reply;
    std::thread client([&] {
        reply = fetch(port, ABaseline ? "/?pass=bench&action=about"
                                      : "/?pass=bench&action=library&filename=" + kLibrary.toStdString());
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    client.join();
    StopRemoteServer();
    dmSQLite = nullptr;
    PlayerIni = nullptr;
    const std::string &t = reply.Tail;
    const bool whole = ABaseline ? reply.Head.find("Orvanta") != std::string::npos
                                 : t.size() > 5 && t.compare(t.size() - 5, 5, "0\r\n\r\n") == 0
                                       && t.find("</TracksList>") != std::string::npos && reply.Bytes > 100 * kTracks;
    if (!whole)
        std::fprintf(stderr, "incomplete reply of %zu bytes\n", reply.Bytes);
    if (AShowAnon)
        std::printf("anonymous memory (heap, stacks) while the reply streamed: peak %.1f MB, at the end %.1f MB\n",
                    double(std::max(reply.PeakAnonKb, rssAnonKb())) / 1024.0, double(rssAnonKb()) / 1024.0);
    return whole ? 0 : 1;
}

// The library database beside the program (made once): the schema by the track database module, the rows
// by one transaction of generated rows. The library's id, or -1.
int makeLibrary(const QString &ADb)
{
    int id = -1;
    const bool fresh = !QFileInfo::exists(ADb);
    {
        TdmSQLite db;
        db.SetUserDir(QFileInfo(ADb).path() + QLatin1Char('/'));
        db.Connect(ADb);
        id = db.LibraryGetIdByName(kLibrary);
        if (id != -1 && !fresh)
            return id;
        if (!db.LibraryCreate(kLibrary, id))
            return -1;
    }
    const QString n = QString::number(kTracks);
    const QString rows = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) ").arg(n);
    const QStringList statements = {
        QStringLiteral("INSERT INTO tracks2 (track_id, fn, valid, bpm, rating, gender, language, lastplayed, playcount, "
                       "intro, outro, cuein, cueout, identifier, startdate, enddate, dateadded, tagslist) ")
            + rows
            + QStringLiteral("SELECT x, '/music/Artist ' || (x % 997) || '/Album ' || (x % 89) || '/' || x || "
                             "' - Song & Title.mp3', 1, '120.5', x % 6, x % 3, 'en', '2026-01-02 10:00:00', x % 50, -1, "
                             "-1, 150, 180000 + x, 'Music', '', '', '2025-12-01 08:00:00', 'pop,rock' FROM c"),
        QStringLiteral("INSERT INTO taginfo (track_id, modified_tag, title, artist, album, year, comment, genre, "
                       "modified_len, length) ")
            + rows
            + QStringLiteral("SELECT x, 1.0, 'Song number ' || x || ' <live>', 'Artist ' || (x % 997), 'Album ' || "
                             "(x % 89), '1999', 'recorded \"live\"', 'Pop', 1.0, 180000 + x FROM c"),
        QStringLiteral("INSERT INTO library_%1 (track_id, fn) SELECT track_id, fn FROM tracks2 ORDER BY track_id").arg(id)};
    // The schema's triggers call the module's own SQL functions: this connection gets them too.
    bool filled = false;
    {
        QSqlDatabase fill = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_fill"));
        fill.setDatabaseName(ADb);
        QCollator collator = orvanta::library::MakeNoCaseCollator();
        QString err;
        const QVariant handle = fill.open() ? fill.driver()->handle() : QVariant();
        if (handle.isValid() && orvanta::library::RegisterSqliteExtras(*static_cast<sqlite3 *const *>(handle.data()),
                                                                        &collator, err)
            && fill.transaction()) {
            filled = true;
            for (const QString &sql : statements) {
                QSqlQuery q(fill);
                if (!q.exec(sql)) {
                    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                    filled = false;
                    break;
                }
            }
            filled = filled && fill.commit();
        }
        fill.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));
    if (!filled) {
        QFile::remove(ADb);
        return -1;
    }
    return id;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--work")
        return work(argc, argv, QString::fromLocal8Bit(argv[2]), argc >= 4 && std::string(argv[3]) == "--baseline",
                    argc >= 4 && std::string(argv[3]) == "--show-anon");

    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/orvanta-bench-rlib-XXXXXX"));
    isolate(root.path() + QLatin1Char('/'));
    QCoreApplication app(argc, argv);
    orvanta::bench::printLoad();
    const QString db = QString::fromStdString(orvanta::bench::programFolder()) + QStringLiteral("/remote_library_100k.db");
    const int id = makeLibrary(db);
    if (id < 0) {
        std::fprintf(stderr, "cannot make the library database %s (is sqlite3 installed?)\n", qPrintable(db));
        return 1;
    }
    const std::string self = orvanta::bench::selfPath();
    const std::vector<std::string> ours = {self, "--work", db.toStdString()};
    const std::vector<std::string> baseline = {self, "--work", db.toStdString(), "--baseline"};
    const std::vector<std::string> reference = {"sqlite3", "-csv", "-header", "-cmd", ".output /dev/null", db.toStdString(),
                                                joinSql(id)};
    // Warm-up: the file in the page cache for both.
    if (orvanta::bench::run(ours) != 0 || orvanta::bench::run(reference) != 0) {
        std::fprintf(stderr, "a warm-up run failed\n");
        return 1;
    }
    // Rounds alternate the three, so that a change of the machine's load falls on all of them alike.
    std::vector<orvanta::bench::ProcessCost> runs[3];
    for (int i = 0; i < kRounds; ++i) {
        runs[0].push_back(orvanta::bench::measure(ours));
        runs[1].push_back(orvanta::bench::measure(baseline));
        runs[2].push_back(orvanta::bench::measure(reference));
    }
    orvanta::bench::ProcessCost m[3];
    for (int k = 0; k < 3; ++k) {
        std::vector<double> cpu, mem, wall;
        for (const auto &c : runs[k]) {
            if (c.exitCode != 0) {
                std::fprintf(stderr, "a measured run failed\n");
                return 1;
            }
            cpu.push_back(c.cpu);
            mem.push_back(c.peakMb);
            wall.push_back(c.wall);
        }
        std::sort(cpu.begin(), cpu.end());
        std::sort(mem.begin(), mem.end());
        std::sort(wall.begin(), wall.end());
        m[k] = {0, cpu[cpu.size() / 2], mem[mem.size() / 2], wall[wall.size() / 2]};
    }
    const auto &o = m[0], &b = m[1], &r = m[2];
    const double ratio = r.cpu > 0 ? o.cpu / r.cpu : 0;
    const double growth = o.peakMb - b.peakMb;
    const bool pass = ratio <= 2.0 && growth < 64.0;
    std::printf("action=library, %d tracks: ours %.3f s CPU, peak %.1f MB | baseline (no library) %.3f s, peak %.1f MB | "
                "sqlite3 CSV %.3f s, peak %.1f MB (medians of %d)\n",
                kTracks, o.cpu, o.peakMb, b.cpu, b.peakMb, r.cpu, r.peakMb, kRounds);
    std::printf("time ratio %.2f (<= 2), net of the baseline %.2f; memory growth %.1f MB (< 64) %s\n", ratio,
                r.cpu > 0 ? (o.cpu - b.cpu) / r.cpu : 0, growth, pass ? "PASS" : "MISS");
    std::printf("wall time: ours %.3f s | baseline %.3f s | sqlite3 CSV %.3f s; ratio %.2f, net of the baseline %.2f\n",
                o.wall, b.wall, r.wall, r.wall > 0 ? o.wall / r.wall : 0, r.wall > 0 ? (o.wall - b.wall) / r.wall : 0);
    // Peak resident memory counts the pages of the database file that the module maps (mmap_size).
    orvanta::bench::run({self, "--work", db.toStdString(), "--show-anon"});
    return 0;
}
