// Listener statistics: a generated year of 5-minute rows for four outputs; each period query of the
// statistics page through the statistics database, beside the sqlite3 shell running the same SQL on the
// same file. CPU time (user + system, from getrusage on both sides) of each query run a second time on both
// sides, since the machine is shared and wall time is noise; medians of seven runs per period. Both sides run
// on one CPU: on a shared machine a CPU whose sibling is busy runs a query far slower than its neighbour does.
//
//   orvanta_bench_stats [folder]   (default: a folder in the temporary folder, kept for the next run)

#include "broadcast/stats/ov_stats.h"
#include "core/settings/basetype_settings.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

constexpr int Outputs = 4;
constexpr int Runs = 7;
const int PeriodHours[] = {24, 48, 168, 720, 2160, 4320, 8760};
const char *const PeriodNames[] = {"24 hours", "48 hours", "7 days", "30 days", "90 days", "180 days", "365 days"};

// User + system time of this process from getrusage, the clock the shell's ".timer" reads.
double cpuMs()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

TDateTime EndOfYear()
{
    return DateTimeFromQt(NaiveDateTime(QDate(2026, 12, 31), QTime(23, 55)));
}

bool generate(const QString &AFile)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gen"));
        db.setDatabaseName(AFile);
        ok = db.open() && db.transaction();
        QSqlQuery q(db);
        const qint64 firstDay = qint64(EndOfYear()) - 364;
        // One row per output every 5 minutes of 365 days: 105,120 per output.
        const QString sql = QStringLiteral(
            "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM c WHERE i < %1), o(k) AS (VALUES ('AAAA'),('BBBB'),('CCCC'),('DDDD')) "
            "INSERT INTO stats (eid, listeners, date, hour, minute) SELECT k, abs(random() %% 40), %2 + i / 288, (i %% 288) / 12, (i %% 12) * 5 "
            "FROM c, o")
                                .arg(365 * 288 - 1)
                                .arg(firstDay)
                                .replace(QStringLiteral("%%"), QStringLiteral("%"));
        if (ok && !q.exec(sql)) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            ok = false;
        }
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gen"));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The shell started below inherits this.
    const int cpu = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (cpu < 0 || sched_setaffinity(0, sizeof one, &one) != 0)
        std::fprintf(stderr, "cannot keep both sides on one CPU: their figures may differ by where they ran\n");
    const QString dir = (argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/orvanta-bench-stats")) + QLatin1Char('/');
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("EncoderStats.db");
    TBroadcastSettings settings;
    Tdm_stats db(&settings);
    QString error;
    db.OnError = [&error](const QString &e) { error = e; };
    const bool fresh = !QFile::exists(file);
    db.Start(dir);
    db.tmrCollectStats->stop();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }
    if (fresh) {
        std::printf("generating a year of 5-minute rows for %d outputs in %s ...\n", Outputs, qPrintable(file));
        std::fflush(stdout);
        db.Stop();
        if (!generate(file))
            return 1;
        db.Start(dir);
        db.tmrCollectStats->stop();
    }

    // Each query runs here and in the shell by turns, so that both sides meet the same load of the machine.
    std::vector<std::vector<double>> ours(std::size(PeriodHours)), theirs(std::size(PeriodHours));
    static const QRegularExpression timer(QStringLiteral("Run Time: real [0-9.]+ user ([0-9.]+) sys ([0-9.]+)"));
    for (std::size_t p = 0; p < std::size(PeriodHours); ++p) {
        const TStatsResolution res = p < 2 ? srHour : srDay;
        const QString sql = Tdm_stats::CreateStatsSQL(EndOfYear() - PeriodHours[p] / 24.0, EndOfYear(), res, {});
        std::size_t rows = 0;
        for (int r = 0; r < Runs; ++r) {
            // Twice, the second timed, as in the shell below.
            db.GetStats(sql);
            const double t0 = cpuMs();
            const TStatsData d = db.GetStats(sql);
            ours[p].push_back(cpuMs() - t0);
            if (d.empty()) {
                std::fprintf(stderr, "no rows for %s: %s\n", PeriodNames[p], qPrintable(error));
                return 1;
            }
            rows = d.size();
            QProcess shell;
            shell.start(QStringLiteral("sqlite3"), {file});
            // Twice, the second timed: its page cache is as warm as the one of our open connection.
            shell.write((QStringLiteral(".output /dev/null\n") + sql + QStringLiteral(";\n.timer on\n") + sql + QStringLiteral(";\n")).toUtf8());
            shell.closeWriteChannel();
            shell.waitForFinished(-1);
            const auto m = timer.match(QString::fromUtf8(shell.readAllStandardOutput()));
            if (!m.hasMatch()) {
                std::fprintf(stderr, "sqlite3 shell: %s\n", shell.readAllStandardError().constData());
                return 1;
            }
            theirs[p].push_back((m.captured(1).toDouble() + m.captured(2).toDouble()) * 1000.0);
        }
        std::printf("  %-9s %4zu rows\n", PeriodNames[p], rows);
    }
    db.Stop();

    std::printf("listener statistics, %d outputs, 365 days of 5-minute rows (%d rows), CPU time per query, both sides "
                "on CPU %d\n", Outputs, Outputs * 365 * 288, cpu);
    double worst = 0;
    for (std::size_t p = 0; p < std::size(PeriodHours); ++p) {
        const double o = median(ours[p]);
        const double s = median(theirs[p]);
        worst = std::max(worst, o / s);
        std::printf("  %-9s orvanta %8.1f ms   sqlite3 shell %8.1f ms   ratio %.2f\n", PeriodNames[p], o, s, o / s);
    }
    std::printf("  worst ratio %.2f   target <= 1.2: %s\n", worst, worst <= 1.2 ? "met" : "NOT met");
    return worst <= 1.2 ? 0 : 1;
}
