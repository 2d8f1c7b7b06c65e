#include "platform/soundlib/sl_packet_index.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace sl::detail {

namespace {

// A track being played and the next one prepared: two files in use at once is the common case.
constexpr std::size_t kKept = 2;

struct Kept
{
    std::mutex lock;
    std::vector<std::pair<SourceIdentity, std::shared_ptr<const PacketIndex>>> recent; // newest first
};

// Never destroyed: an opening left running by a caller that gave up may still keep an index at exit.
Kept &kept()
{
    static Kept *k = new Kept;
    return *k;
}

} // namespace

std::shared_ptr<const PacketIndex> findPacketIndex(const SourceIdentity &source)
{
    Kept &k = kept();
    std::lock_guard<std::mutex> g(k.lock);
    for (const auto &[id, index] : k.recent)
        if (id == source)
            return index;
    return nullptr;
}

void keepPacketIndex(const SourceIdentity &source, std::shared_ptr<const PacketIndex> index)
{
    Kept &k = kept();
    std::lock_guard<std::mutex> g(k.lock);
    std::erase_if(k.recent, [&](const auto &e) { return e.first == source; });
    k.recent.insert(k.recent.begin(), {source, std::move(index)});
    if (k.recent.size() > kKept)
        k.recent.resize(kKept);
}

} // namespace sl::detail
