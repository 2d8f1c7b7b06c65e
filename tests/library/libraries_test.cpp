/*
 * Tests the library operations of the track database on each backend. These cover creating,
 * renaming, listing and deleting libraries, each backed by a library_N table, and adding, paging
 * and removing tracks. They also cover durations summed from cached lengths, temporary tables tied
 * to one connection, the change hook, and the last-modified stamp read from a file. Failures are
 * collected in Errors, and many checks count its entries to show which calls reported an error.
 * Tests that change TdmSQLite::LibrarySelectPageRows hold a TPageRowsScope while they do.
 */
#include "db_fixture.h"
#include "page_rows_scope.h"

#include "library/db/library_rows.h"
#include "wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <tuple>

class Libraries : public ConnectedDbTest
{
protected:
    // A table counts as existing when Columns reports any column for it.
    bool LibraryTableExists(int AId)
    {
        return !Columns(QStringLiteral("library_%1").arg(AId)).isEmpty();
    }
};

TEST_P(Libraries, CreateRenameDeleteAndList)
{
    int a = -1, b = -1, dup = 7;
    ASSERT_TRUE(Db->LibraryCreate(QStringLiteral("Rock"), a));
    ASSERT_TRUE(Db->LibraryCreate(QStringLiteral("Jazz"), b));
    EXPECT_TRUE(LibraryTableExists(a));
    EXPECT_EQ(RawScalar(QStringLiteral("SELECT count(*) FROM library_%1").arg(a)).toInt(), 0);
    EXPECT_EQ(Columns(QStringLiteral("library_%1").arg(a)), (QStringList{"id", "track_id", "fn"}));

    EXPECT_FALSE(Db->LibraryCreate(QStringLiteral("Rock"), dup));
    EXPECT_EQ(dup, -1);
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_FALSE(Db->LibraryCreate(QString(), dup));
    EXPECT_EQ(Errors.size(), 1);

    QList<TLibraryListItem> list;
    Db->LibraryGetList(list);
    ASSERT_EQ(list.size(), 2);
    // "Jazz" was created second yet comes first, so the list is not in creation order.
    EXPECT_EQ(list[0].Name, QStringLiteral("Jazz"));
    EXPECT_EQ(list[1].Id, a);
    // Name lookup ignores case: "rOCK" finds "Rock".
    EXPECT_EQ(Db->LibraryGetIdByName(QStringLiteral("rOCK")), a);
    EXPECT_EQ(Db->LibraryGetIdByName(QStringLiteral("Pop")), -1);

    EXPECT_TRUE(Db->LibraryRename(a, QStringLiteral("Classic Rock")));
    // An empty name is refused, while an unknown id still returns true.
    EXPECT_FALSE(Db->LibraryRename(a, QString()));
    EXPECT_TRUE(Db->LibraryRename(9999, QStringLiteral("Nobody")));
    EXPECT_EQ(Db->LibraryGetIdByName(QStringLiteral("classic rock")), a);

    EXPECT_TRUE(Db->LibraryDelete(b));
    EXPECT_FALSE(LibraryTableExists(b));
    EXPECT_FALSE(Db->LibraryDelete(b)); // its table is gone
    Db->LibraryGetList(list);
    EXPECT_EQ(list.size(), 1);
}

TEST_P(Libraries, TracksArriveInPagesInTheLibrarysOrder)
{
    int lib = -1;
    ASSERT_TRUE(Db->LibraryCreate(QStringLiteral("Paged"), lib));
    QStringList files;
    // GetTrackId with true gives each new filename a track id, and the tracks are added in file
    // order.
    for (int i = 0; i < 7; ++i) {
        files << QStringLiteral("/m/p%1.mp3").arg(i);
        ASSERT_TRUE(Db->LibraryAddTrack(lib, Db->GetTrackId(files.last(), true), files.last()));
    }
    const TPageRowsScope scope;
    // Page sizes below, not dividing, equal to and above the 7 tracks must all give the same
    // order.
    for (const int rows : {1, 3, 7, 100}) {
        TdmSQLite::LibrarySelectPageRows = rows;
        QStringList seen;
        ASSERT_TRUE(Db->LibrarySelect(lib, [&](const TPlaylistEntry &x) { seen << x.Filename; }));
        EXPECT_EQ(seen, files) << rows;
    }
    // The callback runs between pages: a track of a later page removed meanwhile is not seen, none twice.
    TdmSQLite::LibrarySelectPageRows = 3;
    QStringList seen;
    ASSERT_TRUE(Db->LibrarySelect(lib, [&](const TPlaylistEntry &x) {
        seen << x.Filename;
        if (seen.size() == 1) {
            EXPECT_TRUE(Db->LibraryDeleteTrack(lib, Db->GetTrackId(files[5], false)));
        }
    }));
    files.removeAt(5);
    EXPECT_EQ(seen, files);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// The rows the library reply reads (SQLite's own interface on SQLite, Qt SQL on MariaDB) hold exactly what the
// entries read through Qt SQL hold, whatever is stored, across page ends.
TEST_P(Libraries, RowsMatchTheEntries)
{
    int lib = -1;
    ASSERT_TRUE(Db->LibraryCreate(QStringLiteral("Rows"), lib));
    // Raw inserts bypass the API, so any stored value can be set, including ones the API would
    // never write.
    const QString tracks = QStringLiteral("INSERT INTO tracks2 (track_id, fn, bpm, rating, gender, language, lastplayed, "
                                          "playcount, cuein, cueout, identifier, startdate, enddate, dateadded, tagslist) VALUES ");
    const QString tags = QStringLiteral("INSERT INTO taginfo (track_id, title, artist, album, year, comment, genre, length) VALUES ");
    const QString entries = QStringLiteral("INSERT INTO library_%1 (id, track_id, fn) VALUES ").arg(lib);
    // Row 1 has full values with markup characters and non-ASCII text. Entry 2 has no tracks2 or
    // taginfo row, 3 has only a tracks2 row, and 4 has only tags and a NULL filename.
    QStringList rows = {
        tracks + QStringLiteral("(1, '/m/a & b.mp3', '120', 5, 2, 'de', '2026-01-02', 7, 100, 900, 'Music', 'x', 'y', 'z', 't')"),
        tags + QStringLiteral("(1, 'T <1> \"q\"', 'R\u00f3s \U0001F600', '', '1999', 'c', 'g', 183456)"),
        entries + QStringLiteral("(1, 1, '/m/a & b.mp3')"),
        entries + QStringLiteral("(2, 2, '/m/ghost.mp3')"),
        QStringLiteral("INSERT INTO tracks2 (track_id, fn) VALUES (3, '/m/bare.mp3')"),
        entries + QStringLiteral("(3, 3, '/m/bare.mp3')"),
        tags + QStringLiteral("(4, 'only tags', NULL, NULL, NULL, NULL, NULL, NULL)"),
        entries + QStringLiteral("(4, 4, NULL)"),
    };
    // SQLite only: rows 5 and 6 store blobs, byte strings cast to text, and values whose type
    // differs from the column's. SQLite's dynamic typing accepts these.
    if (!MySql())
        rows << tracks + QStringLiteral("(5, CAST(X'8078' AS TEXT), X'313230', 9999999999, -5, CAST(X'EDB080' AS TEXT), 1.5, "
                                        "'x12', 2.5, '77', CAST(X'F09F98' AS TEXT), CAST(X'EFBFBE' AS TEXT), X'FF00', "
                                        "'a' || char(0) || 'b', CAST(X'F4908080' AS TEXT))")
             << tags + QStringLiteral("(5, CAST(X'41C3' AS TEXT), CAST(X'C0AF' AS TEXT), X'', NULL, NULL, NULL, 1234.7)")
             << entries + QStringLiteral("(5, 5, CAST(X'8078' AS TEXT))")
             << tracks + QStringLiteral("(6, '/m/6', NULL, 3.7e10, '12abc', X'3132', NULL, X'3132', 'abc', -2.5, NULL, NULL, "
                                        "NULL, NULL, NULL)")
             << tags + QStringLiteral("(6, NULL, NULL, NULL, NULL, NULL, NULL, '99abc')")
             << entries + QStringLiteral("(6, 6, '/m/6')");
    for (const QString &sql : rows)
        Raw(sql);
    const TPageRowsScope scope;
    // Four rows a page, so SQLite's 6 rows end pages after rows 4 and 6.
    TdmSQLite::LibrarySelectPageRows = 4;
    QList<TPlaylistEntry> seen;
    ASSERT_TRUE(Db->LibrarySelect(lib, [&](const TPlaylistEntry &x) { seen << x; }));
    ASSERT_EQ(seen.size(), MySql() ? 4 : 6);
    // Each row as the entry would give it; the pages end where the entries' pages end.
    qsizetype i = 0, pageEnds = 0;
    // x aliases expected.Row, so each SetEntry call changes what x shows.
    TLibraryRowHolder expected;
    const TLibraryRow &x = expected.Row;
    ASSERT_TRUE(Db->LibrarySelectRows(
        lib,
        [&](const TLibraryRow &r) {
            ASSERT_LT(i, seen.size());
            // Rows and entries are paired by position, so both reads must come in the same order.
            expected.SetEntry(seen[i++]);
            for (int t = 0; t < TLibraryRow::TextCount; ++t)
                EXPECT_EQ(r.Text[std::size_t(t)], x.Text[std::size_t(t)]) << "row " << i << " text " << t;
            EXPECT_EQ(std::tuple(r.TrackId, r.Duration, r.Rating, r.Gender, r.PlayCount, r.CueIn, r.CueOut),
                      std::tuple(x.TrackId, x.Duration, x.Rating, x.Gender, x.PlayCount, x.CueIn, x.CueOut))
                << "row " << i;
        },
        [&] {
            // On SQLite the page-end calls see i = 4, then min(6, 8) = 6.
            EXPECT_EQ(i, std::min<qsizetype>(seen.size(), 4 * ++pageEnds));
        }));
    EXPECT_EQ(i, seen.size());
    EXPECT_EQ(pageEnds, 2);
    // A few of the values spelt out, so that both reads cannot be wrong alike.
    expected.SetEntry(seen[0]);
    // The UTF-8 bytes of the artist inserted for row 1.
    EXPECT_EQ(x.Text[TLibraryRow::Artist], "R\xC3\xB3s \xF0\x9F\x98\x80");
    EXPECT_EQ(x.Text[TLibraryRow::Filename], "/m/a & b.mp3");
    // 183456 is taginfo's length; CueIn 100 and PlayCount 7 come from tracks2.
    EXPECT_EQ(std::tuple(x.Duration, x.CueIn, x.PlayCount), std::tuple(183456, 100, 7));
    expected.SetEntry(seen[1]);
    // Entry 2 has no tracks2 row, so the track id and cue read as -1 and the title is empty.
    EXPECT_EQ(std::tuple(x.TrackId, x.CueIn, x.Text[TLibraryRow::Title]), std::tuple(-1, -1, std::string_view()));
    EXPECT_FALSE(Db->LibrarySelectRows(4242, {}, {})); // no such library
    EXPECT_EQ(Errors.size(), 1);
}

TEST_P(Libraries, TracksOfALibrary)
{
    int lib = -1;
    ASSERT_TRUE(Db->LibraryCreate(QStringLiteral("Mix"), lib));
    const qint64 t1 = Db->GetTrackId(QStringLiteral("/m/One.mp3"), true);
    const qint64 t2 = Db->GetTrackId(QStringLiteral("/m/two.mp3"), true);
    const qint64 t3 = Db->GetTrackId(QStringLiteral("/m/three.mp3"), true);
    ASSERT_TRUE(Db->LibraryAddTrack(lib, t1, QStringLiteral("/m/One.mp3")));
    ASSERT_TRUE(Db->LibraryAddTrack(lib, t1, QStringLiteral("/m/changed.mp3"))); // first fn stays
    ASSERT_TRUE(Db->LibraryAddTrack(lib, t2, QStringLiteral("/m/two.mp3")));
    ASSERT_TRUE(Db->LibraryAddTrack(lib, t3, QStringLiteral("/m/three.mp3")));
    QList<TLibraryTrack> rows;
    ASSERT_TRUE(Db->LibrarySelect(lib, rows));
    // Three rows, not four: the second add of t1 made no new row.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].TrackId, t1);
    EXPECT_EQ(rows[0].FN, QStringLiteral("/m/One.mp3"));

    EXPECT_EQ(Db->LibraryGetDuration(lib), 0); // nothing cached
    // An invalid library id gives -1, while an empty cache gives 0.
    EXPECT_EQ(Db->LibraryGetDuration(-1), -1);
    TPlaylistEntry e;
    e.Duration = 1000;
    Db->CacheSet(QString(), t1, e, crLength);
    e.Duration = 2500;
    Db->CacheSet(QString(), t2, e, crLength);
    // Cached lengths 1000 + 2500 = 3500; t3 has none and adds nothing.
    EXPECT_EQ(Db->LibraryGetDuration(lib), 3500);

    TPlaylistEntry p;
    p.CueIn = 100;
    p.CueOut = 900;
    p.PlayCount = 5;
    // Cue points and play count come from SetTrackParams and the title from the crTag cache
    // record, and both show up in one entry.
    ASSERT_TRUE(Db->SetTrackParams(t2, p));
    e.Title = QStringLiteral("Two");
    e.Artist = QStringLiteral("Band");
    Db->CacheSet(QString(), t2, e, crTag);
    QList<TPlaylistEntry> seen;
    ASSERT_TRUE(Db->LibrarySelect(lib, [&](const TPlaylistEntry &x) { seen << x; }));
    ASSERT_EQ(seen.size(), 3);
    const auto two = std::find_if(seen.begin(), seen.end(), [&](const TPlaylistEntry &x) { return x.TrackId == t2; });
    ASSERT_NE(two, seen.end());
    EXPECT_EQ(two->Filename, QStringLiteral("/m/two.mp3"));
    EXPECT_EQ(two->Title, QStringLiteral("Two"));
    EXPECT_EQ(two->Artist, QStringLiteral("Band"));
    EXPECT_EQ(two->Duration, 2500);
    EXPECT_EQ(two->CueIn, 100);
    EXPECT_EQ(two->CueOut, 900);
    EXPECT_EQ(two->PlayCount, 5);

    // An empty id list deletes nothing and still succeeds.
    EXPECT_TRUE(Db->LibraryDeleteTracks(lib, {}));
    EXPECT_TRUE(Db->LibraryDeleteTrack(lib, t3));
    ASSERT_TRUE(Db->LibrarySelect(lib, rows));
    EXPECT_EQ(rows.size(), 2);
    EXPECT_TRUE(Db->LibraryDeleteTracks(lib, {t1, t2}));
    ASSERT_TRUE(Db->LibrarySelect(lib, rows));
    EXPECT_TRUE(rows.isEmpty());
    ASSERT_TRUE(Db->LibraryAddTrack(lib, t3, QStringLiteral("/m/three.mp3")));
    EXPECT_TRUE(Db->LibraryClear(lib));
    ASSERT_TRUE(Db->LibrarySelect(lib, rows));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();

    EXPECT_FALSE(Db->LibrarySelect(4242, rows)); // no such library
    EXPECT_EQ(Errors.size(), 1);
}

TEST_P(Libraries, TemporaryTablesBelongToOneConnection)
{
    ASSERT_TRUE(Db->LibraryCreateTempTable(QStringLiteral("folder_tmp")));
    // The duplicate id 1 adds no third row: two come back, the first with "/f/a.mp3".
    ASSERT_TRUE(Db->LibraryTempTableInsert(QStringLiteral("folder_tmp"),
                                           {{1, QStringLiteral("/f/a.mp3")}, {2, QStringLiteral("/f/b.mp3")}, {1, QStringLiteral("/f/dup.mp3")}}));
    TLibraryBuildQueryParams p;
    // With LibraryId -1 and a TempTableName, the built query reads from the temporary table.
    p.LibraryId = -1;
    p.TempTableName = QStringLiteral("folder_tmp");
    QList<TLibraryTrack> rows;
    qint64 total = -1;
    ASSERT_TRUE(Db->LibrarySelect(Db->LibraryBuildQuery(p), rows, p, total));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].FN, QStringLiteral("/f/a.mp3"));
    // Created again: empty.
    ASSERT_TRUE(Db->LibraryCreateTempTable(QStringLiteral("folder_tmp")));
    ASSERT_TRUE(Db->LibrarySelect(Db->LibraryBuildQuery(p), rows, p, total));
    EXPECT_TRUE(rows.isEmpty());
    // Names that are not plain never reach the SQL text.
    EXPECT_FALSE(Db->LibraryCreateTempTable(QStringLiteral("x; DROP TABLE tracks2")));
    EXPECT_FALSE(Db->LibraryTempTableInsert(QStringLiteral("a b"), {{1, QStringLiteral("x")}}));
    // tracks2 still has its columns, so the refused name was not executed.
    EXPECT_FALSE(Columns(QStringLiteral("tracks2")).isEmpty());

    // A new connection has none.
    const int before = Db->ConnectId();
    Db->Disconnect();
    // After Disconnect the call fails.
    EXPECT_FALSE(Db->LibraryCreateTempTable(QStringLiteral("gone"))); // closed: skipped
    ConnectModule();
    EXPECT_EQ(Db->ConnectId(), before + 1);
    const qsizetype errors = Errors.size();
    // The temporary table belonged to the old connection, so the select fails and adds exactly one
    // error.
    EXPECT_FALSE(Db->LibrarySelect(Db->LibraryBuildQuery(p), rows, p, total));
    EXPECT_EQ(Errors.size(), errors + 1);
}

TEST_P(Libraries, ChangesAreAnnouncedOncePerBurst)
{
    int calls = 0;
    Db->SetLibraryChangedHook([&] { ++calls; });
    int id = -1;
    ASSERT_TRUE(Db->LibraryCreate(QStringLiteral("A"), id));
    Db->LibraryAddTrack(id, 1, QStringLiteral("/a"));
    Db->LibraryAddTrack(id, 2, QStringLiteral("/b"));
    Db->LibraryDeleteTrack(id, 2);
    // Three changes in quick succession give one hook call; a later change gives the second.
    orvanta::test::settleFor(600);
    EXPECT_EQ(calls, 1);
    Db->LibraryClear(id);
    orvanta::test::settleFor(400);
    EXPECT_EQ(calls, 2);
}

TEST_P(Libraries, LastModifiedStamp)
{
    // With no stamp file the value is 0.
    EXPECT_EQ(Db->LibraryGetLastModified(), 0);
    EXPECT_TRUE(QDir(Dir + QStringLiteral("/Temp")).exists());
    QFile f(Dir + QStringLiteral("/Temp/library.tmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An INI-style file with CRLF line ends; its [Modified] Value is returned as the stamp.
    f.write("[Modified]\r\nValue=1234567890123\r\n");
    f.close();
    EXPECT_EQ(Db->LibraryGetLastModified(), 1234567890123);
}

ORV_BACKENDS(Libraries);
