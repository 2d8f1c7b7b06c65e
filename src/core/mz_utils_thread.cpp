/*
 * Lets worker threads run procedures on the main thread through queued invocations on the
 * application object. A thread can either wait for the result (detail::runInMainThread) or post
 * the procedure and return (QueueInMainThread). One lock guards the waiting calls, the refused
 * threads and the gone flag. Each call moves from Pending to Running to Done, or from Pending to
 * Aborted. Stopping a thread first refuses it and aborts its pending calls, so a worker blocked on
 * the main thread cannot deadlock a main thread that waits for that worker. The startup hook
 * clears the gone flag and registers the hook that aborts every pending call at destruction.
 */
#include "core/mz_utils_thread.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace orvanta {

namespace {

// Static initialisation runs on the main thread; this stands in when no application object exists.
const std::thread::id gStartThread = std::this_thread::get_id();

struct TMainCall
{
    // Only a Pending call can be aborted; a Running one finishes, and its waiter then sees Done.
    enum State { Pending, Running, Done, Aborted };
    std::function<void()> Proc;
    QThread *Caller = nullptr;
    State St = Pending;
    std::exception_ptr Error;
};

// Guards every field below and each TMainCall's state.
std::mutex gLock;
std::condition_variable gChanged;
std::vector<std::shared_ptr<TMainCall>> gWaiting;
std::vector<QThread *> gRefused; // a multiset: refusals may nest
bool gAppGone = false;

// A null caller aborts every pending call; otherwise only the calls of that thread are aborted.
void abortWaitingLocked(QThread *ACaller)
{
    bool any = false;
    for (const auto &call : gWaiting) {
        if (call->St == TMainCall::Pending && (!ACaller || call->Caller == ACaller)) {
            call->St = TMainCall::Aborted;
            any = true;
        }
    }
    if (any)
        gChanged.notify_all();
}

// First thing the application's destructor does: nothing queued after this can run any more.
void onApplicationGone()
{
    std::lock_guard lk(gLock);
    gAppGone = true;
    abortWaitingLocked(nullptr);
}

void onApplicationCreated()
{
    {
        std::lock_guard lk(gLock);
        gAppGone = false;
    }
    qAddPostRoutine(onApplicationGone);
}

void runOnMain(const std::shared_ptr<TMainCall> &ACall)
{
    {
        std::lock_guard lk(gLock);
        // A call aborted while it sat in the queue is dropped here without running.
        if (ACall->St != TMainCall::Pending)
            return;
        ACall->St = TMainCall::Running;
    }
    std::exception_ptr error;
    // Exceptions are captured and handed to the waiting thread instead of escaping into the event
    // loop.
    try {
        ACall->Proc();
    } catch (...) {
        error = std::current_exception();
    }
    std::lock_guard lk(gLock);
    ACall->Error = error;
    ACall->St = TMainCall::Done;
    gChanged.notify_all();
}

// Posts under gLock, so that nothing is posted to an application being destroyed.
void postLocked(std::function<void()> AProc)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || gAppGone)
        throw EMainThreadCallAborted("The main thread no longer runs queued calls.");
    QMetaObject::invokeMethod(app, std::move(AProc), Qt::QueuedConnection);
}

} // namespace

} // namespace orvanta

static void orvantaMainThreadCallsStartup()
{
    orvanta::onApplicationCreated();
}
Q_COREAPP_STARTUP_FUNCTION(orvantaMainThreadCallsStartup)

namespace orvanta {

bool IsMainThread()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    // Without an application object, the thread that ran static initialisation counts as main.
    return std::this_thread::get_id() == gStartThread;
}

void SetCurrentThreadName(const QString &AName)
{
    QByteArray name = AName.toUtf8();
    // Linux allows 15 bytes plus the terminating NUL and rejects longer names.
    name.truncate(15);
    pthread_setname_np(pthread_self(), name.constData());
}

namespace detail {

void runInMainThread(const std::function<void()> &AProc)
{
    auto call = std::make_shared<TMainCall>();
    call->Proc = AProc;
    call->Caller = QThread::currentThread();
    std::unique_lock lk(gLock);
    // A refused thread throws before anything is posted.
    if (std::find(gRefused.begin(), gRefused.end(), call->Caller) != gRefused.end())
        throw EMainThreadCallAborted("This thread is being stopped and may not wait for the main thread.");
    // Posting and registering happen under one lock hold, so no abort can fall between them. If
    // the post throws, nothing is registered, and the wait releases the lock while it blocks.
    postLocked([call] { runOnMain(call); });
    gWaiting.push_back(call);
    gChanged.wait(lk, [&] { return call->St == TMainCall::Done || call->St == TMainCall::Aborted; });
    gWaiting.erase(std::find(gWaiting.begin(), gWaiting.end(), call));
    if (call->St == TMainCall::Aborted)
        throw EMainThreadCallAborted("The main thread is stopping this thread; the call did not run.");
    // An exception thrown by the procedure on the main thread is rethrown here, in the caller's
    // thread.
    if (call->Error)
        std::rethrow_exception(call->Error);
}

} // namespace detail

TRefuseMainThreadCalls::TRefuseMainThreadCalls(QThread *AWorker) : FWorker(AWorker)
{
    std::lock_guard lk(gLock);
    // Each instance adds one entry and its destructor removes one, so nested refusals of the same
    // thread stack.
    gRefused.push_back(FWorker);
    abortWaitingLocked(FWorker);
}

TRefuseMainThreadCalls::~TRefuseMainThreadCalls()
{
    std::lock_guard lk(gLock);
    gRefused.erase(std::find(gRefused.begin(), gRefused.end(), FWorker));
}

bool StopThread(QThread *AThread, int ATimeoutMs)
{
    if (!AThread)
        return true;
    // The refusal is held during the wait, so the worker cannot block on the main thread
    // meanwhile. A negative timeout waits without limit, and the result tells whether the thread
    // finished.
    TRefuseMainThreadCalls refuse(AThread);
    AThread->requestInterruption();
    AThread->quit();
    return ATimeoutMs < 0 ? AThread->wait() : AThread->wait(QDeadlineTimer(ATimeoutMs));
}

} // namespace orvanta

void QueueInMainThread(std::function<void()> AProc)
{
    if (orvanta::IsMainThread()) {
        // On the main thread the procedure runs at once, and its exceptions reach the caller; only
        // queued procedures are caught and logged.
        AProc();
        return;
    }
    auto guarded = [proc = std::move(AProc)] {
        try {
            proc();
        } catch (const std::exception &e) {
            qCritical("A procedure queued for the main thread failed: %s", e.what());
        } catch (...) {
            qCritical("A procedure queued for the main thread failed.");
        }
    };
    std::lock_guard lk(orvanta::gLock);
    // Throws EMainThreadCallAborted when there is no application or it is gone.
    orvanta::postLocked(std::move(guarded));
}

bool FreeThreadInBackground(std::unique_ptr<QThread> AThread, int ATimeoutMs)
{
    if (!AThread)
        return true;
    struct TDone
    {
        std::mutex M;
        std::condition_variable C;
        bool Done = false;
    };
    auto done = std::make_shared<TDone>();
    // From here the detached thread below owns the object and deletes it.
    QThread *thread = AThread.release();
    {
        // Until it is freed, the thread may not wait for the main thread: nobody will serve it.
        std::lock_guard lk(orvanta::gLock);
        orvanta::gRefused.push_back(thread);
        orvanta::abortWaitingLocked(thread);
    }
    thread->requestInterruption();
    thread->quit();
    std::thread([thread, done] {
        orvanta::SetCurrentThreadName(QStringLiteral("ThreadBackgroundTerminate"));
        thread->requestInterruption();
        thread->quit();
        thread->wait();
        {
            // Before the address can be reused by a new thread.
            std::lock_guard lk(orvanta::gLock);
            orvanta::gRefused.erase(std::find(orvanta::gRefused.begin(), orvanta::gRefused.end(), thread));
        }
        delete thread;
        std::lock_guard lk(done->M);
        done->Done = true;
        done->C.notify_all();
    }).detach();
    // Zero or less returns false at once, and the thread is still freed later. The shared state
    // outlives this call.
    if (ATimeoutMs <= 0)
        return false;
    std::unique_lock lk(done->M);
    return done->C.wait_for(lk, std::chrono::milliseconds(ATimeoutMs), [&] { return done->Done; });
}
