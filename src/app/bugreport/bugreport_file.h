#pragma once

// Crash reports: one text file per crash in the data folder, "bugreport_" + local time "yyyymmdd-hhnnss"
// + ".txt" (a second crash within the same second gets "_2", "_3", ... so no report is lost). Its third
// line names the visual style in use. A crash is a fatal signal: the report is written with
// async-signal-safe calls only and the signal's default action then ends the process; the guard process
// restarts it. Nothing runs on in a corrupt state.

#include <QString>

#include <csignal>

namespace orvanta {

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, writing into AFolder (with its
// trailing "/"). A second call only changes the folder.
void InstallCrashReportHandler(const QString &AFolder);
// Only the folder (and the executable's name) the reports go to; no handler is installed.
void SetCrashReportFolder(const QString &AFolder);
// The style name of the third line; the main window sets it whenever it applies its style.
void SetBugReportStyleName(const QString &AName);
QString BugReportStyleName();
// Takes the local time's offset from UTC again (the handler cannot ask the system for it); run after a
// change of daylight-saving time. InstallCrashReportHandler runs it too.
void RefreshCrashReportClock();

// Writes the report of signal ASig at fault address AAddr, without ending the process: what the handler
// does before it lets the signal end the process. Async-signal-safe. False when no file could be written.
bool WriteCrashReport(int ASig, const void *AAddr);

// The third line of every report: the label padded to 19 characters, ": " and the style name.
QString BugReportStyleLine(const QString &AStyleName);
// A report text with the style line inserted as its third line (index 2).
QString InsertBugReportStyleLine(const QString &AReport, const QString &AStyleName);

} // namespace orvanta
