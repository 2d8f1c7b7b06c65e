#pragma once

// Trigram search tables (SQLite only) beside the track tables: they hold the lower-cased (LCASE) search
// columns, brought up to date from the changes the triggers note (FoldSearchIndex), and narrow a search to candidate tracks before the exact LIKE
// conditions run. They never decide a match on their own, so results stay those of the LIKE conditions.

#include <QString>
#include <QStringList>

class TDbSession;
struct TLibraryBuildQueryParams;

namespace orvanta::library {

// Creates the tables and triggers when missing and fills them from taginfo and tracks2.
void EnsureSearchIndex(TDbSession &S);

// Folds the noted changes of at most ALimit tracks (all when negative) into the tables, in the caller's
// transaction; true when notes remain. Every read of the tables runs it first, so searches see every
// committed change; the database thread also runs it when idle.
bool FoldSearchIndex(TDbSession &S, int ALimit);

// True when a lower-cased LIKE value has a run of at least 3 characters without % or _, the least a
// trigram lookup can use; shorter values scan like the plain condition does.
bool SearchIndexCanNarrow(const QString &ALowerValue);

// A condition on L.track_id that every row matching the filters fulfils (empty when none can narrow): the
// lookup of the first filter that can narrow, in the order artist, title, artist or title, the other tag
// columns together, file name, tags.
QStringList SearchIndexConditions(const TLibraryBuildQueryParams &P);

// Bound name of the lower-cased tag number AIndex in the conditions above.
QString SearchIndexTagParam(int AIndex);

} // namespace orvanta::library
