#pragma once

// Starting and stopping library builders ("makelibrary"). Main thread; a call from another thread is
// handed to the main thread.

#include <QString>

// The text after "makelibrary ": starts a builder just below normal priority and returns at once. Nothing
// starts once the main window is de-initialised.
void ProcessMakeLibraryCommand(const QString &AText);
// Stops every running builder and waits for each to end, so none outlives the track database; writes
// their completion lines. Returns at once when none runs.
void WaitForLibraryUpdates();
// Builders started and not yet finished with.
int RunningLibraryBuilders();
