/*
 * Gives the playlist editor interface its out-of-line virtual destructor.
 */
#include "services/frames/playlist_editor.h"

IPlaylistEditor::~IPlaylistEditor() = default;
