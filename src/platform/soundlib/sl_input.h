#pragma once

// Recording from input devices. An input opens one recording stream on a device; the card callback
// only copies each block into a lock-free ring, and the input's own thread hands the blocks to every
// push stream made on it (streamCreatePush), which consumers pull like any stream. Each stream's queue is
// held near config(Option::InputLatency) by resampling very slightly for the drift between the card's
// clock and the consumer's (sl_drift.h). A consumer that stops pulling cannot make its queue grow past
// kInputQueueLimit bytes: the newest blocks wait out meanwhile, what is queued stays.

#include "platform/soundlib/sl_hw.h"

namespace sl {

using InputHandle = std::uint32_t;

constexpr std::int64_t kInputQueueLimit = 10 * 1024 * 1024;

struct InputOptions {
    Method method = Method::Pulse;
    int device = -1;            // number in the method's list (sl_hw.h); must be an input
    std::uint32_t rate = 0;     // 0 = the device's own rate
    int chan1 = 0;              // first device channel recorded
    int chan2 = 1;              // second one; -1 (or equal to chan1) records mono
    bool leftOnBoth = false;    // stereo recording that carries the left channel on both sides
};

// Errors: Device (no such input), Driver (server unreachable), Init (the device refused the format).
InputHandle inputCreate(const InputOptions &options);
// Closes the device; the push streams stay valid and end once their queues are played.
bool inputFree(InputHandle in);
// A new push stream fed with everything recorded from now on; flags as streamCreatePush (Decode is
// added). 0 on error.
Handle inputAddStream(InputHandle in, std::uint32_t flags);
// A new dummy stream in the input's chain: each recorded block runs in place through its DSPs and effects
// (on the input's thread), and the changed block is what the streams added after it receive. 0 on error.
Handle inputAddDummyStream(InputHandle in, std::uint32_t flags);
// Stops feeding a stream (it is not freed).
bool inputRemoveStream(InputHandle in, Handle stream);
// Gain in dB applied to the recorded blocks, clamped to -50..50.
bool inputSetAmp(InputHandle in, float dB);

struct InputFormat {
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
};
bool inputFormat(InputHandle in, InputFormat &format);

} // namespace sl
