#pragma once

// Opening the output slot of a secondary player (jingles, cart) on a sound device of its own.

#include <cstdint>

// The mixer value that marks a device that could not be used.
inline constexpr std::uint32_t kFailedMixer = 0xFFFFFFFFu;

// For output slot ASlot of the system settings: a regular sound device is opened (once; an open slot counts
// as success) and, when AMixer is 0, AMixer becomes the slot's mixer (made at the main mixer's rate and
// channels on first use, then shared by every player on the slot; it stays with the slot). A device that cannot be used sets AMixer to kFailedMixer and, unless ASilent, tells the
// operator. A slot without a device of its own frees AMixer and sets it to 0. AWnd is kept for callers that
// pass their window; the audio layer does not need it.
void InitOutputDevice(std::uint32_t &AMixer, std::uintptr_t AWnd, int ASlot, bool ASilent);
