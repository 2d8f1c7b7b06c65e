#pragma once

namespace orvanta {

// Fills the playlist views' tag colours from the user tag list file and repaints every view. Run at start,
// after every profile load and whenever a tag list editor closed with OK.
void LoadPlaylistTagColors();

} // namespace orvanta
