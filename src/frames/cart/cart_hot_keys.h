#pragma once

// The cart walls' keys. A wall with a hot-key modifier (1 Ctrl, 2 Alt, 3 Shift) takes the plain key that
// follows a press of that modifier: every key within 700 ms of a Ctrl or Alt press, and only the one key
// right after a Shift press. A key typed while a modifier is held is never a cart key. Keys are the stored
// virtual-key codes of the main window's one Qt-key table; times come from a monotonic clock in ms.

#include <QtCore/qnamespace.h>

#include <cstdint>
#include <functional>

class TCartPanel;

namespace orvanta {

// The first wall, in creation order, whose modifier is AModifier; nullptr when none.
TCartPanel *FindCartPanelByHotKeyBase(int AModifier);

class TCartHotKeyDispatcher
{
public:
    using TClock = std::function<std::int64_t()>;
    static constexpr int kWindowMs = 700;
    static constexpr int kShiftKey = 16;
    static constexpr int kControlKey = 17;
    static constexpr int kAltKey = 18;

    // AClock: ms of a monotonic clock; empty: the process's steady clock.
    explicit TCartHotKeyDispatcher(TClock AClock = {});

    // Offers one pressed key with the modifiers held. AKey becomes 0 when a wall took it.
    void Dispatch(int &AKey, Qt::KeyboardModifiers AShift);

private:
    TClock FClock;
    std::int64_t FCtrlTime = 0;
    std::int64_t FAltTime = 0;
    std::int64_t FShiftTime = 0;
};

// The one dispatcher of the program, on the steady clock; the main window's key filter offers it every key.
TCartHotKeyDispatcher &CartHotKeys();

} // namespace orvanta
