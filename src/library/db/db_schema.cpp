/*
 * Creates, checks and upgrades the track database's tables on SQLite or MySQL/MariaDB through a
 * TDbSession. CheckSchema is the entry point. It refuses a foreign SQLite file, reads the stored
 * version and rejects a version newer than CurrentSchemaVersion. It then runs
 * UpgradeDatabaseSchema and finally EnsureSearchIndex. Each upgrade step has its own transaction,
 * which also writes the new version number. A failed step is rolled back and rethrown, so the
 * stored version stays at the last step that completed.
 */
#include "library/db/db_schema.h"

#include "library/db/db_error.h"
#include "library/db/db_session.h"
#include "library/db/search_index.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace orvanta::library {

namespace {

void writeVersion(TDbSession &S, int AVersion)
{
    // The table holds a single row: the old one is deleted before the new one is inserted.
    S.Exec(QStringLiteral("DELETE FROM version"));
    S.Exec(QStringLiteral("INSERT INTO version (ver) VALUES (:v)"), {{":v", AVersion}});
}

void addColumn(TDbSession &S, const QString &ATable, const QString &AColumn, const QString &AType)
{
    // MariaDB commits DDL by itself: a step that failed after this statement may run again.
    if (TableExists(S, ATable) && !ColumnExists(S, ATable, AColumn))
        S.Exec(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(ATable, AColumn, AType));
}

void convertToUtf8mb4(TDbSession &S, const QString &ATable)
{
    S.Exec(QStringLiteral("ALTER TABLE %1 convert to character set utf8mb4 collate utf8mb4_unicode_ci").arg(ATable));
}

void step2(TDbSession &S)
{
    // Only MySQL tables need the wider fn column and the utf8mb4 conversion; on SQLite the step
    // does nothing but raise the version.
    if (!S.MySql)
        return;
    for (const char *t : {"cache2", "tracks"})
        if (TableExists(S, QLatin1String(t)))
            S.Exec(QStringLiteral("ALTER TABLE %1 MODIFY fn VARCHAR(768)").arg(QLatin1String(t)));
    for (const char *t : {"cache2", "tracks"})
        if (TableExists(S, QLatin1String(t)))
            convertToUtf8mb4(S, QLatin1String(t));
}

void step6(TDbSession &S)
{
    // The old cache tables are dropped; taginfo takes their place.
    S.Exec(QStringLiteral("DROP TABLE IF EXISTS cache"));
    S.Exec(QStringLiteral("DROP TABLE IF EXISTS cache2"));
    CreateTagInfoTable(S);
    CreateTracksTable(S);
    if (TableExists(S, QStringLiteral("tracks"))) {
        const QString cols = QStringLiteral(
            "fn, bpm, rating, gender, language, lastplayed, playcount, intro, outro, cuein, cueout, fadein, "
            "fadeout, mixpoint, hookin, hookout, level, identifier, disablesong, startdate, enddate, field1, "
            "field2, field3, field4, field5, voiceins, voiceinsparams, dateadded, tagslist");
        // Both tables are emptied first, so a step that runs again after a partial run does not
        // fail on the unique fn column.
        S.Exec(QStringLiteral("DELETE FROM tracks2"));
        S.Exec(QStringLiteral("DELETE FROM taginfo"));
        // Rows that were never played still carry cue points: all rows move.
        S.Exec(QStringLiteral("INSERT INTO tracks2 (%1) SELECT %1 FROM tracks").arg(cols));
        // Every moved row is marked valid.
        S.Exec(QStringLiteral("UPDATE tracks2 SET valid=1"));
    }
    // AutoIncrement supplies the back end's auto-increment wording for the id column.
    S.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS libraries (id INTEGER PRIMARY KEY%1, name %2 UNIQUE NOT NULL)")
               .arg(S.AutoIncrement(), S.MySql ? QStringLiteral("VARCHAR(255)") : QStringLiteral("TEXT")));
}

void runStep(TDbSession &S, int AFrom)
{
    // Step N upgrades version N to N+1; a number with no case only raises the version.
    switch (AFrom) {
    case 1: addColumn(S, QStringLiteral("tracks"), QStringLiteral("dateadded"), QStringLiteral("TEXT")); break;
    case 2: step2(S); break;
    case 3:
        addColumn(S, QStringLiteral("cache2"), QStringLiteral("replaygain_t"), QStringLiteral("TEXT"));
        addColumn(S, QStringLiteral("cache2"), QStringLiteral("replaygain_a"), QStringLiteral("TEXT"));
        break;
    case 4: addColumn(S, QStringLiteral("cache2"), QStringLiteral("modified_len"), QStringLiteral("DOUBLE")); break;
    case 5: addColumn(S, QStringLiteral("tracks"), QStringLiteral("tagslist"), QStringLiteral("TEXT")); break;
    case 6: step6(S); break;
    case 7: addColumn(S, QStringLiteral("tracks2"), QStringLiteral("lastplayedhistory"), QStringLiteral("TEXT")); break;
    default: break;
    }
}

// A file with tables of its own but none of ours is some other program's database.
void refuseForeignSqlite(TDbSession &S)
{
    if (S.MySql)
        return;
    // An empty file is a new database and is accepted.
    const int tables = S.Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table'")).toInt();
    if (tables == 0)
        return;
    // Any one of the three tables is enough to accept the file as a track database.
    for (const char *t : {"version", "tracks", "tracks2"})
        if (TableExists(S, QLatin1String(t)))
            return;
    throw EDatabaseError(QStringLiteral("The file is not a track database"), 0);
}

} // namespace

bool IsPlainIdentifier(const QString &AName)
{
    // Only such names are built into the backquoted statements of CreateMySqlDatabase. For
    // example, "radio_1" passes, while "my-db" and a 65-character name fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return re.match(AName).hasMatch();
}

bool TableExists(TDbSession &S, const QString &ATable)
{
    if (S.MySql) {
        // SHOW TABLES takes no bound value.
        return S.Scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema=DATABASE() "
                                       "AND table_name=:t"),
                        {{":t", ATable}})
                   .toInt()
               == 1;
    }
    // The table name is bound as a value, not built into the statement.
    return S.Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=:t"), {{":t", ATable}})
               .toInt()
           == 1;
}

bool ColumnExists(TDbSession &S, const QString &ATable, const QString &AColumn)
{
    // A table that does not exist gives an empty record, so the answer is false.
    return S.Db.record(ATable).contains(AColumn);
}

void CreateTagInfoTable(TDbSession &S)
{
    S.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS taginfo (track_id INTEGER PRIMARY KEY, modified_tag DOUBLE, "
                          "title TEXT, artist TEXT, album TEXT, year TEXT, comment TEXT, genre TEXT, "
                          "replaygain_t TEXT, replaygain_a TEXT, modified_len DOUBLE, length INT)%1")
               .arg(S.MySql ? QString() : QStringLiteral(" WITHOUT ROWID")));
    if (S.MySql)
        convertToUtf8mb4(S, QStringLiteral("taginfo"));
}

void CreateTracksTable(TDbSession &S)
{
    S.Exec(QStringLiteral(
               "CREATE TABLE IF NOT EXISTS tracks2 (track_id INTEGER PRIMARY KEY%1, fn %2 UNIQUE NOT NULL, valid INT, "
               "bpm TEXT, rating INT, gender INT, language TEXT, lastplayed TEXT, playcount INT, intro INT, "
               "outro INT, cuein INT, cueout INT, fadein INT, fadeout INT, mixpoint INT, level DOUBLE, "
               "identifier TEXT, disablesong INT, startdate TEXT, enddate TEXT, hookin TEXT, hookout TEXT, "
               "voiceins TEXT, voiceinsparams TEXT, field1 TEXT, field2 TEXT, field3 TEXT, field4 TEXT, "
               "field5 TEXT, dateadded TEXT, tagslist TEXT)")
               .arg(S.AutoIncrement(), S.MySql ? QStringLiteral("VARCHAR(768)") : QStringLiteral("TEXT")));
    if (S.MySql) {
        // The whole table becomes utf8mb4 first; the fn column alone is then given the binary
        // collation.
        convertToUtf8mb4(S, QStringLiteral("tracks2"));
        // A path is its exact text: café and cafe, A.mp3 and a.mp3 are different files.
        S.Exec(QStringLiteral("ALTER TABLE tracks2 MODIFY fn VARCHAR(768) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL"));
    }
}

void CreateMySqlDatabase(TDbSession &S, const QString &AName)
{
    if (!IsPlainIdentifier(AName))
        throw EDatabaseError(QStringLiteral("Invalid database name \"%1\": use 1 to 64 letters, digits or _").arg(AName), 0);
    S.Exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(AName));
    S.Exec(QStringLiteral("USE `%1`").arg(AName));
}

void CheckSchema(TDbSession &S)
{
    refuseForeignSqlite(S);
    S.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS version (ver INT)"));
    int version = 0;
    {
        QSqlQuery q = S.Exec(QStringLiteral("SELECT ver FROM version"));
        if (q.next()) {
            version = q.value(0).toInt();
        } else {
            // The SELECT is finished before the version row is written.
            q.finish();
            writeVersion(S, 0);
        }
    }
    // A database from a newer program is refused rather than used with an unknown layout.
    if (version > CurrentSchemaVersion)
        throw EDatabaseError(QStringLiteral("The track database has version %1; this program knows versions up to %2")
                                 .arg(version)
                                 .arg(CurrentSchemaVersion),
                             0);
    if (version < CurrentSchemaVersion)
        UpgradeDatabaseSchema(S, version);
    // Runs after any upgrade, so the search index is built on the current tables.
    EnsureSearchIndex(S);
}

void UpgradeDatabaseSchema(TDbSession &S, int AVersion)
{
    // Version 0 is a new or empty database: step 6 creates tracks2 and taginfo with the columns
    // that steps 1 to 5 add, so the upgrade starts there.
    int v = AVersion == 0 ? 6 : AVersion;
    // For example, from version 3 the steps 3, 4, 5 and on up to CurrentSchemaVersion - 1 run,
    // each committed on its own.
    for (; v < CurrentSchemaVersion; ++v) {
        S.Begin();
        try {
            runStep(S, v);
            writeVersion(S, v + 1);
            S.Commit();
        } catch (...) {
            S.Rollback();
            throw;
        }
    }
}

} // namespace orvanta::library
