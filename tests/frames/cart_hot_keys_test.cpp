// The cart walls' keys on an injected clock: which wall takes which key after which modifier press.

#include "frames/cart/cart_hot_keys.h"

#include "player/cart/cart_panel.h"
#include "player_env.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using orvanta::TCartHotKeyDispatcher;

namespace {

// These are the dispatcher's own key codes for the three modifiers. The cases press them as plain
// keys to open a wall's window.
constexpr int kShift = TCartHotKeyDispatcher::kShiftKey;
constexpr int kCtrl = TCartHotKeyDispatcher::kControlKey;
constexpr int kAlt = TCartHotKeyDispatcher::kAltKey;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

struct Press
{
    std::int64_t At;
    int Key;
    Qt::KeyboardModifiers Held;
    bool Taken; // a wall took it (the window sees it no further)
};

struct Case
{
    const char *Name;
    bool SmallCtrlWall; // the Ctrl modifier is on the 3 x 3 wall instead of the 4 x 3 one
    std::vector<Press> Presses;
    QStringList Clicked; // "wall:cell"
};

// A wall whose every cell holds a cart that plays nothing; clicks are recorded as "<name>:<cell>".
std::unique_ptr<TCartPanel> wall(const QString &AName, int ACols, int ARows, QStringList &AClicked)
{
    auto p = std::make_unique<TCartPanel>();
    p->HandleNeeded();
    p->SetSize(ACols, ARows);
    for (int i = 0; i < p->Items()->Count(); ++i)
        p->Items()->Items(i)->SetFN(QStringLiteral("/c/%1.wav").arg(i));
    // ASkip makes every cart skip playing, so a taken key shows up only as a recorded cell click.
    p->OnPlay = [](TCartButton *, QString &, bool &ASkip) { ASkip = true; };
    // AClicked is held by reference. The test declares its list before the walls, so the list
    // outlives them.
    p->OnCellClick = [&AClicked, AName](TCartPanel *, int AIdx, Qt::MouseButton) {
        AClicked << QStringLiteral("%1:%2").arg(AName).arg(AIdx);
    };
    return p;
}

} // namespace

TEST(CartHotKeys, ModifierWindowsAndWalls)
{
    playertest::Env env(QStringLiteral("carthotkeys"));
    // Key 1 at 1699 comes 699 ms after Ctrl at 1000 and is taken; at 1700 the window has closed. A
    // Shift wall takes one key, while a Ctrl wall keeps taking keys. On the 12-cell wall A is cell
    // 10 and 0 is cell 9. On the 9-cell wall both keys are still swallowed but click nothing.
    const Case cases[] = {
        {"Ctrl released, then 1 within 700 ms", false,
         {{1000, kCtrl, Qt::ControlModifier, false}, {1699, '1', kNone, true}}, {"ctrl:0"}},
        {"Ctrl released, then 1 after 700 ms", false,
         {{1000, kCtrl, Qt::ControlModifier, false}, {1700, '1', kNone, false}}, {}},
        {"Ctrl's press reported without its own modifier", false,
         {{1000, kCtrl, kNone, false}, {1200, '2', kNone, true}}, {"ctrl:1"}},
        {"Shift, then 1 and 2: only 1", false,
         {{1000, kShift, Qt::ShiftModifier, false}, {1100, '1', kNone, true}, {1200, '2', kNone, false}},
         {"shift:0"}},
        {"Ctrl, then 1 and 2: both", false,
         {{1000, kCtrl, Qt::ControlModifier, false}, {1100, '1', kNone, true}, {1200, '2', kNone, true}},
         {"ctrl:0", "ctrl:1"}},
        {"Ctrl and Alt without an Alt wall", false,
         {{1000, kCtrl, Qt::ControlModifier, false}, {1100, kAlt, Qt::AltModifier, false}, {1200, '1', kNone, false}},
         {}},
        {"Ctrl+1 held together", false,
         {{1000, kCtrl, Qt::ControlModifier, false}, {1100, '1', Qt::ControlModifier, false}}, {}},
        {"A for cell 11 and 0 for cell 10", false,
         {{1000, kCtrl, Qt::ControlModifier, false}, {1100, 'A', kNone, true}, {1200, '0', kNone, true}},
         {"ctrl:10", "ctrl:9"}},
        {"A and 0 on a 3 x 3 wall", true,
         {{1000, kCtrl, Qt::ControlModifier, false}, {1100, 'A', kNone, true}, {1200, '0', kNone, true}}, {}},
        {"a key below 0 is no cart key", false,
         {{1000, kCtrl, Qt::ControlModifier, false}, {1100, ' ', kNone, false}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList clicked;
        // Both Ctrl-sized walls are named "ctrl", so their clicks read alike.
        // FindCartPanelByHotKeyBase below tells them apart by their base.
        auto big = wall(QStringLiteral("ctrl"), 4, 3, clicked);
        auto small = wall(QStringLiteral("ctrl"), 3, 3, clicked);
        auto shift = wall(QStringLiteral("shift"), 2, 1, clicked);
        (c.SmallCtrlWall ? small : big)->SetHotKeyBase(1);
        shift->SetHotKeyBase(3);
        std::int64_t now = 0;
        // The dispatcher reads time only through this clock, so each press sets now to its At
        // before dispatching.
        TCartHotKeyDispatcher d([&now] { return now; });
        for (const Press &p : c.Presses) {
            now = p.At;
            int key = p.Key;
            // Dispatch takes the key by reference and sets it to 0 when a wall takes it. That 0 is
            // what Taken is checked against.
            d.Dispatch(key, p.Held);
            EXPECT_EQ(key == 0, p.Taken) << "key " << p.Key << " at " << p.At;
        }
        EXPECT_EQ(clicked, c.Clicked);
        EXPECT_EQ(orvanta::FindCartPanelByHotKeyBase(1), c.SmallCtrlWall ? small.get() : big.get());
        EXPECT_EQ(orvanta::FindCartPanelByHotKeyBase(2), nullptr);
    }
}
