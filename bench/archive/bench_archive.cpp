// The stream archive over one hour of programme rendered without a device: the CPU of our side (mixing,
// the archive's tap, resampling to the recording rate, the feed to the encoder, the encoder program)
// beside one ffmpeg making the same recording (the same tone resampled and encoded by the same MP3
// encoder library at the same bitrate).

#include "broadcast/archive/sa_archive.h"
#include "broadcast/archive/sa_commandline.h"
#include "common/bench_process.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "platform/soundlib/soundlib.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSeconds = 3600;
constexpr int kRate = 44100;
constexpr int kRecordRate = 22050;
constexpr int kBitrate = 64;

double selfAndChildrenCpu()
{
    struct rusage self {}, children {};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return orvanta::bench::rusageSeconds(self) + orvanta::bench::rusageSeconds(children);
}

double probeSeconds(const QString &AFile)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), AFile});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    DataFolder = tmp.path() + QLatin1Char('/');
    TPlayerIni ini;
    TSystemIni sys;
    PlayerIni = &ini;
    SystemIni = &sys;
    ini.SAEncoderCmdLine = BuildArchiveEncoderCommandLine(0, kBitrate, 2);
    ini.SASampleRate = kRecordRate;
    ini.SASplitOn = false;
    ini.SAPath = DataFolder + QStringLiteral("archive");

    // The programme: a 440 Hz tone made by a generator, through a mixer that the benchmark pulls.
    double phase = 0;
    const sl::Handle tone = sl::streamCreate(kRate, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float,
                                             [&phase](void *ABuf, std::uint32_t ABytes) -> std::uint32_t {
                                                 auto *f = static_cast<float *>(ABuf);
                                                 const std::uint32_t frames = ABytes / 8;
                                                 for (std::uint32_t i = 0; i < frames; ++i) {
                                                     const float v = float(0.3 * std::sin(phase));
                                                     phase += 2 * M_PI * 440.0 / kRate;
                                                     f[2 * i] = f[2 * i + 1] = v;
                                                 }
                                                 return frames * 8;
                                             });
    const sl::Handle mixer = sl::mixerCreate(kRate, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop);
    sl::mixerAddChannel(mixer, tone);

    TStreamArchive archive;
    archive.SetSources({[mixer] { return quint32(mixer); }, [] { return 0u; }, [](int) { return 0u; }});
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = selfAndChildrenCpu();
    archive.SetArchiveMode(true, true, false);
    if (!archive.GetArchiveState()) {
        std::printf("archive: the recording did not start\n");
        return 1;
    }
    std::vector<float> block(4410 * 2);
    for (int i = 0; i < kSeconds * 10; ++i) {
        sl::channelGetData(mixer, block.data(), std::uint32_t(block.size() * sizeof(float)));
        // As fast as the archive takes it, never more than its tap holds.
        while (archive.BacklogSeconds() > 2.0)
            QThread::usleep(200);
    }
    while (archive.BacklogSeconds() > 0.05)
        QThread::usleep(200);
    const QString file = archive.CurrentFileName();
    archive.SetArchiveMode(false, true, false);
    TStreamArchive::WaitFilesFinished(60000);
    const double ours = selfAndChildrenCpu() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double recorded = probeSeconds(file);

    // The reference: one ffmpeg making the same hour (tone, resampling to 22050 Hz, MP3 at 64 kbit/s) in the
    // archive's stereo mode ("-m s", not joint stereo).
    const std::string ref = (DataFolder + QStringLiteral("reference.mp3")).toStdString();
    const orvanta::bench::ProcessCost ffmpeg = orvanta::bench::measure(
        {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(kSeconds), "-ac", "2", "-ar",
         std::to_string(kRecordRate), "-c:a", "libmp3lame", "-joint_stereo", "0", "-b:a", std::to_string(kBitrate) + "k", ref});

    std::printf("stream archive, %d s of programme at %d Hz recorded as MP3 %d kbit/s at %d Hz\n", kSeconds, kRate, kBitrate, kRecordRate);
    std::printf("  archive (mix, tap, resample, feed, lame): %.2f CPU-s, %.1f s wall, recording %.1f s\n", ours, wall, recorded);
    std::printf("  one ffmpeg, same recording:               %.2f CPU-s (exit %d)\n", ffmpeg.cpu, ffmpeg.exitCode);
    if (ffmpeg.cpu > 0)
        std::printf("  ratio archive / ffmpeg: %.2f\n", ours / ffmpeg.cpu);
    sl::channelFree(mixer);
    PlayerIni = nullptr;
    SystemIni = nullptr;
    return 0;
}
