// The library builder with loudness and tempo analysis over 200 generated three-minute MP3 files, one file
// after another, against ffmpeg measuring the loudness of the same files (one process per file, one after
// another). Both are whole processes measured with wait4; the folder search loader's walk of 10,000 files
// is timed after them.
//
//   orvanta_bench_makelibrary [--work <folder> <data folder>] [--walk <folder> <data folder>]

#include "../common/bench_process.h"

#include "library/build/library_builders.h"
#include "library/db/dm_sqlite.h"
#include "library/db/duration_hooks.h"
#include "library/info/tagger.h"
#include "library/library_storage.h"
#include "library/search/ov_search_loader.h"

#include "core/settings/com_datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kFiles = 200;
constexpr int kSeconds = 180;
// The walk tree holds kWalkFolders x kWalkPerFolder = 10,000 links, and walk() fails unless each
// pass finds exactly that many.
constexpr int kWalkFolders = 100;
constexpr int kWalkPerFolder = 100;

// Points DataFolder at AData with a trailing slash, reads tags in this process instead of through
// the helper, creates the tag loader, and opens SQLite track storage at AData/tracks.db; both
// child modes call it right after emptying AData.
void openLibrary(const QString &AData)
{
    DataFolder = AData + QLatin1Char('/');
    orvanta::library::SetUseTagReadHelper(false);
    orvanta::library::InitTagLibLoader();
    TDatabaseParams p;
    p.DBPath = AData + QStringLiteral("/tracks.db");
    p.UsrDir = AData + QLatin1Char('/');
    InitAdditionalInfoStorage(aiSQLite, p);
    orvanta::library::InstallDurationCacheHooks();
}

// The child: one "makelibrary" run over AFolder with a fresh database.
int work(const QString &AFolder, const QString &AData)
{
    // kFiles is both the number of generated MP3s and the track count the child's library must
    // hold for work() to return 0; the per-file figures in main divide by it.
    QDir(AData).removeRecursively();
    QDir().mkpath(AData);
    openLibrary(AData);
    // The command creates the library "Bench" over AFolder with loudness normalization to -14 and
    // tempo analysis; the builders keep running after this call returns, so the loop below waits
    // for them.
    ProcessMakeLibraryCommand(QStringLiteral("<normalize:-14|bpm>Bench|%1").arg(AFolder));
    // Events are processed for up to 50 ms per pass, with a 10 ms sleep between passes, until
    // RunningLibraryBuilders() reports none left.
    while (RunningLibraryBuilders() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    QList<TLibraryTrack> tracks;
    dmSQLite->LibrarySelect(dmSQLite->LibraryGetIdByName(QStringLiteral("Bench")), tracks);
    // Code 2 means the build finished but the library holds other than kFiles tracks; the parent
    // treats any nonzero code as a failed run.
    return tracks.size() == kFiles ? 0 : 2;
}

// Folder search over kWalkFolders x kWalkPerFolder links to one short MP3: a cold walk and a cached one.
int walk(const QString &AFolder, const QString &AData)
{
    QDir(AData).removeRecursively();
    QDir().mkpath(AData);
    openLibrary(AData);
    QObject page;
    // Each pass uses a new loader over the same folder and storage; the second runs in the same
    // process after the first, so whatever the first pass stored is there for it.
    for (const char *kind : {"cold", "cached"}) {
        TSearchLoadFolderThrd loader(&page, AFolder);
        QElapsedTimer t;
        t.start();
        loader.start();
        // The main thread keeps processing events, waking at least every 20 ms, until the loader
        // thread finishes.
        while (!loader.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const double s = double(t.nsecsElapsed()) / 1e9;
        // Example: 10,000 files found in 2.5 s prints 4000 files/s.
        std::printf("  folder search, %s: %d files in %.2f s, %.0f files/s\n", kind, loader.Found(), s, loader.Found() / s);
        // A wrong count in the cold pass ends the child with code 2 before the cached pass runs.
        if (loader.Found() != kWalkFolders * kWalkPerFolder)
            return 2;
    }
    return 0;
}

// Builds ADir/walk/tree with folders d0..d99, each holding f0.mp3..f99.mp3 as hard links to one
// 1-second tone; it returns the tree path, or an empty string if a link cannot be made.
std::string makeWalkTree(const std::string &ADir)
{
    const std::string top = ADir + "/walk";
    mkdir(top.c_str(), 0755);
    const std::string seed = top + "/seed.mp3";
    struct stat st {};
    // The seed is encoded only when it does not exist yet, so later runs reuse it.
    if (stat(seed.c_str(), &st) != 0)
        orvanta::bench::run({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                             "sine=f=440:d=1", "-metadata", "title=Walk", seed});
    // The seed lies outside the walked folder.
    const std::string tree = top + "/tree";
    mkdir(tree.c_str(), 0755);
    for (int d = 0; d < kWalkFolders; ++d) {
        const std::string folder = tree + "/d" + std::to_string(d);
        mkdir(folder.c_str(), 0755);
        for (int f = 0; f < kWalkPerFolder; ++f) {
            const std::string fn = folder + "/f" + std::to_string(f) + ".mp3";
            // Links that already exist are kept, so a second run reuses the tree; any failed link
            // abandons the whole tree.
            if (stat(fn.c_str(), &st) != 0 && link(seed.c_str(), fn.c_str()) != 0)
                return {};
        }
    }
    return tree;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Each child mode needs exactly two folder arguments; the parent starts these modes through
    // selfPath().
    if (argc == 4 && std::string(argv[1]) == "--work")
        return work(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && std::string(argv[1]) == "--walk")
        return walk(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    const std::string dir = orvanta::bench::programFolder() + "/makelibrary-data";
    mkdir(dir.c_str(), 0755);
    const std::vector<std::string> files = orvanta::bench::makeToneMp3s(dir + "/tracks", kFiles, kSeconds);
    orvanta::bench::printLoad();

    using clock = std::chrono::steady_clock;
    // Wall time is taken around the child as well, because the files/s figure needs elapsed time
    // rather than CPU time.
    auto t0 = clock::now();
    const orvanta::bench::ProcessCost ours =
        orvanta::bench::measure({orvanta::bench::selfPath(), "--work", dir + "/tracks", dir + "/db"});
    const double oursWall = std::chrono::duration<double>(clock::now() - t0).count();
    if (ours.exitCode != 0) {
        std::fprintf(stderr, "the builder run failed (%d)\n", ours.exitCode);
        return 1;
    }
    t0 = clock::now();
    // ffmpeg runs once per file, and ffCpu sums the CPU seconds of all 200 processes, so the ratio
    // weighs one builder process against the 200 ffmpeg processes together.
    double ffCpu = 0;
    for (const std::string &f : files) {
        double cpu = 0;
        if (orvanta::bench::run({"ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-loglevel", "error", "-i", f, "-af",
                                 "ebur128", "-f", "null", "-"},
                                &cpu)
            != 0) {
            std::fprintf(stderr, "ffmpeg failed on %s\n", f.c_str());
            return 1;
        }
        ffCpu += cpu;
    }
    const double ffWall = std::chrono::duration<double>(clock::now() - t0).count();
    // Example: 90 CPU-s for the builder against 80 for ffmpeg gives 1.125, within the 1.3 target;
    // the verdict is printed only and does not change the exit code.
    const double ratio = ours.cpu / ffCpu;
    std::printf("makelibrary <normalize:-14|bpm>, %d MP3 files of %d s\n", kFiles, kSeconds);
    std::printf("  builder  %7.3f CPU-s per file, %6.2f files/s, peak %.0f MB\n", ours.cpu / kFiles, kFiles / oursWall, ours.peakMb);
    std::printf("  ffmpeg   %7.3f CPU-s per file, %6.2f files/s (-af ebur128)\n", ffCpu / kFiles, kFiles / ffWall);
    std::printf("  CPU builder / ffmpeg %.2f (target <= 1.3): %s\n", ratio, ratio <= 1.3 ? "met" : "NOT met");

    // An empty path means a link failed; the walk is skipped and the program exits 1.
    const std::string tree = makeWalkTree(dir);
    if (tree.empty())
        return 1;
    const orvanta::bench::ProcessCost walkCost = orvanta::bench::measure({orvanta::bench::selfPath(), "--walk", tree, dir + "/walkdb"});
    std::printf("  folder search process: %.2f CPU-s\n", walkCost.cpu);
    // The exit code depends only on whether the child runs and the ffmpeg runs succeeded, not on
    // the measured figures.
    return walkCost.exitCode == 0 ? 0 : 1;
}
