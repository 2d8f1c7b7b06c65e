/*
 * Tests the track tables on every backend: how a path maps to a track id, how per-track parameters
 * are stored, read, renamed, copied and deleted, and how the tag and length cache stays valid
 * while a file's modification time stays put. The fixture adds a scratch file maker, a
 * modification time setter and a fully filled parameter set, and works through the connected `Db`.
 * Cache tests compare the old one-call-per-part path with the lookup/store round trips, row by row
 * through raw queries. Each test that expects no reported problem ends by checking `Errors` is
 * empty.
 */
#include "db_fixture.h"

#include "core/util/mz_files.h"
#include "library/db/duration_hooks.h"

#include <QDateTime>
#include <QFile>
#include <QSemaphore>
#include <QThread>

// Fixture on top of a connected database; `Dir` is the scratch directory its files are made in.
class TrackParams : public ConnectedDbTest
{
protected:
    // Writes four bytes so the file exists with content, and returns its full path; a failed open
    // is only an `EXPECT`, so the test goes on and later checks fail instead.
    QString MakeFile(const QString &AName)
    {
        const QString fn = Dir + QLatin1Char('/') + AName;
        QFile f(fn);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
        return fn;
    }

    // A failing `ASSERT` here returns from this helper only, as gtest does in subroutines, so the
    // calling test keeps running.
    static void SetFileTime(const QString &AFN, const QDateTime &ATime)
    {
        QFile f(AFN);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(ATime, QFileDevice::FileModificationTime));
    }

    // Every field gets a distinct non-default value, so a column that is dropped or mixed up shows
    // as a mismatch. `HookIn` stays -1 to check that the unset value also round trips. The third
    // `OVField` entry is empty to check that a gap keeps its position. `TagsList` uses a tab
    // because tags are tab-separated.
    static TPlaylistEntry SampleParams()
    {
        TPlaylistEntry t;
        t.BPM = QStringLiteral("128");
        t.Rating = 4;
        t.Gender = 2;
        t.Language = QStringLiteral("de");
        t.DateLastPlayed = QStringLiteral("2026-12-01 10:00:00");
        t.PlayCount = 17;
        t.Intro = 12000;
        t.Outro = 5000;
        t.CueIn = 1000;
        t.CueOut = 61000;
        t.FadeIn = 300;
        t.FadeOut = 2500;
        t.MixPoint = 4000;
        t.HookIn = -1;
        t.HookOut = 30000;
        t.Level = -3.25;
        t.Identifier = QStringLiteral("ID-7");
        t.DisableSong = true;
        t.StartDate = QStringLiteral("2026-01-01");
        t.EndDate = QStringLiteral("2027-01-01");
        t.OVField = {QStringLiteral("f1"), QStringLiteral("f2"), QString(), QStringLiteral("f4"), QStringLiteral("f5")};
        t.VoiceIns = 1500;
        t.VoiceInsParams = QStringLiteral("a=1");
        t.DateAdded = QStringLiteral("2026-11-30");
        t.TagsList = QStringLiteral("rock\tslow");
        t.LastPlayedHistory = QStringLiteral("h1;h2");
        return t;
    }
};

// Only exact paths match: a difference in letter case or accent gives a new row. Unicode forms are
// the exception: composed and decomposed é land on one row. SQL wildcard and quote characters are
// matched literally.
TEST_P(TrackParams, AFileIsKnownByItsExactPath)
{
    const struct { const char *a; const char *b; bool same; } cases[] = {
        {"/music/A.mp3", "/music/a.mp3", false},
        {"/music/café.mp3", "/music/cafe.mp3", false},
        {"/music/caf\xC3\xA9.mp3", "/music/cafe\xCC\x81.mp3", true}, // composed and decomposed é
        {"/music/x%_'\\.mp3", "/music/x%_'\\.mp3", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.a);
        const qint64 a = Db->GetTrackId(QString::fromUtf8(c.a), true);
        const qint64 b = Db->GetTrackId(QString::fromUtf8(c.b), true);
        ASSERT_NE(a, -1);
        ASSERT_NE(b, -1);
        EXPECT_EQ(a == b, c.same);
        EXPECT_EQ(Db->GetTrackId(QString::fromUtf8(c.a), true), a); // no second row
        // The stored name is the NFC form of the input, so a decomposed path reads back composed.
        EXPECT_EQ(Db->GetTrackFN(a), QString::fromUtf8(c.a).normalized(QString::NormalizationForm_C));
    }
    // With creation off, an unknown path returns -1 and adds no row.
    EXPECT_EQ(Db->GetTrackId(QStringLiteral("/music/none.mp3"), false), -1);
    // Rows per case are 2, 2, 0 and 1. The third case maps both paths to the NFC form of the
    // second case's first path, so it adds nothing: 5 in all.
    EXPECT_EQ(RawScalar(QStringLiteral("SELECT count(*) FROM tracks2")).toInt(), 5);
    // Rows made only to get an id leave `valid` NULL.
    EXPECT_TRUE(RawScalar(QStringLiteral("SELECT count(*) FROM tracks2 WHERE valid IS NULL")).toInt() == 5);
    // An id with no row reads back as an empty name.
    EXPECT_EQ(Db->GetTrackFN(987654), QString());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_P(TrackParams, ParametersRoundTripAndEdgeCases)
{
    const qint64 id = Db->GetTrackId(QStringLiteral("/music/p.mp3"), true);
    TPlaylistEntry t;
    t.Title = QStringLiteral("untouched");
    bool valid = true;
    // A row made only for its id has no parameters.
    ASSERT_TRUE(Db->GetTrackParams(id, t, valid));
    // With no parameters stored, the entry is left as passed in: `Title` is kept and `CueIn` keeps
    // its default -1.
    EXPECT_FALSE(valid);
    EXPECT_EQ(t.Title, QStringLiteral("untouched"));
    EXPECT_EQ(t.CueIn, -1);

    const TPlaylistEntry in = SampleParams();
    ASSERT_TRUE(Db->SetTrackParams(id, in));
    TPlaylistEntry out;
    // `Title` is not a parameter, so reading parameters must leave it alone.
    out.Title = QStringLiteral("kept");
    ASSERT_TRUE(Db->GetTrackParams(id, out, valid));
    ASSERT_TRUE(valid);
    EXPECT_EQ(out.Title, QStringLiteral("kept"));
    EXPECT_EQ(out.BPM, in.BPM);
    EXPECT_EQ(out.Rating, 4);
    EXPECT_EQ(out.Gender, 2);
    EXPECT_EQ(out.Language, in.Language);
    EXPECT_EQ(out.DateLastPlayed, in.DateLastPlayed);
    EXPECT_EQ(out.PlayCount, 17);
    EXPECT_EQ(out.Intro, 12000);
    EXPECT_EQ(out.Outro, 5000);
    EXPECT_EQ(out.CueIn, 1000);
    EXPECT_EQ(out.CueOut, 61000);
    EXPECT_EQ(out.FadeIn, 300);
    EXPECT_EQ(out.FadeOut, 2500);
    EXPECT_EQ(out.MixPoint, 4000);
    EXPECT_EQ(out.HookIn, -1);
    EXPECT_EQ(out.HookOut, 30000);
    EXPECT_DOUBLE_EQ(out.Level, -3.25);
    EXPECT_EQ(out.Identifier, in.Identifier);
    EXPECT_TRUE(out.DisableSong);
    EXPECT_EQ(out.StartDate, in.StartDate);
    EXPECT_EQ(out.EndDate, in.EndDate);
    EXPECT_EQ(out.OVField, in.OVField);
    EXPECT_EQ(out.VoiceIns, 1500);
    EXPECT_EQ(out.VoiceInsParams, in.VoiceInsParams);
    EXPECT_EQ(out.DateAdded, in.DateAdded);
    EXPECT_EQ(out.TagsList, in.TagsList);
    EXPECT_EQ(out.LastPlayedHistory, in.LastPlayedHistory);
    // The read also fills in the id it was asked for.
    EXPECT_EQ(out.TrackId, id);

    // Text columns that hold no number read as unset.
    Raw(QStringLiteral("UPDATE tracks2 SET hookin='', hookout='abc', voiceins=NULL, rating=NULL WHERE track_id=%1").arg(id));
    // Empty or non-numeric text in a timing column reads as -1, and a NULL rating reads as 0.
    ASSERT_TRUE(Db->GetTrackParams(id, out, valid));
    EXPECT_EQ(out.HookIn, -1);
    EXPECT_EQ(out.HookOut, -1);
    EXPECT_EQ(out.VoiceIns, -1);
    EXPECT_EQ(out.Rating, 0);

    // A negative id is refused outright.
    EXPECT_FALSE(Db->SetTrackParams(-1, in));
    EXPECT_FALSE(Db->SetTrackParams(id + 1000, in)); // never inserts
    // Only the one row from the start exists, so the call with an unknown id wrote nothing.
    EXPECT_EQ(RawScalar(QStringLiteral("SELECT count(*) FROM tracks2")).toInt(), 1);

    // Deleting by path clears the parameters, so `valid` turns false again.
    ASSERT_TRUE(Db->DelTrackParams(QStringLiteral("/music/p.mp3")));
    ASSERT_TRUE(Db->GetTrackParams(id, out, valid));
    EXPECT_FALSE(valid);
    EXPECT_EQ(Db->GetTrackId(QStringLiteral("/music/p.mp3"), false), id); // the row and its id stay
    // Deleting for a path with no row still counts as success.
    EXPECT_TRUE(Db->DelTrackParams(QStringLiteral("/music/none.mp3")));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_P(TrackParams, RenameAndCopy)
{
    const qint64 id = Db->GetTrackId(QStringLiteral("/music/old.mp3"), true);
    ASSERT_TRUE(Db->SetTrackParams(id, SampleParams()));
    int lib = -1;
    ASSERT_TRUE(Db->LibraryCreate(QStringLiteral("Rock"), lib));
    ASSERT_TRUE(Db->LibraryAddTrack(lib, id, QStringLiteral("/music/old.mp3")));

    // The rename also changes the letter case. The id follows the new path, and the library
    // entry's file name is updated with it.
    Db->RenameTrack(QStringLiteral("/music/old.mp3"), QStringLiteral("/music/New.mp3"));
    EXPECT_EQ(Db->GetTrackId(QStringLiteral("/music/New.mp3"), false), id);
    EXPECT_EQ(Db->GetTrackId(QStringLiteral("/music/old.mp3"), false), -1);
    QList<TLibraryTrack> rows;
    ASSERT_TRUE(Db->LibrarySelect(lib, rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].FN, QStringLiteral("/music/New.mp3"));

    // Onto a path another track has: nothing changes, the constraint error is reported.
    const qint64 other = Db->GetTrackId(QStringLiteral("/music/other.mp3"), true);
    Db->RenameTrack(QStringLiteral("/music/New.mp3"), QStringLiteral("/music/other.mp3"));
    EXPECT_EQ(Db->GetTrackId(QStringLiteral("/music/New.mp3"), false), id);
    EXPECT_EQ(Db->GetTrackId(QStringLiteral("/music/other.mp3"), false), other);
    // The refused rename reports exactly one error. That is why this test does not end with an
    // empty `Errors` check.
    ASSERT_EQ(Errors.size(), 1);
    ASSERT_TRUE(Db->LibrarySelect(lib, rows));
    EXPECT_EQ(rows[0].FN, QStringLiteral("/music/New.mp3"));

    // Copies carry the parameters only, to a row of their own.
    Db->CopyTrack(QStringLiteral("/music/New.mp3"), QStringLiteral("/music/copy.mp3"));
    const qint64 copy = Db->GetTrackId(QStringLiteral("/music/copy.mp3"), false);
    ASSERT_NE(copy, -1);
    // The copy gets its own id, and `valid` with `CueOut` show it got the parameters.
    EXPECT_NE(copy, id);
    TPlaylistEntry t;
    bool valid = false;
    ASSERT_TRUE(Db->GetTrackParams(copy, t, valid));
    EXPECT_TRUE(valid);
    EXPECT_EQ(t.CueOut, 61000);
    ASSERT_TRUE(Db->LibrarySelect(lib, rows));
    // The copy is not added to the library: it still lists one row.
    EXPECT_EQ(rows.size(), 1);
    // From a file without parameters nothing happens.
    Db->CopyTrack(QStringLiteral("/music/other.mp3"), QStringLiteral("/music/copy2.mp3"));
    // No row at all is made for the target when the source has no parameters.
    EXPECT_EQ(Db->GetTrackId(QStringLiteral("/music/copy2.mp3"), false), -1);
}

TEST_P(TrackParams, CacheHoldsTagsAndLengthWhileTheFileIsUnchanged)
{
    const QString fn = MakeFile(QStringLiteral("song.mp3"));
    const QDateTime base = QDateTime::currentDateTime().addSecs(-3600);
    SetFileTime(fn, base);
    TPlaylistEntry t;
    t.Title = QStringLiteral("Title");
    t.Artist = QStringLiteral("Artist");
    t.Album = QStringLiteral("Album");
    t.Year = QStringLiteral("1999");
    t.Comment = QStringLiteral("Comment");
    t.Genre = QStringLiteral("Pop");
    t.ReplayGain_T = QStringLiteral("-6.5 dB");
    t.ReplayGain_A = QStringLiteral("-7.0 dB");
    t.Duration = 185123;
    // Each part is stored by its own call. A single call naming both parts stores nothing, as the
    // next test shows.
    Db->CacheSet(fn, -1, t, crTag);
    Db->CacheSet(fn, -1, t, crLength);

    TPlaylistEntry out;
    // The result is the set of parts found valid; here both flags are combined.
    EXPECT_EQ(Db->CacheGet(fn, -1, out), crTag | crLength);
    EXPECT_EQ(out.Title, t.Title);
    EXPECT_EQ(out.Artist, t.Artist);
    EXPECT_EQ(out.Album, t.Album);
    EXPECT_EQ(out.Year, t.Year);
    EXPECT_EQ(out.Comment, t.Comment);
    EXPECT_EQ(out.Genre, t.Genre);
    EXPECT_EQ(out.ReplayGain_T, t.ReplayGain_T);
    EXPECT_EQ(out.ReplayGain_A, t.ReplayGain_A);
    EXPECT_EQ(out.Duration, 185123);

    // A cached entry survives a modification time shift of 9 seconds either way but not 11. The
    // tolerance therefore lies between the two.
    const struct { int shiftSec; bool valid; } shifts[] = {{9, true}, {-9, true}, {11, false}, {-11, false}};
    for (const auto &s : shifts) {
        SCOPED_TRACE(s.shiftSec);
        SetFileTime(fn, base.addSecs(s.shiftSec));
        TPlaylistEntry o;
        // An empty `TCacheItem` means nothing counts as cached.
        EXPECT_EQ(Db->CacheGet(fn, -1, o), s.valid ? (crTag | crLength) : TCacheItem());
        // Skipping validation returns the entry whatever the file time is. The flag is reset in
        // each pass so the next shift is checked again.
        Db->SetSkipCacheValidation(true);
        EXPECT_EQ(Db->CacheGet(fn, -1, o), crTag | crLength);
        Db->SetSkipCacheValidation(false);
    }
    // A file that is gone no longer counts as unchanged.
    SetFileTime(fn, base);
    QFile::remove(fn);
    EXPECT_EQ(Db->CacheGet(fn, -1, out), TCacheItem());
}

TEST_P(TrackParams, CacheStoresOnePartAtATimeAndNeverWaits)
{
    const QString fn = MakeFile(QStringLiteral("len.mp3"));
    TPlaylistEntry t;
    t.Title = QStringLiteral("x");
    t.Duration = 0;
    Db->CacheSet(fn, -1, t, crLength); // a length of 0 is not stored
    TPlaylistEntry out;
    EXPECT_EQ(Db->CacheGet(fn, -1, out), TCacheItem());
    t.Duration = 5000;
    Db->CacheSet(fn, -1, t, crTag | crLength); // only one part per store
    EXPECT_EQ(Db->CacheGet(fn, -1, out), TCacheItem());

    // Busy means "not cached", at once.
    Db->CacheSet(fn, -1, t, crLength);
    // The holder thread takes `Db->Lock()` and keeps it until `release` is signalled. Waiting on
    // `held` makes sure the lock is taken before the cache is called.
    QSemaphore held, release;
    QThread *holder = QThread::create([&] {
        QMutexLocker<QRecursiveMutex> lock(&Db->Lock());
        held.release();
        release.acquire();
    });
    holder->start();
    held.acquire();
    TPlaylistEntry busy;
    busy.Duration = 42;
    // While the lock is held, a lookup answers empty at once and leaves the entry untouched: the
    // duration stays 42.
    EXPECT_EQ(Db->CacheGet(fn, -1, busy), TCacheItem());
    EXPECT_EQ(busy.Duration, 42);
    TPlaylistEntry other = t;
    other.Duration = 9999;
    // This store runs while locked, so it is dropped. The later read shows 5000, not 9999.
    Db->CacheSet(fn, -1, other, crLength);
    release.release();
    // The thread must have finished before its `QThread` object is deleted.
    holder->wait();
    delete holder;
    // With the lock free again, only the length stored before the lock is found.
    EXPECT_EQ(Db->CacheGet(fn, -1, out), TCacheItem(crLength));
    EXPECT_EQ(out.Duration, 5000);

    // The duration hooks use the same cache.
    dmSQLite = Db.get();
    qint64 d = 0;
    // Given a null id, the lookup finds the length by path alone.
    EXPECT_TRUE(orvanta::library::DurationCacheLookup(fn, d, nullptr));
    EXPECT_EQ(d, 5000);
    qint64 stored = 7000;
    const qint64 id = Db->GetTrackId(fn, false);
    // The store replaces 5000 with 7000 for the row with this id. The cast is there because the
    // hooks take a non-const pointer.
    orvanta::library::DurationCacheStore(fn, stored, const_cast<qint64 *>(&id));
    EXPECT_TRUE(orvanta::library::DurationCacheLookup(fn, d, const_cast<qint64 *>(&id)));
    EXPECT_EQ(d, 7000);
    dmSQLite = nullptr;

    // Purging drops the cached parts but keeps the track row and its id.
    Db->CachePurge();
    EXPECT_EQ(Db->CacheGet(fn, -1, out), TCacheItem());
    EXPECT_NE(Db->GetTrackId(fn, false), -1);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// A track read's two round trips store exactly what the separate calls stored before them.
TEST_P(TrackParams, ReadRoundTripsStoreWhatSeparateCallsStore)
{
    const QDateTime base = QDateTime::currentDateTime().addSecs(-600);
    const QString oldWay = MakeFile(QStringLiteral("old way.mp3"));
    const QString newWay = MakeFile(QStringLiteral("new way.mp3"));
    SetFileTime(oldWay, base);
    SetFileTime(newWay, base);
    TPlaylistEntry t;
    t.Title = QStringLiteral("Same Title");
    t.Artist = QStringLiteral("Artist");
    t.Year = QStringLiteral("2001");
    t.ReplayGain_T = QStringLiteral("-6.5 dB"); // Album, Comment, Genre, ReplayGain_A stay null

    // The reference row is made the old way: first an id, then a tag store.
    const qint64 oldId = Db->GetTrackId(oldWay, true);
    Db->CacheSet(oldWay, oldId, t, crTag);

    qint64 newId = -1;
    TPlaylistEntry probe;
    // A lookup for a path with no row finds nothing and makes no row. Only the reference row is
    // counted.
    EXPECT_EQ(Db->CacheLookup(newWay, newId, probe), TCacheItem());
    EXPECT_EQ(newId, -1); // no row before the read
    EXPECT_EQ(RawScalar(QStringLiteral("SELECT count(*) FROM tracks2")).toInt(), 1);
    // The store creates the row and returns its id, so no separate id call is needed.
    newId = Db->CacheStore(newWay, newId, t, crTag);
    ASSERT_NE(newId, -1);
    EXPECT_EQ(Db->GetTrackId(newWay, false), newId);

    // Every `taginfo` column but the key must match between the two rows, both in being NULL and
    // in text.
    for (const QString &c : Columns(QStringLiteral("taginfo"))) {
        if (c == QLatin1String("track_id"))
            continue;
        SCOPED_TRACE(c.toStdString());
        const QVariant a = RawScalar(QStringLiteral("SELECT %1 FROM taginfo WHERE track_id=%2").arg(c).arg(oldId));
        const QVariant b = RawScalar(QStringLiteral("SELECT %1 FROM taginfo WHERE track_id=%2").arg(c).arg(newId));
        EXPECT_EQ(a.isNull(), b.isNull());
        EXPECT_EQ(a.toString(), b.toString());
    }
    // Only the non-MySQL backend has this search index. There the title is stored in lower case,
    // and the NULL album shows as `~` through `ifnull`.
    if (!MySql()) { // the search index holds the same words once brought up to date
        ASSERT_TRUE(Db->UpdateSearchIndex());
        EXPECT_EQ(RawColumn(QStringLiteral("SELECT title || '|' || artist || '|' || ifnull(album, '~') FROM search_tags "
                                           "WHERE rowid IN (%1, %2)")
                                .arg(oldId)
                                .arg(newId)),
                  QStringList(2, QStringLiteral("same title|artist|~")));
    }

    // The second read finds both in one trip; a stale entry is rewritten in place, the length kept.
    qint64 found = -1;
    TPlaylistEntry out;
    // The lookup returns both the cached tag part and the row's id.
    EXPECT_EQ(Db->CacheLookup(newWay, found, out), TCacheItem(crTag));
    EXPECT_EQ(found, newId);
    EXPECT_EQ(out.Title, t.Title);
    t.Duration = 3000;
    // After a length is stored, the time moves 60 seconds, beyond the tolerance, so the next
    // lookup misses.
    Db->CacheSet(newWay, newId, t, crLength);
    SetFileTime(newWay, base.addSecs(60));
    found = -1;
    EXPECT_EQ(Db->CacheLookup(newWay, found, out), TCacheItem());
    t.Title = QStringLiteral("Changed");
    // Storing with the id found rewrites the same row instead of adding one.
    EXPECT_EQ(Db->CacheStore(newWay, found, t, crTag), newId);
    EXPECT_EQ(Db->CacheLookup(newWay, found, out), TCacheItem(crTag));
    EXPECT_EQ(out.Title, QStringLiteral("Changed"));
    // Only the tag part is reported as cached, yet the length column still holds 3000 from before.
    EXPECT_EQ(RawScalar(QStringLiteral("SELECT length FROM taginfo WHERE track_id=%1").arg(newId)).toInt(), 3000);

    // A file whose tags could not be read still gets its row, and nothing cached.
    const QString unread = MakeFile(QStringLiteral("unread.mp3"));
    // An empty part set still returns a new id, but no `taginfo` row is written.
    const qint64 unreadId = Db->CacheStore(unread, -1, t, TCacheItem());
    ASSERT_NE(unreadId, -1);
    EXPECT_EQ(RawScalar(QStringLiteral("SELECT count(*) FROM taginfo WHERE track_id=%1").arg(unreadId)).toInt(), 0);

    // The statements kept for these trips go with the connection and come back with the next one.
    Db->Disconnect();
    qint64 none = -1;
    // Without a connection the lookup answers empty.
    EXPECT_EQ(Db->CacheLookup(newWay, none, out), TCacheItem());
    ConnectModule();
    found = -1;
    EXPECT_EQ(Db->CacheLookup(newWay, found, out), TCacheItem(crTag));
    EXPECT_EQ(found, newId);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// Many files in two round trips find and store what one file at a time does.
TEST_P(TrackParams, ManyFilesFindAndStoreWhatOneAtATimeDoes)
{
    const QDateTime base = QDateTime::currentDateTime().addSecs(-600);
    TPlaylistEntry t;
    t.Title = QStringLiteral("Many");
    t.Artist = QStringLiteral("Artist");
    t.Year = QStringLiteral("1999");
    // `single` goes through the one-file lookup and store and serves as the reference row. The
    // three files cover no row (`fresh`), a row with parameters (`known`) and a row with cached
    // tags (`cached`).
    const QString single = MakeFile(QStringLiteral("single.mp3"));
    const QStringList files = {MakeFile(QStringLiteral("fresh.mp3")), MakeFile(QStringLiteral("known.mp3")),
                               MakeFile(QStringLiteral("cached.mp3"))};
    SetFileTime(single, base);
    for (const QString &f : files)
        SetFileTime(f, base);
    qint64 singleId = -1;
    TPlaylistEntry probe;
    Db->CacheLookup(single, singleId, probe);
    singleId = Db->CacheStore(single, singleId, t, crTag);
    const qint64 knownId = Db->GetTrackId(files[1], true);
    ASSERT_TRUE(Db->SetTrackParams(knownId, SampleParams()));
    const qint64 cachedId = Db->GetTrackId(files[2], true);
    Db->CacheSet(files[2], cachedId, t, crTag);

    QList<TPlaylistEntry> entries(files.size());
    QList<TTrackReadItem> items;
    for (qsizetype k = 0; k < files.size(); ++k) {
        TTrackReadItem i;
        i.FN = files[k];
        i.Entry = &entries[k];
        i.FileTime = GetFileModifiedTime(files[k]);
        // Parameters are asked for only for the first two files, so `cached` reports `ParamsRead`
        // false.
        i.WithParams = k < 2;
        items << i;
    }
    ASSERT_TRUE(Db->CacheLookupMany(items));
    EXPECT_EQ(items[0].TrackId, -1); // no row before the read
    EXPECT_EQ(items[0].Cached, TCacheItem());
    // `ParamsRead` is true for a file with no row, even though there were no parameters to read.
    EXPECT_TRUE(items[0].ParamsRead);
    EXPECT_EQ(items[1].TrackId, knownId);
    EXPECT_EQ(entries[1].CueIn, SampleParams().CueIn);
    EXPECT_EQ(entries[1].TagsList, SampleParams().TagsList);
    EXPECT_EQ(items[1].Cached, TCacheItem());
    EXPECT_EQ(items[2].TrackId, cachedId);
    EXPECT_FALSE(items[2].ParamsRead);
    EXPECT_EQ(items[2].Cached, TCacheItem(crTag));
    EXPECT_EQ(entries[2].Title, t.Title);
    // The batch lookup made no row for `fresh`: the count is `single`, `known` and `cached`.
    EXPECT_EQ(RawScalar(QStringLiteral("SELECT count(*) FROM tracks2")).toInt(), 3);

    for (int k : {0, 1}) { // as read from the files
        entries[k].Title = t.Title;
        entries[k].Artist = t.Artist;
        entries[k].Year = t.Year;
        items[k].Store = crTag;
    }
    // Only the items whose `Store` was set are written. The third keeps its default and its cache
    // stays as it was.
    Db->CacheStoreMany(items);
    ASSERT_NE(items[0].TrackId, -1);
    EXPECT_EQ(Db->GetTrackId(files[0], false), items[0].TrackId);
    EXPECT_EQ(items[1].TrackId, knownId);
    EXPECT_EQ(items[2].TrackId, cachedId);
    // Both newly stored rows must match the reference row in every column.
    for (const QString &c : Columns(QStringLiteral("taginfo"))) {
        if (c == QLatin1String("track_id"))
            continue;
        SCOPED_TRACE(c.toStdString());
        const QVariant a = RawScalar(QStringLiteral("SELECT %1 FROM taginfo WHERE track_id=%2").arg(c).arg(singleId));
        for (const qint64 id : {items[0].TrackId, knownId}) {
            const QVariant b = RawScalar(QStringLiteral("SELECT %1 FROM taginfo WHERE track_id=%2").arg(c).arg(id));
            EXPECT_EQ(a.isNull(), b.isNull());
            EXPECT_EQ(a.toString(), b.toString());
        }
    }
    bool valid = false;
    TPlaylistEntry back;
    // Storing tags for `known` leaves its parameters in place.
    ASSERT_TRUE(Db->GetTrackParams(knownId, back, valid));
    EXPECT_TRUE(valid);
    EXPECT_EQ(back.CueIn, SampleParams().CueIn);

    Db->Disconnect();
    // Without a connection the batch lookup reports failure.
    EXPECT_FALSE(Db->CacheLookupMany(items));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// Instantiates the parameterized tests above; inside a test, `MySql()` tells which backend it runs
// on.
ORV_BACKENDS(TrackParams);
