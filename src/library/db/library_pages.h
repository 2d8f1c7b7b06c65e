#pragma once

// One page of a library's tracks with their stored information: the statement and its two readers, through
// Qt SQL (entries; both back ends) and through SQLite's own interface (rows; no QVariant per field).

#include "library/db/library_rows.h"

#include <QByteArray>
#include <QString>

#include <vector>

class TDbSession;
struct sqlite3;

namespace orvanta::library {

// The rows after :p0 (the last id read) in the library's id order, at most APageRows of them.
QString LibraryPageSql(const QString &ATable, int APageRows);

// Both give the number of rows read and set ALast to the last row's id; errors throw EDatabaseError.
int ReadLibraryPage(TDbSession &S, const QString &ASql, qint64 &ALast, std::vector<TPlaylistEntry> &APage);
// ARow gets each row while the statement is open, its texts in SQLite's own memory. The values are exactly
// those the Qt driver would give (texts and numbers alike).
int ReadLibraryPage(sqlite3 *ADb, const QByteArray &ASql, qint64 &ALast, const TLibraryRowCallback &ARow);

} // namespace orvanta::library
