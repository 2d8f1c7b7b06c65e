/*
 * Keeps the overlay entries as owned objects in a vector. It answers the combined playlist volume,
 * pause and relay-override questions across them, optionally leaving out the entries of one frame.
 */
#include "player/ov_overlay_list.h"

#include <algorithm>

TOverlayItem *TOverlayList::AddToList(int APlaylistVol, bool APlaylistPause, const void *AFrame)
{
    auto item = std::make_unique<TOverlayItem>();
    item->PlaylistVol = APlaylistVol;
    item->PlaylistPause = APlaylistPause;
    item->Frame = AFrame;
    FList.push_back(std::move(item));
    // The list owns the entry. The returned pointer stays valid until DelFromList removes it,
    // because growing the vector moves only the unique_ptrs, not the items.
    return FList.back().get();
}

void TOverlayList::DelFromList(const TOverlayItem *AItem, bool AUpdateTabs)
{
    if (!AItem)
        return;
    const auto it = std::find_if(FList.begin(), FList.end(), [AItem](const auto &p) { return p.get() == AItem; });
    if (it != FList.end())
        FList.erase(it);
    // The tab callback runs even when AItem was not in the list.
    if (AUpdateTabs && OnUpdateTabs)
        OnUpdateTabs();
}

int TOverlayList::GetPlaylistVolume(const void *AExclude) const
{
    int v = 100;
    // An AExclude of nullptr skips nothing, and frameless entries are never skipped by a non-null
    // AExclude. Two entries asking for 50 and 30 give 30.
    for (const auto &i : FList)
        if (!AExclude || i->Frame != AExclude)
            v = std::min(v, i->PlaylistVol);
    return v;
}

bool TOverlayList::GetPlaylistPause(const void *AExclude) const
{
    return std::any_of(FList.begin(), FList.end(),
                       [AExclude](const auto &i) { return (!AExclude || i->Frame != AExclude) && i->PlaylistPause; });
}

bool TOverlayList::GetOverrideRelayState(const void *AExclude) const
{
    return std::any_of(FList.begin(), FList.end(),
                       [AExclude](const auto &i) { return (!AExclude || i->Frame != AExclude) && i->OverrideRelay; });
}

TOverlayList &OverlayList()
{
    static TOverlayList list;
    return list;
}
