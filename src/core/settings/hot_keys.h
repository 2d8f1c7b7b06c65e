#pragma once

// The profile's hot keys: stored as the virtual-key codes of the settings files, matched against Qt's keys
// through one table. Index i of the profile's list is action i; a positive value is an enabled key, a
// negative one the same key disabled, 0 no key.

#include <QList>
#include <QString>

#include <optional>

// The stored codes of a few keys.
namespace vk {
inline constexpr int Enter = 13;
inline constexpr int Tab = 9;
inline constexpr int Space = 32;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Right = 39;
inline constexpr int Delete = 46;
inline constexpr int F1 = 112;
inline constexpr int F4 = 115;
inline constexpr int F5 = 116;
inline constexpr int F12 = 123;
} // namespace vk

enum THotKey {
    hkPlay = 1,
    hkStop = 2,
    hkNext = 3,
    hkBreak = 4,
    hkRepeat = 5,
    hkMuteMonitor = 6,
    hkNotes = 7,
    hkPause = 8,
    hkPlay2 = 9,
    hkVolDown = 10,
    hkVolUp = 11,
    hkMic = 14,
    hkFocusPlaylist = 15,
    hkInsertStop = 16,
    hkMoveUnderPlaying = 17,
};
inline constexpr int kHotKeyActions = 18;

// The stored code of a Qt key (AKeypad: the key came from the numeric keypad); nullopt when the table
// has no code for it.
std::optional<int> VirtualKeyFromQt(int AQtKey, bool AKeypad);
// The Qt key of a stored code; nullopt for a code without one.
std::optional<int> QtKeyFromVirtualKey(int AVirtualKey);
// The key's name for the hot-key list ("F8", "Space", "P", ",").
QString VirtualKeyName(int AVirtualKey);

// Key equals the value of hot key AIndex (only enabled keys match; a missing item never matches).
bool HotKeyIs(const QList<int> &AHotKeys, int AIndex, int AKey);

// The transport chain (first match): volume down/up, play (or the second play key while play is enabled),
// stop, next, repeat (when the repeat button is shown), pause.
enum TTransportKey { tkNone, tkVolDown, tkVolUp, tkPlay, tkStop, tkNext, tkRepeat, tkPause };
TTransportKey MatchTransportKey(const QList<int> &AHotKeys, int AKey, bool ARepeatButtonShown);

// The second chain (first match): break (when its button is shown and allowed), notes, monitor mute,
// microphone, playlist focus, insert stop, move under the playing track.
enum TSecondKey { skNone, skBreak, skNotes, skMuteMonitor, skMic, skFocusPlaylist, skInsertStop, skMoveUnderPlaying };
TSecondKey MatchSecondKey(const QList<int> &AHotKeys, int AKey, bool ABreakAllowed);

// The key is an enabled hot key among 1..17 (the character that follows it is swallowed).
bool IsEnabledHotKey(const QList<int> &AHotKeys, int AKey);

// The jingle slot of a typed character: '1'..'9' give 0..8, '0' gives 9; nullopt for other characters.
std::optional<int> JingleSlotForChar(QChar AChar);
