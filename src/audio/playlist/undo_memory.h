#pragma once

// Large memory for the undo points of long playlists, faulted in ahead of time.
//
// Fresh memory costs about a millisecond per megabyte in page faults here, so the first undo point of a
// 20,000-row list (a 20 MB block of copies) spent more on faults than on the sort it guarded. A background
// thread maps and touches the next block's memory while the operator is not waiting, and a freed block's
// memory is kept for the next one.

#include <cstddef>

namespace orvanta::playlistundo {

struct TMapping
{
    void *Address = nullptr;
    std::size_t Bytes = 0;
};

// Blocks smaller than this come from the heap.
constexpr std::size_t kLargeBlock = std::size_t(2) << 20;
// A spare larger than this is given back to the system.
constexpr std::size_t kMaxSpare = std::size_t(128) << 20;

// A mapping of at least ABytes: the spare when it is large enough (trimmed to size), else a fresh one;
// {} when the system has no memory for it.
TMapping TakeLarge(std::size_t ABytes);

// Keeps AMapping as the spare when it is larger than the current one, else unmaps it.
void GiveBackLarge(const TMapping &AMapping);

// Asks for a spare of at least ABytes (with room for a paste or two) to be made on the background thread;
// cheap when the spare is large enough already. Below kLargeBlock it does nothing.
void PrepareLarge(std::size_t ABytes);

// The spare's size now (0 while none is ready).
std::size_t SpareBytes();

// Waits until no spare is being made (tests).
void WaitIdle();

} // namespace orvanta::playlistundo
