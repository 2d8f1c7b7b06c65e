#pragma once

// Sound-card outputs. An output plays a decoding source (normally a split of a mixer) on one device.
// Its update thread pulls the source every config(Option::UpdatePeriod) ms into a lock-free ring of
// the requested buffer length; the card's callback only copies out of that ring, applies the output
// volume (ramped) and writes silence when the ring ran dry (an underrun, counted).
//
// Device events (disabled, failed, rate changed) are noticed by a watcher thread and handed to the
// installed handler on that thread: never on the card's thread, never waiting for the caller's.

#include "platform/soundlib/sl_hw.h"

#include <functional>
#include <string>

namespace sl {

// Output handles are their own numbers (never a channel's); 0 is none.
using OutputHandle = std::uint32_t;

struct OutputOptions {
    Method method = Method::Pulse;
    int device = -1;             // number in the method's list (sl_hw.h)
    std::uint32_t rate = 0;      // device rate; 0 = the source's. The source is resampled when they differ
    std::uint32_t bufferMs = 0;  // ring length; 0 = config(Option::BufferLength)
    int chan1 = 0;               // JACK: the device channels that carry left and right; -1 = none
    int chan2 = 1;
};

// Opens the device and starts the update thread; the output is paused until outputPlay. Errors:
// Handle (bad source), Device (no such device, or ALSA device 0: "No sound" is pulled by its consumer),
// Driver (the server is unreachable), Freq, Init (the device refused the format), Format; PulseAudio also
// Device (the sink went away since the list was read) and Timeout (the server did not answer).
OutputHandle outputCreate(Handle source, const OutputOptions &options);
// Stops and closes the output; the source is left as it was. Never waits for the card's callback.
bool outputFree(OutputHandle out);

bool outputPlay(OutputHandle out);
// Paused: the card plays silence and the source is not pulled beyond the full ring.
bool outputPause(OutputHandle out);
// Stopped: paused, and what was buffered is dropped.
bool outputStop(OutputHandle out);
// Drops what is buffered so that the source is heard again from its current position.
bool outputReset(OutputHandle out);
// 0..1 (more amplifies); every change is ramped over a few milliseconds.
bool outputSetVolume(OutputHandle out, float volume);
float outputVolume(OutputHandle out);
ChannelState outputState(OutputHandle out);

struct OutputStats {
    std::uint32_t rate = 0;          // rate the device runs at
    std::uint32_t channels = 0;      // channels of the source as played
    std::uint64_t framesPlayed = 0;  // frames the card took from the ring
    std::uint64_t underruns = 0;     // card callbacks that found the ring short while playing
    std::uint64_t deviceXruns = 0;   // underruns the driver reported below the ring (late callbacks)
    std::uint32_t bufferedMs = 0;    // what the ring holds now
    bool failed = false;             // the device failed or vanished
};
bool outputStats(OutputHandle out, OutputStats &stats);

// Monotonic milliseconds (steady clock) when any output last pulled its source; 0 before the first
// pull. A watchdog compares it with outputClockMs() to find a stalled device.
std::int64_t lastOutputRequestMs();
std::int64_t outputClockMs();

enum class DeviceEventKind {
    Disabled,    // the device or its server went away
    Failed,      // the device stopped taking data (error or stall)
    // The device now runs at another rate. Not raised by ALSA, PulseAudio or JACK: an open stream keeps
    // its rate there (PulseAudio converts, ALSA holds the rate while open, and a JACK server changes rate
    // only by restarting, which ends the stream and is reported as Disabled).
    RateChanged,
};

struct DeviceEvent {
    DeviceEventKind kind = DeviceEventKind::Failed;
    OutputHandle output = 0;
    Method method = Method::None;
    int device = -1;
    std::string deviceId;
    std::string deviceName;
    std::string text;   // the driver's message, if any
};

// Installed once by the device owner; called on the watcher thread. The handler may free outputs but
// should hand long work to its own thread. An empty function removes it.
void setDeviceEventHandler(std::function<void(const DeviceEvent &)> handler);

} // namespace sl
