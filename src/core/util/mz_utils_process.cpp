/*
 * Starts and tracks child programs with posix_spawnp, and adds process-level helpers: moving a
 * file to the trash and a watchdog that ends a hung shutdown. StartProgram spawns a child and
 * wraps its pid in a TProcessHandle, which collects the exit status with waitpid. A handle dropped
 * before its child was collected hands the pid to a detached reaper thread, so the child is never
 * left unreaped. StartProgramThrd and RunElevated are thin wrappers over StartProgram.
 */
#include "core/util/mz_utils_process.h"

#include "core/util/mz_utils_thread.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtGlobal>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

extern char **environ;

namespace orvanta {

namespace {

int exitCodeOf(int AStatus)
{
    // A child ended by a signal has no exit code and gives -1.
    return WIFEXITED(AStatus) ? WEXITSTATUS(AStatus) : -1;
}

QString spawn(const QString &AProgram, const QStringList &AArgs, pid_t &APid, int &AErrno)
{
    QByteArrayList argv8;
    // The program is encoded as a file name and the arguments in the local 8-bit encoding; argv
    // points into argv8, which must outlive the spawn call.
    argv8 << QFile::encodeName(AProgram);
    for (const QString &arg : AArgs)
        argv8 << arg.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &a : argv8)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps only stdin, stdout and stderr; every other descriptor of this process is
    // closed in it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    // Signals go back to their defaults and none stay blocked, whatever this process set. The
    // child also gets a session of its own.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
    // posix_spawnp searches PATH when the name has no slash; rc is an errno value, not -1 with
    // errno set.
    const int rc = posix_spawnp(&APid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    AErrno = rc;
    return rc == 0 ? QString() : qt_error_string(rc);
}

// Moves one file to the trash on a thread of its own; the caller starts it and waits for it.
class TDeleteFileToRecycleBinThrd : public QThread
{
public:
    explicit TDeleteFileToRecycleBinThrd(const QString &AFN) : FN(AFN) { setObjectName(QStringLiteral("DeleteWorkerThread")); }

    QString FN;
    int FResult = 0;

protected:
    // FResult is 0 on success, otherwise the QFileDevice error, and UnspecifiedError when no error
    // was recorded.
    void run() override
    {
        QFile file(FN);
        if (file.moveToTrash())
            FResult = 0;
        else
            FResult = file.error() != QFileDevice::NoError ? int(file.error()) : int(QFileDevice::UnspecifiedError);
    }
};

} // namespace

TProcessHandle::TProcessHandle(qint64 APid) : FPid(APid)
{
}

// A pid of 0 or less means there is no child to collect.
TProcessHandle::~TProcessHandle()
{
    if (FReaped || FPid <= 0)
        return;
    const pid_t pid = pid_t(FPid);
    std::thread([pid] {
        SetCurrentThreadName(QStringLiteral("ProcessReaper"));
        int status = 0;
        // Blocks until the child exits, retrying only when a signal interrupts the wait.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Returns true once the status has been taken. A non-blocking call on a running child gets 0 from
// waitpid and leaves the handle open.
bool TProcessHandle::reap(bool ABlock)
{
    if (FReaped)
        return true;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_t(FPid), &status, ABlock ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid_t(FPid)) {
        FReaped = true;
        FExitCode = exitCodeOf(status);
    } else if (r < 0) {
        FReaped = true; // not our child any more: nothing left to collect
    }
    return FReaped;
}

bool TProcessHandle::Wait(int ATimeoutMs)
{
    // A negative timeout waits without limit; 0 checks once.
    if (ATimeoutMs < 0)
        return reap(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ATimeoutMs);
    // Polls every 5 ms until the deadline, so Wait(12) checks about three or four times.
    while (!reap(false)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool TProcessHandle::Kill()
{
    // False when the child was already collected. A killed child still has to be reaped by Wait or
    // the destructor.
    if (reap(false))
        return false;
    return ::kill(pid_t(FPid), SIGKILL) == 0;
}

QStringList SplitCommandLine(const QString &ACmdLine)
{
    // Splits with Qt's quoting rules, where double quotes group words.
    return QProcess::splitCommand(ACmdLine);
}

} // namespace orvanta

QString StartProgram(const QString &AProgram, const QStringList &AArgs,
                     std::unique_ptr<orvanta::TProcessHandle> *AProcess, int *AOsError)
{
    if (AProcess)
        AProcess->reset();
    if (AOsError)
        *AOsError = 0;
    // A blank program name starts nothing, yet returns an empty error like a success.
    if (AProgram.trimmed().isEmpty())
        return {};
    pid_t pid = 0;
    int osError = 0;
    const QString error = orvanta::spawn(AProgram, AArgs, pid, osError);
    if (AOsError)
        *AOsError = osError;
    if (!error.isEmpty())
        return error;
    // Built even when the caller passed no place for it; destroyed at return, it hands the pid to
    // the reaper thread.
    auto handle = std::make_unique<orvanta::TProcessHandle>(pid);
    if (AProcess)
        *AProcess = std::move(handle);
    return {};
}

void StartProgramThrd(const QString &AProgram, const QStringList &AArgs)
{
    std::thread([AProgram, AArgs] {
        orvanta::SetCurrentThreadName(QStringLiteral("StartProgram"));
        const QString error = StartProgram(AProgram, AArgs);
        if (!error.isEmpty())
            qWarning("Cannot start %s: %s", qUtf8Printable(AProgram), qUtf8Printable(error));
    }).detach();
}

bool RunElevated(const QString &AFile, const QStringList &AParams,
                 std::unique_ptr<orvanta::TProcessHandle> *AProcess)
{
    // pkexec is run with the file as its first argument, so PATH decides which pkexec is used.
    const QString error = StartProgram(QStringLiteral("pkexec"), QStringList{AFile} + AParams, AProcess);
    if (!error.isEmpty())
        qWarning("Cannot start %s with administrator rights: %s", qUtf8Printable(AFile), qUtf8Printable(error));
    return error.isEmpty();
}

// Blocks the caller until the move is done.
int DeleteFileToRecycleBin(const QString &AFileName)
{
    orvanta::TDeleteFileToRecycleBinThrd thread(AFileName);
    thread.start();
    thread.wait();
    return thread.FResult;
}

void StartExitWatchdog(int ATimeoutMs, const QString &ALogFile)
{
    const QByteArray logFile = QFile::encodeName(ALogFile);
    std::thread([ATimeoutMs, logFile] {
        orvanta::SetCurrentThreadName(QStringLiteral("ExitWatchdog"));
        std::this_thread::sleep_for(std::chrono::milliseconds(ATimeoutMs));
        // The process is hung: touch nothing that may hold a lock, only plain system calls.
        char stamp[32] = "";
        const std::time_t now = std::time(nullptr);
        std::tm tmNow{};
        if (localtime_r(&now, &tmNow))
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tmNow);
        char line[160];
        const int n = std::snprintf(line, sizeof line,
                                    "[%s] Shutdown hung for %d ms; ending the process with exit code %d.\r\n",
                                    stamp, ATimeoutMs, orvanta::ExitCodeShutdownHung);
        // snprintf reports the length it wanted, so the count is capped to what fits in the
        // buffer.
        const size_t len = n < 0 ? 0 : std::min(size_t(n), sizeof line - 1);
        [[maybe_unused]] ssize_t w = ::write(STDERR_FILENO, line, len);
        if (!logFile.isEmpty()) {
            // Opened for each write and closed at once; a log that cannot be opened is skipped.
            const int fd = ::open(logFile.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0) {
                w = ::write(fd, line, len);
                ::close(fd);
            }
        }
        // _Exit ends the process without running exit handlers or destructors, which may
        // themselves be hung.
        std::_Exit(orvanta::ExitCodeShutdownHung);
    }).detach();
}
