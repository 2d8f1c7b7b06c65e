/*
 * Reads one page of library rows joined with their track and tag data, either through Qt SQL into
 * TPlaylistEntry objects or through SQLite's C interface into a reused TLibraryRow handed to a
 * callback. LibraryPageSql builds a keyset-paged statement, and each reader binds the last id seen
 * and moves ALast forward row by row, so repeated calls walk the library in id order. The SQLite
 * reader fetches each column once as an sqlite3_value and takes fast paths for common types. Other
 * values fall back to driverValue, so they convert the way Qt's driver would, and SQLite failures
 * throw EDatabaseError.
 */
#include "library/db/library_pages.h"

#include "library/db/db_error.h"
#include "library/db/db_session.h"

#include <QVariant>

#include <sqlite3.h>

#include <charconv>
#include <limits>

namespace orvanta::library {

namespace {

// The statement's columns.
enum TColumn {
    // These positions must match the SELECT list in LibraryPageSql, since both readers fetch
    // columns by index.
    cId, cFn, cTrackId, cTitle, cArtist, cAlbum, cYear, cComment, cGenre, cLength, cDateAdded, cBpm, cRating,
    cGender, cPlayCount, cLanguage, cLastPlayed, cIdentifier, cStartDate, cEndDate, cTagsList, cCueIn, cCueOut
};

// The column of each text of TLibraryRow, in TText order.
constexpr int kTextColumns[TLibraryRow::TextCount] = {cFn, cTitle, cArtist, cAlbum, cYear, cComment, cGenre, cDateAdded,
                                                       cBpm, cLanguage, cLastPlayed, cIdentifier, cStartDate, cEndDate,
                                                       cTagsList};

// Values are read through sqlite3_column_value and the sqlite3_value interface: one call into the
// statement per column instead of three. The values are unprotected, which is safe here because the
// connection is only ever used on the database thread.

// The value as Qt's SQLite driver makes it (default precision policy): the rare values the fast paths below
// do not take are converted by Qt itself, so they come out as before.
QVariant driverValue(sqlite3_value *V)
{
    // NULL becomes a null QString variant, matching the driver. Text is read as UTF-16, so the
    // byte count halves into QChar units: 10 bytes give 5 characters.
    switch (sqlite3_value_type(V)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(V)), sqlite3_value_bytes(V));
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_value_int64(V));
    case SQLITE_FLOAT:
        return sqlite3_value_double(V);
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return QString(reinterpret_cast<const QChar *>(sqlite3_value_text16(V)),
                       sqlite3_value_bytes16(V) / qsizetype(sizeof(QChar)));
    }
}

// Plain UTF-8 text is viewed in SQLite's own buffer, which stays valid only until the next step.
// Integers are formatted on the stack and copied through SetText, and every other type goes
// through driverValue.
void setText(sqlite3_value *V, TLibraryRow::TText AText, TLibraryRowHolder &AHolder)
{
    switch (sqlite3_value_type(V)) {
    case SQLITE_NULL:
        AHolder.Row.Text[AText] = std::string_view();
        return;
    case SQLITE_TEXT: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(V));
        const auto n = std::size_t(sqlite3_value_bytes(V));
        // Text that fails IsPlainUtf8 falls through to the Qt conversion at the end.
        if (IsPlainUtf8(p, n)) {
            AHolder.Row.Text[AText] = std::string_view(p, n);
            return;
        }
        break;
    }
    case SQLITE_INTEGER: {
        // 24 bytes hold any int64 in decimal: -9223372036854775808 is 20 characters.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, sqlite3_value_int64(V));
        AHolder.SetText(AText, std::string_view(buf, std::size_t(r.ptr - buf)));
        return;
    }
    default:
        break;
    }
    AHolder.SetText(AText, QStringView(driverValue(V).toString()));
}

// NULL gives 0. Floats, text and blobs take the driver's conversion.
qint64 int64Of(sqlite3_value *V)
{
    switch (sqlite3_value_type(V)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(V);
    case SQLITE_NULL:
        return 0;
    default:
        return driverValue(V).toLongLong();
    }
}

// An integer outside int's range is not narrowed here; it falls through to driverValue, as
// 3000000000 would.
int intOf(sqlite3_value *V)
{
    switch (sqlite3_value_type(V)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_value_int64(V);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return int(v);
        break;
    }
    case SQLITE_NULL:
        return 0;
    default:
        break;
    }
    return driverValue(V).toInt();
}

// -1 for NULL (the entries' "not set"), else as intOf. Only NULL makes the driver's value null in Qt 6.
int intOrUnset(sqlite3_value *V) { return sqlite3_value_type(V) == SQLITE_NULL ? -1 : intOf(V); }

// Finalizes the statement on every exit, including the throws from fail; sqlite3_finalize accepts
// a null handle.
struct TStatement
{
    sqlite3_stmt *St = nullptr;
    ~TStatement() { sqlite3_finalize(St); }
};

// Reads the connection's current message and extended code, so it must run directly after the
// failing call, before another call replaces them.
[[noreturn]] void fail(sqlite3 *ADb)
{
    throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(ADb)), sqlite3_extended_errcode(ADb));
}

} // namespace

// Each page starts after the last id read instead of at a growing offset. ATable and APageRows are
// written into the text, and only the last id is a parameter.
QString LibraryPageSql(const QString &ATable, int APageRows)
{
    // Only the columns the entries get: the Qt driver converts every column of every row.
    return QStringLiteral("SELECT L.id, L.fn, T.track_id, I.title, I.artist, I.album, I.year, I.comment, "
                          "I.genre, I.length, T.dateadded, T.bpm, T.rating, T.gender, T.playcount, "
                          "T.language, T.lastplayed, T.identifier, T.startdate, T.enddate, T.tagslist, "
                          "T.cuein, T.cueout FROM %1 L LEFT JOIN tracks2 T ON T.track_id = L.track_id "
                          "LEFT JOIN taginfo I ON I.track_id = L.track_id WHERE L.id > :p0 ORDER BY L.id LIMIT %2")
        .arg(ATable)
        .arg(APageRows);
}

int ReadLibraryPage(TDbSession &S, const QString &ASql, qint64 &ALast, std::vector<TPlaylistEntry> &APage)
{
    // ALast is the starting key on entry. If no row comes back it stays unchanged and 0 is
    // returned.
    QSqlQuery q = S.Exec(ASql, {{":p0", ALast}});
    int n = 0;
    while (q.next()) {
        ++n;
        TPlaylistEntry &e = APage.emplace_back();
        ALast = q.value(cId).toLongLong();
        e.Filename = q.value(cFn).toString();
        // A missing tracks2 row leaves track_id NULL through the LEFT JOIN, and this stores it as
        // -1.
        e.TrackId = q.value(cTrackId).isNull() ? -1 : q.value(cTrackId).toLongLong();
        e.Title = q.value(cTitle).toString();
        e.Artist = q.value(cArtist).toString();
        e.Album = q.value(cAlbum).toString();
        e.Year = q.value(cYear).toString();
        e.Comment = q.value(cComment).toString();
        e.Genre = q.value(cGenre).toString();
        e.Duration = q.value(cLength).toLongLong();
        e.DateAdded = q.value(cDateAdded).toString();
        e.BPM = q.value(cBpm).toString();
        e.Rating = q.value(cRating).toInt();
        e.Gender = q.value(cGender).toInt();
        e.PlayCount = q.value(cPlayCount).toInt();
        e.Language = q.value(cLanguage).toString();
        e.DateLastPlayed = q.value(cLastPlayed).toString();
        e.Identifier = q.value(cIdentifier).toString();
        e.StartDate = q.value(cStartDate).toString();
        e.EndDate = q.value(cEndDate).toString();
        e.TagsList = q.value(cTagsList).toString();
        // NULL cue points become -1, the entries' "not set" value.
        e.CueIn = q.value(cCueIn).isNull() ? -1 : q.value(cCueIn).toInt();
        e.CueOut = q.value(cCueOut).isNull() ? -1 : q.value(cCueOut).toInt();
    }
    return n;
}

int ReadLibraryPage(sqlite3 *ADb, const QByteArray &ASql, qint64 &ALast, const TLibraryRowCallback &ARow)
{
    if (!ADb)
        throw EDatabaseError(QStringLiteral("No SQLite handle"), 0);
    TStatement s;
    // The SQL is passed with its byte length, so it needs no terminator. :p0 is the only
    // parameter, so it is bound by position 1.
    if (sqlite3_prepare_v2(ADb, ASql.constData(), int(ASql.size()), &s.St, nullptr) != SQLITE_OK)
        fail(ADb);
    if (sqlite3_bind_int64(s.St, 1, ALast) != SQLITE_OK)
        fail(ADb);
    int n = 0;
    // One holder and row are reused for every row, and texts may point into SQLite memory that the
    // next sqlite3_step invalidates, so the callback must copy what it keeps.
    TLibraryRowHolder h;
    TLibraryRow &r = h.Row;
    for (;;) {
        const int rc = sqlite3_step(s.St);
        if (rc == SQLITE_DONE)
            return n;
        if (rc != SQLITE_ROW)
            fail(ADb);
        ++n;
        const auto col = [&](int ACol) { return sqlite3_column_value(s.St, ACol); };
        ALast = int64Of(col(cId));
        for (int t = 0; t < TLibraryRow::TextCount; ++t)
            setText(col(kTextColumns[t]), TLibraryRow::TText(t), h);
        // The NULL test comes first because int64Of would turn NULL into 0 rather than -1.
        const bool noTrack = sqlite3_value_type(col(cTrackId)) == SQLITE_NULL;
        r.TrackId = noTrack ? -1 : int64Of(col(cTrackId));
        r.Duration = int64Of(col(cLength));
        r.Rating = intOf(col(cRating));
        r.Gender = intOf(col(cGender));
        r.PlayCount = intOf(col(cPlayCount));
        r.CueIn = intOrUnset(col(cCueIn));
        r.CueOut = intOrUnset(col(cCueOut));
        // Without a callback, rows are still counted and ALast still advances.
        if (ARow)
            ARow(r);
    }
}

} // namespace orvanta::library
