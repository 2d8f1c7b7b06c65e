// Waveform of a five-minute stereo FLAC: our decoder alone, and the whole background thread filling a
// now-playing bar, each against FFmpeg's own command decoding the same file to one float channel.
#include "controls/now_playing_bar.h"
#include "controls/thrd_waveform.h"
#include "controls/waveform_peak_source.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int kSeconds = 300;

QStringList quiet()
{
    return {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")};
}

double ffmpegDecodeSeconds(const QString &file)
{
    QElapsedTimer t;
    t.start();
    const int rc = QProcess::execute(QStringLiteral("ffmpeg"),
                                     quiet() + QStringList{QStringLiteral("-threads"), QStringLiteral("1"),
                                                           QStringLiteral("-i"), file, QStringLiteral("-ac"),
                                                           QStringLiteral("1"), QStringLiteral("-f"),
                                                           QStringLiteral("f32le"), QStringLiteral("/dev/null")});
    return rc == 0 ? t.nsecsElapsed() / 1e9 : -1;
}

double sourceDecodeSeconds(const QString &file, long long *samples)
{
    QElapsedTimer t;
    t.start();
    auto source = orvanta::makeSoundlibPeakSource();
    QString error;
    if (!source->open(file, &error))
        return -1;
    std::vector<float> block(524288);
    *samples = 0;
    for (long long n; (n = source->read(block.data(), (long long)block.size())) > 0;)
        *samples += n;
    return t.nsecsElapsed() / 1e9;
}

double threadSeconds(const QString &file, qsizetype *values)
{
    TNowPlayingBar bar;
    bar.resize(600, 40);
    bar.SetLen(kSeconds * 1000);
    QElapsedTimer t;
    t.start();
    StartTrackWaveform(file, &bar);
    orvanta::waitForWaveformThreads(600000);
    const double s = t.nsecsElapsed() / 1e9;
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
    const double ref = ffmpegDecodeSeconds(file);
    long long samples = 0;
    const double ours = sourceDecodeSeconds(file, &samples);
    qsizetype values = 0;
    const double thread = threadSeconds(file, &values);
    std::printf("file: %d s stereo FLAC, 44.1 kHz\n", kSeconds);
    std::printf("ffmpeg command, decode to mono float: %.3f s\n", ref);
    std::printf("peak source decode: %.3f s (%lld samples), ratio %.2f\n", ours, samples, ours / ref);
    std::printf("waveform thread into a bar: %.3f s (%lld values), ratio %.2f\n", thread, (long long)values,
                thread / ref);
    return 0;
}
