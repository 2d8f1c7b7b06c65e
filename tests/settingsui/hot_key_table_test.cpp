// The hot keys as the hot-key window edits them: captures that take a key from other actions, switches,
// the shared start switch, padding of old profiles, Esc and the key names.

#include "core/settings/com_lists.h"
#include "core/settings/com_profile.h"
#include "settingsui/hotkeys/hot_key_table.h"

#include <gtest/gtest.h>

using orvanta::THotKeyTable;
using R = THotKeyTable::TKeyResult;

namespace {

// Snapshot of every hot-key Value in item order, used to show that ignored or cancelled keys
// change nothing.
QList<int> values(const TProfile &AProfile)
{
    QList<int> v;
    for (int i = 0; i < AProfile.HotKeys->Count(); ++i)
        v << AProfile.HotKeys->Items(i)->Value;
    return v;
}

} // namespace

TEST(HotKeyTable, CapturesTakeTheKeyFromEveryOtherActionAndKeepTheSwitch)
{
    struct Case
    {
        const char *What;
        QList<std::pair<int, int>> Before; // item, value
        int Item, Key;
        QList<std::pair<int, int>> After;
    };
    // Each case gives preset values, the item captured, the key pressed and the expected values
    // afterwards. A negative value marks a switched-off action. A capture keeps the captured
    // item's sign and replaces its size with the key code, so -78 with 'Q' (81) becomes -81. Any
    // other item holding that key, whether on or off, is cleared to 0, as with item 17 at -68
    // losing 'D' to item 4. An item at 0 counts as on, so it gets +89 for 'Y'.
    const Case cases[] = {
        {"P to stop takes it from start", {}, 2, 'P', {{1, 0}, {2, 80}}},
        {"a switched-off action stays off", {{3, -78}}, 3, 'Q', {{3, -81}}},
        {"off and given its own key", {{3, -78}}, 3, 'N', {{3, -78}}},
        {"taken from a switched-off action", {{17, -68}}, 4, 'D', {{17, 0}, {4, 68}}},
        {"Space to start takes it from pause", {}, 1, 32, {{8, 0}, {1, 32}}},
        {"a key of no action keeps the others", {}, 2, 'Z', {{1, 80}, {2, 90}}},
        {"F12", {}, 14, 123, {{14, 123}}},
        {"an action without key counts as on", {{5, 0}}, 5, 'Y', {{5, 89}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TProfile profile;
        THotKeyTable table(profile);
        for (const auto &[item, value] : c.Before)
            profile.HotKeys->Items(item)->Value = value;
        // KeyPressed only assigns while a capture started by StartCapture is running. Once a key
        // is assigned, the capture ends.
        ASSERT_TRUE(table.StartCapture(c.Item));
        EXPECT_EQ(table.KeyPressed(c.Key), R::Assigned);
        EXPECT_FALSE(table.Capturing());
        for (const auto &[item, value] : c.After)
            EXPECT_EQ(profile.HotKeys->Items(item)->Value, value) << "item " << item;
    }
}

TEST(HotKeyTable, KeysOutsideTheAcceptedSetAreIgnoredDuringACapture)
{
    TProfile profile;
    THotKeyTable table(profile);
    const QList<int> before = values(profile);
    ASSERT_TRUE(table.StartCapture(2));
    // Tab, the modifiers, the arrows, semicolon, brackets and apostrophe.
    for (int key : {9, 16, 17, 18, 37, 38, 39, 40, 186, 219, 221, 222}) {
        // A rejected key returns Ignored and leaves the capture running, so the next key can still
        // be taken.
        EXPECT_EQ(table.KeyPressed(key), R::Ignored) << key;
        EXPECT_TRUE(table.Capturing());
    }
    EXPECT_EQ(values(profile), before);
    // The first Esc ends the capture with Cancelled and nothing written. A second Esc, with no
    // capture running, returns Close.
    EXPECT_EQ(table.KeyPressed(27), R::Cancelled);
    EXPECT_EQ(values(profile), before);
    EXPECT_EQ(table.KeyPressed(27), R::Close);
    // Alt+Click takes no key.
    EXPECT_FALSE(table.StartCapture(13));
    EXPECT_FALSE(table.StartCapture(12));
}

TEST(HotKeyTable, SwitchesAndTheSharedStartBox)
{
    TProfile profile;
    THotKeyTable table(profile);
    // Switching item 1 off negates both item 1 and item 9, which share the start box: 80 becomes
    // -80 and 13 becomes -13.
    table.SetActive(1, false);
    EXPECT_EQ(profile.HotKeys->Items(1)->Value, -80);
    EXPECT_EQ(profile.HotKeys->Items(9)->Value, -13);
    EXPECT_FALSE(table.IsActive(1));
    // Either start key on keeps the box checked.
    profile.HotKeys->Items(9)->Value = 13;
    // IsActive(1) is true while either start item holds a positive value.
    EXPECT_TRUE(table.IsActive(1));
    table.SetActive(1, true);
    EXPECT_EQ(profile.HotKeys->Items(1)->Value, 80);

    // An item at 0 cannot be negated, so it stays 0 after SetAllActive(false). Item 12, at 1, is
    // left on by it.
    profile.HotKeys->Items(5)->Value = 0;
    table.SetAllActive(false);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17})
        EXPECT_LT(profile.HotKeys->Items(i)->Value, 0) << i;
    EXPECT_EQ(profile.HotKeys->Items(5)->Value, 0);
    EXPECT_EQ(profile.HotKeys->Items(12)->Value, 1);
    table.SetAllActive(true);
    for (int i = 1; i <= 17; ++i)
        EXPECT_GE(profile.HotKeys->Items(i)->Value, 0) << i;
}

// The profile is cut to 10 items. The THotKeyTable constructor pads it back to 18 with defaults,
// and item 17's default is -68: switched off, with key 'D'.
TEST(HotKeyTable, AnOldProfileGetsTheMissingItemsWithTheirDefaults)
{
    TProfile profile;
    while (profile.HotKeys->Count() > 10)
        profile.HotKeys->Delete(profile.HotKeys->Count() - 1);
    THotKeyTable table(profile);
    EXPECT_EQ(values(profile), (QList<int>{0, 80, 83, 78, 66, 82, 77, 84, 32, 13, 188, 190, 1, 1, 119, 117, 88, -68}));
    EXPECT_FALSE(table.IsActive(17));
    EXPECT_EQ(table.KeyText(17), QStringLiteral("D"));
}

TEST(HotKeyTable, KeyNames)
{
    const std::pair<int, const char *> names[] = {
        {0, ""},          {5, "X1"},     {8, "Bkspc"},   {13, "Enter"}, {32, "Space"},    {33, "PgUp"},
        {46, "Delete"},   {48, "0"},     {80, "P"},      {96, "NUM 0"}, {105, "NUM 9"},   {107, "NUM +"},
        {110, "NUM ."},   {112, "F1"},   {135, "F24"},   {145, "ScrlLk"}, {179, "Pl/Pau"}, {188, ","},
        {190, "."},       {192, "`"},    {220, "\\"},    {251, "Zoom"},
    };
    // KeyToText maps each key code to a short name, and code 0 to an empty string.
    for (const auto &[key, text] : names)
        EXPECT_EQ(THotKeyTable::KeyToText(key), QString::fromLatin1(text)) << key;
    TProfile profile;
    THotKeyTable table(profile);
    // KeyText takes an item index: item 13 always reads "Alt+Click", and item 8 shows the name of
    // its stored key.
    EXPECT_EQ(table.KeyText(13), QStringLiteral("Alt+Click"));
    EXPECT_EQ(table.KeyText(8), QStringLiteral("Space"));
}
