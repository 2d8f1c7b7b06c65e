#pragma once

// The program's one track-list source, reached by every player, the scheduler and the views through its
// abstract base. The track-list unit creates it at start-up and frees it at shutdown.

#include "core/items/basetype.h"

extern TTrackListBase *MainTrackList;
