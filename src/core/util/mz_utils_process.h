#pragma once

// Starting programs (always with argument lists, never through a shell), moving files to the trash, and
// the exit watchdog.

#include <QString>
#include <QStringList>

#include <memory>

namespace orvanta {

// A started program. Whoever holds it may wait for it or end it; when dropped unfinished, a background
// thread collects its exit so that no zombie is left. Dropping it never ends the program.
class TProcessHandle
{
public:
    explicit TProcessHandle(qint64 APid);
    ~TProcessHandle();
    TProcessHandle(const TProcessHandle &) = delete;
    TProcessHandle &operator=(const TProcessHandle &) = delete;

    qint64 Pid() const { return FPid; }
    // True when the program has ended within ATimeoutMs (negative: no limit).
    bool Wait(int ATimeoutMs);
    // Its exit code once Wait returned true; -1 when a signal ended it.
    int ExitCode() const { return FExitCode; }
    // Ends the program at once (SIGKILL). False when it had already ended.
    bool Kill();

private:
    bool reap(bool ABlock);

    qint64 FPid;
    bool FReaped = false;
    int FExitCode = -1;
};

// Splits a command line into program and arguments by its quotes, as a user types it; no shell features.
QStringList SplitCommandLine(const QString &ACmdLine);

// The exit code of a process cut off by the exit watchdog.
constexpr int ExitCodeShutdownHung = 70;

} // namespace orvanta

// Starts AProgram (looked up on PATH when it has no folder) with AArgs passed unchanged, in its own
// session, with the caller's environment and folder and no inherited descriptors besides the standard
// three. Returns an empty text on success or the system's error text (its number in AOsError). A blank
// AProgram starts nothing.
QString StartProgram(const QString &AProgram, const QStringList &AArgs,
                     std::unique_ptr<orvanta::TProcessHandle> *AProcess = nullptr, int *AOsError = nullptr);
// StartProgram on a self-freeing thread; returns at once. A failure is logged.
void StartProgramThrd(const QString &AProgram, const QStringList &AArgs);
// Starts AFile with administrator rights through the desktop's authentication agent (pkexec).
bool RunElevated(const QString &AFile, const QStringList &AParams,
                 std::unique_ptr<orvanta::TProcessHandle> *AProcess = nullptr);

// Moves the file to the desktop trash on a worker thread and waits for it: 0 on success, else the
// file error's code.
int DeleteFileToRecycleBin(const QString &AFileName);

// Called once at the start of shutdown: a shutdown still running ATimeoutMs later is taken as hung, logged
// to stderr and to ALogFile (when given), and the process ends with orvanta::ExitCodeShutdownHung.
void StartExitWatchdog(int ATimeoutMs = 25000, const QString &ALogFile = {});
