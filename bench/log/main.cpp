// What a line costs the threads that log it: the asynchronous log against a synchronous one that formats
// the same line and appends it to the file under a lock, in the same process, with one and with four
// logging threads.

#include "core/util/mz_log.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The lines are shared out by integer division, so a thread count that does not divide 200000
// leaves lines unwritten and fails the line checks in main; 1 and 4 both divide it, giving 200000
// or 50000 lines per thread.
constexpr int kTotalLines = 200000;

using Clock = std::chrono::steady_clock;
using TLogFn = std::function<void(const QString &)>;

double secondsSince(Clock::time_point AStart)
{
    return std::chrono::duration<double>(Clock::now() - AStart).count();
}

// Wall time of AThreads threads logging kTotalLines lines between them.
double runWriters(int AThreads, const TLogFn &ALog)
{
    // Each line carries the same 120-character body, so the text is "T0 L0 " followed by 120 'p'
    // and formatting cost is alike for both logs.
    const QString payload(120, QLatin1Char('p'));
    const auto start = Clock::now();
    std::vector<std::thread> writers;
    for (int t = 0; t < AThreads; ++t) {
        // t is captured by value because the loop variable changes while the threads run; payload
        // and ALog are captured by reference and outlive the threads, which are joined below.
        writers.emplace_back([&, t] {
            for (int i = 0; i < kTotalLines / AThreads; ++i)
                ALog(QStringLiteral("T%1 L%2 %3").arg(t).arg(i).arg(payload));
        });
    }
    // The clock stops only after every thread has joined, so the slowest thread sets the figure.
    for (auto &w : writers)
        w.join();
    return secondsSince(start);
}

qint64 lineCount(const QString &AFileName)
{
    QFile f(AFileName);
    // A file that cannot be opened counts as 0 lines, so the polling in runAsync keeps waiting
    // until its deadline.
    return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
}

struct TResult
{
    double Callers; // s
    // Measured from the same start as Callers, so it is the callers' time plus the wait for the
    // file.
    double Complete; // s, until every line was in the file
    qint64 Lines;
};

TResult runAsync(const QString &AFileName, int AThreads)
{
    const auto start = Clock::now();
    TResult r{};
    {
        // The log lives only inside this block and is destroyed before the file is polled, so the
        // poll sees only lines that reached the file.
        TLog log(AFileName, 0, QStringConverter::Utf8);
        r.Callers = runWriters(AThreads, [&](const QString &s) { log.Log(s, true); });
    }
    // The 60 s cap ends the wait even if lines never arrive; main then reports the shortfall.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (lineCount(AFileName) < kTotalLines && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    r.Complete = secondsSince(start);
    r.Lines = lineCount(AFileName);
    return r;
}

double runSync(const QString &AFileName, int AThreads)
{
    const int fd = ::open(QFile::encodeName(AFileName).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    std::mutex lock;
    const double callers = runWriters(AThreads, [&](const QString &s) {
        // The lock is held across formatting and writing, so each caller's time includes waiting
        // for the others.
        std::lock_guard lk(lock);
        // The line is "[yyyy-MM-dd HH:mm:ss] " plus the message plus CRLF; lineCount counts only
        // '\n', so each line counts once.
        const QByteArray line = (QLatin1Char('[')
                                 + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                 + QStringLiteral("] ") + s + QStringLiteral("\r\n"))
                                    .toUtf8();
        if (::write(fd, line.constData(), size_t(line.size())) != line.size())
            std::perror("write");
    });
    ::close(fd);
    return callers;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    int status = 0;
    for (int threads : {1, 4}) {
        const QString tag = QString::number(threads);
        const TResult async = runAsync(dir.filePath(QStringLiteral("async%1.log").arg(tag)), threads);
        const QString syncFile = dir.filePath(QStringLiteral("sync%1.log").arg(tag));
        const double sync = runSync(syncFile, threads);
        if (lineCount(syncFile) != kTotalLines || async.Lines != kTotalLines) {
            std::printf("lines lost: TLog wrote %lld of %d\n", async.Lines, kTotalLines);
            status = 1;
        }
        // Caller time per line in nanoseconds, e.g. 0.4 s over 200000 lines gives 2000 ns.
        const double perLineAsync = async.Callers / kTotalLines * 1e9;
        const double perLineSync = sync / kTotalLines * 1e9;
        // A ratio below 1 means TLog costs its callers less per line than the locked append.
        std::printf("%d thread(s), %d lines: caller time per line TLog %.0f ns, synchronous append %.0f ns, "
                    "ratio %.2f; TLog complete on disk after %.2f s\n",
                    threads, kTotalLines, perLineAsync, perLineSync, perLineAsync / perLineSync, async.Complete);
    }
    return status;
}
