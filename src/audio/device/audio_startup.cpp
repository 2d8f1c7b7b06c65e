/*
 * Creates and starts the audio engine in a fixed order. The no-device check reads the settings
 * that the new TAudio holds, so it must follow construction. Playback is created after the mixer
 * graph and before the outputs open.
 */
#include "audio/device/audio_startup.h"

#include "audio/device/audio_devlists.h"
#include "audio/device/stream_read_timer.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"
#include "core/items/ov_audiohelpers.h"
#include "core/util/startup_log.h"
#include "platform/soundlib/sl_config.h"

// Only Main and Monitor are checked, and a slot missing from the list counts as having no real
// device, so an empty list gives true. Only audio-library devices get a resolved number; others
// pass -1.
bool NoRealOutDevicesIn(TSystemIni &AIni)
{
    const TOutputDevicesList &list = *AIni.OutputDevice;
    for (int slot : {int(osMain), int(osMonitor)}) {
        if (slot >= list.Count())
            continue;
        const TOutputDevice *d = list.Items(slot);
        const int idx = d->Method == orvanta::omAudioLibrary ? orvanta::ResolveSoundDeviceIdx(*d) : -1;
        if (!orvanta::isNoRealOutDevice(d->Method, idx))
            return false;
    }
    return true;
}

std::unique_ptr<TAudio> CreateAudioEngine(TSystemIni *ASystemIni, TAudioErrorCallback AReportErrorCb,
                                          const std::function<void(TAudio &)> &ACreatePlayback)
{
    WriteStartupLog(QStringLiteral("Init P audio"));
    auto audio = std::make_unique<TAudio>(ASystemIni, std::move(AReportErrorCb));
    WriteStartupLog(QStringLiteral("Init P input"));
    audio->InitInputs();
    WriteStartupLog(QStringLiteral("Init P audio mixer"));
    audio->InitMixer();
    WriteStartupLog(QStringLiteral("Init P stream reader"));
    if (NoRealOutDevicesIn(*audio->SystemIni()))
        StartStreamReadTimer(audio.get());
    WriteStartupLog(QStringLiteral("Init P playback"));
    if (ACreatePlayback)
        ACreatePlayback(*audio);
    audio->InitMainOutputs(-1);
    WriteStartupLog(QStringLiteral("Audio Init done"));
    WriteStartupLog(QStringLiteral("Loading plugins"));
    audio->LoadBassPlugins(ProgramFolder + QStringLiteral("plugins"), false);
    WriteStartupLog(QStringLiteral("Done loading plugins"));
    return audio;
}

void SetSoundLibUserAgent(const char *AAgent)
{
    // A null agent is stored as an empty text.
    sl::setConfigText(sl::TextOption::UserAgent, AAgent ? std::string(AAgent) : std::string());
}
