#pragma once

// The audio steps of the engine's construction at start-up, in their fixed order, each with its
// start-up log line: the device object, its inputs, the mixer graph, the no-device pump when neither
// Main nor Monitor has a real device, the main player (ACreatePlayback, given by the player core), the
// main outputs and the decoder add-ons. An exception in a step passes to the caller.

#include "audio/device/audio_device.h"

#include <functional>
#include <memory>

std::unique_ptr<TAudio> CreateAudioEngine(TSystemIni *ASystemIni, TAudioErrorCallback AReportErrorCb,
                                          const std::function<void(TAudio &)> &ACreatePlayback);

// True when neither the Main nor the Monitor slot of AIni has a real sound device.
bool NoRealOutDevicesIn(TSystemIni &AIni);

// The network user agent of the sound library's URL streams; the start routine passes this to the
// settings unit's start-up, which hands it the system setting StreamUserAgent.
void SetSoundLibUserAgent(const char *AAgent);
