#pragma once

// Reaching the main thread from any thread, and stopping threads without waiting on them.
//
// A worker blocked in RunInMainThread would deadlock with a main thread that waits for that worker to end.
// So a thread the main thread is stopping may no longer wait for it: its pending and later calls fail with
// EMainThreadCallAborted. Stop threads with StopThread or FreeThreadInBackground, never a bare wait().
// Thread bodies that call RunInMainThread must catch that exception and end.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

class QThread;

namespace orvanta {

class EMainThreadCallAborted : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

bool IsMainThread();

// Names the calling thread for debuggers (the system keeps the first 15 bytes).
void SetCurrentThreadName(const QString &AName);

namespace detail {
// Runs AProc on the main thread and waits; rethrows what AProc threw.
void runInMainThread(const std::function<void()> &AProc);
// Posts AProc to the main thread's queue.
void queueInMainThread(std::function<void()> AProc);
} // namespace detail

// While it lives (on the main thread), AWorker's calls waiting for the main thread are refused.
class TRefuseMainThreadCalls
{
public:
    explicit TRefuseMainThreadCalls(QThread *AWorker);
    ~TRefuseMainThreadCalls();
    TRefuseMainThreadCalls(const TRefuseMainThreadCalls &) = delete;
    TRefuseMainThreadCalls &operator=(const TRefuseMainThreadCalls &) = delete;

private:
    QThread *FWorker;
};

// Requests the end of AThread (interruption and event-loop quit), refuses its calls to the main thread and
// waits for it at most ATimeoutMs (negative: no limit). True when it has ended.
bool StopThread(QThread *AThread, int ATimeoutMs);

} // namespace orvanta

// On the main thread: calls AProc at once. Elsewhere: the main thread calls it and the caller waits. Its
// result is returned and its exception rethrown here.
template <typename F>
auto RunInMainThread(F &&AProc) -> std::invoke_result_t<F &>
{
    using R = std::invoke_result_t<F &>;
    if (orvanta::IsMainThread())
        return AProc();
    if constexpr (std::is_void_v<R>) {
        orvanta::detail::runInMainThread([&AProc] { AProc(); });
    } else {
        std::optional<R> result;
        orvanta::detail::runInMainThread([&AProc, &result] { result.emplace(AProc()); });
        return std::move(*result);
    }
}

template <typename T, typename R>
R RunMethodInMainThread(T *AObject, R (T::*AMethod)())
{
    return RunInMainThread([AObject, AMethod] { return (AObject->*AMethod)(); });
}

// On the main thread: calls AProc at once. Elsewhere: queues it for the main thread and returns. Queued
// procedures run in the order queued; an exception they raise is logged there.
void QueueInMainThread(std::function<void()> AProc);

// Requests the end of AThread and leaves waiting for it and freeing it to a helper thread
// ("ThreadBackgroundTerminate"). Waits for that helper at most ATimeoutMs when ATimeoutMs > 0; true when
// the thread was freed in that time. AThread must not delete itself.
bool FreeThreadInBackground(std::unique_ptr<QThread> AThread, int ATimeoutMs);
