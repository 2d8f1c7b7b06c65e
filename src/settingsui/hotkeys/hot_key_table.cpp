/*
 * Edits the profile's hot-key items in place: each value holds a key code in its magnitude and an
 * on/off switch in its sign. Every writer pads the profile's list first so the indices it touches
 * exist, and Value reads an out-of-range item as 0. Assign keeps each key on one item only.
 * StartCapture and KeyPressed form a small state machine in FCapture, 0 meaning none, that routes
 * the next accepted key to Assign and handles Esc.
 */
#include "settingsui/hotkeys/hot_key_table.h"

#include "core/settings/com_lists.h"
#include "core/settings/com_profile.h"

#include <cstdlib>

namespace orvanta {

namespace {

constexpr int kHotKeyEsc = 27;
constexpr int kHotKeyAltClick = 13;
constexpr int kHotKeyUnused = 12;
constexpr int kHotKeyLast = 17;

// Items 1 to 17 without 12; Alt+Click (13) passes here and is rejected separately wherever a key
// would be set.
bool isHotKeyItem(int AItem)
{
    return AItem >= 1 && AItem <= kHotKeyLast && AItem != kHotKeyUnused;
}

} // namespace

const QList<int> &THotKeyTable::ShownItems()
{
    // Every item from 1 to 17 except 12, in display order; 9 follows 1 as the second key of the
    // same action.
    static const QList<int> items{1, 9, 2, 8, 3, 4, 5, 6, 11, 10, 7, 13, 14, 15, 16, 17};
    return items;
}

QString THotKeyTable::KeyToText(int AKey)
{
    switch (AKey) {
    case 0:
        return QString();
    case 5:
        return QStringLiteral("X1");
    case 6:
        return QStringLiteral("X2");
    case 8:
        return QStringLiteral("Bkspc");
    case 12:
        return QStringLiteral("Clr");
    case 13:
        return QStringLiteral("Enter");
    case 19:
        return QStringLiteral("Pause");
    case 32:
        return QStringLiteral("Space");
    case 33:
        return QStringLiteral("PgUp");
    case 34:
        return QStringLiteral("PgDn");
    case 35:
        return QStringLiteral("End");
    case 36:
        return QStringLiteral("Home");
    case 41:
        return QStringLiteral("Select");
    case 42:
        return QStringLiteral("Print");
    case 45:
        return QStringLiteral("Insert");
    case 46:
        return QStringLiteral("Delete");
    case 47:
        return QStringLiteral("Help");
    case 106:
        return QStringLiteral("NUM *");
    case 107:
        return QStringLiteral("NUM +");
    case 109:
        return QStringLiteral("NUM -");
    case 110:
        return QStringLiteral("NUM .");
    case 111:
        return QStringLiteral("NUM /");
    case 144:
        return QStringLiteral("NumLk");
    case 145:
        return QStringLiteral("ScrlLk");
    case 173:
        return QStringLiteral("Mute");
    case 174:
        return QStringLiteral("VolDn");
    case 175:
        return QStringLiteral("VolUp");
    case 176:
        return QStringLiteral("NextTrk");
    case 177:
        return QStringLiteral("PrevTrk");
    case 178:
        return QStringLiteral("Stop");
    case 179:
        return QStringLiteral("Pl/Pau");
    case 180:
        return QStringLiteral("Mail");
    case 181:
        return QStringLiteral("Select");
    case 182:
        return QStringLiteral("App1");
    case 183:
        return QStringLiteral("App2");
    case 187:
        return QStringLiteral("=");
    case 188:
        return QStringLiteral(",");
    case 189:
        return QStringLiteral("-");
    case 190:
        return QStringLiteral(".");
    case 191:
        return QStringLiteral("/");
    case 192:
        return QStringLiteral("`");
    case 220:
        return QStringLiteral("\\");
    case 246:
        return QStringLiteral("Attn");
    case 247:
        return QStringLiteral("CrSel");
    case 248:
        return QStringLiteral("ExSel");
    case 250:
        return QStringLiteral("Play");
    case 251:
        return QStringLiteral("Zoom");
    default:
        break;
    }
    // Ranges after the named codes: 96..105 give "NUM 0".."NUM 9", and 112..135 give F1..F24, e.g.
    // 119 gives "F8".
    if (AKey >= 96 && AKey <= 105)
        return QStringLiteral("NUM %1").arg(AKey - 96);
    if (AKey >= 112 && AKey <= 135)
        return QStringLiteral("F%1").arg(AKey - 111);
    // Any other code shows as the character with that code, e.g. 80 gives "P".
    return QString(QChar(AKey));
}

bool THotKeyTable::IsAcceptedKey(int AKey)
{
    const auto in = [AKey](int ALow, int AHigh) { return AKey >= ALow && AKey <= AHigh; };
    switch (AKey) {
    case 5:
    case 6:
    case 8:
    case 12:
    case 13:
    case 19:
    case 41:
    case 42:
    case 144:
    case 145:
    case 220:
    case 250:
    case 251:
        return true;
    default:
        // Codes outside these values and ranges, e.g. 108 or 137, are rejected.
        return in(32, 36) || in(45, 57) || in(65, 90) || in(96, 107) || in(109, 135) || in(173, 183)
               || in(187, 192) || in(246, 248);
    }
}

THotKeyTable::THotKeyTable(TProfile &AProfile)
    : FProfile(AProfile)
{
    // Padding here lets Value and IsActive read every item from the start.
    Pad();
}

void THotKeyTable::Pad()
{
    FProfile.PadHotKeys();
}

int THotKeyTable::Value(int AItem) const
{
    // An item out of range reads as 0: no key, and switched on.
    return AItem >= 0 && AItem < FProfile.HotKeys->Count() ? FProfile.HotKeys->Items(AItem)->Value : 0;
}

QString THotKeyTable::KeyText(int AItem) const
{
    // Item 13's value carries no key, so its text is fixed; other items show the key of |value|
    // whatever their switch.
    return AItem == kHotKeyAltClick ? QStringLiteral("Alt+Click") : KeyToText(std::abs(Value(AItem)));
}

bool THotKeyTable::IsActive(int AItem) const
{
    // Items 1 and 9 share one check box, which reads on when either is not below 0; a value of 0
    // counts as on.
    if (AItem == 1 || AItem == 9)
        return Value(1) >= 0 || Value(9) >= 0;
    return Value(AItem) >= 0;
}

void THotKeyTable::SetActive(int AItem, bool AOn)
{
    if (!isHotKeyItem(AItem))
        return;
    // Pad before writing, so the items the direct Items calls below touch exist.
    Pad();
    const auto apply = [&](int AIndex) {
        int &v = FProfile.HotKeys->Items(AIndex)->Value;
        // Only the sign changes: 80 switched off becomes -80 and back; 0 stays 0, so an item with
        // no key cannot be switched off.
        v = AOn ? std::abs(v) : -std::abs(v);
    };
    apply(AItem);
    if (AItem == 1)
        apply(9);
}

void THotKeyTable::SetAllActive(bool AOn)
{
    // Item 9 is skipped because SetActive(1) already switches it, and 12 is unused.
    for (int i = 1; i <= kHotKeyLast; ++i)
        if (i != 9 && i != kHotKeyUnused)
            SetActive(i, AOn);
}

bool THotKeyTable::Assign(int AItem, int AKey)
{
    if (!isHotKeyItem(AItem) || AItem == kHotKeyAltClick || !IsAcceptedKey(AKey))
        return false;
    Pad();
    // The switch is read before the loop, which zeroes this very item when it already had AKey.
    const bool off = Value(AItem) < 0;
    // Example: item 3 has 80 and item 5 gets 80: item 3 becomes 0, and item 5 becomes 80, or -80
    // if it was switched off.
    for (int i = 1; i <= kHotKeyLast; ++i)
        if (i != kHotKeyUnused && std::abs(Value(i)) == AKey)
            FProfile.HotKeys->Items(i)->Value = 0;
    FProfile.HotKeys->Items(AItem)->Value = off ? -AKey : AKey;
    return true;
}

bool THotKeyTable::StartCapture(int AItem)
{
    if (!isHotKeyItem(AItem) || AItem == kHotKeyAltClick)
        return false;
    FCapture = AItem;
    return true;
}

THotKeyTable::TKeyResult THotKeyTable::KeyPressed(int AKey)
{
    // With no capture running, only Esc means anything: it closes the window.
    if (!Capturing())
        return AKey == kHotKeyEsc ? TKeyResult::Close : TKeyResult::Ignored;
    if (AKey == kHotKeyEsc) {
        FCapture = 0;
        return TKeyResult::Cancelled;
    }
    // A rejected key leaves FCapture set, so the capture waits for another key.
    if (!Assign(FCapture, AKey))
        return TKeyResult::Ignored;
    FCapture = 0;
    return TKeyResult::Assigned;
}

} // namespace orvanta
