#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct TPlaylistEntry;

// Small routines between the audio library and the rest of the system: error texts, decibels, replay gain.

// Text of an audio-library error code or of one of the system's own playback error codes; with
// AppendCode, " (code)" follows. Unknown codes give "No description".
QString GetAudioErrorText(int Code, bool AppendCode);

// 20 * log10(Value / Reference); -101 when Value is 0 or less.
double AmpToDB(double Value, double Reference);
double DBToAmp(double dB);

// A replay-gain tag value ("-6.52 dB", "+3.1db") in dB, limited to -100..100; unreadable text gives 0.
double ParseReplayGainText(const QString &Text);

// The entry's replay gain by Mode (1 track, 2 album, each falling back to the other) plus Preamp;
// without a gain: Gain := Default and false.
bool GetEntryReplayGain(const TPlaylistEntry &Entry, int Mode, int Preamp, int Default, double &Gain);

// Reports to the event log every output slot (all with -1) whose device failed to open.
void ReportDeviceInitErrors(int OutputIndex);

// Hands the system settings' proxies to the audio layer; an empty setting means a direct connection.
void ApplyProxySettings();

// True when neither the Main nor the Monitor output is a real device.
bool NoRealOutDevices();

namespace orvanta {

// The audio device object installs the provider of its output slots' last opening results (0 = opened).
void setOutputInitResultsProvider(std::function<QList<int>()> Provider);

// The audio layer installs the receiver of its configuration texts; a null Value means "no value".
constexpr int acNetProxy = 17;            // proxy of network streams
constexpr int acCastProxy = 0x10311;      // proxy of the casting add-on
void setAudioConfigHandler(std::function<void(int Option, const QByteArray *Value)> Handler);

// Replay gain from the two tag texts. Mode 1 prefers the track gain, mode 2 the album gain, each falling
// back to the other; other modes use none. Without a gain text: Gain := Default and false.
bool replayGainFromTexts(const QString &TrackGain, const QString &AlbumGain, int Mode, int Preamp, int Default,
                         double &Gain);

// Output slots whose device failed to open, as event-log lines; InitResults is indexed by output slot,
// OutputIndex -1 means every slot.
QStringList deviceInitErrorLines(const QList<int> &InitResults, int OutputIndex);

// Output method numbers of the settings that mean "no real device".
constexpr int omNotConfigured = -1;
constexpr int omAudioLibrary = 0;
constexpr int NoSoundDeviceIdx = 0;

bool isNoRealOutDevice(int Method, int DeviceIdx);

} // namespace orvanta
