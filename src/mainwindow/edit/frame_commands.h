#pragma once

// The Edit menu's commands on a playlist frame: the playlist clipboard (copies of items, shared by every
// frame), deletion, cropping and selecting all. Each change records an undo point first. The caller asks
// the edit right. Main thread only.

class IPlaylistFrame;

namespace orvanta {

bool PlaylistClipboardEmpty();
void ClearPlaylistClipboard();
// Copies of the selected items, in list order, replace the clipboard's content.
void CopySelectedItems(const IPlaylistFrame &AFrame);
void CutSelectedItems(IPlaylistFrame &AFrame);
// Copies of the clipboard's items after the first selected item, or at the end without a selection.
void PasteItems(IPlaylistFrame &AFrame);
void DeleteSelectedItems(IPlaylistFrame &AFrame);
void DeleteAllItems(IPlaylistFrame &AFrame);
// Keeps only the selected items.
void CropSelectedItems(IPlaylistFrame &AFrame);
void SelectAllItems(IPlaylistFrame &AFrame);

} // namespace orvanta
