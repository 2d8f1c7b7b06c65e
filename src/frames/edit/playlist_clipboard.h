#pragma once

// The playlist clipboard: one list for the whole process, shared by every playlist view, holding copies of
// items (never the items themselves) in playlist order. Independent of the desktop clipboard. Main thread
// only.

#include <memory>
#include <vector>

class TPlaylistItem;

namespace orvanta {

using TPlaylistItemCopies = std::vector<std::unique_ptr<TPlaylistItem>>;

bool PlaylistClipboardEmpty();
void ClearPlaylistClipboard();
// Replaces the content by ACopies (already copies, in playlist order).
void SetPlaylistClipboard(TPlaylistItemCopies ACopies);
// Fresh copies of the content, so the same items can be pasted again.
TPlaylistItemCopies PlaylistClipboardCopies();

} // namespace orvanta
