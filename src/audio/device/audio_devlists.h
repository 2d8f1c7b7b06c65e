#pragma once

// Device lists for the device pickers, and track durations.
//
// Methods as the settings store them: 0 the plain device API (ALSA), 1 the shared system mixer
// (PulseAudio), 2 the low-latency API (JACK).

#include "core/settings/com_sounddevice.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvanta {
// Every output and input of the three methods, as the settings resolve stored devices against.
TSoundDeviceList AudioDeviceList();
// The device number of a stored device; the reserved identities of the plain API resolve without
// asking the sound servers for their lists.
int ResolveSoundDeviceIdx(const TSoundDevice &ADevice);
} // namespace orvanta

// Recording devices of the plain API: names appended to Names (their numbers to Indexes), Ids cleared
// and filled with the driver texts.
void ListRecordingDevices(QStringList &Names, QList<int> &Indexes, QStringList &Ids);
// Enabled inputs of the shared mixer that are not monitors of an output.
void ListWasapiInputDevices(QStringList &Names, QList<int> &Indexes, QStringList &Ids);
// Every device of the low-latency API.
void ListAsioDevices(QStringList &Names, QList<int> &Indexes, QStringList &Ids);
// "[i]: name" for each input channel of a low-latency device; Target becomes a copy of Work.
void ListAsioChannels(int Device, QStringList &Work, QStringList &Target);

// Duration hooks (the track database installs a cache): Before answering true ends the lookup with
// Duration; After sees and may change every computed answer. Both may be called from any thread.
using TBeforeDurationHook = bool (*)(const QString &FileName, qint64 &Duration, void *Param);
using TAfterDurationHook = void (*)(const QString &FileName, qint64 &Duration, void *Param);
void SetTrackDurationHooks(TBeforeDurationHook Before, TAfterDurationHook After);

// Length of an item in ms: video files through libVLC when present, else FFmpeg's container duration;
// other files through a decoding stream; special items (URL, line input, pause) by their duration
// suffix when no file stands behind them. 0 when unknown. Any thread.
qint64 GetTrackDuration(const QString &FileName, void *Param = nullptr);

// Program folder + "Plugins/vlc-video/".
QString GetVideoPluginFolder();
// libVLC can be loaded: from the plug-in folder, or the system's.
bool IsVideoPluginInstalled();
// The X11 window a video is measured in when UsePlayer is asked for; 0 = none.
void SetVideoProbeWindow(quintptr Wnd);
// libVLC's length of a media file; 0 when libVLC is absent or cannot tell within 4 s.
qint64 GetDurationVlc(const QString &FileName, bool UsePlayer);
// The length of a media file's sound as the sound library reads it (the stand-in for the system's media
// detector); 0 when it cannot be read.
qint64 GetDurationMedia(const QString &FileName);
