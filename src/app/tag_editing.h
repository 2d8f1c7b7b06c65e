#pragma once

// The start routine's step that prepares tag editing, and the flag worker threads test at shutdown.

#include <atomic>

// Set by the main window's close handler at the start of shutdown; tag readers and library builders skip
// their remaining work once it is set.
extern std::atomic<bool> MainWindowDeinitialised;

enum TTagEditingPhase : int { tepLoader = 1, tepStorage = 2 };

// Phase tepLoader (before any tag is read): the tag loader (in this process or the helper), its code page,
// and the file-name reader when tag reading is off. Phase tepStorage (after the windows exist): the track
// database, the length-cache hooks, the tag-editing parameters and the track-information readers.
void InitTagEditing(int APhases, bool ATakeSettings);
