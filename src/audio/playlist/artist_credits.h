#pragma once

#include <QStringList>

// Artist credits cut into single artists at separator words, so that "Alpha feat. Beta" can be recognised
// as a play of "Beta".

// Separators built from the words: " w ", "(w ", " w" for words ending in ".", and "/", "\", ",", "&"
// themselves; longest first.
void BuildArtistSeparators(const QStringList &Words, QStringList &Separators);

// The single artists of S: every separator (ignoring case) becomes ",", the text is cut there and each
// part cleaned. Empty parts stay; an empty S gives none.
QStringList SplitArtists(const QString &S, const QStringList &Separators);

// S without blanks and parentheses at either end, then trimmed.
QString CleanArtistPart(const QString &S);
