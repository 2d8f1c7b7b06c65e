#pragma once

// Worker threads that nobody waits for (one per download or generator run). Each frees itself when its work
// ends; the program's end asks those still running to stop and waits a bounded time for them.

#include <QThread>

#include <atomic>

class TDetachedThread : public QThread
{
public:
    explicit TDetachedThread(const QString &AName);
    ~TDetachedThread() override;

    // Starts the thread; the object deletes itself on the main thread once Execute has returned.
    void Launch();

    // Asks every running thread to stop and waits at most ATimeoutMs for their work to end (main thread:
    // none of them waits for it). True when none is left.
    static bool StopAll(int ATimeoutMs);
    // Waits at most ATimeoutMs until every thread has ended and been freed, letting the main thread's queue
    // run.
    static bool WaitAll(int ATimeoutMs);

protected:
    virtual void Execute() = 0;
    // Set when the program ends: long waits and transfers give up soon after.
    const std::atomic<bool> &Aborted() const { return FAbort; }

private:
    void run() final;

    std::atomic<bool> FAbort{false};
};
