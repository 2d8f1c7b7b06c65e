#pragma once

#include <QIcon>

// The row and column pictures of the playlist view, by index: track, track_played, scheduled,
// scheduled_played, prelisten, delete, play, add_stop, comment. Drawn once, at 16 and 32 pixels.
QIcon PlaylistIcon(int AIndex);
