#include "platform/soundlib/sl_packet_index.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace sl::detail {

namespace {

// Held weakly: an index lives as long as a decoder uses it, never longer for being listed here.
struct OpenIndexes
{
    std::mutex lock;
    std::vector<std::pair<SourceIdentity, std::weak_ptr<const PacketIndex>>> indexes;
};

// Never destroyed: an opening left running by a caller that gave up may still list an index at exit.
OpenIndexes &openIndexes()
{
    static OpenIndexes *o = new OpenIndexes;
    return *o;
}

} // namespace

std::shared_ptr<const PacketIndex> findPacketIndex(const SourceIdentity &source)
{
    OpenIndexes &o = openIndexes();
    std::lock_guard<std::mutex> g(o.lock);
    for (const auto &[id, index] : o.indexes)
        if (id == source)
            return index.lock();
    return nullptr;
}

void listPacketIndex(const SourceIdentity &source, const std::shared_ptr<const PacketIndex> &index)
{
    OpenIndexes &o = openIndexes();
    std::lock_guard<std::mutex> g(o.lock);
    std::erase_if(o.indexes, [&](const auto &e) { return e.first == source || e.second.expired(); });
    o.indexes.emplace_back(source, index);
}

} // namespace sl::detail
