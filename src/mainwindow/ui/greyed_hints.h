#pragma once

// Why a menu entry is greyed: the hint it shows as its tool tip and status tip. The texts come from the
// language file's [Form1.GreyedHints] section, keys "g0".."g<n>", over the built-in English.

#include <QString>

class QAction;

namespace orvanta::lang {

enum class TGreyedHint {
    NoTarget,          // g0: Edit's entries with neither a playlist nor a text box focused
    NoSelection,       // g1
    NothingToPaste,    // g2
    EmptyPlaylist,     // g3
    NothingToUndo,     // g4
    PlaylistsOnly,     // g5: Delete all and Crop in a text box
    TooFewToShuffle,   // g6
    NothingPlayed,     // g7
    AlreadyActive,     // g8
    ActiveNotNonPlayable, // g9
    DefaultColour,     // g10
    NoText,            // g11: Select all in an empty text box
    NoProfiles,        // g12: Load profile and Delete profile before any profile is saved
    NoJingle,          // g13
    JingleMissing,     // g14
    Count
};

QString GreyedHintText(TGreyedHint AHint);
// The texts of ALangFile over the built-in ones; an empty name or a missing file keeps the built-in ones.
void LoadGreyedHints(const QString &ALangFile);

// Enables AAction when AEnabled; otherwise greys it with the hint as its tool tip and status tip.
void SetEnabledOrHint(QAction *AAction, bool AEnabled, TGreyedHint AHint);

} // namespace orvanta::lang
