/*
 * Translates hot keys between their stored virtual-key codes and Qt key values, names them for
 * display, and decides which action a pressed key triggers. Letters, digits and function keys map
 * by arithmetic. The rest go through one lookup table, with a second table for the keypad
 * operators. The matchers test the pressed key against the profile's list through HotKeyIs in a
 * fixed priority order, so when several actions hold the same key, the earliest in the chain wins.
 */
#include "core/settings/hot_keys.h"

#include <Qt>

#include <array>
#include <utility>

namespace {

// Stored code and Qt key of every key that is not a letter, a digit or a function key.
constexpr std::array<std::pair<int, int>, 41> kKeyTable{{
    {8, Qt::Key_Backspace},    {9, Qt::Key_Tab},          {13, Qt::Key_Return},     {19, Qt::Key_Pause},
    {20, Qt::Key_CapsLock},    {27, Qt::Key_Escape},      {32, Qt::Key_Space},      {33, Qt::Key_PageUp},
    {34, Qt::Key_PageDown},    {35, Qt::Key_End},         {36, Qt::Key_Home},       {37, Qt::Key_Left},
    {38, Qt::Key_Up},          {39, Qt::Key_Right},       {40, Qt::Key_Down},       {44, Qt::Key_Print},
    {45, Qt::Key_Insert},      {46, Qt::Key_Delete},      {106, Qt::Key_Asterisk},  {107, Qt::Key_Plus},
    {109, Qt::Key_Minus},      {110, Qt::Key_Period},     {111, Qt::Key_Slash},     {144, Qt::Key_NumLock},
    {145, Qt::Key_ScrollLock}, {186, Qt::Key_Semicolon},  {187, Qt::Key_Equal},     {188, Qt::Key_Comma},
    {189, Qt::Key_Minus},      {190, Qt::Key_Period},     {191, Qt::Key_Slash},     {192, Qt::Key_QuoteLeft},
    {219, Qt::Key_BracketLeft}, {220, Qt::Key_Backslash}, {221, Qt::Key_BracketRight}, {222, Qt::Key_Apostrophe},
    {9, Qt::Key_Backtab},     {16, Qt::Key_Shift},       {17, Qt::Key_Control},     {18, Qt::Key_Alt},        {93, Qt::Key_Menu},
}};

// The keypad keys whose stored code differs from the main keyboard's.
constexpr std::array<std::pair<int, int>, 5> kKeypadTable{{
    {106, Qt::Key_Asterisk}, {107, Qt::Key_Plus}, {109, Qt::Key_Minus}, {110, Qt::Key_Period}, {111, Qt::Key_Slash},
}};

// Keypad digits are stored as 96..105, so a keypad '5' becomes 101, and 101 maps back to
// Qt::Key_5.
constexpr int kNumpad0 = 96;

} // namespace

std::optional<int> VirtualKeyFromQt(int AQtKey, bool AKeypad)
{
    // Qt's letter and digit key values equal their ASCII codes, which match the stored codes.
    if (AQtKey >= Qt::Key_A && AQtKey <= Qt::Key_Z)
        return AQtKey; // 'A'..'Z'
    if (AQtKey >= Qt::Key_0 && AQtKey <= Qt::Key_9)
        return AKeypad ? kNumpad0 + (AQtKey - Qt::Key_0) : AQtKey;
    // Key_F8 gives 112 + 7 = 119.
    if (AQtKey >= Qt::Key_F1 && AQtKey <= Qt::Key_F24)
        return vk::F1 + (AQtKey - Qt::Key_F1);
    // The keypad Enter shares stored code 13 with Return.
    if (AQtKey == Qt::Key_Enter)
        return vk::Enter;
    if (AKeypad)
        for (const auto &[code, key] : kKeypadTable)
            if (key == AQtKey)
                return code;
    // The main keyboard's minus, full stop and slash come after the keypad's in the table.
    std::optional<int> found;
    // Keeps the last match, so Key_Minus yields 189 rather than 109 when the key is not from the
    // keypad.
    for (const auto &[code, key] : kKeyTable)
        if (key == AQtKey)
            found = code;
    return found;
}

std::optional<int> QtKeyFromVirtualKey(int AVirtualKey)
{
    // Keypad digits fall to the next test, so 101 also yields Qt::Key_5 and loses its keypad
    // origin.
    if ((AVirtualKey >= 'A' && AVirtualKey <= 'Z') || (AVirtualKey >= '0' && AVirtualKey <= '9'))
        return AVirtualKey;
    if (AVirtualKey >= kNumpad0 && AVirtualKey <= kNumpad0 + 9)
        return Qt::Key_0 + (AVirtualKey - kNumpad0);
    if (AVirtualKey >= vk::F1 && AVirtualKey < vk::F1 + 24)
        return Qt::Key_F1 + (AVirtualKey - vk::F1);
    // First match wins: code 9 gives Key_Tab, not Key_Backtab, and both 109 and 189 give
    // Key_Minus.
    for (const auto &[code, key] : kKeyTable)
        if (code == AVirtualKey)
            return key;
    return std::nullopt;
}

QString VirtualKeyName(int AVirtualKey)
{
    const std::optional<int> key = QtKeyFromVirtualKey(AVirtualKey);
    // Unmapped codes show as "#" plus the number, for example "#250".
    if (!key)
        return QStringLiteral("#%1").arg(AVirtualKey);
    switch (*key) {
    case Qt::Key_Space:
        return QStringLiteral("Space");
    case Qt::Key_Return:
        return QStringLiteral("Enter");
    case Qt::Key_Comma:
        return QStringLiteral(",");
    case Qt::Key_Period:
        return QStringLiteral(".");
    default:
        break;
    }
    if (*key >= Qt::Key_F1 && *key <= Qt::Key_F24)
        return QStringLiteral("F%1").arg(*key - Qt::Key_F1 + 1);
    // Qt values below 0x80 are printable ASCII, so they show as themselves ('P', ';'). Special
    // keys such as Shift (code 16) fall through to "#16".
    if (*key < 0x80)
        return QString(QChar(*key));
    return QStringLiteral("#%1").arg(AVirtualKey);
}

bool HotKeyIs(const QList<int> &AHotKeys, int AIndex, int AKey)
{
    // A disabled (negative) or empty (0) slot never matches, and neither does a pressed key of 0.
    return AIndex >= 0 && AIndex < AHotKeys.size() && AHotKeys.at(AIndex) > 0 && AHotKeys.at(AIndex) == AKey;
}

TTransportKey MatchTransportKey(const QList<int> &AHotKeys, int AKey, bool ARepeatButtonShown)
{
    const auto is = [&](int I) { return HotKeyIs(AHotKeys, I, AKey); };
    // The second play key counts only while the first play key is assigned and enabled.
    const bool playEnabled = hkPlay < AHotKeys.size() && AHotKeys.at(hkPlay) > 0;
    if (is(hkVolDown))
        return tkVolDown;
    if (is(hkVolUp))
        return tkVolUp;
    // Volume keys are checked first, so a key assigned to both volume down and play triggers
    // volume down.
    if (is(hkPlay) || (is(hkPlay2) && playEnabled))
        return tkPlay;
    if (is(hkStop))
        return tkStop;
    if (is(hkNext))
        return tkNext;
    // When the repeat button is hidden, a key assigned to repeat can still match pause further
    // down.
    if (is(hkRepeat) && ARepeatButtonShown)
        return tkRepeat;
    if (is(hkPause))
        return tkPause;
    return tkNone;
}

TSecondKey MatchSecondKey(const QList<int> &AHotKeys, int AKey, bool ABreakAllowed)
{
    const auto is = [&](int I) { return HotKeyIs(AHotKeys, I, AKey); };
    // Break is tested first but only when ABreakAllowed; otherwise its key may match a later
    // action.
    if (is(hkBreak) && ABreakAllowed)
        return skBreak;
    if (is(hkNotes))
        return skNotes;
    if (is(hkMuteMonitor))
        return skMuteMonitor;
    if (is(hkMic))
        return skMic;
    if (is(hkFocusPlaylist))
        return skFocusPlaylist;
    if (is(hkInsertStop))
        return skInsertStop;
    if (is(hkMoveUnderPlaying))
        return skMoveUnderPlaying;
    return skNone;
}

bool IsEnabledHotKey(const QList<int> &AHotKeys, int AKey)
{
    // Tests indices 1 to 17, including 12 and 13, which have no THotKey name; index 0 is never
    // tested.
    for (int i = 1; i < kHotKeyActions; ++i)
        if (HotKeyIs(AHotKeys, i, AKey))
            return true;
    return false;
}

std::optional<int> JingleSlotForChar(QChar AChar)
{
    if (AChar < QLatin1Char('0') || AChar > QLatin1Char('9'))
        return std::nullopt;
    const int d = AChar.unicode() - '0';
    // '1' gives 0 and '0' gives 9, following the keyboard's digit row, where 0 comes last.
    return d == 0 ? 9 : d - 1;
}
