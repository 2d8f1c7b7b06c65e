#pragma once

// The steps the start routine runs before any window exists: the crash-report handler, the leak report,
// the single-instance lock with the hand-over to a running instance, the start-up delay and the language
// file. Main thread only.

#include "services/mainwindow/window_messages.h"

#include <QString>
#include <QStringList>

// False when another instance runs on this data folder (it was told to come to the front): this start must
// end now. The first start-up log line is written only once the lock is held.
bool PrepareStartup(const QStringList &AArgs);
// Takes the lock "~tmp" of the data folder. True when another instance holds it (and was asked to come to
// the front, or could not be found), so this start must end.
bool CheckSingleInstance();
void ReleaseInstanceLock();
bool InstanceLockHeld();
// Seconds of the first "--delay=" argument; 0 when there is none or it is no positive number. Bounded so
// that the wait in milliseconds fits a signed 32-bit number.
int StartupDelaySeconds(const QStringList &AArgs);
void ApplyStartupDelay(const QStringList &AArgs);

namespace orvanta {

// The name the running instance of this data folder receives window messages under.
QString InstanceKey();
// Asks the instance of this data folder, when it runs this very program, to come to the front. False when
// none was found.
bool ActivateRunningInstance();

// Where leak checking reports, when "checkleaks" is in the data folder; empty otherwise.
QString LeakReportFileName();

} // namespace orvanta
