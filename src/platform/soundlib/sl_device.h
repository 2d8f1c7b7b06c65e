#pragma once

// Devices. Device 0 is "no sound": every channel is a decoding channel pulled by its consumer, which is
// how ":decode" outputs, tests and benchmarks run (the graph renders as fast as it is pulled).
//
// Sound cards live in sl_hw.h (methods, device lists, use counts), sl_output.h (outputs on a source,
// with their update thread, ring, volume and device events) and sl_input.h (recording into push
// streams). Device numbers there are per method; this file keeps the library-wide "No sound" device.

#include "platform/soundlib/sl_types.h"

#include <string>

namespace sl {

constexpr int kNoSoundDevice = 0;

struct DeviceInfo {
    std::string name;
    std::string driver;
    bool enabled = false;
    bool isDefault = false;
};

// Device 0 always exists ("No sound"); other numbers fail with Error::Device until outputs exist.
bool deviceInfo(int device, DeviceInfo &info);
bool deviceInit(int device, std::uint32_t rate);
bool deviceFree(int device);

} // namespace sl
