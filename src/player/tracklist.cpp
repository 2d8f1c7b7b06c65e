/*
 * Holds the single global track-list pointer, empty until InitTrackListUnit sets it.
 */
#include "player/tracklist.h"

TTrackListBase *MainTrackList = nullptr;
