#pragma once

// What the track database adds to an SQLite connection: the function LCASE and the collation MyNoCase.

#include <QCollator>
#include <QString>

struct sqlite3;

namespace orvanta::library {

// The lower-case form used for search values and by LCASE: Unicode case mapping, the same in every locale,
// so the bound value and the column are always folded alike.
QString LowerText(const QString &S);

// Locale-aware, case-insensitive order with runs of digits compared as numbers (a2 before A10): -1, 0, 1.
int MyNoCaseCompare(const QCollator &ACollator, QStringView A, QStringView B);
// The collator MyNoCase uses: the default locale, ignoring case, numeric mode.
QCollator MakeNoCaseCollator();

// Registers LCASE and MyNoCase on the handle; the collator must outlive the connection. False with AErr
// when SQLite refuses.
bool RegisterSqliteExtras(sqlite3 *ADb, QCollator *ACollator, QString &AErr);

} // namespace orvanta::library
