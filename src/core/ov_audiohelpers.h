#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Small routines between the audio library and the rest of the system: error texts, decibels, replay gain.

// Text of an audio-library error code or of one of the system's own playback error codes; with
// AppendCode, " (code)" follows. Unknown codes give "No description".
QString GetAudioErrorText(int Code, bool AppendCode);

// 20 * log10(Value / Reference); -101 when Value is 0 or less.
double AmpToDB(double Value, double Reference);
double DBToAmp(double dB);

// A replay-gain tag value ("-6.52 dB", "+3.1db") in dB, limited to -100..100; unreadable text gives 0.
double ParseReplayGainText(const QString &Text);

namespace orvanta {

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
