#pragma once

// Program versions as the update check reports them ("5.8.3.0"): compared number by number, so that 10.0
// is newer than 9.9, whatever the lengths of the texts.

#include <QList>
#include <QString>

#include <optional>

namespace orvanta {

// The numbers of a version of one to four dot-separated decimal parts ("10", "9.9", "5.8.3.0"); nothing
// for any other text (empty, letters, blanks inside, a part of more than nine digits).
std::optional<QList<int>> ParseVersion(const QString &AVersion);

// Negative, zero or positive as A is older than, the same as or newer than B; missing parts count as 0
// ("9.9" equals "9.9.0.0"). Both must parse.
int CompareVersions(const QList<int> &A, const QList<int> &B);

// Whether the update notice is due: ALatest and AInstalled are versions and ALatest is the newer one.
bool IsNewerVersion(const QString &ALatest, const QString &AInstalled);

// A newest version as the update service offers it: 7 or 8 characters that are a version. Any other
// answer (an error text, "n/a", a longer or shorter version) offers nothing.
bool IsOfferedVersion(const QString &ALatest);

} // namespace orvanta
