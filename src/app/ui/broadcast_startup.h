#pragma once

// The streaming outputs' module in the program's lifecycle: set up by the main window's show stage before
// any output starts, taken down by its shutdown. Main thread.

class QObject;

// The player settings, the event log as the message sink, the folders, the microphone query and
// APlayerWindow (receives each connection's result; may be nullptr); installs the artwork scaler.
void StartBroadcastOutputs(QObject *APlayerWindow);
// Stops every output, cancels every reconnect timer, removes the copying DSP and ends the title thread.
// Safe to call more than once, and without a start.
void StopBroadcastOutputs();
