/*
 * Keeps one lazily opened log file behind a mutex. The first write opens it, truncating it, and
 * starts the clock. Closing stops every later write until a reset clears the closed state.
 */
#include "core/util/startup_log.h"

#include "core/settings/com_datafolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QString>

namespace {

struct StartupLog {
    QMutex lock;
    QString fileName;
    QFile file;
    QElapsedTimer clock;
    bool closed = false;
};

StartupLog &log()
{
    static StartupLog l;
    return l;
}

} // namespace

void WriteStartupLog(const QString &AMsg)
{
    StartupLog &l = log();
    QMutexLocker lock(&l.lock);
    if (l.closed)
        return;
    if (!l.file.isOpen()) {
        l.file.setFileName(l.fileName.isEmpty() ? DataFolder + QStringLiteral("startuplog.txt") : l.fileName);
        // A failed open leaves the log neither open nor closed, so the next line tries to open it
        // again.
        if (!l.file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        l.clock.start();
    }
    // Milliseconds become seconds with two decimals in a field of five: 1234 ms prints " 1.23".
    const QString line =
        QStringLiteral("[%1] %2\r\n").arg(double(l.clock.elapsed()) / 1000.0, 5, 'f', 2).arg(AMsg);
    l.file.write(line.toUtf8());
    l.file.flush();
}

void CloseStartupLog()
{
    StartupLog &l = log();
    QMutexLocker lock(&l.lock);
    l.closed = true;
    l.file.close();
}

namespace orvanta {

void resetStartupLog(const QString &AFileName)
{
    StartupLog &l = log();
    QMutexLocker lock(&l.lock);
    // Closing the file here makes the next write reopen it anew and restart its clock.
    l.file.close();
    l.fileName = AFileName;
    l.closed = false;
}

} // namespace orvanta
