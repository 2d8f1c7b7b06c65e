#pragma once

// Sound-card methods and their device lists. The stored method numbers keep their meaning: 0 the plain
// library output (here ALSA), 1 the shared system mixer (PulseAudio, also PipeWire's Pulse server),
// 2 the pro-audio driver with numbered channels (JACK).
//
// Device numbers per method and direction:
//  - ALSA outputs: 0 "No sound" (decoding only), 1 the system default, 2.. the other ALSA devices.
//    ALSA inputs: 0 the default, 1.. the others.
//  - PulseAudio and JACK: one list holding outputs and inputs alike, in the server's order; the entry's
//    flags tell the direction. PulseAudio monitor sources are inputs flagged as loopback.
// With no server or card a list is simply shorter (ALSA outputs always hold "No sound").

#include "platform/soundlib/sl_types.h"

#include <string>
#include <vector>

namespace sl {

enum class Method : int { None = -1, Alsa = 0, Pulse = 1, Jack = 2 };

const char *methodName(Method m);

struct DeviceEntry {
    int index = -1;          // device number in its method's list
    std::string id;          // stable identity stored in the settings
    std::string name;        // shown name
    bool enabled = false;
    bool isDefault = false;  // the system default of its direction
    bool input = false;
    bool output = false;
    bool loopback = false;   // records what an output plays (monitor)
    std::uint32_t mixRate = 0;   // the device's own rate
    std::uint32_t channels = 0;  // output channels of an output, input channels of an input
};

// Devices of a method. `inputs` selects the ALSA recording list; PulseAudio and JACK return their whole
// list either way. Error::Driver (empty list) when the method's server cannot be reached.
std::vector<DeviceEntry> deviceList(Method m, bool inputs);
// True when the method's server answers (and so can list devices).
bool methodAvailable(Method m);

// Resolves a stored device: ":decode" is 0 (ALSA), ":default" the default of the direction (ALSA
// outputs 1, inputs 0; elsewhere the default entry), ":auto" the PulseAudio default output. Other ids
// are matched against `id` and `name` (case-insensitive): a full match wins, else the last name match,
// else the first id match. Entries of the other direction and, for outputs, loopbacks never match.
// -1 when nothing matches.
int deviceFind(Method m, bool input, const std::string &id, const std::string &name);

// Channel names of a device ("[0]: system:playback_1" ...) for the channel pickers; `input` selects
// the recording side. Empty when the device has none or does not exist.
std::vector<std::string> deviceChannelNames(Method m, int device, bool input);

// Device use counts. Every slot that uses a device takes a reference; the device is released only when
// the last one is freed, so freeing one slot never closes the device under another slot. Outputs and
// inputs hold their own references while they exist.
bool deviceAcquire(Method m, int device);
bool deviceRelease(Method m, int device);
int deviceUseCount(Method m, int device);

} // namespace sl
