/*
 * Links the program to its guard at start-up and saves state on the watchdog timer. StartWatchdog
 * reads the restart marker and the guard's pid from the arguments. It then either resumes playback
 * as a restarted instance or launches the guard with this process's pid and path. Either way the
 * guard's pid ends up in GuardProcessId.
 */
#include "app/guard/ov_guard.h"

#include "app/guard/guard_watch.h"
#include "audio/playback/eventlog_hook.h"
#include "core/items/basetype.h"
#include "core/settings/broadcast_outputs.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "player/core/guard_process.h"
#include "player/core/player_globals.h"

#include <QCoreApplication>
#include <QTimer>

bool IsGuardRestart(const QStringList &AArgs)
{
    return !AArgs.isEmpty() && AArgs.first() == QLatin1String(orvanta::guard::RestartMarker);
}

quint32 GuardPidFromArgs(const QStringList &AArgs)
{
    if (AArgs.size() < 2)
        return 0;
    bool ok = false;
    const quint32 pid = AArgs.at(1).toUInt(&ok);
    return ok ? pid : 0;
}

QStringList GuardArguments()
{
    return {QString::number(QCoreApplication::applicationPid()), QCoreApplication::applicationFilePath()};
}

void StartWatchdog(const QStringList &AArgs, QTimer *AWatchdogTimer, const std::function<void()> &ADoResumePlayback)
{
    // A null SystemIni counts as no watchdog.
    const bool watchdog = SystemIni && SystemIni->IsWatchdog;
    if (watchdog && AWatchdogTimer)
        AWatchdogTimer->start();
    if (IsGuardRestart(AArgs)) {
        GuardProcessId = GuardPidFromArgs(AArgs);
        if (!ResumeActive && ADoResumePlayback)
            ADoResumePlayback();
        // A restarted instance returns here, so the guard that restarted it keeps watching and no
        // second one starts.
        return;
    }
    if (!watchdog)
        return;
    QString err;
    const qint64 pid = orvanta::guard::StartDetached(GuardProgramFileName(), GuardArguments(), &err);
    if (pid == 0) {
        WriteLog(QStringLiteral("Watchdog error: ") + err, rtError);
        return;
    }
    GuardProcessId = quint32(pid);
}

void WatchdogSave(IPlayerForm *AForm)
{
    if (AForm && !ProfileFileName.isEmpty())
        AForm->DoSaveProfile(ProfileFileName, TScheduleSaveOptions(), true);
    if (SystemIni)
        SystemIni->Save();
    if (PlayerIni) {
        // The lock is held only for the player.ini save and released when the block ends.
        orvanta::BroadcastLocker lock;
        PlayerIni->Save();
    }
}
