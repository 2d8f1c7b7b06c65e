/*
 * Runs the early start-up steps: crash reports, the single-instance check, the optional delay and
 * removal of leftover files. Single instance rests on an exclusive flock of "~tmp" in the data
 * folder. A second start instead asks the running instance to come forward, over its
 * window-message socket keyed by the canonical data folder. The lock descriptor stays open until
 * ReleaseInstanceLock closes it or the process ends.
 */
#include "app/startup/ov_init.h"

#include "app/bugreport/bugreport_file.h"
#include "app/startup/tag_edit_init.h"
#include "core/settings/com_datafolder.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/startup_log.h"
#include "platform/wndmsg/wnd_client.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The open lock file; -1 before the lock is taken and after it is released.
int InstanceLockFd = -1;
// Empty unless the data folder holds "checkleaks"; then it is a timestamped report file name.
QString LeakReport;

enum class TLockResult { Taken, HeldElsewhere, CannotCreate };

// The lock is the kernel's: it ends with the process that holds it, so a crashed instance leaves none.
TLockResult TakeLock(const QString &AFileName)
{
    const QByteArray path = QFile::encodeName(AFileName);
    // O_CLOEXEC keeps started programs such as the guard from inheriting the descriptor, which
    // would keep the flock held after this process ends.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return TLockResult::CannotCreate;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        // Only EWOULDBLOCK means another holder; any other failure is handled like a file that
        // cannot be created.
        return err == EWOULDBLOCK ? TLockResult::HeldElsewhere : TLockResult::CannotCreate;
    }
    if (::ftruncate(fd, 0) != 0) {
        // An empty lock file is a convenience only; the lock itself is held.
    }
    InstanceLockFd = fd;
    return TLockResult::Taken;
}

void DeleteRestartMarker()
{
    const QString marker = GetRestartMarkerFileName();
    if (QFileInfo::exists(marker))
        QFile::remove(marker);
}

} // namespace

namespace orvanta {

QString InstanceKey()
{
    // Canonical so different spellings of one folder reach the same instance; the raw path is used
    // when it does not resolve.
    const QString canonical = QFileInfo(DataFolder).canonicalFilePath();
    return canonical.isEmpty() ? DataFolder : canonical;
}

bool ActivateRunningInstance()
{
    TWndRecord r;
    r.Msg = WM_ACTIVATE_INSTANCE;
    // Waits up to 3 s for the running instance to answer.
    return SendWndRecord(InstanceKey(), r, 3000, false, QCoreApplication::applicationFilePath()).Ok;
}

QString LeakReportFileName()
{
    return LeakReport;
}

} // namespace orvanta

bool InstanceLockHeld()
{
    return InstanceLockFd >= 0;
}

bool CheckSingleInstance()
{
    // Any lock this process already holds is closed first, so a repeated call takes it afresh.
    ReleaseInstanceLock();
    switch (TakeLock(DataFolder + QStringLiteral("~tmp"))) {
    case TLockResult::Taken:
        // With the lock taken this is the only instance on the folder, and the restart marker is
        // removed.
        DeleteRestartMarker();
        return false;
    case TLockResult::HeldElsewhere:
        // The warning is left out while the restart marker file exists.
        if (!orvanta::ActivateRunningInstance() && !QFileInfo::exists(GetRestartMarkerFileName()))
            MyMessageBox(QStringLiteral("Unable to activate the previous instance. If the problem continues, please reboot your PC."),
                         QStringLiteral("Orvanta"), orvanta::MB_ICONWARNING);
        return true;
    case TLockResult::CannotCreate:
        break;
    }
    MyMessageBox(QStringLiteral("Unable to create the temp file."), QStringLiteral("Orvanta"), orvanta::MB_ICONERROR);
    // Without a lock, an instance that answers on this data folder still wins: never two on one folder.
    if (orvanta::ActivateRunningInstance())
        return true;
    DeleteRestartMarker();
    return false;
}

void ReleaseInstanceLock()
{
    if (InstanceLockFd < 0)
        return;
    ::close(InstanceLockFd);
    InstanceLockFd = -1;
}

int StartupDelaySeconds(const QStringList &AArgs)
{
    for (const QString &arg : AArgs) {
        if (!arg.startsWith(QLatin1String("--delay=")))
            continue;
        bool ok = false;
        const long long seconds = arg.mid(8).toLongLong(&ok);
        if (!ok || seconds <= 0)
            return 0;
        // Capped at INT_MAX/1000 so the value in milliseconds fits an int. E.g. "--delay=5" gives
        // 5, "--delay=0" or "--delay=x" gives 0, and only the first --delay= argument counts.
        return int(qMin<long long>(seconds, INT_MAX / 1000));
    }
    return 0;
}

void ApplyStartupDelay(const QStringList &AArgs)
{
    const int seconds = StartupDelaySeconds(AArgs);
    if (seconds == 0)
        return;
    WriteStartupLog(QStringLiteral("Startup Delay %1 sec").arg(seconds));
    QThread::msleep(ulong(seconds) * 1000);
}

bool PrepareStartup(const QStringList &AArgs)
{
    orvanta::InstallCrashReportHandler(DataFolder);
    if (QFileInfo::exists(DataFolder + QStringLiteral("checkleaks")))
        LeakReport = DataFolder + QStringLiteral("leakreport_")
                     + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".txt");
    // True means another instance holds the folder or answered, so this start stops here.
    if (CheckSingleInstance())
        return false;
    WriteStartupLog(QStringLiteral("Starting up"));
    InitTagEditing(1, true);
    // The program's own arguments, not Qt's or the program name.
    ApplyStartupDelay(AArgs.mid(1));
    LangFileName = QStringLiteral("lang.ini");
    // A leftover copy of the guard in the data folder is removed.
    const QString guardCopy = DataFolder + QStringLiteral("orvanta_guard_c");
    if (QFileInfo::exists(guardCopy))
        QFile::remove(guardCopy);
    return true;
}
