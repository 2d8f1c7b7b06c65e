#pragma once

// The track database's tables (version 8) and the upgrade steps from every older version.

#include <QString>

class TDbSession;

namespace orvanta::library {

constexpr int CurrentSchemaVersion = 8;

// Reads the stored version (writing 0 into a new database) and upgrades to the current one. A newer
// version or a foreign SQLite file is refused with an EDatabaseError and left unchanged.
void CheckSchema(TDbSession &S);
// Steps from AVersion up to the current version, each in a transaction of its own and safe to repeat.
void UpgradeDatabaseSchema(TDbSession &S, int AVersion);

bool TableExists(TDbSession &S, const QString &ATable);
bool ColumnExists(TDbSession &S, const QString &ATable, const QString &AColumn);
void CreateTagInfoTable(TDbSession &S);
void CreateTracksTable(TDbSession &S);
// CREATE DATABASE IF NOT EXISTS and USE, the name quoted; throws for a name that is not [A-Za-z0-9_]{1,64}.
void CreateMySqlDatabase(TDbSession &S, const QString &AName);

// [A-Za-z0-9_]{1,64}: the forms of database and temporary-table names we accept.
bool IsPlainIdentifier(const QString &AName);

} // namespace orvanta::library
