// Playlist load benchmark: a 20,000-item M3U8 file with "#EXTINF" titles and its ".state" file, inserted
// into a playlist (parse, items, state applied per item), against merely reading both files' bytes and
// splitting the playlist into decoded lines. Prints the best of several runs of each (wall and CPU), their
// ratio and the peak memory the load adds.

#include "audio/playlist/playlist.h"
#include "core/items/ov_playliststate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace {

constexpr int kItems = 20000;
constexpr int kRuns = 5;
constexpr double kTargetSeconds = 0.25; // "well under a second"

// Writes the playlist and its state; every fifth item carries marks, every third has been played.
bool makeFixture(const QString &fileName)
{
    QByteArray m3u = "#EXTM3U\r\n";
    QList<orvanta::PlaylistItemState> states(kItems);
    for (int i = 0; i < kItems; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i % 50 == 0) {
            m3u += "#EXTINF:-1,Station stream " + n + "\r\nhttp://stream.example.org:8000/live" + n + "\r\n";
        } else {
            m3u += "#EXTINF:" + QByteArray::number(120 + i % 240) + ",Artist " + n + " - Title Ünïcødé " + n + "\r\n";
            m3u += "Music/Artist " + QByteArray::number(i % 500) + "/Album " + QByteArray::number(i % 37) + "/" + n
                + " Track Ä.mp3\r\n";
        }
        if (i % 5 == 0) {
            states[i].CueIn = 100 + i % 1000;
            states[i].CueOut = 180000 + i;
            states[i].FadeOut = 175000;
            states[i].Mix = 176000;
            states[i].Level = -3.5;
        }
        states[i].Played = i % 3 == 0;
        states[i].Scheduled = i % 7 == 0;
    }
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(m3u) != m3u.size())
        return false;
    f.close();
    const QString err = orvanta::savePlaylistState(fileName, states);
    if (!err.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(err));
    return err.isEmpty();
}

// The floor any loader pays: both files read, the playlist decoded and split into lines.
qsizetype readAndSplit(const QString &fileName)
{
    QFile f(fileName), s(orvanta::playlistStateFileName(fileName));
    if (!f.open(QIODevice::ReadOnly) || !s.open(QIODevice::ReadOnly))
        return -1;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QByteArray state = s.readAll();
    return lines.size() + state.size();
}

int loadPlaylist(const QString &fileName)
{
    TPlaylist p;
    TPlaylistAddParams a;
    a.LoadFlags = lfLoadPlayed | lfLoadScheduled;
    const int n = p.InsertTracks(fileName, a);
    // The state must really have been applied, or the figure measures nothing.
    if (n != kItems || p.GetPlaylistItem(5)->CueIn != 105 || !p.GetPlaylistItem(3)->Played)
        return -1;
    return n;
}

struct Timing
{
    double wall = 1e9;
    double cpu = 1e9; // of this thread: the load runs on the caller's thread only
};

double threadCpu()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Best of kRuns runs: the least disturbed by other work on the machine.
template<typename F> Timing bestOf(F &&f, bool &ok)
{
    Timing best;
    for (int r = 0; r < kRuns; ++r) {
        QElapsedTimer t;
        t.start();
        const double c0 = threadCpu();
        ok = f() >= 0 && ok;
        best.cpu = std::min(best.cpu, threadCpu() - c0);
        best.wall = std::min(best.wall, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

// Resident memory figures of this process in kB ("VmHWM" peak, "VmRSS" current).
long statusKb(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t len = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, len, key) == 0 && line.size() > len && line[len] == ':')
            return std::stol(line.substr(len + 1));
    return -1;
}

// Resets the peak to the current resident size (Linux 4.0 and later); false where unsupported.
bool resetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.close();
    return bool(out);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString fileName = dir.path() + QStringLiteral("/show.m3u8");
    if (!dir.isValid() || !makeFixture(fileName)) {
        std::fprintf(stderr, "cannot write the fixture in %s\n", qPrintable(dir.path()));
        return 1;
    }

    // Memory first, before the timed runs leave freed heap behind; the fixture's own heap is returned.
    malloc_trim(0);
    const bool peakKnown = resetPeak();
    const long before = statusKb("VmRSS");
    bool ok = loadPlaylist(fileName) >= 0;
    const long peak = statusKb("VmHWM");

    const Timing ref = bestOf([&] { return readAndSplit(fileName); }, ok);
    const Timing ours = bestOf([&] { return loadPlaylist(fileName); }, ok);
    if (!ok) {
        std::fprintf(stderr, "load failed or state not applied\n");
        return 1;
    }

    std::printf("%d items, playlist %lld bytes, state %lld bytes\n", kItems, (long long)QFileInfo(fileName).size(),
                (long long)QFileInfo(orvanta::playlistStateFileName(fileName)).size());
    std::printf("read+split: %7.2f ms wall, %7.2f ms CPU\n", ref.wall * 1e3, ref.cpu * 1e3);
    std::printf("load:       %7.2f ms wall, %7.2f ms CPU (target < %.0f ms CPU)\n", ours.wall * 1e3,
                ours.cpu * 1e3, kTargetSeconds * 1e3);
    std::printf("ratio: %.1f x read+split (CPU)\n", ours.cpu / ref.cpu);
    if (peakKnown)
        std::printf("peak memory: %.1f MB (%.1f MB added by the load)\n", peak / 1024.0, (peak - before) / 1024.0);
    else
        std::printf("peak memory: %.1f MB (process)\n", statusKb("VmHWM") / 1024.0);
    const bool pass = ours.cpu < kTargetSeconds; // wall time also counts other work on a busy machine
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
