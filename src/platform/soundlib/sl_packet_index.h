#pragma once

// A file's packet index (the byte position and first frame of every packet, and the exact length), and the
// indexes of the files opened last. A playlist opens a track for its length and marks and again to play it
// a moment later: the second opening takes the index of the first instead of reading the whole file again.

#include <cstdint>
#include <memory>
#include <vector>

namespace sl::detail {

struct PacketIndex
{
    struct Entry {
        std::int64_t pos;   // byte position of the packet
        std::int64_t frame; // first output frame the packet yields
    };
    std::vector<Entry> entries;
    std::int64_t length = 0; // output frames
};

// The bytes an index was made from: a window of a file, as it was when opened. A file written again has
// another change time (or size, or inode when it was replaced).
struct SourceIdentity
{
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modifiedNs = 0, changedNs = 0;
    std::uint64_t offset = 0, length = 0;
    bool operator==(const SourceIdentity &) const = default;
};

// The kept index of these bytes, or null.
std::shared_ptr<const PacketIndex> findPacketIndex(const SourceIdentity &source);
// Keeps `index` among the last few; the oldest goes.
void keepPacketIndex(const SourceIdentity &source, std::shared_ptr<const PacketIndex> index);

} // namespace sl::detail
