/*
 * Builds the device lists for the output and input dialogs by filtering the shared device list by
 * method, direction and state. Each list keeps names, ids and open numbers side by side, with
 * matching indexes. It also converts between stored settings and dialog controls: speaker buttons
 * and flags, sample-rate text, paired channels and device labels. JACK channel names come from a
 * function pointer that can be swapped, and the audio layer answers when none is set.
 */
#include "settingsui/devices/device_choices.h"

#include "audio/device/audio_devlists.h"
#include "platform/soundlib/sl_hw.h"

#include <atomic>

namespace orvanta::settingsui {

namespace {

// Atomic so the source can be set and read from different threads without a data race; null means
// the audio layer answers.
std::atomic<TChannelNamesSource> g_channels{nullptr};

template <typename Accept>
TDeviceChoices choices(const TSoundDeviceList &ADevices, Accept AAccept)
{
    // The three lists grow together, so index i names, identifies and numbers the same device.
    TDeviceChoices c;
    for (const TSoundDeviceInfo &d : ADevices) {
        if (!AAccept(d))
            continue;
        c.Names << d.Name;
        c.Ids << d.Id;
        c.Numbers << d.Index;
    }
    return c;
}

QStringList audioLayerChannels(int ADevice, bool AInput)
{
    QStringList names;
    // For inputs, the names come from the second list ListAsioChannels fills; work is filled too
    // but discarded.
    if (AInput) {
        QStringList work;
        ListAsioChannels(ADevice, work, names);
        return names;
    }
    for (const std::string &n : sl::deviceChannelNames(sl::Method::Jack, ADevice, false))
        names << QString::fromStdString(n);
    return names;
}

// Indexed by speaker button. Entry 0 belongs to "Default" and holds 0, so a stored 0 maps back to
// button 0.
const qint64 kSpeakerFlags[kSpeakerButtons] = {0, 0x1000000, 0x2000000, 0x4000000, 0x3000000};

} // namespace

int DriverDefaultBufferMs(int AMethod)
{
    switch (AMethod) {
    case kMethodPlain:
        return 500;
    case kMethodShared:
        return 50;
    default:
        return -1;
    }
}

int TDeviceChoices::IndexOfId(const QString &AId) const
{
    // The default id matches the first entry, or -1 when the list is empty.
    if (AId == QLatin1String(kDeviceDefault))
        return Names.isEmpty() ? -1 : 0;
    for (int i = 0; i < Ids.size(); ++i)
        if (Ids.at(i).compare(AId, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TDeviceChoices OutputDeviceChoices(int AMethod, TOutputDevType AType, const TSoundDeviceList &ADevices)
{
    // ALSA, and PulseAudio outputs that are not of the mixer kind, list the ALSA output devices. A
    // PulseAudio mixer lists enabled PulseAudio outputs that are not loopbacks. JACK lists every
    // JACK device with no direction filter, and any other method lists nothing.
    if (AMethod == kMethodPlain || (AMethod == kMethodShared && AType != TSoundDevice::odMixer))
        return choices(ADevices, [](const TSoundDeviceInfo &d) { return d.Method == kMethodPlain && !d.IsInput; });
    if (AMethod == kMethodShared)
        return choices(ADevices, [](const TSoundDeviceInfo &d) {
            return d.Method == kMethodShared && d.Enabled && !d.IsInput && !d.IsLoopback;
        });
    if (AMethod == kMethodLowLatency)
        return choices(ADevices, [](const TSoundDeviceInfo &d) { return d.Method == kMethodLowLatency; });
    return {};
}

TDeviceChoices InputDeviceChoices(int AMethod, const TSoundDeviceList &ADevices)
{
    switch (AMethod) {
    case kMethodPlain:
        return choices(ADevices, [](const TSoundDeviceInfo &d) { return d.Method == kMethodPlain && d.IsInput; });
    case kMethodShared:
        return choices(ADevices, [](const TSoundDeviceInfo &d) {
            return d.Method == kMethodShared && d.IsInput && d.Enabled && !d.IsLoopback;
        });
    case kMethodLowLatency:
        return choices(ADevices, [](const TSoundDeviceInfo &d) { return d.Method == kMethodLowLatency; });
    default:
        return {};
    }
}

QStringList LowLatencyChannelNames(int ADevice, bool AInput)
{
    // A negative device returns an empty list without asking the source or the audio layer.
    if (ADevice < 0)
        return {};
    // Loaded once, so a concurrent SetChannelNamesSource cannot change the source between the test
    // and the call.
    const TChannelNamesSource source = g_channels.load();
    return source ? source(ADevice, AInput) : audioLayerChannels(ADevice, AInput);
}

void SetChannelNamesSource(TChannelNamesSource ASource) { g_channels = ASource; }

// A button outside 0..kSpeakerButtons-1 yields 0, the same flag as "Default".
qint64 SpeakerFlag(int AButton) { return AButton >= 0 && AButton < kSpeakerButtons ? kSpeakerFlags[AButton] : 0; }

int SpeakerButton(qint64 ASpeakers)
{
    // The search starts at 1, so 0 and any value not in the table both return button 0.
    for (int i = 1; i < kSpeakerButtons; ++i)
        if (kSpeakerFlags[i] == ASpeakers)
            return i;
    return 0;
}

int SampleFreqFromText(const QString &AText)
{
    bool ok = false;
    // Surrounding spaces are ignored: " 44100 " gives 44100, "44.1k" gives 48000. Any whole
    // number, including 0 or a negative one, is returned as it is.
    const int hz = AText.trimmed().toInt(&ok);
    return ok ? hz : 48000;
}

// Left 2 gives right 3; left 3 or -1 keeps the current right channel.
int PairedRightChannel(int ALeft, int ARight) { return ALeft >= 0 && ALeft % 2 == 0 ? ALeft + 1 : ARight; }

QString ResolvedDeviceName(const TSoundDevice &ADevice, const TSoundDeviceList &ADevices)
{
    if (ADevice.Method < 0)
        return QStringLiteral("No device");
    // The resolved number is looked up in the same filtered list the dialog shows, so a device
    // that falls outside the filter also ends up with "Error!".
    const int idx = ADevice.ResolveDeviceIdx(ADevices);
    const bool output = !ADevice.IsInputDevice();
    const TDeviceChoices c = output ? OutputDeviceChoices(ADevice.Method, ADevice.DevType, ADevices)
                                    : InputDeviceChoices(ADevice.Method, ADevices);
    const int at = c.IndexOfNumber(idx);
    if (at >= 0)
        return c.Names.at(at);
    return ADevice.Method == kMethodLowLatency ? ADevice.DisplayName : QStringLiteral("Error!");
}

QString DeviceLabelText(const TSoundDevice &ADevice, const QString &AName)
{
    static const char *const kShort[] = {"ALSA", "PulseAudio", "JACK"};
    // kShort is indexed by method, so only 0 to 2 get a prefix: method 1 with "Speakers" gives
    // "[PulseAudio] Speakers"; any other method shows the name alone.
    if (ADevice.Method < 0 || ADevice.Method > 2)
        return AName;
    return QStringLiteral("[%1] %2").arg(QLatin1String(kShort[ADevice.Method]), AName);
}

} // namespace orvanta::settingsui
