#pragma once

// The start routine's step that prepares tag editing, and the flag worker threads test at shutdown.

#include "core/util/shutdown_flag.h"

// The two-phase tag-editing set-up: APhase 0 runs both, 1 the first (before any tag is read: the tag loader
// in this process or the helper, its code page, the file-name reader when tag reading is off), 2 the second
// (once the windows exist: the track database, the length-cache hooks, the tag-editing parameters and the
// track-information readers); any other value does nothing.
void InitTagEditing(int APhase, bool ACopyHelperSetting);
