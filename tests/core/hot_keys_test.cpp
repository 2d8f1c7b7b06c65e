// The stored hot keys against Qt's keys through one table, and the two chains that turn a key into an action.

#include "core/settings/hot_keys.h"

#include <Qt>

#include <gtest/gtest.h>

namespace {

// The profile's defaults, index 0..17.
const QList<int> kDefaultKeys{0, 80, 83, 78, 66, 82, 77, 84, 32, 13, 188, 190, 1, 1, 119, 117, 88, -68};

// The keypad flag separates 48..57 from 96..105, which both map to Key_0..Key_9, and 189 from 109
// for minus.
TEST(HotKeys, StoredCodesAndQtKeysMapBothWays)
{
    const struct {
        int Code, QtKey;
        bool Keypad;
    } cases[] = {
        {80, Qt::Key_P, false},        {83, Qt::Key_S, false},          {32, Qt::Key_Space, false},
        {13, Qt::Key_Return, false},   {119, Qt::Key_F8, false},        {117, Qt::Key_F6, false},
        {112, Qt::Key_F1, false},      {135, Qt::Key_F24, false},       {188, Qt::Key_Comma, false},
        {190, Qt::Key_Period, false},  {189, Qt::Key_Minus, false},     {48, Qt::Key_0, false},
        {57, Qt::Key_9, false},        {96, Qt::Key_0, true},           {105, Qt::Key_9, true},
        {109, Qt::Key_Minus, true},    {110, Qt::Key_Period, true},     {46, Qt::Key_Delete, false},
        {9, Qt::Key_Tab, false},       {36, Qt::Key_Home, false},       {222, Qt::Key_Apostrophe, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VirtualKeyFromQt(c.QtKey, c.Keypad), c.Code) << c.Code;
        EXPECT_EQ(QtKeyFromVirtualKey(c.Code), c.QtKey) << c.Code;
    }
    // These map one way only: 13 and 9 map back to Key_Return and Key_Tab. Unmapped keys give a
    // false value both ways.
    EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Enter, true), 13);
    EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Backtab, false), 9);
    EXPECT_FALSE(VirtualKeyFromQt(Qt::Key_MediaPlay, false));
    EXPECT_FALSE(QtKeyFromVirtualKey(255));
    EXPECT_EQ(VirtualKeyName(119), QStringLiteral("F8"));
    EXPECT_EQ(VirtualKeyName(32), QStringLiteral("Space"));
    EXPECT_EQ(VirtualKeyName(188), QStringLiteral(","));
    EXPECT_EQ(VirtualKeyName(68), QStringLiteral("D"));
}

// In kDefaultKeys 80 (Play) is at index 1 and 13 at index 9. 82 matches only while RepeatShown,
// and 66, 68 and 0 match nothing in this chain.
TEST(HotKeys, TheTransportChainTakesTheFirstEnabledMatch)
{
    const struct {
        int Key;
        bool RepeatShown;
        TTransportKey Action;
    } cases[] = {
        {188, true, tkVolDown}, {190, true, tkVolUp}, {80, true, tkPlay},  {13, true, tkPlay},
        {83, true, tkStop},     {78, true, tkNext},   {82, true, tkRepeat}, {82, false, tkNone},
        {32, true, tkPause},    {66, true, tkNone},   {68, true, tkNone},  {0, true, tkNone},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchTransportKey(kDefaultKeys, c.Key, c.RepeatShown), c.Action) << c.Key;
    // Enter plays only while the Play key is enabled; a disabled key matches nothing.
    QList<int> playOff = kDefaultKeys;
    // A negative entry switches the key off, so neither 80 nor the stored -80 matches, and neither
    // does Enter.
    playOff[hkPlay] = -80;
    EXPECT_EQ(MatchTransportKey(playOff, 13, true), tkNone);
    EXPECT_EQ(MatchTransportKey(playOff, 80, true), tkNone);
    EXPECT_EQ(MatchTransportKey(playOff, -80, true), tkNone);
}

// 66 is Break only while BreakAllowed. 68 sits negated in the defaults until hkMoveUnderPlaying is
// set to it. mid(0, 15) drops index 15, which holds 117 (F6), so F6 stops focusing the playlist.
TEST(HotKeys, TheSecondChainAndTheSwallowedCharacter)
{
    const struct {
        int Key;
        bool BreakAllowed;
        TSecondKey Action;
    } cases[] = {
        {66, true, skBreak}, {66, false, skNone}, {84, true, skNotes}, {77, true, skMuteMonitor},
        {119, true, skMic},  {117, true, skFocusPlaylist}, {88, true, skInsertStop}, {68, true, skNone},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchSecondKey(kDefaultKeys, c.Key, c.BreakAllowed), c.Action) << c.Key;
    QList<int> moveOn = kDefaultKeys;
    moveOn[hkMoveUnderPlaying] = 68;
    EXPECT_EQ(MatchSecondKey(moveOn, 68, true), skMoveUnderPlaying);
    // True only for a code stored as is: 80 is present, 68 negated, 65 absent.
    EXPECT_TRUE(IsEnabledHotKey(kDefaultKeys, 80));
    EXPECT_FALSE(IsEnabledHotKey(kDefaultKeys, 68));
    EXPECT_FALSE(IsEnabledHotKey(kDefaultKeys, 65));
    // A profile saved with fewer keys: the missing ones never match.
    EXPECT_EQ(MatchSecondKey(kDefaultKeys.mid(0, 15), 117, true), skNone);
}

TEST(HotKeys, DigitsFireTheTenJingles)
{
    // '1'..'9' give slots 0..8 and '0' gives slot 9, following the keyboard's digit row.
    EXPECT_EQ(JingleSlotForChar(QLatin1Char('1')), 0);
    EXPECT_EQ(JingleSlotForChar(QLatin1Char('3')), 2);
    EXPECT_EQ(JingleSlotForChar(QLatin1Char('9')), 8);
    EXPECT_EQ(JingleSlotForChar(QLatin1Char('0')), 9);
    EXPECT_FALSE(JingleSlotForChar(QLatin1Char('a')));
    EXPECT_FALSE(JingleSlotForChar(QChar(0x0663))) << "only the ASCII digits";
}

} // namespace
