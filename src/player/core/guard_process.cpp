/*
 * Finds, ends and restarts the guard program kept beside the executable. TerminateGuardProcess
 * uses /proc to check that the process id still runs that program before it signals it.
 * StartRestartGuard ends any guard first, then starts a new one with this process's id and path.
 */
#include "player/core/guard_process.h"

#include "core/settings/com_datafolder.h"
#include "core/util/mz_utils_process.h"
#include "player/core/player_globals.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

QString GuardProgramFileName()
{
    return ProgramFolder + QStringLiteral("orvanta_guard");
}

void TerminateGuardProcess()
{
    if (GuardProcessId == 0)
        return;
    // A process id from the command line of a restart may by now name another program.
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(GuardProcessId)).symLinkTarget();
    const QString guard = QFileInfo(GuardProgramFileName()).canonicalFilePath();
    // Both paths are resolved canonically before comparing; an unreadable link or a missing guard
    // program leaves the process alone.
    if (exe.isEmpty() || guard.isEmpty() || QFileInfo(exe).canonicalFilePath() != guard)
        return;
    ::kill(pid_t(GuardProcessId), SIGTERM);
}

QStringList RestartGuardArgs(qint64 APid, const QString &AProgram)
{
    return {QStringLiteral("--restart"), QString::number(APid), AProgram};
}

QString StartRestartGuard()
{
    TerminateGuardProcess();
    return StartProgram(GuardProgramFileName(), RestartGuardArgs(::getpid(), QCoreApplication::applicationFilePath()));
}
