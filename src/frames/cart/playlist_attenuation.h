#pragma once

// The programme's level while something plays over it: every such player (a cart, later an auxiliary
// player) keeps one entry of the overlay list in a slot of its own. Holding adds the entry with the level
// it asks for and slides the main player down; releasing removes it and slides back to the lowest level
// still asked for (100 % when none is). Every path that ends a player goes through Release, so the level
// always comes back. Main thread only.

class TOverlayItem;

namespace orvanta {

// Replaces ASlot's entry by one that asks for APlaylistVol percent; slides over the profile's
// CPPlaylistFadeOut.
void HoldPlaylistVolume(TOverlayItem *&ASlot, int APlaylistVol);
// Removes ASlot's entry, if it holds one, and slides over CPPlaylistFadeIn; ASlot is empty afterwards.
void ReleasePlaylistVolume(TOverlayItem *&ASlot);

} // namespace orvanta
