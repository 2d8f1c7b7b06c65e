#pragma once

// Splits: several readers of one source, each at its own position. The source is pulled once for all:
// the split furthest ahead pulls it, the data stays in a shared buffer until the slowest reader took it.

#include "platform/soundlib/sl_types.h"

namespace sl {

// flags: StreamFlag::Decode, Float, Slave. The source must be a decoding channel.
Handle splitCreate(Handle source, std::uint32_t flags);
// Restarts a split from the source's current data (drops what it had buffered); with the handle of the
// source itself, every split of it.
bool splitReset(Handle splitOrSource);
int splitCount(Handle source);

} // namespace sl
