#pragma once

// What executed commands do to the scheduler on the main window's behalf. Main thread only.

#include <QString>

namespace orvanta::scheduler {
class TScheduler;
}

namespace orvanta {

// "load <file>.sdl" (TScheduler::LoadScheduleByCommand: the scheduler tells which of its events load).
bool LoadScheduleByCommand(scheduler::TScheduler &AScheduler, const QString &AFileName);

} // namespace orvanta
