#pragma once

// The two-phase tag-editing set-up of the start routine: APhase 0 runs both, 1 the first (before the
// windows), 2 the second (the track database, once the windows exist); any other value does nothing.
void InitTagEditing(int APhase, bool ACopyHelperSetting);
