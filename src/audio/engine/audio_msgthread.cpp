/*
 * Carries engine notices from any thread to windows on the main thread through one delivery
 * thread. A sender copies its item into a bounded ring of 4096 cells and releases a semaphore. The
 * delivery thread starts with the first call to delivery(), pops items in order, looks up the
 * target window by handle under WindowsLock and posts the event that the item's Make builds.
 * Windows add and remove their handle under the same lock, so a lookup and a window's removal
 * never overlap. gCount counts items still in the ring, gCount2 counts events posted but not yet
 * destroyed, and Count sums both.
 */
#include "audio/engine/audio_msgthread.h"

#include <QCoreApplication>
#include <QHash>

#include <pthread.h>

#include <array>
#include <atomic>
#include <mutex>
#include <semaphore>
#include <thread>

namespace {

using TMessageItem = orvanta::TEngineNoticeItem;

// Bounded multi-producer queue (sequence-numbered cells), single consumer.
class TMessageRing
{
public:
    TMessageRing()
    {
        // Cell i starts with seq i, which marks it free for the producer holding ticket i.
        for (std::size_t i = 0; i < kSize; ++i)
            FCells[i].seq.store(i, std::memory_order_relaxed);
    }

    bool push(const TMessageItem &AItem)
    {
        std::size_t pos = FTail.load(std::memory_order_relaxed);
        for (;;) {
            Cell &c = FCells[pos & (kSize - 1)];
            const std::size_t seq = c.seq.load(std::memory_order_acquire);
            // A diff of 0 means the cell is free for ticket pos. Below 0, the consumer has not yet
            // freed it from the last lap, so the ring is full. Above 0, another producer took pos,
            // so the tail is read again.
            const auto diff = std::intptr_t(seq) - std::intptr_t(pos);
            if (diff == 0) {
                // A failed exchange reloads pos with the current tail, and the loop retries.
                if (FTail.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    c.item = AItem;
                    c.seq.store(pos + 1, std::memory_order_release);
                    return true;
                }
            } else if (diff < 0) {
                return false;
            } else {
                pos = FTail.load(std::memory_order_relaxed);
            }
        }
    }

    bool pop(TMessageItem &AItem)
    {
        Cell &c = FCells[FHead & (kSize - 1)];
        // Only one thread pops, so FHead needs no atomic. A seq of FHead + 1 means a producer has
        // finished writing this cell.
        if (c.seq.load(std::memory_order_acquire) != FHead + 1)
            return false;
        AItem = c.item;
        // FHead + kSize frees the cell for the ticket one lap on; for example, cell 0 goes to
        // ticket 4096.
        c.seq.store(FHead + kSize, std::memory_order_release);
        ++FHead;
        return true;
    }

private:
    static constexpr std::size_t kSize = 4096;
    struct Cell
    {
        std::atomic<std::size_t> seq;
        TMessageItem item;
    };
    std::array<Cell, kSize> FCells;
    std::atomic<std::size_t> FTail{0};
    std::size_t FHead = 0;
};

std::atomic<int> gCount{0};  // queued in the ring
std::atomic<int> gCount2{0}; // posted to a window, not yet handled
std::atomic<std::uint64_t> gDropped{0};

class TDelivery
{
public:
    TDelivery() : FThread([this] { run(); }) {}
    ~TDelivery()
    {
        FTerminated = true;
        FEvent.release();
        FThread.join();
    }

    void send(const TMessageItem &AItem)
    {
        if (FTerminated.load(std::memory_order_relaxed))
            return;
        // Counted before the push, so the delivery thread's decrement can never come first.
        gCount.fetch_add(1);
        if (!FRing.push(AItem)) {
            gCount.fetch_sub(1);
            gDropped.fetch_add(1);
            return;
        }
        FEvent.release();
    }

    std::mutex WindowsLock;
    QHash<orvanta::HWND, orvanta::TMsgWindow *> Windows;
    orvanta::HWND NextHandle = 1;

private:
    void run()
    {
        pthread_setname_np(pthread_self(), "EngineMsgThread");
        while (!FTerminated) {
            FEvent.acquire();
            TMessageItem item;
            while (FRing.pop(item)) {
                // Raised before gCount falls, so Count does not read 0 while an item moves between
                // the two counters.
                gCount2.fetch_add(1);
                gCount.fetch_sub(1);
                // Holding the lock through postEvent keeps a window's destructor from removing it
                // between the lookup and the post.
                std::lock_guard g(WindowsLock);
                orvanta::TMsgWindow *w = FTerminated ? nullptr : Windows.value(item.Wnd);
                if (w)
                    QCoreApplication::postEvent(w, item.Make(item.Bytes));
                else
                    gCount2.fetch_sub(1);
            }
        }
    }

    TMessageRing FRing;
    std::counting_semaphore<> FEvent{0};
    std::atomic<bool> FTerminated{false};
    std::thread FThread;
};

TDelivery &delivery()
{
    static TDelivery d;
    return d;
}

} // namespace

namespace orvanta {

TMsgWindow::TMsgWindow()
{
    auto &d = delivery();
    std::lock_guard g(d.WindowsLock);
    // Handles start at 1, so an item's default Wnd of 0 matches no window.
    FHandle = d.NextHandle++;
    d.Windows.insert(FHandle, this);
}

TMsgWindow::~TMsgWindow()
{
    auto &d = delivery();
    std::lock_guard g(d.WindowsLock);
    d.Windows.remove(FHandle);
}

bool TMsgWindow::event(QEvent *AEvent)
{
    return FHandlers.Dispatch(AEvent) || QObject::event(AEvent);
}

void QueueEngineNotice(const TEngineNoticeItem &AItem)
{
    delivery().send(AItem);
}

void EngineNoticeDone()
{
    gCount2.fetch_sub(1);
}

} // namespace orvanta

int TMsgThread::Count()
{
    return gCount.load() + gCount2.load();
}

std::uint64_t TMsgThread::Dropped()
{
    return gDropped.load();
}
