// Cleanup of tracks whose files are gone, check, backup and restore of the SQLite file, connection report.
#include "library/db/dm_sqlite_exec.h"

#include "library/db/db_schema.h"

#include "core/util/mz_utils_msgbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>

#include <sqlite3.h>

using namespace orvanta::library;

namespace {

// Copies the main database of ASrc into ADst page by page; SQLite's message on failure.
bool copyDatabase(sqlite3 *ADst, sqlite3 *ASrc, QString &AErr)
{
    // sqlite3_backup_init reports its errors on the destination handle, so the message is read
    // from ADst.
    sqlite3_backup *b = sqlite3_backup_init(ADst, "main", ASrc, "main");
    if (!b) {
        AErr = QString::fromUtf8(sqlite3_errmsg(ADst));
        return false;
    }
    // -1 copies all remaining pages in one step. Its result is left unchecked because
    // sqlite3_backup_finish returns the error of the step.
    sqlite3_backup_step(b, -1);
    if (sqlite3_backup_finish(b) != SQLITE_OK) {
        AErr = QString::fromUtf8(sqlite3_errmsg(ADst));
        return false;
    }
    return true;
}

// Owns one raw SQLite connection for the length of a backup or restore. The destructor closes it
// on every path, including a failed Open, since sqlite3_open_v2 may return a handle even when it
// fails.
struct TSqliteFile
{
    sqlite3 *Db = nullptr;
    ~TSqliteFile() { sqlite3_close_v2(Db); }
    bool Open(const QString &AFile, int AFlags)
    {
        return sqlite3_open_v2(QFile::encodeName(AFile).constData(), &Db, AFlags, nullptr) == SQLITE_OK;
    }
    // First column of the first row as text; empty on failure.
    QString Scalar(const char *ASql)
    {
        sqlite3_stmt *st = nullptr;
        QString r;
        // A statement that fails to prepare leaves st null, which sqlite3_finalize accepts. A NULL
        // value comes out as empty text.
        if (sqlite3_prepare_v2(Db, ASql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            r = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return r;
    }
};

// A file may replace the live database only when it is an intact track database this program can read.
bool isRestorableFile(TSqliteFile &F, QString &AErr)
{
    // quick_check answers the single row "ok" for a sound file. Anything else, including an
    // unreadable file, gives other text or empty text.
    if (F.Scalar("PRAGMA quick_check") != QLatin1String("ok")) {
        AErr = QStringLiteral("The file is not an intact SQLite database");
        return false;
    }
    // A track database is recognised by its table named version.
    if (F.Scalar("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='version'") != QLatin1String("1")) {
        AErr = QStringLiteral("The file is not a track database");
        return false;
    }
    bool ok = false;
    // A version that does not parse as a number is not refused here. Only a version newer than
    // CurrentSchemaVersion is refused.
    const int ver = F.Scalar("SELECT ver FROM version").toInt(&ok);
    if (ok && ver > CurrentSchemaVersion) {
        AErr = QStringLiteral("The file has version %1; this program knows versions up to %2").arg(ver).arg(CurrentSchemaVersion);
        return false;
    }
    return true;
}

// Whether AFile is the open database file itself (also through a link).
bool isLiveFile(const QString &AFile, const QString &ADbPath)
{
    // canonicalFilePath is empty for a file that does not exist, so a new backup target never
    // counts as the live file.
    const QString a = QFileInfo(AFile).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(ADbPath).canonicalFilePath();
}

} // namespace

int TdmSQLite::TracksCleanup(const TCleanupCallback &CB, int ALibraryId)
{
    if (!FPingResult.load())
        return 0;
    // The lock covers the scan, the deletes, the report and the VACUUM, so no other caller runs in
    // between. The recursive mutex lets ExecInTransaction lock it again.
    QMutexLocker<QRecursiveMutex> lock(&CS);
    int count = 0;
    QStringList offline;
    ExecInTransaction(false, [&](TDbSession &S) {
        QList<QPair<QString, qint64>> rows;
        {
            QSqlQuery q = S.Exec(QStringLiteral("SELECT fn, track_id FROM tracks2"));
            while (q.next())
                rows.append({q.value(0).toString(), q.value(1).toLongLong()});
        }
        const qsizetype n = rows.size();
        QStringList ids;
        QSet<QString> missingDirs, presentDirs;
        // Progress runs from 0 to just under 50 over the scan. For example, 200 rows report 0,
        // 0.25, … 49.75.
        for (qsizetype i = 0; i < n; ++i) {
            const QFileInfo fi(rows[i].first);
            if (!fi.exists()) {
                // A folder that is gone as a whole is an unmounted drive, not deleted files.
                const QString dir = fi.absolutePath();
                // Each folder is checked on disk only once; later missing files in the same folder
                // reuse the answer.
                bool dirThere = presentDirs.contains(dir);
                if (!dirThere && !missingDirs.contains(dir)) {
                    dirThere = QFileInfo(dir).isDir();
                    (dirThere ? presentDirs : missingDirs).insert(dir);
                }
                // Only files missing from a folder that still exists are deleted and counted.
                if (dirThere) {
                    ids << QString::number(rows[i].second);
                    ++count;
                }
            }
            if (CB)
                CB(static_cast<float>(static_cast<double>(i) / static_cast<double>(n) * 50.0));
        }
        offline = QStringList(missingDirs.begin(), missingDirs.end());
        if (!ids.isEmpty()) {
            const QString list = ids.join(QStringLiteral(", "));
            // The ids are numbers joined into the statements. Each track is removed from tracks2,
            // from the tag cache and from the given library's table.
            S.Exec(QStringLiteral("DELETE FROM tracks2 WHERE track_id in (%1)").arg(list));
            S.Exec(QStringLiteral("DELETE FROM taginfo WHERE track_id in (%1)").arg(list));
            S.Exec(QStringLiteral("DELETE FROM library_%1 WHERE track_id in (%2)").arg(ALibraryId).arg(list));
        }
        // This also drops library rows whose track is no longer in tracks2. Those rows are not
        // counted in the result.
        S.Exec(QStringLiteral("DELETE FROM library_%1 WHERE track_id NOT IN (SELECT t.track_id FROM tracks2 t)").arg(ALibraryId));
        if (CB)
            CB(100.01f);
        return true;
    });
    if (!offline.isEmpty()) {
        offline.sort();
        ReportError(QStringLiteral("Cleanup kept the tracks of %1 missing folder(s), for example \"%2\": the drive may be offline")
                        .arg(offline.size())
                        .arg(offline.first()));
    }
    // VACUUM runs outside the transaction, as SQLite requires, and only on SQLite.
    if (!FMySql.load())
        ExecLocked(false, [&](TDbSession &S) {
            S.Exec(QStringLiteral("VACUUM"));
            return true;
        });
    return count;
}

bool TdmSQLite::DatabaseCheck()
{
    QMutexLocker<QRecursiveMutex> lock(&CS);
    try {
        return FThread->Call([&] {
            TDbSession &S = *FSession;
            // Thrown so that the catch below shows the same message box as a failing VACUUM.
            if (!S.Connected || S.MySql)
                throw EDatabaseError(QStringLiteral("No SQLite database is open"), 0);
            S.Exec(QStringLiteral("VACUUM"));
            S.Exec(QStringLiteral("ANALYZE"));
            // The first row of integrity_check is "ok" only for a sound database. Errors from
            // VACUUM or ANALYZE, such as a busy file, reach the message box instead.
            return S.Scalar(QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok");
        });
    } catch (const EDatabaseError &e) {
        MyMessageBox(QStringLiteral("Unable to optimize database. Please ensure that all programs using the database are "
                                    "closed. Error: %1 (%2)")
                         .arg(e.Items().first().Message, QStringLiteral("EDatabaseError")),
                     QStringLiteral("Error"), 48);
        return false;
    }
}

bool TdmSQLite::DatabaseBackup(const QString &ADestFilename)
{
    // Renaming a copy over the open file would leave the connection writing to a deleted one.
    if (DBPath().isEmpty() || ADestFilename.isEmpty() || isLiveFile(ADestFilename, DBPath()))
        return false;
    QMutexLocker<QRecursiveMutex> lock(&CS);
    return FThread->Call([&] {
        TDbSession &S = *FSession;
        if (!S.Connected || S.MySql)
            return false;
        // Written beside the target and renamed over it, so a failed backup leaves the old one.
        const QString tmp = ADestFilename + QStringLiteral(".tmp");
        // A temporary file left over from an earlier attempt is removed first.
        QFile::remove(tmp);
        bool ok = false;
        {
            // dst is closed at the end of this block, before the rename, so the copy is complete
            // and no longer held open.
            TSqliteFile dst;
            QString err;
            ok = dst.Open(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) && copyDatabase(dst.Db, S.SqliteHandle(), err);
        }
        if (ok) {
            // The old backup is removed just before the rename, because QFile::rename does not
            // overwrite an existing file.
            QFile::remove(ADestFilename);
            ok = QFile::rename(tmp, ADestFilename);
        }
        if (!ok)
            QFile::remove(tmp);
        return ok;
    });
}

bool TdmSQLite::DatabaseRestore(const QString &ASrcFilename)
{
    // The source must be an existing regular file other than the live database.
    if (DBPath().isEmpty() || !QFileInfo(ASrcFilename).isFile() || isLiveFile(ASrcFilename, DBPath()))
        return false;
    QMutexLocker<QRecursiveMutex> lock(&CS);
    QString err;
    bool ok = false;
    try {
        ok = FThread->Call([&] {
            TDbSession &S = *FSession;
            if (!S.Connected || S.MySql)
                return false;
            TSqliteFile src;
            // The source is opened read-only and checked before anything is written to the live
            // database.
            if (!src.Open(ASrcFilename, SQLITE_OPEN_READONLY) || !isRestorableFile(src, err))
                return false;
            // The backup API writes the source's pages over the live main database through the
            // open connection, so the session continues on the restored content.
            if (!copyDatabase(S.SqliteHandle(), src.Db, err))
                return false;
            // CheckSchema runs on the restored content. An EDatabaseError from it leaves ok false
            // and puts its text in err.
            CheckSchema(S);
            return true;
        });
    } catch (const EDatabaseError &e) {
        err = e.Text();
    }
    // A refusal with no message, such as no connection or a source that cannot be opened, returns
    // false without a report.
    if (!err.isEmpty())
        ReportError(QStringLiteral("Restore from \"%1\" refused: %2").arg(ASrcFilename, err));
    return ok;
}

QString TdmSQLite::CheckDBParams()
{
    return ExecLocked(QString(), [&](TDbSession &S) {
        const char *const pragmas[][2] = {
            {"read_uncommitted", "read_uncommitted"}, {"synchronous", "synchronous"}, {"locking_mode", "locking_mode"},
            {"journal_mode", "journal"}, {"page_size", "page_size"}, {"encoding", "encoding"},
            {"auto_vacuum", "auto_vacuum"}, {"busy_timeout", "busy_timeout"}};
        QString out;
        for (const auto &p : pragmas)
            out += QStringLiteral("%1=%2\r\n").arg(QLatin1String(p[1]),
                                                   S.Scalar(QStringLiteral("PRAGMA %1").arg(QLatin1String(p[0]))).toString());
        return out;
    });
}
