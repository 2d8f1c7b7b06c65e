#pragma once

// Devices. Device 0 is "no sound": every channel is a decoding channel pulled by its consumer, which is
// how ":decode" outputs, tests and benchmarks run (the graph renders as fast as it is pulled).
//
// Seam for sound-card outputs and inputs (added by the output layer over RtAudio, not here):
//  - An output is made on a source handle (normally a split of a mixer). It owns an update thread that
//    every config(Option::UpdatePeriod) ms pulls channelGetData(source) into a lock-free single-producer
//    ring of config(Option::BufferLength) ms; the RtAudio callback only copies out of that ring (and
//    writes silence when it underruns). Decoding, mixing, DSP and mix-time syncs therefore run on the
//    update thread, never inside the card's callback.
//  - channelPlay/Pause/Stop and ChannelState::Paused apply to outputs; on decoding channels they fail
//    with Error::Decode, as now.
//  - An input is a push stream (streamCreatePush) fed from the card callback through a ring drained by
//    the input's own thread; consumers pull it like any stream.
//  - Device numbers: 0 no sound; 1.. the devices the output layer lists.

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
