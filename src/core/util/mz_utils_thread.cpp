#include "core/util/mz_utils_thread.h"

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
    enum State { Pending, Running, Done, Aborted };
    std::function<void()> Proc;
    QThread *Caller = nullptr;
    State St = Pending;
    std::exception_ptr Error;
    // Each caller waits on its own: a completion wakes that caller alone, not every waiting thread.
    std::condition_variable Finished;
};

struct TShared
{
    std::mutex Lock; // guards every field below and each TMainCall's state
    std::vector<std::shared_ptr<TMainCall>> Waiting;
    std::vector<QThread *> Refused; // a multiset: refusals may nest
    bool AppGone = false;

    void abortWaitingLocked(QThread *ACaller)
    {
        for (const auto &call : Waiting) {
            if (call->St == TMainCall::Pending && (!ACaller || call->Caller == ACaller)) {
                call->St = TMainCall::Aborted;
                call->Finished.notify_one();
            }
        }
    }

    void refuse(QThread *AWorker)
    {
        std::lock_guard lk(Lock);
        Refused.push_back(AWorker);
        abortWaitingLocked(AWorker);
    }

    void allow(QThread *AWorker)
    {
        std::lock_guard lk(Lock);
        Refused.erase(std::find(Refused.begin(), Refused.end(), AWorker));
    }

    // Posts under Lock, so that nothing is posted to an application being destroyed.
    void postLocked(std::function<void()> AProc)
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            throw EMainThreadCallAborted("No application object runs the main thread's queue.");
        if (AppGone)
            throw EMainThreadCallAborted("The main thread no longer runs queued calls.");
        QMetaObject::invokeMethod(app, std::move(AProc), Qt::QueuedConnection);
    }
};

// Never destroyed: detached helper threads may still use it while the process exits.
TShared &shared()
{
    static TShared *const s = new TShared;
    return *s;
}

// The first thing the application's destructor does: nothing queued after this can run any more.
void onApplicationGone()
{
    TShared &s = shared();
    std::lock_guard lk(s.Lock);
    s.AppGone = true;
    s.abortWaitingLocked(nullptr);
}

void runOnMain(const std::shared_ptr<TMainCall> &ACall)
{
    TShared &s = shared();
    {
        std::lock_guard lk(s.Lock);
        if (ACall->St != TMainCall::Pending)
            return;
        ACall->St = TMainCall::Running;
    }
    std::exception_ptr error;
    try {
        ACall->Proc();
    } catch (...) {
        error = std::current_exception();
    }
    std::unique_lock lk(s.Lock);
    ACall->Error = error;
    ACall->St = TMainCall::Done;
    lk.unlock();
    // The queued event still holds the call, so it outlives the caller's wake-up.
    ACall->Finished.notify_one();
}

void onApplicationCreated()
{
    {
        TShared &s = shared();
        std::lock_guard lk(s.Lock);
        s.AppGone = false;
    }
    qAddPostRoutine(onApplicationGone);
}

} // namespace

bool IsMainThread()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == gStartThread;
}

void SetCurrentThreadName(const QString &AName)
{
    QByteArray name = AName.toUtf8();
    name.truncate(15);
    pthread_setname_np(pthread_self(), name.constData());
}

namespace detail {

void runInMainThread(const std::function<void()> &AProc)
{
    auto call = std::make_shared<TMainCall>();
    call->Proc = AProc;
    call->Caller = QThread::currentThread();
    TShared &s = shared();
    std::unique_lock lk(s.Lock);
    if (std::find(s.Refused.begin(), s.Refused.end(), call->Caller) != s.Refused.end())
        throw EMainThreadCallAborted("This thread is being stopped and may not wait for the main thread.");
    s.postLocked([call] { runOnMain(call); });
    s.Waiting.push_back(call);
    call->Finished.wait(lk, [&] { return call->St == TMainCall::Done || call->St == TMainCall::Aborted; });
    s.Waiting.erase(std::find(s.Waiting.begin(), s.Waiting.end(), call));
    if (call->St == TMainCall::Aborted)
        throw EMainThreadCallAborted("The main thread is stopping this thread; the call did not run.");
    if (call->Error)
        std::rethrow_exception(call->Error);
}

void queueInMainThread(std::function<void()> AProc)
{
    TShared &s = shared();
    std::lock_guard lk(s.Lock);
    s.postLocked(std::move(AProc));
}

} // namespace detail

TRefuseMainThreadCalls::TRefuseMainThreadCalls(QThread *AWorker) : FWorker(AWorker)
{
    shared().refuse(FWorker);
}

TRefuseMainThreadCalls::~TRefuseMainThreadCalls()
{
    shared().allow(FWorker);
}

bool StopThread(QThread *AThread, int ATimeoutMs)
{
    if (!AThread)
        return true;
    TRefuseMainThreadCalls refuse(AThread);
    AThread->requestInterruption();
    AThread->quit();
    return ATimeoutMs < 0 ? AThread->wait() : AThread->wait(QDeadlineTimer(ATimeoutMs));
}

} // namespace orvanta

static void orvantaMainThreadCallsStartup()
{
    orvanta::onApplicationCreated();
}
Q_COREAPP_STARTUP_FUNCTION(orvantaMainThreadCallsStartup)

void QueueInMainThread(std::function<void()> AProc)
{
    if (orvanta::IsMainThread()) {
        AProc();
        return;
    }
    orvanta::detail::queueInMainThread([proc = std::move(AProc)] {
        try {
            proc();
        } catch (const std::exception &e) {
            qCritical("A procedure queued for the main thread failed: %s", e.what());
        } catch (...) {
            qCritical("A procedure queued for the main thread failed.");
        }
    });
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
    QThread *thread = AThread.release();
    // Until it is freed, the thread may not wait for the main thread: nobody may be serving it.
    orvanta::shared().refuse(thread);
    thread->requestInterruption();
    thread->quit();
    std::thread([thread, done] {
        orvanta::SetCurrentThreadName(QStringLiteral("ThreadBackgroundTerminate"));
        thread->requestInterruption();
        thread->quit();
        thread->wait();
        orvanta::shared().allow(thread); // before the address can be reused by a new thread
        delete thread;
        std::lock_guard lk(done->M);
        done->Done = true;
        done->C.notify_all();
    }).detach();
    if (ATimeoutMs <= 0)
        return false;
    std::unique_lock lk(done->M);
    return done->C.wait_for(lk, std::chrono::milliseconds(ATimeoutMs), [&] { return done->Done; });
}
