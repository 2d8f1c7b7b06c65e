#pragma once

// Syncs: callbacks at positions and events of a channel.
//
// A MixTime sync runs on the consuming thread inside the pull, at its exact sample: the consumer's block
// is split there, so whatever the callback changes (a slide, a source added to a mixer, a position) takes
// effect from that sample on. It must not wait, lock or do I/O: prepare work ahead and only hand it over
// in the callback. Every other sync runs on the library's delivery thread, in the order they occurred.

#include "platform/soundlib/sl_types.h"

namespace sl {

// param: byte position for SyncType::Position, unused otherwise. flags: SyncFlag bits.
Handle channelSetSync(Handle ch, SyncType type, std::int64_t param, std::uint32_t flags, SyncProc proc);
bool channelRemoveSync(Handle ch, Handle sync);

} // namespace sl
