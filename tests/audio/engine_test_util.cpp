#include "engine_test_util.h"

#include "audio/engine/audio_msgthread.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_settingsglobals.h"
#include "sl_test_util.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>

#include <dlfcn.h>
#include <cmath>
#include <numbers>

namespace enginetest {

QString wavOf(const QString &name, int frames, float (*f)(int frame))
{
    const QString path = QDir(orvanta::test::makeScratchDir(QStringLiteral("wav"))).filePath(name);
    std::vector<float> s(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        s[size_t(2 * i)] = s[size_t(2 * i + 1)] = f(i);
    sltest::writeWav(path, s, kRate, 2);
    return path;
}

QString constantWav(const QString &name, int frames, float value)
{
    const QString path = QDir(orvanta::test::makeScratchDir(QStringLiteral("wav"))).filePath(name);
    sltest::writeWav(path, std::vector<float>(size_t(frames) * 2, value), kRate, 2);
    return path;
}

sl::Handle playerMixer()
{
    return sl::mixerCreate(kRate, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop);
}

void EngineFixture::SetUp()
{
    FOld = PlayerIni;
    PlayerIni = &FIni;
    orvanta::SetPlayerSettings(&FIni);
    FMixer = playerMixer();
}

void EngineFixture::TearDown()
{
    sl::channelFree(FMixer);
    orvanta::SetPlayerSettings(nullptr);
    PlayerIni = FOld;
}

void deliver()
{
    sl::waitSyncDelivery();
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    } while (TMsgThread::Count() != 0 && t.elapsed() < 5000);
}

std::vector<float> pump(sl::Handle mixer, int frames, int block, const std::function<void(int)> &after)
{
    std::vector<float> out(size_t(frames) * 2);
    for (int done = 0; done < frames;) {
        const int n = std::min(block, frames - done);
        sl::channelGetData(mixer, out.data() + size_t(done) * 2, std::uint32_t(n * 8));
        done += n;
        if (after)
            after(done);
        deliver();
    }
    return out;
}

std::vector<float> pumpPaced(sl::Handle mixer, int frames, int pull, int deliverEvery, const std::function<void(int)> &after)
{
    std::vector<float> out(size_t(frames) * 2);
    for (int done = 0, since = 0; done < frames;) {
        const int n = std::min(pull, frames - done);
        sl::channelGetData(mixer, out.data() + size_t(done) * 2, std::uint32_t(n * 8));
        done += n;
        since += n;
        if (since >= deliverEvery || done == frames) {
            since = 0;
            if (after)
                after(done);
            deliver();
        }
    }
    return out;
}

double lineGain(double AFrom, double ATo, int AMs, std::int64_t f)
{
    const double n = double(std::llround(AMs / 1000.0 * kRate * 2));
    if (f <= 0)
        return AFrom;
    return std::clamp(AFrom + (ATo - AFrom) * double(2 * f - 1) / n, 0.0, 1.0);
}

double toneLevel(const std::vector<float> &s, int from, int n, double hz, int channels)
{
    const double w = 2 * std::numbers::pi * hz / kRate;
    const double c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (int i = 0; i < n; ++i) {
        const double s0 = s[size_t((from + i) * channels)] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double re = s1 - s2 * std::cos(w);
    const double im = s2 * std::sin(w);
    return 2 * std::sqrt(re * re + im * im) / n;
}

QString makeTestVideo(const QString &AName, int ASeconds)
{
    const QString out = orvanta::test::makeScratchDir(QStringLiteral("video")) + QLatin1Char('/') + AName;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc=size=160x120:rate=25:duration=%1").arg(ASeconds), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=44100:d=%1").arg(ASeconds),
             QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"),
             QStringLiteral("-shortest"), out});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return out;
}

bool requireLibVlc()
{
    if (void *h = dlopen("libvlc.so.5", RTLD_NOW | RTLD_LOCAL)) {
        dlclose(h);
        return true;
    }
    if (qEnvironmentVariable("CI") == QLatin1String("true"))
        ADD_FAILURE() << "libVLC is not installed";
    return false;
}

} // namespace enginetest
