#pragma once

// What the output and input device dialogs list and convert, without windows. Methods as stored: -1 none,
// 0 ALSA, 1 PulseAudio, 2 JACK.

#include "core/settings/com_sounddevice.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvanta::settingsui {

inline constexpr int kMethodNone = -1;
inline constexpr int kMethodPlain = 0;
inline constexpr int kMethodShared = 1;
inline constexpr int kMethodLowLatency = 2;

// The buffer a driver switch sets: 500 ms for ALSA, 50 ms for PulseAudio; -1 for the others (kept).
int DriverDefaultBufferMs(int AMethod);

// One entry per listed device: its name, the identity stored on OK and the number it opens by.
struct TDeviceChoices
{
    QStringList Names;
    QStringList Ids;
    QList<int> Numbers;
    int IndexOfNumber(int ANumber) const { return ANumber < 0 ? -1 : int(Numbers.indexOf(ANumber)); }
    // Case-insensitive; ":default" picks the first entry.
    int IndexOfId(const QString &AId) const;
};

// A PulseAudio output of kind odRegular or odNotUsed lists the ALSA outputs, as its player opens it there.
TDeviceChoices OutputDeviceChoices(int AMethod, TOutputDevType AType, const TSoundDeviceList &ADevices);
TDeviceChoices InputDeviceChoices(int AMethod, const TSoundDeviceList &ADevices);

// Channel names ("[i]: name") of a JACK device; output channels unless AInput.
QStringList LowLatencyChannelNames(int ADevice, bool AInput);
// The audio layer answers unless a source is set (nullptr restores it).
using TChannelNamesSource = QStringList (*)(int ADevice, bool AInput);
void SetChannelNamesSource(TChannelNamesSource ASource);

// The speaker buttons top to bottom: "Default", front, rear, rear 2, centre/LFE.
inline constexpr int kSpeakerButtons = 5;
qint64 SpeakerFlag(int AButton);
// The button a stored value checks; a value that is none of the flags checks "Default".
int SpeakerButton(qint64 ASpeakers);

// The sample-rate text as Hz; 48000 when it is not a whole number.
int SampleFreqFromText(const QString &AText);

// The right channel after the left one changed: an even left channel pairs with the next one.
int PairedRightChannel(int ALeft, int ARight);

// The name a settings page shows for a stored device: the listed name, "Error!" when the device has gone
// (a JACK device keeps its previous name), the "No device" text for none.
QString ResolvedDeviceName(const TSoundDevice &ADevice, const TSoundDeviceList &ADevices);
// "[ALSA] name" and the like.
QString DeviceLabelText(const TSoundDevice &ADevice, const QString &AName);

} // namespace orvanta::settingsui
