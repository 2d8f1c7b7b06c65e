/*
 * Keeps a process-wide registry of self-freeing worker threads so that the program's end can stop
 * them and wait for them. Launch records a thread as running before it starts. run removes it
 * after Execute and signals the condition. The finished signal queues deleteLater, and the
 * destructor then drops the object from the alive set. StopAll sets each running thread's abort
 * flag and waits for the running set to empty; WaitAll then pumps the main thread's queue until
 * the deferred deletions have emptied the alive set.
 */
#include "player/core/detached_thread.h"

#include "core/util/mz_utils_thread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <condition_variable>
#include <mutex>
#include <set>

namespace {

// Lock guards both sets: Running holds a thread from Launch to the end of run, Alive from
// construction to destruction.
struct TRegistry
{
    std::mutex Lock;
    std::condition_variable Ended;
    std::set<TDetachedThread *> Running; // work not ended yet
    std::set<TDetachedThread *> Alive;   // not freed yet
};

TRegistry &registry()
{
    // A function-local static, built on first use from whichever thread calls first.
    static TRegistry r;
    return r;
}

} // namespace

TDetachedThread::TDetachedThread(const QString &AName)
{
    setObjectName(AName);
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    std::lock_guard<std::mutex> g(registry().Lock);
    registry().Alive.insert(this);
}

TDetachedThread::~TDetachedThread()
{
    std::lock_guard<std::mutex> g(registry().Lock);
    registry().Alive.erase(this);
}

void TDetachedThread::Launch()
{
    {
        std::lock_guard<std::mutex> g(registry().Lock);
        // The thread is inserted before start, so a StopAll that races the start still sees it and
        // sets its abort flag.
        registry().Running.insert(this);
    }
    start();
}

void TDetachedThread::run()
{
    orvanta::SetCurrentThreadName(objectName());
    // An exception from Execute is logged and swallowed, so the thread still leaves Running and
    // wakes the waiters.
    try {
        Execute();
    } catch (const std::exception &e) {
        qWarning("%s: %s", qUtf8Printable(objectName()), e.what());
    }
    TRegistry &r = registry();
    std::lock_guard<std::mutex> g(r.Lock);
    r.Running.erase(this);
    r.Ended.notify_all();
}

bool TDetachedThread::StopAll(int ATimeoutMs)
{
    TRegistry &r = registry();
    std::unique_lock<std::mutex> g(r.Lock);
    for (TDetachedThread *t : r.Running)
        t->FAbort = true;
    // True only when Running empties within the timeout; threads still running keep FAbort set.
    return r.Ended.wait_for(g, std::chrono::milliseconds(ATimeoutMs), [&r] { return r.Running.empty(); });
}

bool TDetachedThread::WaitAll(int ATimeoutMs)
{
    QDeadlineTimer deadline(ATimeoutMs);
    for (;;) {
        // What the threads queued for the main thread runs, and the ended ones are freed.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        {
            std::lock_guard<std::mutex> g(registry().Lock);
            // Alive empties only after each ended thread's deleteLater has run, so true means
            // every object is freed.
            if (registry().Alive.empty())
                return true;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
}
