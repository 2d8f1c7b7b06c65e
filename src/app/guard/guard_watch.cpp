/*
 * Implements the guard's process checks and its watch loop. Process state comes from kill(pid, 0)
 * and /proc. A process's identity is its canonical executable path, compared with the program
 * beside the guard. The liveness query travels as a window record over the program's local socket,
 * found by its peer credentials. Watch polls every PollMs and queries every QueryMs. It restarts
 * through StartDetached after an exit, an answer of 0, or MissedAnswers unanswered queries;
 * RestartAfterExit only waits and starts once.
 */
#include "app/guard/guard_watch.h"

#include "platform/wndmsg/wnd_client.h"
#include "platform/wndmsg/wnd_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvanta::guard {

namespace {

void say(const QString &AText)
{
    QTextStream(stderr) << "orvanta_guard: " << AText << '\n';
}

bool alive(qint64 APid)
{
    // Signal 0 checks only existence and permission; pids of 0 or below are never probed, since
    // kill treats them as process groups.
    return APid > 0 && ::kill(pid_t(APid), 0) == 0;
}

} // namespace

bool Ended(qint64 APid)
{
    if (!alive(APid))
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(APid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // "pid (name) state ...": the name may hold spaces and parentheses, the state follows the last ')'.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    // An unparsable line is not taken as an end, so a misread does not restart a running process.
    if (close < 0 || close + 2 >= line.size())
        return false;
    const char state = line.at(close + 2);
    return state == 'Z' || state == 'X';
}

QString GuardedProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orvanta"));
}

bool RunsProgram(qint64 APid, const QString &AProgram)
{
    const QString exe = ProcessExecutable(APid);
    if (exe.isEmpty())
        return false;
    // Both paths are canonicalised so symlinks and relative paths compare equal; a program path
    // that does not resolve matches nothing.
    const QString want = QFileInfo(AProgram).canonicalFilePath();
    return !want.isEmpty() && QFileInfo(exe).canonicalFilePath() == want;
}

bool KillIfOurs(qint64 APid, const QString &AProgram)
{
    if (!RunsProgram(APid, AProgram))
        return false;
    ::kill(pid_t(APid), SIGKILL);
    // After SIGKILL the loop reaps the process if it is the guard's child, gives up after 10 s and
    // returns true either way.
    const QDeadlineTimer deadline(10000);
    while (alive(APid) && !deadline.hasExpired()) {
        ::waitpid(pid_t(APid), nullptr, WNOHANG);
        QThread::msleep(50);
    }
    return true;
}

QString FindReceiverOf(qint64 APid)
{
    // The socket folder is taken from the path of an empty key, and every .wnd socket in it is
    // tried in turn.
    const QFileInfo any(WndServerPath(QString()));
    const QStringList names = any.dir().entryList({QStringLiteral("*.wnd")}, QDir::System | QDir::Files);
    for (const QString &name : names) {
        QLocalSocket s;
        s.connectToServer(any.dir().filePath(name));
        if (!s.waitForConnected(500))
            continue;
        qint64 pid = 0;
        // Only a socket whose peer runs as this user with the watched pid qualifies.
        if (PeerUid(s.socketDescriptor(), &pid) == qint64(getuid()) && pid == APid)
            return any.dir().filePath(name);
    }
    return {};
}

qint64 StartDetached(const QString &AProgram, const QStringList &AArgs, QString *AError)
{
    QProcess p;
    p.setProgram(AProgram);
    p.setArguments(AArgs);
    p.setWorkingDirectory(QFileInfo(AProgram).absolutePath());
    p.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!p.startDetached(&pid)) {
        if (AError)
            *AError = p.errorString();
        return 0;
    }
    return pid;
}

void Watch(qint64 APid, const TGuardOptions &AOptions)
{
    qint64 pid = APid;
    QString receiver;
    int missed = 0;
    QDeadlineTimer nextQuery(AOptions.QueryMs);
    for (;;) {
        QThread::msleep(ulong(AOptions.PollMs));
        bool restart = false;
        if (Ended(pid) || !RunsProgram(pid, AOptions.Program)) {
            // It ended without ending its guard first: not a normal exit (or its last start failed).
            restart = true;
        } else if (nextQuery.hasExpired()) {
            nextQuery.setRemainingTime(AOptions.QueryMs);
            if (receiver.isEmpty())
                receiver = FindReceiverOf(pid);
            TWndSendResult r;
            if (!receiver.isEmpty())
                r = SendWndRecordTo(receiver, TWndRecord{quint32(WM_GUARD_QUERY), 0, 0, {}}, AOptions.QueryTimeoutMs,
                                    true, AOptions.Program);
            // An answer from another process does not count. With MissedAnswers 12 and QueryMs
            // 10000, roughly two minutes of silence end in a kill.
            if (r.Ok && r.PeerPid == pid) {
                missed = 0;
                if (r.Result == 0) {
                    say(QStringLiteral("the program reports a fatal error; restarting it"));
                    restart = KillIfOurs(pid, AOptions.Program);
                }
            } else if (++missed >= AOptions.MissedAnswers) {
                say(QStringLiteral("the program does not answer; restarting it"));
                restart = KillIfOurs(pid, AOptions.Program);
                missed = 0;
            } else {
                // A failed query drops the receiver, so the next query searches the sockets again.
                receiver.clear();
            }
        }
        if (!restart)
            continue;
        ::waitpid(pid_t(pid), nullptr, WNOHANG);
        QThread::msleep(ulong(AOptions.RestartDelayMs));
        QString err;
        // The new instance gets the restart marker and this guard's pid, so it resumes playback
        // and does not start a second guard.
        pid = StartDetached(AOptions.Program,
                            {QString::fromLatin1(RestartMarker), QString::number(QCoreApplication::applicationPid())}, &err);
        receiver.clear();
        missed = 0;
        nextQuery.setRemainingTime(AOptions.QueryMs);
        // A failed start leaves pid 0, which Ended reports as ended, so the next poll tries again
        // after the restart delay.
        if (pid == 0)
            say(QStringLiteral("cannot start %1: %2").arg(AOptions.Program, err));
    }
}

int RestartAfterExit(qint64 APid, const TGuardOptions &AOptions)
{
    const QDeadlineTimer deadline(60000);
    while (alive(APid) && RunsProgram(APid, AOptions.Program) && !deadline.hasExpired())
        QThread::msleep(100);
    // A pid that now runs some other program counts as ended; only our program still running after
    // 60 s prevents the start.
    if (alive(APid) && RunsProgram(APid, AOptions.Program)) {
        say(QStringLiteral("the program did not end within 60 s; not restarting it"));
        return 1;
    }
    QString err;
    if (StartDetached(AOptions.Program, {}, &err) == 0) {
        say(QStringLiteral("cannot start %1: %2").arg(AOptions.Program, err));
        return 1;
    }
    return 0;
}

} // namespace orvanta::guard
