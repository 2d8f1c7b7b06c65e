/*
 * Maintenance tests for the library database, run once per backend through ORV_BACKENDS. They
 * cover cleanup of tracks whose files are gone, backup and restore, the integrity check and the
 * settings report. AddTrack builds each test's data through the fixture's Db and library Lib, and
 * Raw and RawScalar inspect the tables directly. Errors collects what the database code reports,
 * and MySql() picks the branches for the server backend.
 */
#include "db_fixture.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

class Maintenance : public MainLibraryTest
{
protected:
    // Gives AFN a track id, caches a title and a 1000 duration for it and adds it to library Lib;
    // with ACreateFile false nothing exists on disk, which is the case cleanup treats as gone.
    qint64 AddTrack(const QString &AFN, bool ACreateFile)
    {
        if (ACreateFile) {
            // The subfolder may not exist yet, and QFile does not create folders.
            QDir().mkpath(QFileInfo(AFN).absolutePath());
            QFile f(AFN);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // With true an id is handed out for a new file; the later lookups with false return -1
        // once the row is deleted.
        const qint64 id = Db->GetTrackId(AFN, true);
        TPlaylistEntry t;
        t.Title = QStringLiteral("x");
        t.Duration = 1000;
        Db->CacheSet(AFN, id, t, crLength);
        EXPECT_TRUE(Db->LibraryAddTrack(Lib, id, AFN));
        return id;
    }
};

TEST_P(Maintenance, CleanupRemovesTracksWhoseFilesAreGone)
{
    const QString d = Dir + QStringLiteral("/music/");
    AddTrack(d + QStringLiteral("1.mp3"), true);
    const qint64 gone = AddTrack(d + QStringLiteral("2.mp3"), false);
    AddTrack(d + QStringLiteral("3.mp3"), true);
    AddTrack(d + QStringLiteral("4.mp3"), true);
    // A library row whose track 999 has no tracks2 row; the library count of 3 afterwards shows
    // cleanup drops it too.
    Raw(QStringLiteral("INSERT INTO library_%1 (track_id, fn) VALUES (999, '/orphan.mp3')").arg(Lib));
    QList<float> progress;
    // Only 2.mp3 is missing from disk, so exactly one track is removed.
    EXPECT_EQ(Db->TracksCleanup([&](float p) { progress << p; }, Lib), 1);
    // The callback receives these exact values, and the last one is 100.01, just above 100.
    EXPECT_EQ(progress, (QList<float>{0.0f, 12.5f, 25.0f, 37.5f, 100.01f}));
    EXPECT_EQ(RawScalar(QStringLiteral("SELECT count(*) FROM tracks2")).toInt(), 3);
    EXPECT_EQ(RawScalar(QStringLiteral("SELECT count(*) FROM taginfo WHERE track_id=%1").arg(gone)).toInt(), 0);
    EXPECT_EQ(RawScalar(QStringLiteral("SELECT count(*) FROM library_%1").arg(Lib)).toInt(), 3);
    // A second run finds nothing left to remove, and an empty callback is accepted.
    EXPECT_EQ(Db->TracksCleanup({}, Lib), 0);
    if (MySql())
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString(); // no VACUUM there
    else
        EXPECT_TRUE(Errors.isEmpty());
}

// When a folder is missing entirely rather than a single file, its tracks are kept and one error
// names the folder.
TEST_P(Maintenance, CleanupKeepsTracksOfAMissingFolder)
{
    AddTrack(Dir + QStringLiteral("/here/1.mp3"), true);
    AddTrack(Dir + QStringLiteral("/offline-drive/a/1.mp3"), false);
    AddTrack(Dir + QStringLiteral("/offline-drive/a/2.mp3"), false);
    EXPECT_EQ(Db->TracksCleanup({}, Lib), 0);
    EXPECT_EQ(RawScalar(QStringLiteral("SELECT count(*) FROM tracks2")).toInt(), 3);
    // Two missing files in the same folder give only one error.
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(QLatin1String("offline-drive/a"))) << Errors[0].toStdString();
}

// On MySQL, backup and restore both report failure, and no backup file is created.
TEST_P(Maintenance, BackupRestoreCheckAndSettings)
{
    if (MySql()) {
        EXPECT_FALSE(Db->DatabaseBackup(Dir + QStringLiteral("/b.db")));
        EXPECT_FALSE(QFile::exists(Dir + QStringLiteral("/b.db")));
        EXPECT_FALSE(Db->DatabaseRestore(Dir + QStringLiteral("/b.db")));
        return;
    }
    const qint64 keep = AddTrack(Dir + QStringLiteral("/k.mp3"), true);
    const QString backup = Dir + QStringLiteral("/backup.db");
    ASSERT_TRUE(Db->DatabaseBackup(backup));
    // No .tmp file is left next to the finished backup.
    EXPECT_FALSE(QFile::exists(backup + QStringLiteral(".tmp")));
    Raw(QStringLiteral("DELETE FROM tracks2"));
    // After the delete the lookup fails, so the same id reappearing after the restore proves the
    // restore worked.
    EXPECT_EQ(Db->GetTrackId(Dir + QStringLiteral("/k.mp3"), false), -1);
    ASSERT_TRUE(Db->DatabaseRestore(backup));
    EXPECT_EQ(Db->GetTrackId(Dir + QStringLiteral("/k.mp3"), false), keep);
    EXPECT_TRUE(Db->PingResult());

    // Foreign, corrupt and newer files never replace the live database.
    const QString foreign = Dir + QStringLiteral("/foreign.db");
    {
        // A valid SQLite file with an unrelated schema, standing for a database from elsewhere.
        QSqlDatabase f = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        f.setDatabaseName(foreign);
        ASSERT_TRUE(f.open());
        QSqlQuery(f).exec(QStringLiteral("CREATE TABLE notes (t TEXT)"));
        f.close();
    }
    // Called only after f has gone out of scope, so Qt does not warn that the connection is still
    // in use.
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    const QString corrupt = Dir + QStringLiteral("/corrupt.db");
    {
        QFile c(corrupt);
        ASSERT_TRUE(c.open(QIODevice::WriteOnly));
        // 4096 bytes that are not a SQLite file at all.
        c.write(QByteArray(4096, 'z'));
    }
    // Each bad source, including a path that does not exist, must fail and leave the live track in
    // place.
    for (const QString &bad : {foreign, corrupt, Dir + QStringLiteral("/missing.db")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(Db->DatabaseRestore(bad));
        EXPECT_EQ(Db->GetTrackId(Dir + QStringLiteral("/k.mp3"), false), keep);
    }

    EXPECT_TRUE(Db->DatabaseCheck());
    // The exact report: one key=value per line, each ending in CRLF.
    EXPECT_EQ(Db->CheckDBParams(), QStringLiteral("read_uncommitted=0\r\nsynchronous=1\r\nlocking_mode=normal\r\njournal=wal\r\n"
                                                  "page_size=4096\r\nencoding=UTF-8\r\nauto_vacuum=0\r\nbusy_timeout=10000\r\n"));
}

// Instantiates every TEST_P above for each backend.
ORV_BACKENDS(Maintenance);
