#include "frames/services/playlist_editor.h"

IPlaylistEditor::~IPlaylistEditor() = default;

namespace orvanta {

std::unique_ptr<IPlaylistEditor> CreatePlaylistEditor(IPlaylistFrame &)
{
    return nullptr;
}

} // namespace orvanta
