#pragma once

// The library's end, for a program that exits (also after a sound server died under an open device).

#include <cstddef>
#include <cstdint>

namespace sl {

// Closes every output and input (a device whose server died is closed on its own thread, which is
// waited for too), frees every channel, ends the device watcher and the delivery thread, and joins every
// thread the library started. Waits `timeoutMs` at most in all; false when a thread still ran then. The
// library is not used afterwards.
bool libraryShutdown(std::uint32_t timeoutMs = 3000);

// What the library holds now, for soak runs and watchdogs: every count stays flat in steady use.
struct LibraryCounts {
    std::size_t channels = 0; // registered channels (streams, mixers, splits)
    std::size_t retired = 0;  // objects waiting to be freed off the pull
    std::size_t threads = 0;  // threads started and not joined
};
LibraryCounts libraryCounts();

} // namespace sl
