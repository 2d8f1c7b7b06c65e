/*
 * Keeps the playlist generation as one process-wide atomic that starts at 1 and only rises by one.
 */
#include "audio/playlist/playlist_generation.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> gGeneration{1};
} // namespace

std::uint64_t PlaylistGeneration()
{
    return gGeneration.load(std::memory_order_acquire);
}

void BumpPlaylistGeneration()
{
    gGeneration.fetch_add(1, std::memory_order_acq_rel);
}
