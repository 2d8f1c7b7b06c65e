#pragma once

// The program's start routine: the application object, the start-up log, the pre-start steps (crash
// reports, the single-instance lock and hand-over, the start-up delay), the start-up sound devices, the
// modules and the main window in their order, the message loop, and the lock's release after it. Returns
// the process's exit code.
int ProgramMain(int argc, char *argv[]);
