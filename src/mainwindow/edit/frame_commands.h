#pragma once

// The Edit menu's commands on a playlist frame, carried out by the frames' editor (the playlist clipboard
// shared with every view, deletion, cropping) and selecting all. Each change records an undo point first.
// Main thread only.

#include "frames/edit/playlist_clipboard.h"

class IPlaylistFrame;

namespace orvanta {

// Copies of the selected items, in list order, replace the clipboard's content.
void CopySelectedItems(IPlaylistFrame &AFrame);
void CutSelectedItems(IPlaylistFrame &AFrame);
// Copies of the clipboard's items after the first selected item, or at the end without a selection.
void PasteItems(IPlaylistFrame &AFrame);
void DeleteSelectedItems(IPlaylistFrame &AFrame);
void DeleteAllItems(IPlaylistFrame &AFrame);
// Keeps only the selected items.
void CropSelectedItems(IPlaylistFrame &AFrame);
void SelectAllItems(IPlaylistFrame &AFrame);

} // namespace orvanta
