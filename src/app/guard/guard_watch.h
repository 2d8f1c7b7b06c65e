#pragma once

// The guard program's watch: it follows one running instance of the program that lies in its own folder,
// asks it now and then whether it is alive, and starts it again (with "+?wdog_resume" and the guard's own
// process id) when it ended without the guard being ended first, when it answers 0 (a fatal error), or
// when it stops answering. It only ever ends a process that runs that very program, checked through the
// system, never taken from its command line.

#include <QString>

namespace orvanta::guard {

// The liveness query and its answer.
constexpr int WM_GUARD_QUERY = 0x8000 + 0x259;
constexpr int WM_PING = 0x8000 + 0x6A;
constexpr int PingAnswer = 10000;

// The marker of a restart by the guard (the first argument of the program).
inline constexpr char RestartMarker[] = "+?wdog_resume";

struct TGuardOptions
{
    QString Program;          // the program the guard starts and accepts: "orvanta" beside the guard
    int PollMs = 1000;        // how often the process is looked at
    int QueryMs = 10000;      // how often it is asked whether it is alive
    int QueryTimeoutMs = 5000;
    int MissedAnswers = 12;   // unanswered queries in a row that count as hung
    int RestartDelayMs = 2000;
};

// The program of the guard's folder.
QString GuardedProgram();
// True when APid has ended, also while it waits for its parent to collect it (its executable is gone then).
bool Ended(qint64 APid);
// True when APid runs AProgram (compared as the system resolves both paths).
bool RunsProgram(qint64 APid, const QString &AProgram);
// Ends APid with SIGKILL when it runs AProgram; waits up to 10 s for it to go. False when it was not ours.
bool KillIfOurs(qint64 APid, const QString &AProgram);
// The socket of the window messages of process APid, found among this user's receivers; empty when none.
QString FindReceiverOf(qint64 APid);
// Starts AProgram detached in its folder with AArgs; its process id, or 0 on failure (AError says why).
qint64 StartDetached(const QString &AProgram, const QStringList &AArgs, QString *AError = nullptr);

// Watches APid until the guard is ended; never returns normally.
[[noreturn]] void Watch(qint64 APid, const TGuardOptions &AOptions);
// "--restart": waits up to 60 s for APid to end, then starts the program once. The exit code.
int RestartAfterExit(qint64 APid, const TGuardOptions &AOptions);

} // namespace orvanta::guard
