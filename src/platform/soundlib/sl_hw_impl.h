#pragma once

// What the output and input units need of the device lists: the RtAudio device behind a number.

#include "platform/soundlib/sl_hw.h"

#include <RtAudio.h>

#include <memory>

namespace sl::detail {

RtAudio::Api rtApiOf(Method m);
// A quiet RtAudio object of the method (warnings off); nullptr when the method is not compiled in.
std::unique_ptr<RtAudio> makeRtAudio(Method m);

struct ResolvedDevice {
    DeviceEntry entry;
    unsigned int rtIndex = 0;
};
// Finds device `device` of the method in the given direction; Error::Device / Driver on failure.
bool resolveDevice(Method m, int device, bool input, ResolvedDevice &out);

} // namespace sl::detail
