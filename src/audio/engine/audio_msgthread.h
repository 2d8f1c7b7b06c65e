#pragma once

// The one path from audio callbacks to the main thread. A callback queues (window, message) into a
// lock-free ring and returns; the delivery thread hands each message, in order, to its window as a posted
// Qt event. Windows are QObjects on the main thread known by a handle, so a message for a window that was
// released meanwhile is dropped, never delivered to freed memory.

#include "core/util/mz_wndmsg.h"

#include <QObject>

#include <cstdint>
#include <functional>

namespace orvanta {

using HWND = quintptr;

// A hidden message window: its procedure runs on the main thread for every message delivered to it.
class TMsgWindow : public QObject
{
public:
    using TWndProc = std::function<void(TWndMessage &AMsg)>;

    explicit TMsgWindow(TWndProc AProc);
    ~TMsgWindow() override;

    HWND Handle() const { return FHandle; }

protected:
    bool event(QEvent *AEvent) override;

private:
    TWndProc FProc;
    HWND FHandle;
};

} // namespace orvanta

// Queues a message for a window; callable from any thread, also audio callbacks (no lock, no allocation).
void PostEngineMessage(orvanta::HWND AWnd, std::uint32_t AMsg, quintptr AWParam, qintptr ALParam);

class TMsgThread
{
public:
    // Messages queued or on their way to a window and not yet handled there.
    static int Count();
    // Messages dropped because the ring was full (should stay 0).
    static std::uint64_t Dropped();
};
