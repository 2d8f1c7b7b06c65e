#pragma once

// A counter that rises, on the main thread, whenever a playlist, its current track, an item's shown state,
// a player's current playlist or a playback queue changes. Other threads compare it with the value a copy
// was made at, to know whether the copy is stale, without asking the main thread.

#include <cstdint>

std::uint64_t PlaylistGeneration();
void BumpPlaylistGeneration();
