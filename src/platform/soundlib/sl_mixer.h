#pragma once

// Mixers: a channel that sums its sources, each resampled to the mixer's rate, with its own volume, pan,
// start, length and volume envelope. Decoding mixers are pulled like any channel.

#include "platform/soundlib/sl_types.h"

#include <vector>

namespace sl {

// flags: StreamFlag::Decode, Float, MixerEnd (ends when no source is active), MixerNonStop.
Handle mixerCreate(std::uint32_t rate, std::uint32_t channels, std::uint32_t flags);

struct SourceOptions {
    std::uint32_t flags = 0;        // SourceFlag bits
    std::int64_t startBytes = 0;    // delay before the source starts, bytes of the mixer's format,
                                    // counted from the mixer's current position
    std::int64_t lengthBytes = 0;   // the source stops after this many bytes of the mixer (0 = no limit)
    // Start at this absolute position of the mixer (bytes) instead of startBytes; -1 = not used. Lets a
    // producer queue the next element ahead at its exact sample without any callback in the mix; a
    // position already passed starts it at once.
    std::int64_t startAtBytes = -1;
};

bool mixerAddChannel(Handle mixer, Handle source, const SourceOptions &options = {});
bool mixerRemoveChannel(Handle source);
// The mixer a channel is a source of; 0 (with Error::Handle... or NotAvail) when none.
Handle mixerOf(Handle source);
// Changes the SourceFlag bits in `mask` to `flags`; returns the new flags, or -1 on error.
std::int64_t mixerSourceFlags(Handle source, std::uint32_t flags, std::uint32_t mask);
// Called from a mix-time sync inside a pull of `mixer` (directly or through nested mixers) on this thread:
// the absolute byte position of `mixer` at which the sample `aheadFrames` frames after the sync's sample (in
// frames of the sync's channel) plays; a resampled source maps through the rate ratio, rounded to the
// nearest frame. -1 otherwise. Lock-free and allocation-free, so it may run in the callback.
std::int64_t mixerCallerPosition(Handle mixer, std::int64_t aheadFrames = 0);
// Number of sources of a mixer; -1 on error.
int mixerSourceCount(Handle mixer);

// Volume envelope of a source: nodes at mixer byte positions counted from the source's start, linear in
// between, the last value held after the last node. An empty list removes the envelope.
struct EnvelopeNode {
    std::int64_t pos = 0;
    float value = 1.0f;
};
bool mixerSetEnvelope(Handle source, const std::vector<EnvelopeNode> &nodes);

} // namespace sl
