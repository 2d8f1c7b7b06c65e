#pragma once

// The start-up log: one line "[%5.2f] text" per start-up step (seconds since its first line) in
// "startuplog.txt" of the data folder. The first line of a run creates the file anew; lines after
// CloseStartupLog are ignored. Write errors never stop a start.

class QString;

void WriteStartupLog(const QString &AMsg);
void CloseStartupLog();

namespace orvanta {
// Tests point the log elsewhere and open it again; an empty name means the data folder's file.
void resetStartupLog(const QString &AFileName);
} // namespace orvanta
