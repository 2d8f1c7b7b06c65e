// ReadTrackInfo over 2,000 generated MP3 files with a cold tag cache (a new track database each run), in
// this process and through the tag helper, beside python3-mutagen reading the same tags in one process.
// The files are read as a library scan reads them (ReadTrackInfoMany, with the stored parameters), and for
// comparison one ReadTrackInfo call per file. The search tables' catch-up after the reads (what the next
// search or a quiet moment does) is timed on its own. Each run reads one other file first, untimed: the
// program starts its helper with the loader at start-up, not when a scan begins.
//
//   orvanta_bench_trackinfo

#include "../common/bench_process.h"
#include "library/db/dm_sqlite.h"
#include "library/info/tag_manager.h"
#include "library/info/tagger.h"
#include "library/library_storage.h"
#include "platform/taglib/taglib_bridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int FileCount = 2000;

bool generate(const QString &ADir, QStringList &AFiles)
{
    const QString seed = ADir + QStringLiteral("/seed.mp3");
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                        QStringLiteral("sine=frequency=441:duration=1"), seed});
    if (!ff.waitForFinished(60000) || ff.exitCode() != 0)
        return false;
    for (int i = 0; i < FileCount; ++i) {
        const QString fn = ADir + QStringLiteral("/track%1.mp3").arg(i, 4, 10, QLatin1Char('0'));
        if (!QFile::copy(seed, fn)
            || orvanta::taglib::WriteTag(fn, QStringLiteral("Artist %1").arg(i % 97), QStringLiteral("Album %1").arg(i % 31),
                                         QStringLiteral("Title %1").arg(i), QStringLiteral("Pop"), QString(), 1990 + i % 30)
                   != 0)
            return false;
        AFiles << fn;
    }
    return true;
}

struct TRun
{
    double Reads = -1; // seconds for all files
    double Fold = -1;  // seconds to bring the search tables up to date afterwards
};

// One read of every file with a new, empty database, on a worker thread as a library scan reads; Reads stays
// -1 on a failed read.
TRun readAll(const QString &ADir, const QString &ADbName, bool AHelper, bool AMany, const QStringList &AFiles,
             const QString &AWarmFile)
{
    TDatabaseParams p;
    p.DBPath = ADir + QLatin1Char('/') + ADbName;
    p.UsrDir = ADir + QLatin1Char('/');
    InitAdditionalInfoStorage(aiSQLite, p);
    orvanta::library::SetUseTagReadHelper(AHelper);
    orvanta::library::InitTagLibLoader();
    {
        // One read of a file outside the set before the clock starts, on both sides alike: the program makes
        // its loader (and starts the helper) at start-up, so a scan never waits for the helper to start.
        orvanta::taglib::TTagLibTags t;
        QMutexLocker lock(&orvanta::library::TagLibLock());
        orvanta::library::GetTagLibLoader().ReadTag(AWarmFile, false, t);
    }
    TRun run;
    QList<TPlaylistEntry> entries(AFiles.size());
    QList<int> results(AFiles.size());
    QElapsedTimer t;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        t.start();
        if (AMany) {
            orvanta::library::ReadTrackInfoMany(AFiles, entries, results, orvanta::library::rfAddInfo);
        } else {
            for (qsizetype i = 0; i < AFiles.size(); ++i)
                results[i] = orvanta::library::ReadTrackInfo(AFiles[i], entries[i], orvanta::library::rfAddInfo);
        }
    }));
    worker->start();
    worker->wait();
    const double reads = static_cast<double>(t.nsecsElapsed()) / 1e9;
    t.restart();
    if (!dmSQLite->UpdateSearchIndex())
        return run;
    run.Fold = static_cast<double>(t.nsecsElapsed()) / 1e9;
    for (qsizetype i = 0; i < AFiles.size(); ++i)
        if (!(results[i] & trTag) || entries[i].Title.isEmpty() || entries[i].TrackId < 0)
            return run;
    run.Reads = reads;
    return run;
}

double mutagenSeconds(const QStringList &AFiles)
{
    QProcess py;
    py.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
             {QStringLiteral("-c"), QStringLiteral("import sys, time, mutagen\n"
                                                   "files = sys.stdin.read().split('\\n')\n"
                                                   "t = time.perf_counter()\n"
                                                   "n = sum(1 for f in files if f and str(mutagen.File(f, easy=True).get('title', [''])[0]))\n"
                                                   "print(time.perf_counter() - t, n)")});
    py.write(AFiles.join(QLatin1Char('\n')).toUtf8());
    py.closeWriteChannel();
    if (!py.waitForFinished(300000) || py.exitCode() != 0) {
        std::fprintf(stderr, "mutagen: %s\n", py.readAllStandardError().constData());
        return -1;
    }
    const QList<QByteArray> out = py.readAllStandardOutput().trimmed().split(' ');
    return out.size() == 2 && out[1].toInt() == AFiles.size() ? out[0].toDouble() : -1;
}

void printRun(const char *AName, const TRun &ARun)
{
    std::printf("  %-22s %6.0f files/s   (search tables' catch-up afterwards %5.0f ms; with it %6.0f files/s)\n", AName,
                FileCount / ARun.Reads, ARun.Fold * 1000, FileCount / (ARun.Reads + ARun.Fold));
}

// The middle run by read time (the machine is shared: single runs vary).
TRun median(QList<TRun> ARuns)
{
    std::sort(ARuns.begin(), ARuns.end(), [](const TRun &A, const TRun &B) { return A.Reads < B.Reads; });
    return ARuns[ARuns.size() / 2];
}

double medianOf(QList<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    orvanta::bench::printLoad();
    QTemporaryDir dir;
    QStringList files;
    if (!dir.isValid() || !generate(dir.path(), files)) {
        std::fprintf(stderr, "cannot generate the files\n");
        return 1;
    }
    orvanta::library::SetTagHelperProgram(QStringLiteral(ORVANTA_HELPER_PATH));
    const QString warm = dir.path() + QStringLiteral("/seed.mp3");
    // Rounds in turn, so that a busy moment of the machine falls on all alike; which side goes first
    // alternates, and the verdict is the median of the rounds' own ratios (single rounds swing on a shared
    // machine: seven of them).
    constexpr int Rounds = 7;
    QList<TRun> inProcessRuns, helperRuns;
    QList<double> mutagenRuns, ratios, helperRatios;
    for (int r = 0; r < Rounds; ++r) {
        TRun a, b;
        if (r % 2 == 0) {
            a = readAll(dir.path(), QStringLiteral("a%1.db").arg(r), false, true, files, warm);
            b = readAll(dir.path(), QStringLiteral("b%1.db").arg(r), true, true, files, warm);
        } else {
            b = readAll(dir.path(), QStringLiteral("b%1.db").arg(r), true, true, files, warm);
            a = readAll(dir.path(), QStringLiteral("a%1.db").arg(r), false, true, files, warm);
        }
        const double m = mutagenSeconds(files);
        if (a.Reads <= 0 || b.Reads <= 0 || a.Fold < 0 || b.Fold < 0 || m <= 0) {
            std::fprintf(stderr, "a run failed: %s\n", qPrintable(GetLastDatabaseError()));
            return 1;
        }
        inProcessRuns << a;
        helperRuns << b;
        mutagenRuns << m;
        ratios << m / a.Reads;
        helperRatios << b.Reads / a.Reads;
    }
    const TRun inProcessOne = readAll(dir.path(), QStringLiteral("c.db"), false, false, files, warm);
    const TRun helperOne = readAll(dir.path(), QStringLiteral("d.db"), true, false, files, warm);
    QElapsedTimer raw;
    raw.start();
    for (const QString &fn : files) {
        orvanta::taglib::TTagLibTags t;
        orvanta::taglib::ReadTag(fn, false, t);
    }
    const double tagsOnly = static_cast<double>(raw.nsecsElapsed()) / 1e9;
    if (inProcessOne.Reads <= 0 || helperOne.Reads <= 0) {
        std::fprintf(stderr, "a run failed: %s\n", qPrintable(GetLastDatabaseError()));
        return 1;
    }
    const double n = FileCount;
    const TRun inProcess = median(inProcessRuns), helper = median(helperRuns);
    std::printf("ReadTrackInfo, %d MP3 files, cold tag cache, with the stored parameters (as a library scan); "
                "medians of %d rounds\n", FileCount, Rounds);
    printRun("in-process, many", inProcess);
    printRun("helper, many", helper);
    std::printf("  mutagen                %6.0f files/s\n", n / medianOf(mutagenRuns));
    std::printf("  one round each:\n");
    printRun("in-process, one by one", inProcessOne);
    printRun("helper, one by one", helperOne);
    std::printf("  (TagLib reads alone, no database: %.0f files/s)\n", n / tagsOnly);
    for (int r = 0; r < Rounds; ++r)
        std::printf("  round %d: in-process / mutagen %.2f, helper / in-process time %.2f\n", r + 1, ratios[r], helperRatios[r]);
    const double vsMutagen = medianOf(ratios), helperRatio = medianOf(helperRatios);
    std::printf("  in-process / mutagen %.2f (target >= 2): %s\n", vsMutagen, vsMutagen >= 2 ? "met" : "NOT met");
    std::printf("  helper time / in-process time %.2f (target <= 1.5): %s\n", helperRatio, helperRatio <= 1.5 ? "met" : "NOT met");
    orvanta::bench::printLoad();
    orvanta::library::SetUseTagReadHelper(false);
    orvanta::library::InitTagLibLoader();
    return 0;
}
