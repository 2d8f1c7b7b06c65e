#pragma once

// The delivery thread's public face: tests and shutdown code wait until every queued sync has run.

#include <cstdint>

namespace sl {

// Waits until every sync callback queued so far has returned (at most `timeoutMs`); false on time-out.
bool waitSyncDelivery(std::uint32_t timeoutMs = 5000);
// Sync events dropped because the delivery queue was full (should stay 0).
std::uint64_t droppedSyncEvents();

} // namespace sl
