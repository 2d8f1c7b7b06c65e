/*
 * Keeps one hint text per TGreyedHint value. A function-local static array starts as the built-in
 * English and LoadGreyedHints overwrites it from a language file. GreyedHintText reads the array,
 * and SetEnabledOrHint puts the text on a greyed action.
 */
#include "mainwindow/ui/greyed_hints.h"

#include "core/settings/com_lang.h"

#include <QAction>

#include <array>

namespace orvanta::lang {

namespace {

// Entry i is the text of enum value i and of key g<i>, so the order must match TGreyedHint; Count
// fixes the size.
constexpr std::array<const char *, std::size_t(TGreyedHint::Count)> kBuiltIn = {
    "Click a playlist or a text box first.",
    "Nothing is selected.",
    "There is nothing to paste.",
    "The playlist is empty.",
    "There is nothing to undo.",
    "This acts on playlists only.",
    "The playlist needs at least two items to shuffle.",
    "No item of the playlist is marked as played.",
    "This playlist is the active one already.",
    "The active playlist cannot be non-playable.",
    "The colour is the default already.",
    "The text box is empty.",
    "No profile has been saved yet.",
    "No jingle is assigned here: Jingles > Assign... chooses one.",
    "The jingle's file is missing.",
};

// Set on the main thread when the language is applied, read there when a menu opens.
std::array<QString, std::size_t(TGreyedHint::Count)> &texts()
{
    // Built on first use, so GreyedHintText works before any language file is loaded.
    static std::array<QString, std::size_t(TGreyedHint::Count)> t = [] {
        std::array<QString, std::size_t(TGreyedHint::Count)> a;
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] = QString::fromUtf8(kBuiltIn[i]);
        return a;
    }();
    return t;
}

} // namespace

QString GreyedHintText(TGreyedHint AHint)
{
    return texts()[std::size_t(AHint)];
}

void LoadGreyedHints(const QString &ALangFile)
{
    TMzMemIniFile ini;
    // A failed load, like an empty name, resets every text to the built-in English instead of
    // keeping an earlier translation.
    const bool loaded = !ALangFile.isEmpty() && ini.load(ALangFile);
    const QString section = QStringLiteral("Form1.GreyedHints");
    for (std::size_t i = 0; i < kBuiltIn.size(); ++i) {
        const QString builtIn = QString::fromUtf8(kBuiltIn[i]);
        // For example, NoJingle (13) reads key g13; a missing key gives the built-in text.
        texts()[i] = loaded ? ini.ReadString(section, u'g' + QString::number(i), builtIn) : builtIn;
    }
}

void SetEnabledOrHint(QAction *AAction, bool AEnabled, TGreyedHint AHint)
{
    // Enabling clears both tips, so a stale hint does not outlive the greyed state.
    const QString hint = AEnabled ? QString() : GreyedHintText(AHint);
    AAction->setEnabled(AEnabled);
    AAction->setToolTip(hint);
    AAction->setStatusTip(hint);
}

} // namespace orvanta::lang
