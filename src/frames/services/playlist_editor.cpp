/*
 * Gives the IPlaylistEditor interface its out-of-line default destructor.
 */
#include "frames/services/playlist_editor.h"

IPlaylistEditor::~IPlaylistEditor() = default;
