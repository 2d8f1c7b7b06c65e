/*
 * Shared helpers for the audio tests: a generated stereo sine stream for feeding mixers, system
 * settings whose output slots all use the plain API's decode device and whose inputs are switched
 * off, the message texts of a start-up log with their time stamps removed, and the peak of one
 * channel of interleaved stereo float samples.
 */
#include "audio_test_util.h"

#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"
#include "platform/soundlib/soundlib.h"

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QThread>

#include <cmath>

namespace audiotest {

sl::Handle toneStream(double hz, float amp, std::shared_ptr<std::atomic<std::int64_t>> frames)
{
    // The phase lives in a shared_ptr so that every copy of the callback advances one running
    // phase, and the tone continues unbroken from one buffer to the next.
    auto phase = std::make_shared<double>(0.0);
    return sl::streamCreate(kDeviceRate, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float,
                            [phase, hz, amp, frames](void *buf, std::uint32_t bytes) {
                                auto *f = static_cast<float *>(buf);
                                // Each stereo float frame takes 8 bytes (two 4-byte floats), so a
                                // request for 4096 bytes fills 512 frames.
                                const std::uint32_t n = bytes / 8;
                                for (std::uint32_t i = 0; i < n; ++i) {
                                    f[2 * i] = f[2 * i + 1] = amp * float(std::sin(*phase));
                                    *phase += 2 * M_PI * hz / kDeviceRate;
                                }
                                *phase = std::fmod(*phase, 2 * M_PI);
                                // The frame counter is optional; when it is given, the frames of
                                // each buffer are added to it.
                                if (frames)
                                    *frames += n;
                                return bytes;
                            });
}

std::unique_ptr<TSystemIni> decodeIni()
{
    auto ini = std::make_unique<TSystemIni>();
    // The lists are padded first so that both loops below run over the padded slot counts.
    ini->PadDeviceLists();
    ini->MixerFreq = kDeviceRate;
    for (int i = 0; i < ini->OutputDevice->Count(); ++i) {
        TOutputDevice *d = ini->OutputDevice->Items(i);
        d->Method = 0;
        d->DeviceID = QString::fromLatin1(kDeviceDecode);
        d->DevType = TSoundDevice::odMixer;
    }
    for (int i = 0; i < ini->Inputs->Count(); ++i)
    {
        // Method -1 with KeepAlive off leaves every input unset, so no test opens a recording
        // device unless it sets one up itself.
        ini->Inputs->Items(i)->Method = -1;
        ini->Inputs->Items(i)->KeepAlive = false;
    }
    return ini;
}

QStringList startupLogTexts(const QString &fileName)
{
    QFile f(fileName);
    QStringList texts;
    // A missing or unreadable file gives an empty list rather than an error.
    if (!f.open(QIODevice::ReadOnly))
        return texts;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            texts << QString::fromUtf8(line.trimmed().mid(line.indexOf("] ") + 2));
    return texts;
}

float peak(const float *s, std::size_t frames, int channel, std::size_t from)
{
    float p = 0;
    // Channel 0 is left and 1 is right in the interleaved layout; if `from` is not below `frames`
    // the loop does not run and the peak is 0.
    for (std::size_t i = from; i < frames; ++i)
        p = std::max(p, std::fabs(s[2 * i + std::size_t(channel)]));
    return p;
}

} // namespace audiotest
