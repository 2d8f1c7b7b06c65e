/*
 * Gives the playlist pages interface its out-of-line virtual destructor.
 */
#include "mainwindow/services/playlist_pages.h"

IPlaylistPages::~IPlaylistPages() = default;
