#pragma once

#include <RtAudio.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace sl::detail {

// Milliseconds of the monotonic clock; a vDSO call, safe inside a card callback.
inline std::int64_t monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A JACK server that drops its client makes RtAudio close the stream on a thread of its own; a second
// close at the same time deadlocks inside the JACK library. So a JACK stream whose callbacks stopped for
// this long is first given the time to be closed there.
constexpr std::int64_t kJackQuietMs = 250;

// Waits (bounded) until the driver's own thread closed the stream; true when it did.
inline bool awaitDriverClose(RtAudio &rt)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (rt.isStreamOpen() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !rt.isStreamOpen();
}

// After a close by the driver's thread, that thread may still be returning from it: the RtAudio object
// must outlive that moment.
inline void letDriverCloseReturn()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

} // namespace sl::detail
