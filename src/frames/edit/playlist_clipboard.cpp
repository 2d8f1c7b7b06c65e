/*
 * Keeps the process-wide playlist clipboard in a function-local static vector that owns its items.
 * Each read hands out clones, so the stored items never leave the vector.
 */
#include "frames/edit/playlist_clipboard.h"

#include "audio/playlist/playlist.h"

namespace orvanta {

namespace {
TPlaylistItemCopies &clipboard()
{
    static TPlaylistItemCopies items;
    return items;
}
} // namespace

bool PlaylistClipboardEmpty()
{
    return clipboard().empty();
}

void ClearPlaylistClipboard()
{
    clipboard().clear();
}

void SetPlaylistClipboard(TPlaylistItemCopies ACopies)
{
    clipboard() = std::move(ACopies);
}

TPlaylistItemCopies PlaylistClipboardCopies()
{
    TPlaylistItemCopies out;
    out.reserve(clipboard().size());
    for (const auto &it : clipboard())
        out.push_back(it->Clone());
    return out;
}

} // namespace orvanta
