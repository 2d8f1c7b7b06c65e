#pragma once

// The thread that owns the track database's connection: a Qt SQL connection may only be used by the
// thread that opened it, so every statement runs here. Callers hand in closures and wait for them.

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <chrono>
#include <deque>
#include <functional>
#include <future>

// What an idle task of the database thread answers (see SetIdleTask).
enum class TIdleResult { Done, More, Later };

class TDbThread : public QThread
{
public:
    explicit TDbThread(const QString &AName);
    ~TDbThread() override; // runs what is queued, then ends

    // Runs AFunc on this thread and returns its result; exceptions reach the caller. Called on this
    // thread itself, it runs at once.
    template<class F>
    auto Call(F &&AFunc) -> decltype(AFunc())
    {
        using R = decltype(AFunc());
        if (QThread::currentThread() == this)
            return AFunc();
        std::packaged_task<R()> task(std::forward<F>(AFunc));
        std::future<R> result = task.get_future();
        Enqueue([&task] { task(); });
        return result.get();
    }

    // Queues AFunc without waiting for it.
    void Post(std::function<void()> AFunc) { Enqueue(std::move(AFunc)); }

    // Work kept for quiet moments. After any queued work the task is due once the queue has been empty for
    // AQuiet, or after AMaxDelay however busy the queue is; it answers More while work remains (it then
    // takes turns with queued work until done) and Later when it cannot run now (due again after AQuiet).
    void SetIdleTask(std::function<TIdleResult()> ATask, std::chrono::milliseconds AQuiet,
                     std::chrono::milliseconds AMaxDelay);

protected:
    void run() override;

private:
    void Enqueue(std::function<void()> AFunc);

    QMutex FLock;
    QWaitCondition FWake;
    std::deque<std::function<void()>> FQueue;
    bool FStopping = false;
    std::function<TIdleResult()> FIdleTask;
    std::chrono::milliseconds FIdleQuiet{0}, FIdleMaxDelay{0};
};
