// Track ids, stored playback parameters, rename and copy, and the tag and length cache.
#include "library/db/dm_sqlite_exec.h"

#include "core/util/mz_files.h"

#include <QSqlRecord>

#include <cmath>

namespace {

// A file is known by its exact path; NFC so that the same name typed or read from disk is one track.
QString trackKey(const QString &AFN) { return AFN.normalized(QString::NormalizationForm_C); }

// The one lookup of a file's id. It goes through the session's statement cache, keyed by this
// text.
const QString SelectTrackId = QStringLiteral("SELECT track_id FROM tracks2 WHERE fn=:p");

// Makes the row of a file that had none a moment ago; the id of the row there now (made by another
// connection meanwhile, or ours).
qint64 makeTrackId(TDbSession &S, const QString &AKey)
{
    // An insert that affects one row gives the new id through lastInsertId. When another
    // connection made the row first, nothing is affected and the select below finds that row's id.
    QSqlQuery &insert = S.Cached(S.InsertOrIgnore() + QStringLiteral("INTO tracks2 (fn) VALUES (:p0)"), {{":p0", AKey}});
    const QVariant made = insert.numRowsAffected() == 1 ? insert.lastInsertId() : QVariant();
    TDbSession::Done(insert);
    if (made.isValid())
        return made.toLongLong();
    const QVariant v = S.CachedScalar(SelectTrackId, {{":p", AKey}});
    // The result is -1 when neither the insert nor the lookup gave a row.
    return v.isValid() ? v.toLongLong() : -1;
}

qint64 findTrackId(TDbSession &S, const QString &AFN, bool ACreate)
{
    // The name is normalized here for every lookup, so callers may pass any form of it.
    const QString key = trackKey(AFN);
    const QVariant v = S.CachedScalar(SelectTrackId, {{":p", key}});
    if (v.isValid())
        return v.toLongLong();
    return ACreate ? makeTrackId(S, key) : -1;
}

// Reads an integer whatever type the column came back as. For example, " 42 " gives 42 and "3.9"
// gives 3 (truncated toward zero). NULL, "abc" or an infinite value give ADefault.
qint64 int64Or(const QVariant &V, qint64 ADefault)
{
    if (V.isNull())
        return ADefault;
    bool ok = false;
    const qint64 r = V.toString().trimmed().toLongLong(&ok);
    if (ok)
        return r;
    const double d = V.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? static_cast<qint64>(d) : ADefault;
}

int intOr(const QVariant &V, int ADefault) { return static_cast<int>(int64Or(V, ADefault)); }

double doubleOr(const QVariant &V, double ADefault)
{
    if (V.isNull())
        return ADefault;
    bool ok = false;
    const double d = V.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : ADefault;
}

// NULL gives a null QString, which SetTrackParams later stores as empty text.
QString text(const QVariant &V) { return V.isNull() ? QString() : V.toString(); }

void readParams(const QSqlQuery &Q, TPlaylistEntry &T)
{
    const QSqlRecord r = Q.record();
    // Columns are found by name, so their order in tracks2 does not matter. A missing column gives
    // index -1 and a null value, and so the default.
    auto v = [&](const char *col) { return Q.value(r.indexOf(QLatin1String(col))); };
    T.BPM = text(v("bpm"));
    T.Rating = intOr(v("rating"), 0);
    T.Gender = intOr(v("gender"), 0);
    T.Language = text(v("language"));
    T.DateLastPlayed = text(v("lastplayed"));
    T.PlayCount = intOr(v("playcount"), 0);
    // Position fields default to -1; counters, flags and the rating default to 0.
    T.Intro = intOr(v("intro"), -1);
    T.Outro = intOr(v("outro"), -1);
    T.CueIn = intOr(v("cuein"), -1);
    T.CueOut = intOr(v("cueout"), -1);
    T.FadeIn = intOr(v("fadein"), -1);
    T.FadeOut = intOr(v("fadeout"), -1);
    T.MixPoint = intOr(v("mixpoint"), -1);
    T.HookIn = intOr(v("hookin"), -1);
    T.HookOut = intOr(v("hookout"), -1);
    T.Level = doubleOr(v("level"), 0.0);
    T.Identifier = text(v("identifier"));
    T.DisableSong = intOr(v("disablesong"), 0) != 0;
    T.StartDate = text(v("startdate"));
    T.EndDate = text(v("enddate"));
    // Columns field1 to field5 fill OVField[0] to OVField[4].
    for (int i = 0; i < 5; ++i)
        T.OVField[i] = text(Q.value(r.indexOf(QStringLiteral("field%1").arg(i + 1))));
    T.VoiceIns = intOr(v("voiceins"), -1);
    T.VoiceInsParams = text(v("voiceinsparams"));
    T.DateAdded = text(v("dateadded"));
    T.TagsList = text(v("tagslist"));
    T.LastPlayedHistory = text(v("lastplayedhistory"));
    T.TrackId = int64Or(v("track_id"), -1);
}

// Releases a mutex taken earlier with tryLock when the scope ends, on every return path.
struct TUnlockOnExit
{
    QRecursiveMutex &M;
    ~TUnlockOnExit() { M.unlock(); }
};

bool cachedPartValid(bool ASkip, TDateTime AFileTime, double AStamp)
{
    // Stamps and file times are counted in days, so 10/86400 of a day is 10 seconds. For example,
    // 45000.5 and 45000.50005 differ by about 4.3 seconds and match. Skipping validation accepts
    // any stamp.
    return ASkip || std::fabs(AFileTime - AStamp) < 10.0 / 86400.0;
}

// Calls Done on a cached query however the scope is left, including an early return.
struct TDoneOnExit
{
    QSqlQuery &Q;
    ~TDoneOnExit() { TDbSession::Done(Q); }
};

// What the cache holds for a track, into ARead: the tags and the length, each while its stamp matches.
TCacheItem cacheRead(TDbSession &S, qint64 AId, bool ASkip, TDateTime AFileTime, TPlaylistEntry &ARead)
{
    TCacheItem result;
    QSqlQuery &q = S.Cached(QStringLiteral("SELECT * FROM taginfo WHERE track_id=:p0"), {{":p0", AId}});
    const TDoneOnExit done{q};
    // With no taginfo row nothing is cached, and the result stays empty.
    if (!q.next())
        return result;
    const double stampTag = doubleOr(q.value(QStringLiteral("modified_tag")), 0.0);
    const double stampLen = doubleOr(q.value(QStringLiteral("modified_len")), 0.0);
    // A NULL title marks a row made only for the length, so its tags are not taken even when the
    // stamp matches.
    if (cachedPartValid(ASkip, AFileTime, stampTag) && !q.value(QStringLiteral("title")).isNull()) {
        ARead.Title = text(q.value(QStringLiteral("title")));
        ARead.Artist = text(q.value(QStringLiteral("artist")));
        ARead.Album = text(q.value(QStringLiteral("album")));
        ARead.Year = text(q.value(QStringLiteral("year")));
        ARead.Comment = text(q.value(QStringLiteral("comment")));
        ARead.Genre = text(q.value(QStringLiteral("genre")));
        ARead.ReplayGain_T = text(q.value(QStringLiteral("replaygain_t")));
        ARead.ReplayGain_A = text(q.value(QStringLiteral("replaygain_a")));
        result |= crTag;
    }
    const QVariant len = q.value(QStringLiteral("length"));
    if (cachedPartValid(ASkip, AFileTime, stampLen) && !len.isNull()) {
        ARead.Duration = int64Or(len, 0);
        // A length of 0 or less is copied into ARead but not reported as cached.
        if (ARead.Duration > 0)
            result |= crLength;
    }
    return result;
}

// Keeps the tags (ATags) or the length of a track. A new row is inserted whole, so its search-index entry
// is made once; an existing row is updated.
void cacheWrite(TDbSession &S, qint64 AId, const TPlaylistEntry &T, bool ATags, TDateTime AStamp)
{
    // A null title is stored as empty text, so a row with tags can be told apart from a
    // length-only row, whose title stays NULL.
    const std::initializer_list<std::pair<const char *, QVariant>> tagValues = {
        {":p0", AId}, {":p1", AStamp}, {":p2", T.Title.isNull() ? QStringLiteral("") : T.Title}, {":p3", T.Artist},
        {":p4", T.Album}, {":p5", T.Year}, {":p6", T.Comment}, {":p7", T.Genre}, {":p8", T.ReplayGain_T},
        {":p9", T.ReplayGain_A}};
    const std::initializer_list<std::pair<const char *, QVariant>> lengthValues = {
        {":p0", AId}, {":p1", static_cast<qint32>(T.Duration)}, {":p2", AStamp}};
    QSqlQuery &insert = ATags ? S.Cached(S.InsertOrIgnore() + QStringLiteral("INTO taginfo (track_id, modified_tag, title, "
                                                                             "artist, album, year, comment, genre, "
                                                                             "replaygain_t, replaygain_a) VALUES (:p0, "
                                                                             ":p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9)"),
                                         tagValues)
                              : S.Cached(S.InsertOrIgnore()
                                             + QStringLiteral("INTO taginfo (track_id, length, modified_len) VALUES (:p0, :p1, :p2)"),
                                         lengthValues);
    // The insert affects one row only when the track had no taginfo row. Otherwise the matching
    // UPDATE writes just its own part and stamp, leaving the other part as it was.
    const bool added = insert.numRowsAffected() == 1;
    TDbSession::Done(insert);
    if (added)
        return;
    QSqlQuery &update = ATags ? S.Cached(QStringLiteral("UPDATE taginfo SET modified_tag=:p1, title=:p2, artist=:p3, "
                                                        "album=:p4, year=:p5, comment=:p6, genre=:p7, replaygain_t=:p8, "
                                                        "replaygain_a=:p9 WHERE track_id=:p0"),
                                         tagValues)
                              : S.Cached(QStringLiteral("UPDATE taginfo SET length=:p1, modified_len=:p2 WHERE track_id=:p0"),
                                         lengthValues);
    TDbSession::Done(update);
}

} // namespace

qint64 TdmSQLite::GetTrackId(const QString &AFN, bool ACreateIfNotExists)
{
    // The result is -1 on any failure, and also when the file has no row and ACreateIfNotExists is
    // false.
    return ExecInTransaction<qint64>(-1, [&](TDbSession &S) { return findTrackId(S, AFN, ACreateIfNotExists); });
}

QString TdmSQLite::GetTrackFN(qint64 AId)
{
    return ExecInTransaction<QString>(QString(), [&](TDbSession &S) {
        return text(S.Scalar(QStringLiteral("SELECT fn FROM tracks2 WHERE track_id=:p"), {{":p", AId}}));
    });
}

bool TdmSQLite::GetTrackParams(qint64 ATrackId, TPlaylistEntry &T, bool &AValid)
{
    AValid = false;
    // Fields that readParams does not touch, such as the tags, keep T's values, because read
    // starts as a copy of T.
    TPlaylistEntry read = T;
    bool valid = false;
    // A single read, run under the lock without a transaction.
    const bool ran = ExecLocked(false, [&](TDbSession &S) {
        QSqlQuery q = S.Exec(QStringLiteral("SELECT * FROM tracks2 WHERE track_id=:p"), {{":p", ATrackId}});
        if (q.next() && intOr(q.value(QStringLiteral("valid")), 0) == 1) {
            readParams(q, read);
            valid = true;
        }
        return true;
    });
    if (ran && valid) {
        T = read;
        AValid = true;
    }
    // ran is true even when the track has no stored parameters; AValid tells the two cases apart.
    return ran;
}

bool TdmSQLite::SetTrackParams(qint64 ATrackId, const TPlaylistEntry &T)
{
    if (ATrackId == -1)
        return false;
    return ExecInTransaction(false, [&](TDbSession &S) {
        QSqlQuery q = S.Prepare(QStringLiteral(
            "UPDATE tracks2 SET valid=1, bpm=:p1, rating=:p2, gender=:p3, language=:p4, lastplayed=:p5, "
            "playcount=:p6, intro=:p7, outro=:p8, cuein=:p9, cueout=:p10, fadein=:p11, fadeout=:p12, "
            "mixpoint=:p13, hookin=:p14, hookout=:p15, level=:p16, identifier=:p17, disablesong=:p18, "
            "startdate=:p19, enddate=:p20, field1=:p21, field2=:p22, field3=:p23, field4=:p24, field5=:p25, "
            "voiceins=:p26, voiceinsparams=:p27, dateadded=:p28, tagslist=:p29, lastplayedhistory=:p30  "
            "WHERE track_id=:p0"));
        // Value i binds :pi, so this order must match the statement: the id goes to :p0, bpm to
        // :p1, and so on up to lastplayedhistory at :p30. HookIn, HookOut and VoiceIns are bound
        // as text.
        const QVariant values[] = {ATrackId, T.BPM, T.Rating, T.Gender, T.Language, T.DateLastPlayed, T.PlayCount,
                                   T.Intro, T.Outro, T.CueIn, T.CueOut, T.FadeIn, T.FadeOut, T.MixPoint,
                                   QString::number(T.HookIn), QString::number(T.HookOut), T.Level, T.Identifier,
                                   T.DisableSong ? 1 : 0, T.StartDate, T.EndDate, T.OVField[0], T.OVField[1],
                                   T.OVField[2], T.OVField[3], T.OVField[4], QString::number(T.VoiceIns),
                                   T.VoiceInsParams, T.DateAdded, T.TagsList, T.LastPlayedHistory};
        for (int i = 0; i < static_cast<int>(std::size(values)); ++i) {
            QVariant v = values[i];
            // Empty texts are stored as such, never as NULL.
            if (v.typeId() == QMetaType::QString && v.toString().isNull())
                v = QStringLiteral("");
            q.bindValue(QStringLiteral(":p%1").arg(i), v);
        }
        TDbSession::ExecPrepared(q);
        // True only when the row existed; an id without a row gets no parameters and the result is
        // false.
        return q.numRowsAffected() == 1;
    });
}

bool TdmSQLite::DelTrackParams(const QString &FN)
{
    return ExecInTransaction(false, [&](TDbSession &S) {
        // Only marks the parameters as unset; the row, its id, its cache and its library entries
        // remain.
        S.Exec(QStringLiteral("UPDATE tracks2 SET valid=0 WHERE fn=:p"), {{":p", trackKey(FN)}});
        return true;
    });
}

void TdmSQLite::RenameTrack(const QString &FN, const QString &NewFN)
{
    if (!FPingResult.load())
        return;
    // The module lock is held across the id lookup, the library list and the update, so all three
    // see one state.
    QMutexLocker<QRecursiveMutex> lock(&CS);
    const qint64 id = GetTrackId(FN, false);
    if (id == -1)
        return;
    QList<TLibraryListItem> libs;
    LibraryGetList(libs);
    ExecInTransaction(false, [&](TDbSession &S) {
        const QString key = trackKey(NewFN);
        // tracks2 and every library table receive the normalized new name in one transaction.
        S.Exec(QStringLiteral("UPDATE tracks2 SET fn=:p1 WHERE track_id=:p2"), {{":p1", key}, {":p2", id}});
        for (const TLibraryListItem &l : libs)
            S.Exec(QStringLiteral("UPDATE library_%1 SET fn=:p1 WHERE track_id=:p2").arg(l.Id),
                   {{":p1", key}, {":p2", id}});
        return true;
    });
}

void TdmSQLite::CopyTrack(const QString &FN, const QString &NewFN)
{
    // Only stored parameters are copied, not the tag cache. The target's row is made only after
    // the source proves to have parameters.
    const qint64 source = GetTrackId(FN, false);
    if (source == -1)
        return;
    TPlaylistEntry params;
    bool valid = false;
    if (!GetTrackParams(source, params, valid) || !valid)
        return;
    const qint64 target = GetTrackId(NewFN, true);
    if (target == -1)
        return;
    SetTrackParams(target, params);
}

TCacheItem TdmSQLite::CacheGet(const QString &FN, qint64 TrackID, TPlaylistEntry &T)
{
    TCacheItem result;
    if (!FPingResult.load())
        return result;
    // Tag reading never waits for the database: busy means "not cached".
    if (!CS.tryLock())
        return result;
    // CS stays held until return; ExecInTransaction locks it again, which the recursive mutex
    // allows.
    const TUnlockOnExit unlock{CS};
    const bool skip = FSkipCacheValidation.load();
    // With validation skipped, the file's time is not read at all.
    const TDateTime fileTime = skip ? 0.0 : GetFileModifiedTime(FN);
    TPlaylistEntry read = T;
    ExecInTransaction(false, [&](TDbSession &S) {
        // A known id saves the lookup. An unknown file gets no row from a read.
        const qint64 id = TrackID == -1 ? findTrackId(S, FN, false) : TrackID;
        if (id != -1)
            result = cacheRead(S, id, skip, fileTime, read);
        return true;
    });
    // read starts as a copy of T, so writing it back after a failed run still leaves T's values in
    // place.
    T = read;
    return result;
}

void TdmSQLite::CacheSet(const QString &FN, qint64 TrackId, const TPlaylistEntry &T, TCacheItem Item)
{
    if (!FPingResult.load())
        return;
    if (!CS.tryLock())
        return;
    const TUnlockOnExit unlock{CS};
    // Item must be exactly crTag or exactly crLength, so a combined value stores nothing. Only a
    // positive length is kept.
    const bool tags = Item == TCacheItem(crTag);
    const bool length = Item == TCacheItem(crLength) && T.Duration > 0;
    if (!tags && !length)
        return;
    const TDateTime stamp = GetFileModifiedTime(FN);
    ExecInTransaction(false, [&](TDbSession &S) {
        // Storing creates the track's row when the file has none.
        const qint64 id = TrackId == -1 ? findTrackId(S, FN, true) : TrackId;
        if (id != -1)
            cacheWrite(S, id, T, tags, stamp);
        return true;
    });
}

TCacheItem TdmSQLite::CacheLookup(const QString &FN, qint64 &TrackId, TPlaylistEntry &T)
{
    // With a known id this is CacheGet, which gives up when the lock is busy instead of waiting.
    if (TrackId != -1)
        return CacheGet(FN, TrackId, T);
    if (!FPingResult.load())
        return {};
    const bool skip = FSkipCacheValidation.load();
    const TDateTime fileTime = skip ? 0.0 : GetFileModifiedTime(FN);
    TPlaylistEntry read = T;
    qint64 id = -1;
    TCacheItem result;
    // Read only: no transaction to write, and the track's row waits until the read has something to keep.
    const bool ran = ExecLocked(false, [&](TDbSession &S) {
        id = findTrackId(S, FN, false);
        result = id == -1 ? TCacheItem() : cacheRead(S, id, skip, fileTime, read);
        return true;
    });
    if (!ran)
        return {};
    // TrackId and T change only after a completed run.
    TrackId = id;
    T = read;
    return result;
}

qint64 TdmSQLite::CacheStore(const QString &FN, qint64 TrackId, const TPlaylistEntry &T, TCacheItem AItem)
{
    const bool tags = AItem == TCacheItem(crTag);
    // With a known id only tags are written; a length store with a known id does nothing.
    if (TrackId != -1) {
        if (tags)
            CacheSet(FN, TrackId, T, crTag);
        return TrackId;
    }
    if (!FPingResult.load())
        return -1;
    const TDateTime stamp = tags ? GetFileModifiedTime(FN) : 0.0;
    // The row and the tags go in one transaction, so a failure rolls back both and the fallback
    // below makes the row alone.
    const qint64 id = ExecInTransaction<qint64>(-1, [&](TDbSession &S) {
        const qint64 made = findTrackId(S, FN, true);
        if (made != -1 && tags)
            cacheWrite(S, made, T, true, stamp);
        return made;
    });
    // A failed cache write must not cost the track its row.
    return id != -1 || !tags ? id : GetTrackId(FN, true);
}

bool TdmSQLite::CacheLookupMany(QList<TTrackReadItem> &AItems)
{
    const bool skip = FSkipCacheValidation.load();
    // All items are read in one locked run without a transaction, so no row is made here.
    return ExecLocked(false, [&](TDbSession &S) {
        for (TTrackReadItem &i : AItems) {
            i.Cached = {};
            i.ParamsRead = false;
            if (i.WithParams) {
                // The row gives the id and the parameters in one statement.
                QSqlQuery &q = S.Cached(QStringLiteral("SELECT * FROM tracks2 WHERE fn=:p"), {{":p", trackKey(i.FN)}});
                const TDoneOnExit done{q};
                i.TrackId = -1;
                if (q.next()) {
                    i.TrackId = q.value(QStringLiteral("track_id")).toLongLong();
                    if (intOr(q.value(QStringLiteral("valid")), 0) == 1)
                        readParams(q, *i.Entry);
                }
                i.ParamsRead = true;
            } else {
                i.TrackId = findTrackId(S, i.FN, false);
            }
            // The cache check uses each item's own FileTime instead of reading the file's time
            // here.
            if (i.TrackId != -1)
                i.Cached = cacheRead(S, i.TrackId, skip, skip ? 0.0 : i.FileTime, *i.Entry);
        }
        return true;
    });
}

void TdmSQLite::CacheStoreMany(QList<TTrackReadItem> &AItems)
{
    // The ids the items arrived with, kept so the fallback can start from them if the transaction
    // fails.
    QList<qint64> known;
    for (const TTrackReadItem &i : AItems)
        known << i.TrackId;
    const bool stored = ExecInTransaction(false, [&](TDbSession &S) {
        for (TTrackReadItem &i : AItems) {
            const bool tags = i.Store == TCacheItem(crTag);
            // An item that has a row and only a length to store is left as it is; lengths are not
            // written here.
            if (i.TrackId != -1 && !tags)
                continue;
            // The lookup found no row: make it straight away.
            const qint64 id = i.TrackId != -1 ? i.TrackId : makeTrackId(S, trackKey(i.FN));
            if (id != -1 && tags)
                cacheWrite(S, id, *i.Entry, true, i.FileTime);
            i.TrackId = id;
        }
        return true;
    });
    if (stored)
        return;
    // The ids this transaction made were rolled back: none of them is handed out.
    for (qsizetype k = 0; k < AItems.size(); ++k)
        AItems[k].TrackId = CacheStore(AItems[k].FN, known[k], *AItems[k].Entry, AItems[k].Store);
}

void TdmSQLite::CachePurge()
{
    // FCachePurged is set only when the delete succeeded.
    if (ExecInTransaction(false, [&](TDbSession &S) {
            S.Exec(QStringLiteral("DELETE FROM taginfo"));
            return true;
        }))
        FCachePurged = true;
}
