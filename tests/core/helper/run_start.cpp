// One program start as far as the run statistics go: data folder, launch count, a run of the given
// length, the running time saved at exit. Prints "<launches> <stored running time ms>".
#include "core/settings/com_datafolder.h"
#include "core/settings/com_stationtime.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "usage: run_start PROGRAM_FOLDER RUN_MS\n";
        return 2;
    }
    orvanta::InitDataFolderUnit(QString::fromLocal8Bit(argv[1]));
    orvanta::InitStationTimeUnit();
    QString error;
    if (!LoadRunStatistics(&error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    const qint64 stored = StoredRunningTimeMs.load();
    QThread::msleep(QString::fromLocal8Bit(argv[2]).toULong());
    if (!SaveRunningTime(&error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    QTextStream(stdout) << GetLaunchCount() << ' ' << stored << '\n';
    return 0;
}
