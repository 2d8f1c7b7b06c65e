// Libraries, their track tables and the search page's temporary tables.
#include "library/db/dm_sqlite_exec.h"

#include "library/db/db_schema.h"
#include "library/db/library_pages.h"

#include "core/util/ini_file.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

#include <limits>
#include <vector>

using orvanta::library::LibraryPageSql;
using orvanta::library::ReadLibraryPage;

namespace {
// Each library keeps its tracks in a table named by its id. Id 7, for example, gives library_7.
// Because the id is an int, this name never needs checking.
QString libraryTable(int AId) { return QStringLiteral("library_%1").arg(AId); }

// Pages of a library in its id order, each read on the database thread in a transaction of its own by ARead
// (the rows after the id it is given, which it moves on; their number, -1 on failure) and handed on by
// ADeliver on the caller's thread without the module lock. So memory stays bounded by one page, however
// large the library, and a slow consumer never holds the database.
template<class Read, class Deliver>
bool forEachPage(int APageRows, Read ARead, Deliver ADeliver)
{
    // qint64's minimum lies below any row id, so the first read starts at the beginning of the
    // table.
    qint64 last = std::numeric_limits<qint64>::min();
    for (;;) {
        const int n = ARead(last);
        // A failed read stops the walk. Pages delivered before it stay delivered, so the caller
        // may have seen only part of the library.
        if (n < 0)
            return false;
        ADeliver();
        // A short page is the last one. With 500 rows a page, a library of 1200 rows reads 500,
        // 500 and 200 and stops after the third page. A library of exactly 1000 rows ends with an
        // empty third page, which is still delivered.
        if (n < APageRows)
            return true;
    }
}

// Temporary tables are named by the caller: only plain names reach the SQL text.
void requirePlainName(const QString &AName)
{
    // The throw happens inside the transaction body, so RunOnDb catches it and reports it, and the
    // calling method returns its failure value.
    if (!orvanta::library::IsPlainIdentifier(AName))
        throw EDatabaseError(QStringLiteral("Invalid table name \"%1\"").arg(AName), 0);
}
} // namespace

// Every write to the library list or to a library table goes through here. ABody runs in a
// transaction, and listeners are notified after it has finished.
template<class Body>
bool TdmSQLite::ChangeLibraries(Body ABody)
{
    // Announced whether the change succeeded or not.
    const bool ok = ExecInTransaction(false, ABody);
    NotifyLibraryChanged();
    return ok;
}

bool TdmSQLite::LibraryCreate(const QString &AName, int &AId)
{
    // AId is -1 on every failure path, including an empty name.
    AId = -1;
    if (AName.isEmpty())
        return false;
    int id = -1;
    const bool ok = ChangeLibraries([&](TDbSession &S) {
        S.Exec(QStringLiteral("INSERT INTO libraries (name) VALUES (:p0)"), {{":p0", AName}});
        // The new id is read back by name. No row means the insert did not take, and the throw
        // rolls the transaction back.
        const QVariant v = S.Scalar(QStringLiteral("SELECT id FROM libraries WHERE name=:p0"), {{":p0", AName}});
        if (!v.isValid())
            throw EDatabaseError(QStringLiteral("Not inserted"), 0);
        const int newId = v.toInt();
        // track_id is UNIQUE, so a track appears in a library at most once. The table is created
        // in the same transaction as the libraries row.
        S.Exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY%2, track_id INT UNIQUE, fn TEXT)")
                   .arg(libraryTable(newId), S.AutoIncrement()));
        // The id is only copied out here; AId is set after the transaction has reported success.
        id = newId;
        return true;
    });
    if (ok)
        AId = id;
    return ok;
}

bool TdmSQLite::LibraryRename(int AId, const QString &ANewName)
{
    if (ANewName.isEmpty())
        return false;
    return ChangeLibraries([&](TDbSession &S) {
        S.Exec(QStringLiteral("UPDATE libraries SET name=:p1 WHERE id=:p0"), {{":p0", AId}, {":p1", ANewName}});
        return true;
    });
}

bool TdmSQLite::LibraryDelete(int AId)
{
    return ChangeLibraries([&](TDbSession &S) {
        // The table is dropped and the list row deleted in one transaction, before listeners are
        // notified.
        S.Exec(QStringLiteral("DROP TABLE %1").arg(libraryTable(AId)));
        S.Exec(QStringLiteral("DELETE FROM libraries WHERE id=:p0"), {{":p0", AId}});
        return true;
    });
}

bool TdmSQLite::LibraryClear(int ALibraryId)
{
    return ChangeLibraries([&](TDbSession &S) {
        S.Exec(QStringLiteral("DELETE FROM %1").arg(libraryTable(ALibraryId)));
        return true;
    });
}

void TdmSQLite::LibraryGetList(QList<TLibraryListItem> &ALibraryList)
{
    ALibraryList.clear();
    QList<TLibraryListItem> list;
    ExecInTransaction(false, [&](TDbSession &S) {
        // The list comes back ordered by name as the database compares text.
        QSqlQuery q = S.Exec(QStringLiteral("SELECT id, name FROM libraries ORDER BY name ASC"));
        while (q.next())
            list.append({q.value(0).toInt(), q.value(1).toString()});
        return true;
    });
    ALibraryList = list;
}

int TdmSQLite::LibraryGetIdByName(const QString &AName)
{
    QList<TLibraryListItem> list;
    LibraryGetList(list);
    // The match ignores case by collation. When two names differ only in case, the first one in
    // name order wins.
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    for (const TLibraryListItem &l : list)
        if (c.compare(l.Name, AName) == 0)
            return l.Id;
    return -1;
}

bool TdmSQLite::LibraryAddTrack(int ALibraryId, qint64 ATrackId, const QString &AFN)
{
    return ChangeLibraries([&](TDbSession &S) {
        // Because track_id is UNIQUE, adding a track that is already in the library changes
        // nothing and still returns true.
        S.Exec(S.InsertOrIgnore() + QStringLiteral("INTO %1 (track_id, fn) VALUES (:p0, :p1)").arg(libraryTable(ALibraryId)),
               {{":p0", ATrackId}, {":p1", AFN}});
        return true;
    });
}

bool TdmSQLite::LibraryDeleteTrack(int ALibraryId, qint64 ATrack)
{
    return ChangeLibraries([&](TDbSession &S) {
        S.Exec(QStringLiteral("DELETE FROM %1 WHERE track_id=:p0").arg(libraryTable(ALibraryId)), {{":p0", ATrack}});
        return true;
    });
}

bool TdmSQLite::LibraryDeleteTracks(int ALibraryId, const QList<qint64> &ATracks)
{
    return ChangeLibraries([&](TDbSession &S) {
        // With no ids the statement would read "in ()", so the method returns before building it.
        if (ATracks.isEmpty())
            return true;
        QStringList ids;
        // The ids are numbers formatted into the text, so nothing is bound. For example, 3 and 9
        // give "track_id in (3,9)".
        for (const qint64 id : ATracks)
            ids << QString::number(id);
        S.Exec(QStringLiteral("DELETE FROM %1 WHERE track_id in (%2)").arg(libraryTable(ALibraryId), ids.join(QLatin1Char(','))));
        return true;
    });
}

bool TdmSQLite::LibrarySelect(int ALibraryId, QList<TLibraryTrack> &AList)
{
    // AList is set only when the read succeeded.
    AList.clear();
    QList<TLibraryTrack> rows;
    const bool ok = ExecInTransaction(false, [&](TDbSession &S) {
        QSqlQuery q = S.Exec(QStringLiteral("SELECT track_id, fn FROM %1 L").arg(libraryTable(ALibraryId)));
        while (q.next())
            rows.append({q.value(0).toLongLong(), q.value(1).toString()});
        return true;
    });
    if (ok)
        AList = rows;
    return ok;
}

bool TdmSQLite::LibrarySelect(int ALibraryId, const TLibrarySelectCallback &ACallback)
{
    // The page size is raised to at least 1 so that a page shorter than pageRows can occur. With
    // 0, an empty read would never end the walk.
    const int pageRows = std::max(1, LibrarySelectPageRows);
    const QString sql = LibraryPageSql(libraryTable(ALibraryId), pageRows);
    std::vector<TPlaylistEntry> page;
    page.reserve(std::size_t(pageRows));
    return forEachPage(
        pageRows,
        [&](qint64 &ALast) {
            // The same vector holds each page. It is cleared before every read and handed whole to
            // the callback, so memory holds one page at a time.
            page.clear();
            return ExecInTransaction(-1, [&](TDbSession &S) { return ReadLibraryPage(S, sql, ALast, page); });
        },
        [&] {
            // A null callback still walks every page.
            if (ACallback)
                for (const TPlaylistEntry &e : page)
                    ACallback(e);
        });
}

bool TdmSQLite::LibrarySelectRows(int ALibraryId, const TLibraryRowCallback &ARow, const std::function<void()> &AAfterPage)
{
    const int pageRows = std::max(1, LibrarySelectPageRows);
    const QString sql = LibraryPageSql(libraryTable(ALibraryId), pageRows);
    // The UTF-8 text is made once for the SQLite path, which reads each page straight from the
    // sqlite handle and calls ARow for each row itself.
    const QByteArray sqlUtf8 = sql.toUtf8();
    std::vector<TPlaylistEntry> entries; // MySQL
    TLibraryRowHolder holder;
    return forEachPage(
        pageRows,
        [&](qint64 &ALast) {
            return ExecInTransaction(-1, [&](TDbSession &S) {
                // On MySQL the page is read into entries first. Each entry is then passed through
                // holder, whose Row is refilled for every entry before ARow sees it.
                if (!S.MySql)
                    return ReadLibraryPage(S.SqliteHandle(), sqlUtf8, ALast, ARow);
                entries.clear();
                const int n = ReadLibraryPage(S, sql, ALast, entries);
                for (const TPlaylistEntry &e : entries) {
                    holder.SetEntry(e);
                    if (ARow)
                        ARow(holder.Row);
                }
                return n;
            });
        },
        [&] {
            if (AAfterPage)
                AAfterPage();
        });
}

qint64 TdmSQLite::LibraryGetDuration(int ALibraryId)
{
    // -1 means no library. An empty library gives 0, because SUM over no rows is NULL.
    if (ALibraryId == -1)
        return -1;
    return ExecInTransaction<qint64>(-1, [&](TDbSession &S) {
        const QVariant v = S.Scalar(
            QStringLiteral("SELECT SUM(T.length) FROM taginfo T INNER JOIN %1 L ON T.track_id=L.track_id").arg(libraryTable(ALibraryId)));
        return v.isNull() ? qint64(0) : v.toLongLong();
    });
}

bool TdmSQLite::LibraryCreateTempTable(const QString &AName)
{
    return ExecInTransaction(false, [&](TDbSession &S) {
        requirePlainName(AName);
        // The table is created if needed and then emptied, so a second call with the same name
        // starts from nothing.
        S.Exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS %1 (track_id INTEGER PRIMARY KEY, fn TEXT)").arg(AName));
        S.Exec(QStringLiteral("DELETE FROM %1").arg(AName));
        return true;
    });
}

bool TdmSQLite::LibraryTempTableInsert(const QString &ATable, const QList<TLibraryTrack> &AValues)
{
    return ExecInTransaction(false, [&](TDbSession &S) {
        requirePlainName(ATable);
        // One statement is prepared and rebound for each row, all inside one transaction. Because
        // track_id is the primary key, repeated tracks are ignored.
        QSqlQuery q = S.Prepare(S.InsertOrIgnore() + QStringLiteral("INTO %1 (track_id, fn) VALUES (:p0, :p1)").arg(ATable));
        for (const TLibraryTrack &t : AValues) {
            q.bindValue(QStringLiteral(":p0"), t.TrackId);
            q.bindValue(QStringLiteral(":p1"), t.FN);
            TDbSession::ExecPrepared(q);
        }
        return true;
    });
}

qint64 TdmSQLite::LibraryGetLastModified()
{
    if (UserDir().isEmpty())
        return 0; // no data folder yet: never a stamp in the working folder
    const QString dir = UserDir() + QStringLiteral("Temp");
    QDir().mkpath(dir);
    const QString fn = dir + QStringLiteral("/library.tmp");
    if (!QFileInfo::exists(fn))
        return 0;
    orvanta::IniFile ini;
    // The result is 0 when there is no stamp file and -1 when the file cannot be read. Otherwise
    // it is the Modified/Value entry, or 0 when that entry is absent.
    if (!ini.load(fn))
        return -1;
    return ini.readInt64(QStringLiteral("Modified"), QStringLiteral("Value"), 0);
}
