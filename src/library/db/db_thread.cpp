#include "library/db/db_thread.h"

#include <QDeadlineTimer>

#include <openssl/crypto.h>

#include <algorithm>

TDbThread::TDbThread(const QString &AName)
{
    setObjectName(AName);
    start();
}

TDbThread::~TDbThread()
{
    {
        QMutexLocker lock(&FLock);
        FStopping = true;
    }
    FWake.wakeAll();
    wait();
}

void TDbThread::Enqueue(std::function<void()> AFunc)
{
    QMutexLocker lock(&FLock);
    FQueue.push_back(std::move(AFunc));
    FWake.wakeOne();
}

void TDbThread::SetIdleTask(std::function<TIdleResult()> ATask, std::chrono::milliseconds AQuiet,
                            std::chrono::milliseconds AMaxDelay)
{
    QMutexLocker lock(&FLock);
    FIdleTask = std::move(ATask);
    FIdleQuiet = AQuiet;
    FIdleMaxDelay = AMaxDelay;
    FWake.wakeOne();
}

void TDbThread::run()
{
    // The MariaDB client keeps TLS state per thread; freed here, before the thread's own exit, it cannot
    // race with the library's clean-up at process exit (a double free seen when the program ends right after
    // the database closes).
    struct TStopTls
    {
        ~TStopTls() { OPENSSL_thread_stop(); }
    } stopTls;
    using Clock = std::chrono::steady_clock;
    bool armed = false;    // work ran since the idle task last finished
    bool draining = false; // the idle task has more: it alternates with queued work
    bool idleTurn = false;
    Clock::time_point lastWork, armedAt;
    for (;;) {
        std::function<void()> work;
        std::function<TIdleResult()> idle;
        {
            QMutexLocker lock(&FLock);
            for (;;) {
                if (FQueue.empty() && FStopping)
                    return;
                const Clock::time_point now = Clock::now();
                const bool waiting = armed && FIdleTask;
                const bool due = waiting
                                 && (draining ? FQueue.empty() || idleTurn
                                              : (FQueue.empty() ? now >= lastWork + FIdleQuiet : now >= armedAt + FIdleMaxDelay));
                if (due) {
                    idle = FIdleTask;
                    break;
                }
                if (!FQueue.empty()) {
                    work = std::move(FQueue.front());
                    FQueue.pop_front();
                    break;
                }
                if (waiting) {
                    const auto left = std::chrono::ceil<std::chrono::milliseconds>(lastWork + FIdleQuiet - now);
                    FWake.wait(&FLock, QDeadlineTimer(std::max<qint64>(left.count(), 1)));
                } else {
                    FWake.wait(&FLock);
                }
            }
        }
        if (idle) {
            const TIdleResult r = idle();
            armed = r != TIdleResult::Done;
            draining = r == TIdleResult::More;
            idleTurn = false;
            lastWork = armedAt = Clock::now();
            continue;
        }
        work(); // closures catch their own exceptions (Call keeps them in its future)
        lastWork = Clock::now();
        if (!armed)
            armedAt = lastWork;
        armed = true;
        idleTurn = draining;
    }
}
