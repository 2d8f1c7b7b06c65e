// The guard program: "orvanta_guard <pid> <program path>" watches a running instance and restarts it after
// a fatal error; "orvanta_guard --restart <pid> <program path>" starts the program again once that
// instance has ended. The program it starts and accepts is always the one beside it; the path given is
// only checked against it.

#include "app/guard/guard_watch.h"
#include "platform/wndmsg/wnd_record.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <csignal>
#include <unistd.h>

namespace {

void endQuietly(int)
{
    _exit(0);
}

int usage()
{
    QTextStream(stderr) << "usage: orvanta_guard [--restart] <process id> <program path>\n";
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // Ended by the program at its normal exit: that is a clean end.
    std::signal(SIGTERM, endQuietly);
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool restart = !args.isEmpty() && args.first() == QLatin1String("--restart");
    if (restart)
        args.removeFirst();
    if (args.size() != 2)
        return usage();
    bool ok = false;
    const qint64 pid = args.at(0).toLongLong(&ok);
    if (!ok || pid <= 0)
        return usage();

    orvanta::guard::TGuardOptions options;
    options.Program = orvanta::guard::GuardedProgram();
    if (QFileInfo(args.at(1)).canonicalFilePath() != QFileInfo(options.Program).canonicalFilePath())
        QTextStream(stderr) << "orvanta_guard: " << args.at(1) << " is not " << options.Program
                            << "; guarding " << options.Program << " only\n";
    if (restart)
        return orvanta::guard::RestartAfterExit(pid, options);
    // A process that ended before the guard got here is watched as one that ended: it is started again.
    if (!orvanta::guard::Ended(pid) && !orvanta::guard::RunsProgram(pid, options.Program)) {
        QTextStream(stderr) << "orvanta_guard: process " << pid << " runs \"" << orvanta::ProcessExecutable(pid)
                            << "\", not " << options.Program << '\n';
        return 1;
    }
    orvanta::guard::Watch(pid, options);
}
