#pragma once

// The flag worker threads of every subsystem test at shutdown. It lies here, below them all, because the
// main window (the highest subsystem) sets it and threads of lower subsystems read it.

#include <atomic>

// Set by the main window's close handler at the start of shutdown; tag readers and library builders skip
// their remaining work once it is set.
extern std::atomic<bool> MainWindowDeinitialised;
