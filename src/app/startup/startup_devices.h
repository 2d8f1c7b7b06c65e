#pragma once

// The start-up sound devices: the main output stored as ":auto" on the shared-mode method takes the
// system's default output, and the first input stored with Method -2 takes the default capture device.
// Changes go into the system settings' own device entries.

#include "core/settings/com_sounddevice.h"

#include <functional>

class TSystemIni;

// Asked when the main output is the plain API's default device and the system has none; true switches it
// to ":decode" ("No sound").
using TNoSoundCardQuestion = std::function<bool()>;

void SelectStartupSoundDevices(TSystemIni &AIni, const TSoundDeviceList &ADevices, const TNoSoundCardQuestion &AAsk);
// The start routine's form: the current device lists and the task-modal question.
void SelectStartupSoundDevices();

void AutoSelectWasapiOutput(TOutputDevice &ADevice, const TSoundDeviceList &ADevices);
void AutoSelectWasapiInput(TSystemIni &AIni, const TSoundDeviceList &ADevices);
void SelectDefaultWasapiInput(TInputDevice &ADevice, const TSoundDeviceList &ADevices);
