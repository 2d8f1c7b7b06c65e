#pragma once

// The entries of everything that plays over the main playlist (overlay players, cart wall, auxiliary
// player, stream relay) and the volume rule they decide together. The overlay manager's windows keep
// their frames in it; other players register entries without a frame. Main thread only.


#include <functional>
#include <memory>
#include <vector>

class TOverlayItem
{
public:
    const void *Frame = nullptr; // the overlay player frame; none for an entry of another player
    int PlaylistVol = 100;       // percent at which the main playlist plays while this entry exists
    bool PlaylistPause = false;
    bool WMCloseSent = false;
    bool IsCustomItem = false;   // an entry of another player: never closed by the manager
    bool OverrideRelay = false;  // this overlay plays through a running relay and mutes it
};

class TOverlayList
{
public:
    TOverlayItem *AddToList(int APlaylistVol, bool APlaylistPause, const void *AFrame);
    // Removes and frees AItem when it is listed; AUpdateTabs asks the windows to follow.
    void DelFromList(const TOverlayItem *AItem, bool AUpdateTabs);
    // The smallest requested volume of the entries whose frame is not AExclude; 100 without one.
    int GetPlaylistVolume(const void *AExclude) const;
    bool GetPlaylistPause(const void *AExclude) const;
    bool GetOverrideRelayState(const void *AExclude) const;
    int Count() const { return int(FList.size()); }
    TOverlayItem *Item(int AIndex) const { return FList.at(std::size_t(AIndex)).get(); }

    // Called after a removal with AUpdateTabs (the overlay windows refresh their tabs).
    std::function<void()> OnUpdateTabs;
    // The overlay manager's CloseAll (stops and closes every overlay player), installed while it exists.
    std::function<void()> OnCloseAll;

private:
    std::vector<std::unique_ptr<TOverlayItem>> FList;
};

// The one list, created on first use.
TOverlayList &OverlayList();
