#pragma once

// Starting and stopping streaming outputs, the broadcast source and the DSP that copies it (main thread;
// each call takes the broadcast lock itself).

#include <QtGlobal>

class TAudio;

// Picks the broadcast source from the player setting BroadcastSource on AAudio and installs the copying
// DSP on it. Values outside 0..3 keep the current source.
void ApplyBroadcastSource(TAudio *AAudio, int ABroadcastSource);
// Moves the copying DSP to AChannel and remembers the microphone mixer.
void SetBroadcastSourceDSP(quint32 AChannel, quint32 AMicMixer);
void RemoveBroadcastSourceDSP();

// (Re)starts output AIndex: stops it first; a disabled output is only stopped, an index out of range is
// ignored.
void StartEncoder(int AIndex);
void StopEncoder(int AIndex);
// Gives an enabled output a new push stream in the current source's format.
void ResetEncoderFeed(int AIndex);
// Mirrors the settings' bEnableBroadcast for the audio thread; called by every start and stop.
void RefreshBroadcastEnabled();

namespace orvanta::broadcast {
// StopFeedThread of the Part: detaches the output's feed thread, tells it to end and wakes it.
class TBroadcastFeedEncoderThrd;
void StopFeedThreadOf(int AIndex);
} // namespace orvanta::broadcast
