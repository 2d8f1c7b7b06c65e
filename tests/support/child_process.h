#pragma once

// Child processes in tests: a tool run to its end with its output kept, ffprobe's reading of a file's length,
// and the children this process has.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <string>

namespace orvanta::test {

struct ChildResult
{
    bool Finished = false; // ended by itself within the time
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err; // empty when the channels were merged into Out
    // Ended by itself, normally, with exit code 0.
    bool ok() const { return Finished && ExitCode == 0; }
};

// Runs AProgram with AArgs until it ends, killing it after ATimeoutMs; AMerged puts its errors into Out.
inline ChildResult runChild(const QString &AProgram, const QStringList &AArgs, int ATimeoutMs = 60000,
                            bool AMerged = false)
{
    ChildResult r;
    QProcess p;
    if (AMerged)
        p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(AProgram, AArgs);
    r.Finished = p.waitForFinished(ATimeoutMs) && p.exitStatus() == QProcess::NormalExit;
    if (r.Finished)
        r.ExitCode = p.exitCode();
    else if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(2000);
    }
    r.Out = p.readAllStandardOutput();
    r.Err = p.readAllStandardError();
    return r;
}

// Seconds of audio in AFile as ffprobe reads them; -1 when it cannot tell.
inline double probedSeconds(const QString &AFile)
{
    const ChildResult r = runChild(QStringLiteral("ffprobe"),
                                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                    QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), AFile},
                                   30000);
    bool ok = false;
    const double d = QString::fromUtf8(r.Out).trimmed().toDouble(&ok);
    return r.ok() && ok ? d : -1;
}

// How many child processes this process has now (of all its threads).
inline int childProcessCount()
{
    int n = 0;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream f(task.path() / "children");
        std::string pid;
        while (f >> pid)
            ++n;
    }
    return n;
}

} // namespace orvanta::test
