/*
 * Routes plain keys to cart walls by remembering when Ctrl, Alt and Shift were last pressed on
 * their own. Dispatch first checks whether the key falls inside a modifier's window. If so, it
 * hands the key to the wall with that hot-key base and zeroes AKey so the caller drops it. Only
 * then does it record the key itself as a fresh modifier press. CartHotKeys holds the program's
 * one dispatcher on the steady clock.
 */
#include "frames/cart/cart_hot_keys.h"

#include "player/cart/cart_panel.h"

#include <chrono>

namespace orvanta {

namespace {

std::int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The modifier a key is, so that its own press counts as held (X11 reports a modifier's press with the
// state from before it).
Qt::KeyboardModifiers ownModifier(int AKey)
{
    switch (AKey) {
    case TCartHotKeyDispatcher::kShiftKey:
        return Qt::ShiftModifier;
    case TCartHotKeyDispatcher::kControlKey:
        return Qt::ControlModifier;
    case TCartHotKeyDispatcher::kAltKey:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

} // namespace

TCartPanel *FindCartPanelByHotKeyBase(int AModifier)
{
    for (TCartPanel *p : CartPanels())
        if (p->HotKeyBase() == AModifier)
            return p;
    return nullptr;
}

// An empty clock falls back to steadyMs, so tests can pass their own clock and the program gets
// the real one.
TCartHotKeyDispatcher::TCartHotKeyDispatcher(TClock AClock) : FClock(AClock ? std::move(AClock) : TClock(steadyMs)) {}

void TCartHotKeyDispatcher::Dispatch(int &AKey, Qt::KeyboardModifiers AShift)
{
    const std::int64_t now = FClock();
    // Only keys with no modifier held and a code of at least '0' (48) are offered, so the modifier
    // keys themselves (16 to 18) never reach a wall.
    if (AShift == Qt::NoModifier && AKey >= '0') {
        TCartPanel *p = nullptr;
        // A later modifier wins, even when no wall has it.
        if (FCtrlTime != 0 && now - FCtrlTime < kWindowMs)
            p = FindCartPanelByHotKeyBase(1);
        if (FAltTime != 0 && now - FAltTime < kWindowMs)
            p = FindCartPanelByHotKeyBase(2);
        if (FShiftTime != 0 && now - FShiftTime < kWindowMs)
            p = FindCartPanelByHotKeyBase(3);
        if (p) {
            p->ProcessHotKey(AKey);
            AKey = 0;
        }
    }
    // A lone Ctrl press reads as held == ControlModifier even where X11 sends it without its own
    // flag. Ctrl pressed while Shift is held reads as both modifiers and records nothing.
    const Qt::KeyboardModifiers held = AShift | ownModifier(AKey);
    // Ctrl and Alt times are never cleared by other keys, so they last the whole window. With Ctrl
    // at t=1000, keys at 1200 and 1650 both go to wall 1, and a key at 1700 does not (700 is not
    // below 700).
    if (held == Qt::ControlModifier && AKey == kControlKey)
        FCtrlTime = now;
    else if (held == Qt::AltModifier && AKey == kAltKey)
        FAltTime = now;
    // Every key other than a lone Shift press resets FShiftTime to 0, so Shift covers only the one
    // key right after it.
    if (held == Qt::ShiftModifier && AKey == kShiftKey)
        FShiftTime = now;
    else
        FShiftTime = 0;
}

TCartHotKeyDispatcher &CartHotKeys()
{
    // A function-local static, built on the first call.
    static TCartHotKeyDispatcher dispatcher;
    return dispatcher;
}

} // namespace orvanta
