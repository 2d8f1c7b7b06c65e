#pragma once

// The guard step of the deferred start-up and the periodic save of the main window. Main thread only.

#include <QString>
#include <QStringList>

#include <functional>

class IPlayerForm;
class QTimer;

// "+?wdog_resume" as the first argument (exact case): this start is a restart by the guard.
bool IsGuardRestart(const QStringList &AArgs);
// The guard's process id of a restart: the second argument, 0 when missing or no number.
quint32 GuardPidFromArgs(const QStringList &AArgs);
// The guard program and its arguments for this process: our process id and the executable's path.
QStringList GuardArguments();

// StartWatchdog: with IsWatchdog the timer is enabled; a restart by the guard takes the guard's id and
// resumes playback once; otherwise, with IsWatchdog, the guard is started ("Watchdog error: " in the event
// log when it cannot be). AArgs are the program's arguments without its name.
void StartWatchdog(const QStringList &AArgs, QTimer *AWatchdogTimer, const std::function<void()> &ADoResumePlayback);
// WatchdogTimerTimer: the current profile (through the main window), "system.ini" and, under the
// broadcast lock, "player.ini".
void WatchdogSave(IPlayerForm *AForm);
