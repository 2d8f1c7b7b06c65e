/*
 * Helpers for engine tests that write stereo float WAVs at kRate into a scratch folder, create a
 * decoding mixer that never ends, and swap the player settings globals for a fixture. They also
 * pull a mixer in blocks, delivering queued engine messages between blocks, and compute an
 * expected ramp gain and a tone's Goertzel magnitude to check the output against.
 */
#include "engine_test_util.h"

#include "audio/engine/audio_msgthread.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_settingsglobals.h"
#include "sl_test_util.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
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
    // Keeps the previous global so TearDown can restore it after the mixer is freed and the
    // settings are cleared.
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
    // Waits on sync delivery first, then keeps processing posted events until TMsgThread::Count()
    // reaches zero or 5 s pass, so messages posted while handling others are delivered too.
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
        // The byte count is n frames times two 4-byte channels; the return value is not checked,
        // unlike ChainGraph::render.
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
        // The last block always delivers, so nothing stays queued: with 1000 frames, pull 441 and
        // deliverEvery 882, deliveries come at 882 and 1000.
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
    // n counts sample values of both channels; 10 ms gives 0.01 * 44100 * 2 = 882.
    const double n = double(std::llround(AMs / 1000.0 * kRate * 2));
    if (f <= 0)
        return AFrom;
    // The left sample of frame f is value 2f, which has taken 2f - 1 steps: for f = 1, one step,
    // AFrom + (ATo - AFrom) / 882; the result is clamped to 0..1.
    return std::clamp(AFrom + (ATo - AFrom) * double(2 * f - 1) / n, 0.0, 1.0);
}

double toneLevel(const std::vector<float> &s, int from, int n, double hz, int channels)
{
    // Goertzel filter tuned to hz at kRate; the recurrence needs only the coefficient 2cos(w).
    const double w = 2 * std::numbers::pi * hz / kRate;
    const double c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (int i = 0; i < n; ++i) {
        // Reads channel 0 only, stepping `channels` values per frame.
        const double s0 = s[size_t((from + i) * channels)] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double re = s1 - s2 * std::cos(w);
    const double im = s2 * std::sin(w);
    // Scaling by 2/n makes a full-scale sine at hz read close to 1.
    return 2 * std::sqrt(re * re + im * im) / n;
}

} // namespace enginetest
