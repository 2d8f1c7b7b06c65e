#pragma once

// Every thread the library starts is registered here, so that a shutdown can join them all and no
// caller (the delivery thread above all) ever has to wait for one to finish.

#include <cstdint>
#include <functional>

namespace sl::detail {

// Starts `body` on a named thread; the registry joins it once it has returned. `stop` (optional) asks
// the thread to end; called by stopThreads, from any thread, never waiting.
void startThread(const char *name, std::function<void()> body, std::function<void()> stop = {});
// Asks every running thread to end.
void stopThreads();
// Joins the threads that have returned; never waits for a running one.
void reapThreads();
// Joins every thread, waiting up to `timeoutMs` in all; false when some still run.
bool joinThreads(std::uint32_t timeoutMs);
// Threads started and not joined yet.
std::size_t liveThreads();

} // namespace sl::detail
