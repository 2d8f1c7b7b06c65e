// Libraries, their track tables and the search page's temporary tables.
#include "library/db/dm_sqlite_exec.h"

#include "library/db/db_schema.h"

#include "core/util/ini_file.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

namespace {
QString libraryTable(int AId) { return QStringLiteral("library_%1").arg(AId); }

// Temporary tables are named by the caller: only plain names reach the SQL text.
void requirePlainName(const QString &AName)
{
    if (!orvanta::library::IsPlainIdentifier(AName))
        throw EDatabaseError(QStringLiteral("Invalid table name \"%1\"").arg(AName), 0);
}
} // namespace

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
    AId = -1;
    if (AName.isEmpty())
        return false;
    int id = -1;
    const bool ok = ChangeLibraries([&](TDbSession &S) {
        S.Exec(QStringLiteral("INSERT INTO libraries (name) VALUES (:p0)"), {{":p0", AName}});
        const QVariant v = S.Scalar(QStringLiteral("SELECT id FROM libraries WHERE name=:p0"), {{":p0", AName}});
        if (!v.isValid())
            throw EDatabaseError(QStringLiteral("Not inserted"), 0);
        const int newId = v.toInt();
        S.Exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY%2, track_id INT UNIQUE, fn TEXT)")
                   .arg(libraryTable(newId), S.AutoIncrement()));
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
        if (ATracks.isEmpty())
            return true;
        QStringList ids;
        for (const qint64 id : ATracks)
            ids << QString::number(id);
        S.Exec(QStringLiteral("DELETE FROM %1 WHERE track_id in (%2)").arg(libraryTable(ALibraryId), ids.join(QLatin1Char(','))));
        return true;
    });
}

bool TdmSQLite::LibrarySelect(int ALibraryId, QList<TLibraryTrack> &AList)
{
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
    if (!FPingResult.load())
        return false;
    // Pages of rows in the library's id order, each read on the database thread in a transaction of its
    // own; the callback runs on the caller's thread between pages, without the module lock. So memory
    // stays bounded by one page, however large the library, and a slow consumer never holds the database.
    const int pageRows = std::max(1, LibrarySelectPageRows);
    // Only the columns the entries get: the driver converts every column of every row.
    const QString sql = QStringLiteral("SELECT L.id, L.fn, T.track_id, I.title, I.artist, I.album, I.year, I.comment, "
                                       "I.genre, I.length, T.dateadded, T.bpm, T.rating, T.gender, T.playcount, "
                                       "T.language, T.lastplayed, T.identifier, T.startdate, T.enddate, T.tagslist, "
                                       "T.cuein, T.cueout FROM %1 L LEFT JOIN tracks2 T ON T.track_id = L.track_id "
                                       "LEFT JOIN taginfo I ON I.track_id = L.track_id WHERE L.id > :p0 ORDER BY L.id LIMIT %2")
                            .arg(libraryTable(ALibraryId))
                            .arg(pageRows);
    std::vector<TPlaylistEntry> page;
    page.reserve(std::size_t(pageRows));
    qint64 last = std::numeric_limits<qint64>::min();
    for (;;) {
        page.clear();
        const bool ok = ExecInTransaction(false, [&](TDbSession &S) {
            QSqlQuery q = S.Exec(sql, {{":p0", last}});
            while (q.next()) {
                TPlaylistEntry &e = page.emplace_back();
                last = q.value(0).toLongLong();
                e.Filename = q.value(1).toString();
                e.TrackId = q.value(2).isNull() ? -1 : q.value(2).toLongLong();
                e.Title = q.value(3).toString();
                e.Artist = q.value(4).toString();
                e.Album = q.value(5).toString();
                e.Year = q.value(6).toString();
                e.Comment = q.value(7).toString();
                e.Genre = q.value(8).toString();
                e.Duration = q.value(9).toLongLong();
                e.DateAdded = q.value(10).toString();
                e.BPM = q.value(11).toString();
                e.Rating = q.value(12).toInt();
                e.Gender = q.value(13).toInt();
                e.PlayCount = q.value(14).toInt();
                e.Language = q.value(15).toString();
                e.DateLastPlayed = q.value(16).toString();
                e.Identifier = q.value(17).toString();
                e.StartDate = q.value(18).toString();
                e.EndDate = q.value(19).toString();
                e.TagsList = q.value(20).toString();
                e.CueIn = q.value(21).isNull() ? -1 : q.value(21).toInt();
                e.CueOut = q.value(22).isNull() ? -1 : q.value(22).toInt();
            }
            return true;
        });
        if (!ok)
            return false;
        if (ACallback)
            for (const TPlaylistEntry &e : page)
                ACallback(e);
        if (int(page.size()) < pageRows)
            return true;
    }
}

qint64 TdmSQLite::LibraryGetDuration(int ALibraryId)
{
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
        S.Exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS %1 (track_id INTEGER PRIMARY KEY, fn TEXT)").arg(AName));
        S.Exec(QStringLiteral("DELETE FROM %1").arg(AName));
        return true;
    });
}

bool TdmSQLite::LibraryTempTableInsert(const QString &ATable, const QList<TLibraryTrack> &AValues)
{
    return ExecInTransaction(false, [&](TDbSession &S) {
        requirePlainName(ATable);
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
    if (!ini.load(fn))
        return -1;
    return ini.readInt64(QStringLiteral("Modified"), QStringLiteral("Value"), 0);
}
