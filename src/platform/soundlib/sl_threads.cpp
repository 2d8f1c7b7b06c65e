/*
 * Keeps a registry of every library thread. startThread runs the body on a named std::thread and
 * sets a shared done flag once the body and what it captured are gone. reapThreads joins only
 * flagged entries, stopThreads calls the stop callbacks of unflagged ones, and joinThreads polls
 * reaping until none remain or time runs out. The lock is held only to read or move entries, never
 * across a join or a callback.
 */
#include "platform/soundlib/sl_threads.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sl::detail {

namespace {

struct Entry {
    std::thread thread;
    // Shared by the entry and the running thread, so the registry can test it without joining.
    std::shared_ptr<std::atomic<bool>> done;
    std::function<void()> stop;
};

struct Threads {
    std::mutex lock;
    std::list<Entry> all;
};

constexpr std::uint32_t kExitJoinMs = 3000;

Threads &threads()
{
    static Threads *t = [] {
        // Readers still ending at exit would touch objects that static destruction frees.
        std::atexit([] {
            stopThreads();
            joinThreads(kExitJoinMs);
        });
        return new Threads; // a thread that never ended is left to the process's end
    }();
    return *t;
}

} // namespace

void startThread(const char *name, std::function<void()> body, std::function<void()> stop)
{
    // Joins finished threads first, so entries of returned threads do not pile up.
    reapThreads();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread t([name, done, body = std::move(body)]() mutable {
        pthread_setname_np(pthread_self(), name);
        body();
        body = nullptr; // what it holds goes before the thread counts as done
        done->store(true, std::memory_order_release);
    });
    std::lock_guard<std::mutex> lock(threads().lock);
    threads().all.push_back(Entry{std::move(t), std::move(done), std::move(stop)});
}

void stopThreads()
{
    std::vector<std::function<void()>> stops;
    {
        std::lock_guard<std::mutex> lock(threads().lock);
        for (const Entry &e : threads().all)
            if (e.stop && !e.done->load(std::memory_order_acquire))
                stops.push_back(e.stop);
    }
    // Called after the lock is released: a stop callback that starts, reaps or counts threads
    // would otherwise deadlock on the non-recursive mutex.
    for (auto &s : stops)
        s();
}

void reapThreads()
{
    std::list<Entry> finished;
    {
        std::lock_guard<std::mutex> lock(threads().lock);
        auto &all = threads().all;
        for (auto it = all.begin(); it != all.end();) {
            auto next = std::next(it);
            if (it->done->load(std::memory_order_acquire))
                finished.splice(finished.end(), all, it);
            it = next;
        }
    }
    for (Entry &e : finished)
        e.thread.join(); // returned already: at most the last instructions of the thread remain
}

bool joinThreads(std::uint32_t timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        reapThreads();
        if (liveThreads() == 0)
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::size_t liveThreads()
{
    std::lock_guard<std::mutex> lock(threads().lock);
    return threads().all.size();
}

} // namespace sl::detail
