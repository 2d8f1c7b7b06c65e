#pragma once

// The scheduler in the program: the event list with its tick, the commands it serves to the command
// executor and the registry of its pages, created by the main window's show stage and stopped by its
// close. The scheduler stays off until the profile switches it on. Main thread only.

namespace orvanta::scheduler {
class TScheduler;
class TSchedulerCommands;
class TSchedulerPages;
} // namespace orvanta::scheduler

void StartScheduler();
// Idempotent: the close stage and the window's destruction both call it. Waits for the commands' workers.
// Every page must be gone by then.
void StopScheduler();
// nullptr before the start and after the stop.
orvanta::scheduler::TScheduler *RunningScheduler();
orvanta::scheduler::TSchedulerCommands *RunningSchedulerCommands();
orvanta::scheduler::TSchedulerPages *RunningSchedulerPages();
