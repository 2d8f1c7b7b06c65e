#pragma once

// The one path from audio callbacks to the main thread. A callback queues (window, notice) into a
// lock-free ring and returns; the delivery thread hands each notice, in order, to its window as a posted
// Qt event. Windows are QObjects on the main thread known by a handle, so a notice for a window that was
// released meanwhile is dropped, never delivered to freed memory.

#include "core/util/mz_notice.h"

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

namespace orvanta {

using HWND = quintptr;

// A hidden message window: the handler named for a notice's struct runs on the main thread for every such
// notice delivered to it, posted to the object or queued to its handle.
class TMsgWindow : public QObject
{
public:
    TMsgWindow();
    ~TMsgWindow() override;

    HWND Handle() const { return FHandle; }

    template <class T> void On(std::function<void(const T &)> AHandler) { FHandlers.On<T>(std::move(AHandler)); }

protected:
    bool event(QEvent *AEvent) override;

private:
    TNoticeHandlers FHandlers;
    HWND FHandle;
};

// What the ring carries: a notice copied as bytes, and how to make its event again on the delivery thread.
struct TEngineNoticeItem
{
    static constexpr std::size_t kBytes = 16;
    HWND Wnd = 0;
    QEvent *(*Make)(const std::byte *ABytes) = nullptr;
    alignas(std::max_align_t) std::byte Bytes[kBytes] = {};
};

void QueueEngineNotice(const TEngineNoticeItem &AItem);

// Counts a delivered engine notice out (its event is gone).
void EngineNoticeDone();

// An engine notice's event: counted out when handled or dropped with its window.
template <class T> class TEngineNotice final : public TNotice<T>
{
public:
    using TNotice<T>::TNotice;
    ~TEngineNotice() override { EngineNoticeDone(); }
};

// Queues a notice for a window; callable from any thread, also audio callbacks (no lock, no allocation).
// Only small plain structs travel this way.
template <class T> void PostEngineNotice(HWND AWnd, const T &ANotice)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_default_constructible_v<T>);
    static_assert(sizeof(T) <= TEngineNoticeItem::kBytes && alignof(T) <= alignof(std::max_align_t));
    TEngineNoticeItem item;
    item.Wnd = AWnd;
    item.Make = [](const std::byte *ABytes) -> QEvent * {
        T value;
        std::memcpy(&value, ABytes, sizeof(T));
        return new TEngineNotice<T>(value);
    };
    std::memcpy(item.Bytes, &ANotice, sizeof(T));
    QueueEngineNotice(item);
}

} // namespace orvanta

class TMsgThread
{
public:
    // Notices queued or on their way to a window and not yet handled there.
    static int Count();
    // Notices dropped because the ring was full (should stay 0).
    static std::uint64_t Dropped();
};
