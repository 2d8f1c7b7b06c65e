/*
 * Keeps one registration slot for each tab kind from 0 to ttPlaybackQueue, in a function-local
 * static array that registration and lookup share.
 */
#include "services/frames/zone_tab_kinds.h"

#include "core/settings/com_playlisttab.h"

#include <array>

namespace orvanta {

namespace {
std::array<TZoneTabFrameKind, ttPlaybackQueue + 1> &kinds()
{
    static std::array<TZoneTabFrameKind, ttPlaybackQueue + 1> k;
    return k;
}
} // namespace

void RegisterZoneTabKind(int AKind, TZoneTabFrameKind AFuncs)
{
    if (AKind < 0 || AKind > ttPlaybackQueue)
        return;
    // A record without Create is stored as an empty record, so the kind reads as unregistered
    // afterwards.
    kinds()[std::size_t(AKind)] = AFuncs.Create ? std::move(AFuncs) : TZoneTabFrameKind{};
}

const TZoneTabFrameKind *ZoneTabKind(int AKind)
{
    if (AKind < 0 || AKind > ttPlaybackQueue)
        return nullptr;
    const TZoneTabFrameKind &k = kinds()[std::size_t(AKind)];
    // An unregistered slot gives nullptr rather than a pointer to an empty record.
    return k.Create ? &k : nullptr;
}

} // namespace orvanta
