// ReadTrackInfo over 2,000 generated MP3 files with a cold tag cache (a new track database each run), in
// this process and through the tag helper, beside python3-mutagen reading the same tags in one process.
//
//   orvanta_bench_trackinfo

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

#include <cstdio>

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

// Seconds for one ReadTrackInfo of every file with a new, empty database; -1 on a failed read.
double readAll(const QString &ADir, const QString &ADbName, bool AHelper, const QStringList &AFiles)
{
    TDatabaseParams p;
    p.DBPath = ADir + QLatin1Char('/') + ADbName;
    p.UsrDir = ADir + QLatin1Char('/');
    InitAdditionalInfoStorage(aiSQLite, p);
    orvanta::library::SetUseTagReadHelper(AHelper);
    orvanta::library::InitTagLibLoader();
    QElapsedTimer t;
    t.start();
    for (const QString &fn : AFiles) {
        TPlaylistEntry e;
        if (!(orvanta::library::ReadTrackInfo(fn, e, 0) & trTag) || e.Title.isEmpty())
            return -1;
    }
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QStringList files;
    if (!dir.isValid() || !generate(dir.path(), files)) {
        std::fprintf(stderr, "cannot generate the files\n");
        return 1;
    }
    orvanta::library::SetTagHelperProgram(QStringLiteral(ORVANTA_HELPER_PATH));
    const double inProcess = readAll(dir.path(), QStringLiteral("a.db"), false, files);
    const double helper = readAll(dir.path(), QStringLiteral("b.db"), true, files);
    const double mutagen = mutagenSeconds(files);
    QElapsedTimer raw;
    raw.start();
    for (const QString &fn : files) {
        orvanta::taglib::TTagLibTags t;
        orvanta::taglib::ReadTag(fn, false, t);
    }
    const double tagsOnly = static_cast<double>(raw.nsecsElapsed()) / 1e9;
    if (inProcess <= 0 || helper <= 0 || mutagen <= 0) {
        std::fprintf(stderr, "a run failed: %s\n", qPrintable(GetLastDatabaseError()));
        return 1;
    }
    const double n = FileCount;
    std::printf("ReadTrackInfo, %d MP3 files, cold tag cache\n", FileCount);
    std::printf("  in-process  %8.0f files/s\n", n / inProcess);
    std::printf("  helper      %8.0f files/s\n", n / helper);
    std::printf("  mutagen     %8.0f files/s\n", n / mutagen);
    std::printf("  (TagLib reads alone, no database: %.0f files/s)\n", n / tagsOnly);
    std::printf("  in-process / mutagen %.2f (target >= 2): %s\n", mutagen / inProcess, mutagen / inProcess >= 2 ? "met" : "NOT met");
    std::printf("  helper time / in-process time %.2f (target <= 1.5): %s\n", helper / inProcess,
                helper / inProcess <= 1.5 ? "met" : "NOT met");
    orvanta::library::SetUseTagReadHelper(false);
    orvanta::library::InitTagLibLoader();
    return 0;
}
