/*
 * Gives the playlist pages interface its out-of-line virtual destructor.
 */
#include "services/mainwindow/playlist_pages.h"

IPlaylistPages::~IPlaylistPages() = default;
