#pragma once

// Find and replace in the notepad's text and the names and sizes its toolbar and save take, apart from
// the window. Every search runs forward.

#include <QList>
#include <QString>

struct TFindOptions
{
    bool MatchCase = false;
    bool WholeWord = false;
};

// Where Find and Replace start: after a non-empty selection, else at the start of the text (the caret alone
// does not count).
int FindStartPos(int ASelStart, int ASelLength);
// The first hit of AWhat in AText from AFrom on; -1 when none or AWhat is empty.
int FindTextFrom(const QString &AText, const QString &AWhat, int AFrom, const TFindOptions &AOptions);
// The starts of the hits that replace-all replaces, in one pass from the start: each next search begins after
// the previous hit, so a replace text holding the search text is never searched again.
QList<int> ReplaceAllHits(const QString &AText, const QString &AWhat, const TFindOptions &AOptions);
// AText with every hit replaced (what replace-all does to the text).
QString ReplaceAllText(const QString &AText, const QString &AWhat, const QString &AWith,
                       const TFindOptions &AOptions);

// The save name for the chosen filter (0 RTF, 1 TXT): ".rtf" or ".txt" appended when the name has no
// extension; a name with one keeps it.
QString NotesSaveName(const QString &AName, int AFilterIndex);
// The size box's text as points; 10 when it is not a number.
int NotesFontSize(const QString &AText);
