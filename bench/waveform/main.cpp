// Waveform of a five-minute stereo FLAC: our decoder alone, and the whole background thread filling a
// now-playing bar, each against FFmpeg's own command decoding the same file to one float channel. CPU time
// on both sides (the machine is shared), without process start-up: ffmpeg's own -benchmark figure (taken
// after its options and input are opened), ours from the open file on; medians of three.
#include "controls/now_playing_bar.h"
#include "controls/thrd_waveform.h"
#include "controls/waveform_peak_source.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kSeconds = 300;

QStringList quiet()
{
    return {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")};
}

double cpuSeconds(clockid_t AClock)
{
    timespec t{};
    clock_gettime(AClock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double median3(const std::function<double()> &ARun)
{
    std::vector<double> v;
    for (int i = 0; i < 3; ++i)
        v.push_back(ARun());
    std::sort(v.begin(), v.end());
    return v[1];
}

// User + system CPU of ffmpeg's decoding, as its -benchmark line reports it; -1 on failure.
double ffmpegDecodeCpu(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-y"),
             QStringLiteral("-benchmark"), QStringLiteral("-threads"), QStringLiteral("1"), QStringLiteral("-i"), file,
             QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("f32le"),
             QStringLiteral("/dev/null")});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    static const QRegularExpression bench(QStringLiteral("bench: utime=([0-9.]+)s stime=([0-9.]+)s"));
    const auto m = bench.match(QString::fromUtf8(p.readAllStandardError()));
    return m.hasMatch() ? m.captured(1).toDouble() + m.captured(2).toDouble() : -1;
}

// CPU of this process decoding the whole file after opening it (the stream's reader thread counted too).
double sourceDecodeCpu(const QString &file, long long *samples)
{
    auto source = orvanta::makeSoundlibPeakSource();
    QString error;
    if (!source->open(file, &error))
        return -1;
    const double t0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    std::vector<float> block(524288);
    *samples = 0;
    for (long long n; (n = source->read(block.data(), (long long)block.size())) > 0;)
        *samples += n;
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - t0;
}

// CPU of this process (the waveform thread and the event loop taking its blocks) while the bar fills.
double threadCpu(const QString &file, qsizetype *values)
{
    TNowPlayingBar bar;
    bar.resize(600, 40);
    bar.SetLen(kSeconds * 1000);
    const double t0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    StartTrackWaveform(file, &bar);
    orvanta::waitForWaveformThreads(600000);
    const double s = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - t0;
    *values = bar.WF.size();
    StopTrackWaveform();
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.flac"));
    const int rc = QProcess::execute(
        QStringLiteral("ffmpeg"),
        quiet() + QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("aevalsrc='0.5*sin(2*PI*440*t)|0.5*sin(2*PI*660*t)':s=44100:d=%1")
                                  .arg(kSeconds),
                              QStringLiteral("-c:a"), QStringLiteral("flac"), file});
    if (rc != 0) {
        std::fprintf(stderr, "ffmpeg could not make the test file\n");
        return 1;
    }
    const double ref = median3([&] { return ffmpegDecodeCpu(file); });
    if (ref <= 0) {
        std::fprintf(stderr, "ffmpeg did not report its figures\n");
        return 1;
    }
    long long samples = 0;
    const double ours = median3([&] { return sourceDecodeCpu(file, &samples); });
    qsizetype values = 0;
    const double thread = median3([&] { return threadCpu(file, &values); });
    std::printf("file: %d s stereo FLAC, 44.1 kHz; CPU time without start-up, medians of 3\n", kSeconds);
    std::printf("ffmpeg command, decode to mono float: %.3f CPU-s\n", ref);
    std::printf("peak source decode: %.3f CPU-s (%lld samples), ratio %.2f\n", ours, samples, ours / ref);
    std::printf("waveform thread into a bar: %.3f CPU-s (%lld values), ratio %.2f\n", thread, (long long)values,
                thread / ref);
    return 0;
}
