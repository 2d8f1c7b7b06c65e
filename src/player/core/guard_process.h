#pragma once

// The guard process that GuardProcessId names: ended at a normal exit and before a restart from the
// settings. Main thread only.

#include <QString>
#include <QStringList>

// The guard program beside the executable.
QString GuardProgramFileName();
// Ends the guard (SIGTERM, which it answers by exiting with code 0) when GuardProcessId names a process
// that runs the guard program; any other process is left alone. Does nothing for 0.
void TerminateGuardProcess();
// The guard program's arguments for a restart of process APid running AProgram.
QStringList RestartGuardArgs(qint64 APid, const QString &AProgram);
// Ends the running guard and starts one that starts this program again once it has ended. An error
// text, empty on success; the caller then ends the program.
QString StartRestartGuard();
