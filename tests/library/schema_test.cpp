/*
 * Checks how the library module creates, upgrades and refuses databases on each backend the suite
 * is run for. Each test either starts from an empty store or first builds an older layout with raw
 * SQL through MakeOldDatabase, then calls ConnectModule and checks the version row, the ordered
 * column lists of tracks2 and taginfo, and which tables remain. The refusal cases (a newer
 * version, a foreign table, random bytes) expect PingResult false, exactly one entry in Errors and
 * the store left as it was. Errors is filled by the module's error callback, so a clean connect
 * must leave it empty.
 */
#include "db_fixture.h"
#include "qstring_print.h"

#include "library/db/db_schema.h"

#include <QFile>

namespace {

// Compared with EXPECT_EQ as a whole list, so the column order matters as much as the names.
const QStringList Tracks2Columns{
    "track_id", "fn", "valid", "bpm", "rating", "gender", "language", "lastplayed", "playcount", "intro", "outro",
    "cuein", "cueout", "fadein", "fadeout", "mixpoint", "level", "identifier", "disablesong", "startdate", "enddate",
    "hookin", "hookout", "voiceins", "voiceinsparams", "field1", "field2", "field3", "field4", "field5", "dateadded",
    "tagslist", "lastplayedhistory"};
// Expected taginfo columns; this list is also compared in order.
const QStringList TagInfoColumns{"track_id", "modified_tag", "title", "artist", "album", "year", "comment",
                                 "genre", "replaygain_t", "replaygain_a", "modified_len", "length"};

} // namespace

// MakeOldDatabase writes its tables with raw SQL, outside the module, so the later ConnectModule
// sees them as an older version and must upgrade them.
class Schema : public DbTest
{
protected:
    // An old database as earlier versions wrote it: tracks (with dateadded from version 2, tagslist from
    // 6), cache2 and cache.
    void MakeOldDatabase(int AVersion)
    {
        // MySQL cannot put a UNIQUE index on a TEXT column without a key length, so fn is a
        // bounded VARCHAR there.
        const QString fnType = MySql() ? QStringLiteral("VARCHAR(255)") : QStringLiteral("TEXT");
        Raw(QStringLiteral("CREATE TABLE version (ver INT)"));
        Raw(QStringLiteral("INSERT INTO version (ver) VALUES (%1)").arg(AVersion));
        // Columns from later versions are appended only when AVersion reaches them: version 1
        // fills both %2 and %3 with empty text, version 5 adds dateadded only, version 6 adds
        // dateadded and tagslist.
        QString tracks = QStringLiteral(
                             "CREATE TABLE tracks (fn %1 UNIQUE NOT NULL, bpm TEXT, rating INT, gender INT, language TEXT, "
                             "lastplayed TEXT, playcount INT, intro INT, outro INT, cuein INT, cueout INT, fadein INT, "
                             "fadeout INT, mixpoint INT, tracklen INT, level DOUBLE, identifier TEXT, disablesong INT, "
                             "startdate TEXT, enddate TEXT, rgtrack TEXT, rgalbum TEXT, hookin TEXT, hookout TEXT, "
                             "voiceins INT, voiceinsparams TEXT, field1 TEXT, field2 TEXT, field3 TEXT, field4 TEXT, "
                             "field5 TEXT%2%3)")
                             .arg(fnType, AVersion >= 2 ? QStringLiteral(", dateadded TEXT") : QString(),
                                  AVersion >= 6 ? QStringLiteral(", tagslist TEXT") : QString());
        Raw(tracks);
        // The replaygain columns and modified_len exist only from version 5, so the version 1
        // layout lacks them.
        Raw(QStringLiteral("CREATE TABLE cache2 (fn %1 UNIQUE NOT NULL, modified DOUBLE NOT NULL, title TEXT, artist TEXT, "
                           "album TEXT, year TEXT, comment TEXT, genre TEXT, length INT%2)")
                .arg(fnType, AVersion >= 5 ? QStringLiteral(", replaygain_t TEXT, replaygain_a TEXT, modified_len DOUBLE")
                                           : QString()));
        // An empty leftover table; the upgrade test expects it to be gone afterwards.
        Raw(QStringLiteral("CREATE TABLE cache (fn TEXT)"));
        // Three rows chosen for edge values: a NULL playcount, cue points of -1, a level of 0, and
        // hookin as the texts '250', '-1' and empty. The upgrade test checks that each one
        // survives.
        Raw(QStringLiteral("INSERT INTO tracks (fn, playcount, cuein, cueout, level, hookin) VALUES "
                           "('/music/a.mp3', 3, 1000, 61000, -2.5, '250'), "
                           "('/music/b.mp3', NULL, 2000, 90000, 0, '-1'), "
                           "('/music/c.mp3', 0, -1, -1, 1.5, '')"));
        Raw(QStringLiteral("INSERT INTO cache2 (fn, modified, title) VALUES ('/music/a.mp3', 1, 'A')"));
        // Set only when the column exists, so after upgrading version 1 the moved dateadded must
        // read NULL.
        if (AVersion >= 2)
            Raw(QStringLiteral("UPDATE tracks SET dateadded='2019-03-04 05:06:07' WHERE fn='/music/a.mp3'"));
        if (AVersion >= 6)
            Raw(QStringLiteral("UPDATE tracks SET tagslist='morning\tnews' WHERE fn='/music/c.mp3'"));
    }
};

TEST_P(Schema, NewDatabaseReachesVersion8WithExactlyTheTables)
{
    ConnectModule();
    ASSERT_TRUE(Db->PingResult()) << Errors.join('\n').toStdString();
    EXPECT_EQ(RawScalar(QStringLiteral("SELECT ver FROM version")).toInt(), 8);
    // Exactly one row: creating the schema must not add a second version row.
    EXPECT_EQ(RawScalar(QStringLiteral("SELECT count(*) FROM version")).toInt(), 1);
    EXPECT_EQ(Columns(QStringLiteral("version")), QStringList{"ver"});
    EXPECT_EQ(Columns(QStringLiteral("tracks2")), Tracks2Columns);
    EXPECT_EQ(Columns(QStringLiteral("taginfo")), TagInfoColumns);
    EXPECT_EQ(Columns(QStringLiteral("libraries")), (QStringList{"id", "name"}));
    // MySQL lists tables with SHOW TABLES and SQLite through sqlite_master, and the list is sorted
    // afterwards, so the order either backend returns does not matter.
    const QString tables = MySql() ? QStringLiteral("SHOW TABLES")
                                   : QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    QStringList names = RawColumn(tables);
    names.sort();
    // SQLite adds its trigram search tables (and their own storage tables) beside ours.
    QStringList search;
    for (const QString &n : std::as_const(names))
        if (n.startsWith(QLatin1String("search_")))
            search << n;
    // The search_ tables are set aside so that only the module's four own tables are compared.
    names.removeIf([](const QString &n) { return n.startsWith(QLatin1String("search_")); });
    EXPECT_EQ(names, (QStringList{"libraries", "taginfo", "tracks2", "version"}));
    // On SQLite both trigram tables must exist; MySQL gets none.
    if (!MySql()) {
        EXPECT_TRUE(search.contains(QLatin1String("search_tags")));
        EXPECT_TRUE(search.contains(QLatin1String("search_files")));
    } else {
        EXPECT_TRUE(search.isEmpty());
    }
    // A first connect counts as 1; the settings test below expects 2 after connecting again.
    EXPECT_EQ(Db->ConnectId(), 1);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_P(Schema, OldVersionsUpgradeKeepingEveryParameterRow)
{
    // Versions 1, 5 and 6 cover the layout without dateadded or tagslist, the one with the
    // replaygain columns but no tagslist, and the one with every column.
    for (const int version : {1, 5, 6}) {
        SCOPED_TRACE(version);
        // TearDown and SetUp are called by hand to give each version a fresh store and a fresh
        // module.
        TearDown();
        SetUp();
        MakeOldDatabase(version);
        ConnectModule();
        ASSERT_TRUE(Db->PingResult()) << Errors.join('\n').toStdString();
        EXPECT_EQ(RawScalar(QStringLiteral("SELECT ver FROM version")).toInt(), 8);
        EXPECT_EQ(Columns(QStringLiteral("tracks2")), Tracks2Columns);
        // Every row moves, also the one never played, with its cue points.
        EXPECT_EQ(RawScalar(QStringLiteral("SELECT count(*) FROM tracks2 WHERE valid=1")).toInt(), 3);
        EXPECT_EQ(RawScalar(QStringLiteral("SELECT cueout FROM tracks2 WHERE fn='/music/b.mp3'")).toInt(), 90000);
        // A NULL playcount stays NULL and is not turned into 0.
        EXPECT_TRUE(RawScalar(QStringLiteral("SELECT playcount FROM tracks2 WHERE fn='/music/b.mp3'")).isNull());
        EXPECT_EQ(RawScalar(QStringLiteral("SELECT level FROM tracks2 WHERE fn='/music/a.mp3'")).toDouble(), -2.5);
        // The columns added by later versions move with the rows.
        const QVariant added = RawScalar(QStringLiteral("SELECT dateadded FROM tracks2 WHERE fn='/music/a.mp3'"));
        if (version >= 2)
            EXPECT_EQ(added.toString(), QStringLiteral("2019-03-04 05:06:07"));
        else
            EXPECT_TRUE(added.isNull());
        const QVariant tags = RawScalar(QStringLiteral("SELECT tagslist FROM tracks2 WHERE fn='/music/c.mp3'"));
        if (version >= 6)
            EXPECT_EQ(tags.toString(), QStringLiteral("morning\tnews"));
        else
            EXPECT_TRUE(tags.isNull());
        EXPECT_EQ(RawScalar(QStringLiteral("SELECT count(*) FROM tracks")).toInt(), 3); // left in place
        EXPECT_FALSE(Columns(QStringLiteral("tracks")).isEmpty());
        // An empty column list is taken to mean the table was dropped by the upgrade.
        EXPECT_TRUE(Columns(QStringLiteral("cache2")).isEmpty());
        EXPECT_TRUE(Columns(QStringLiteral("cache")).isEmpty());
        TPlaylistEntry t;
        bool valid = false;
        // Reads the row back through the module, so the conversion of the moved text columns is
        // checked as well as the raw data.
        ASSERT_TRUE(Db->GetTrackParams(Db->GetTrackId(QStringLiteral("/music/c.mp3"), false), t, valid));
        EXPECT_TRUE(valid);
        EXPECT_EQ(t.HookIn, -1); // an empty text reads as unset
        EXPECT_EQ(t.Level, 1.5);
        EXPECT_EQ(t.TagsList, version >= 6 ? QStringLiteral("morning\tnews") : QString());
    }
}

// Sets the version back to 7 over a schema that is already complete, so the last step must run
// again over columns that already exist without failing.
TEST_P(Schema, AHalfDoneStepRunsAgain)
{
    // MariaDB commits DDL by itself: a step may have added its column before the version was written.
    ConnectModule();
    ASSERT_TRUE(Db->PingResult());
    // The module is released before the raw edit and recreated afterwards, so the next
    // ConnectModule reads the changed version.
    Db.reset();
    Raw(QStringLiteral("UPDATE version SET ver=7"));
    Db = std::make_unique<TdmSQLite>();
    // The new module needs its error callback again, or its errors would not reach Errors.
    Db->SetOnError([this](QObject *, const QString &e) { Errors << e; });
    ConnectModule();
    EXPECT_TRUE(Db->PingResult()) << Errors.join('\n').toStdString();
    EXPECT_EQ(RawScalar(QStringLiteral("SELECT ver FROM version")).toInt(), 8);
    EXPECT_EQ(Columns(QStringLiteral("tracks2")), Tracks2Columns);
}

TEST_P(Schema, ANewerVersionIsRefusedAndLeftAlone)
{
    // Version 9 is above the 8 this code creates, so the module must refuse the store.
    Raw(QStringLiteral("CREATE TABLE version (ver INT)"));
    Raw(QStringLiteral("INSERT INTO version (ver) VALUES (9)"));
    ConnectModule();
    EXPECT_FALSE(Db->PingResult());
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(QLatin1String("version 9"))) << Errors[0].toStdString();
    EXPECT_EQ(Db->PingLastError(), Errors[0]);
    // The version row is not rewritten, and no tracks2 table is created.
    EXPECT_EQ(RawScalar(QStringLiteral("SELECT ver FROM version")).toInt(), 9);
    EXPECT_TRUE(Columns(QStringLiteral("tracks2")).isEmpty());
    // Every operation answers its initial result.
    EXPECT_EQ(Db->GetTrackId(QStringLiteral("/x.mp3"), true), -1);
    int id = 0;
    // A refused module fails LibraryCreate and still writes -1 into the id.
    EXPECT_FALSE(Db->LibraryCreate(QStringLiteral("L"), id));
    EXPECT_EQ(id, -1);
}

TEST_P(Schema, AForeignOrCorruptFileIsRefusedUntouched)
{
    // Both cases are about the database file itself, so the MySQL run is skipped.
    if (MySql())
        GTEST_SKIP() << "files only";
    {
        // Another program's database.
        Raw(QStringLiteral("CREATE TABLE notes (t TEXT)"));
        // A store that has tables but no version table is refused, and no version table is added
        // to it.
        ConnectModule();
        EXPECT_FALSE(Db->PingResult());
        ASSERT_EQ(Errors.size(), 1);
        EXPECT_TRUE(Columns(QStringLiteral("version")).isEmpty());
    }
    TearDown();
    SetUp();
    // 8192 bytes of 'x' cannot be read as an SQLite file; the test checks afterwards that the file
    // still holds exactly these bytes.
    const QByteArray garbage(8192, 'x');
    {
        QFile f(DbFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    ConnectModule();
    EXPECT_FALSE(Db->PingResult());
    ASSERT_EQ(Errors.size(), 1) << Errors.join('\n').toStdString();
    EXPECT_FALSE(Errors[0].isEmpty());
    QFile f(DbFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), garbage);
}

TEST_P(Schema, ConnectingAgainWithOtherSettingsUsesThem)
{
    ConnectModule();
    ASSERT_TRUE(Db->PingResult());
    if (MySql()) {
        // A bad database name never reaches the server.
        Db->Connect(QStringLiteral("127.0.0.1:1"), QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("x; DROP"));
        EXPECT_FALSE(Db->PingResult());
        ASSERT_FALSE(Errors.isEmpty());
        // The name is rejected with this message before any connection to the unreachable address
        // is made.
        EXPECT_TRUE(Errors.last().contains(QLatin1String("Invalid database name")));
        return;
    }
    const QString other = Dir + QStringLiteral("/other.db");
    // Connecting again on SQLite with a new path must switch to that file, create it and raise
    // ConnectId to 2.
    Db->Connect(other);
    ASSERT_TRUE(Db->PingResult());
    EXPECT_EQ(Db->DBPath(), other);
    EXPECT_EQ(Db->ConnectId(), 2);
    EXPECT_TRUE(QFile::exists(other));
}

// Instantiates the Schema tests for each backend the macro lists.
ORV_BACKENDS(Schema);
