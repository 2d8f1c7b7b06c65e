#pragma once

// A file's packet index (the byte position and first frame of every packet, and the exact length), shared
// by every opening of the same bytes while one holds it. A playlist plays a track and reads its length and
// marks through a second opening: that one takes the index instead of reading the whole file again.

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

// The index of these bytes that an open decoder holds, or null.
std::shared_ptr<const PacketIndex> findPacketIndex(const SourceIdentity &source);
// Offers `index` to later openings of the same bytes for as long as it is held.
void listPacketIndex(const SourceIdentity &source, const std::shared_ptr<const PacketIndex> &index);

} // namespace sl::detail
