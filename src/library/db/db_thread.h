#pragma once

// The thread that owns the track database's connection: a Qt SQL connection may only be used by the
// thread that opened it, so every statement runs here. Callers hand in closures and wait for them.

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <future>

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

protected:
    void run() override;

private:
    void Enqueue(std::function<void()> AFunc);

    QMutex FLock;
    QWaitCondition FWake;
    std::deque<std::function<void()>> FQueue;
    bool FStopping = false;
};
