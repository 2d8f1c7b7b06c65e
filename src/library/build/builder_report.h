#pragma once

// Lines of the library builders for the operator: report lines (the report window, or the event log's
// error lines while there is none) and the count of running builders.

#include <QString>

#include <atomic>

// Builders running now; changed atomically by the builders themselves.
extern std::atomic<int> LibraryBuilderCount;

// Any thread: handed to the main thread, never waited for.
void ReportBuilderLine(const QString &AText);
