#pragma once

// What executed commands do to the scheduler on the main window's behalf. Main thread only.

#include <QString>

namespace orvanta::scheduler {
class TScheduler;
}

namespace orvanta {

// "load <file>.sdl": the file replaces the event list; then every event whose action is itself a "load"
// command counts as just started, so that the tick does not start it again within its first 5 seconds.
// False when the file could not be read (the list is unchanged; the loader has shown why).
bool LoadScheduleByCommand(scheduler::TScheduler &AScheduler, const QString &AFileName);

} // namespace orvanta
