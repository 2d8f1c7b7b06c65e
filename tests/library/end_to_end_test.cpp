/*
 * Fills one library with 100000 generated tracks inside the database server, then times four
 * searches over it on each backend. Generate derives every column of the tracks2, taginfo and
 * library_N rows from one index i, and track_id is i + 1. The test works out the expected matches
 * from the same formulas (lengthOf, len2Of and the per-case predicates). It then checks the row
 * count, ids, order and returned total against them. indexOf reads i back out of a returned
 * filename, and that ties each row to its formula.
 */
#include "db_fixture.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <iostream>
#include <set>

namespace {

// The generated SQL counts i from 0 to TrackCount - 1, so the highest track_id is TrackCount.
constexpr int TrackCount = 100000;

// Mirrors the taginfo length expression in Generate. For example, i = 301 gives 120000 + 1 * 1000
// = 121000 ms, so lengths cycle through 300 values from 120000 to 419000 ms.
qint64 lengthOf(int i) { return 120000 + (i % 300) * 1000; }
// Reads the six characters after the last "track" in a filename. "/lib/242/track004242.mp3" yields
// 4242, which relies on the six-digit zero padding Generate writes.
int indexOf(const QString &AFn) { return AFn.mid(AFn.lastIndexOf(QLatin1String("track")) + 5, 6).toInt(); }

} // namespace

class EndToEnd : public DbTest
{
protected:
    // All rows in one transaction, made by the server itself from a sequence of numbers.
    void Generate(int ALib)
    {
        // false: the fixture's RawName connection is taken as it is, not opened here.
        QSqlDatabase raw = QSqlDatabase::database(RawName, false);
        // The three inserts are committed together at the end.
        ASSERT_TRUE(raw.transaction());
        QSqlQuery q(raw);
        // Every fifth track has cue points, so its len2 comes from them.
        const QString numbers = MySql() ? QStringLiteral("SELECT seq AS i FROM seq_0_to_%1").arg(TrackCount - 1)
                                        : QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM c WHERE i < %1) "
                                                         "SELECT i FROM c").arg(TrackCount - 1);
        // The folder comes from i % 1000 and the name is padded to six digits. i = 4242 gives
        // "/lib/242/track004242.mp3", which is what indexOf parses.
        const QString fn = MySql() ? QStringLiteral("CONCAT('/lib/', LPAD(i % 1000, 3, '0'), '/track', LPAD(i, 6, '0'), '.mp3')")
                                   : QStringLiteral("printf('/lib/%03d/track%06d.mp3', i % 1000, i)");
        // Each tagslist holds "tagK" with K = i % 50, then a tab and "all".
        const QString tags = MySql() ? QStringLiteral("CONCAT('tag', i % 50, CHAR(9 USING utf8mb4), 'all')")
                                     : QStringLiteral("'tag' || (i % 50) || char(9) || 'all'");
        const QString title = MySql() ? QStringLiteral("CONCAT('Title ', i)") : QStringLiteral("'Title ' || i");
        const QString artist = MySql() ? QStringLiteral("CONCAT('Artist ', i % 1000)") : QStringLiteral("'Artist ' || (i % 1000)");
        // Each statement inserts TrackCount rows into one table from the same number source. Cue
        // points 1000 and 31000 are set only where i % 5 = 0; the rest get -1.
        const QString statements[] = {
            QStringLiteral("INSERT INTO tracks2 (track_id, fn, valid, cuein, cueout, tagslist) SELECT i + 1, %1, 1, "
                           "CASE WHEN i % 5 = 0 THEN 1000 ELSE -1 END, CASE WHEN i % 5 = 0 THEN 31000 ELSE -1 END, %2 "
                           "FROM (%3) n").arg(fn, tags, numbers),
            QStringLiteral("INSERT INTO taginfo (track_id, title, artist, length) SELECT i + 1, %1, %2, 120000 + (i % 300) * 1000 "
                           "FROM (%3) n").arg(title, artist, numbers),
            QStringLiteral("INSERT INTO library_%1 (track_id, fn) SELECT i + 1, %2 FROM (%3) n").arg(QString::number(ALib), fn, numbers),
        };
        // An ASSERT inside this void method returns only from Generate, so the test checks
        // HasFatalFailure after calling it.
        for (const QString &sql : statements)
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        ASSERT_TRUE(raw.commit());
    }

    // Tracks with cue points last 31000 - 1000 = 30000 ms; others keep their full length. So i =
    // 10 gives 30000 and i = 11 gives 131000.
    static qint64 len2Of(int i) { return i % 5 == 0 ? 30000 : lengthOf(i); }
};

TEST_P(EndToEnd, HundredThousandTracksSearched)
{
    ConnectModule();
    ASSERT_TRUE(Db->PingResult()) << Errors.join('\n').toStdString();
    int lib = -1;
    ASSERT_TRUE(Db->LibraryCreate(QStringLiteral("Big"), lib));
    QElapsedTimer gen;
    gen.start();
    Generate(lib);
    if (HasFatalFailure())
        return;
    std::cout << "generated " << TrackCount << " tracks in " << gen.elapsed() << " ms\n";

    // SQLite orders titles with the MyNoCase collation; MariaDB uses the column's own collation.
    const QString order = MySql() ? QStringLiteral(" ORDER BY title ASC") : QStringLiteral(" ORDER BY title  COLLATE MyNoCase ASC");
    // Each case has a setter for one search field and a predicate saying from i alone whether
    // track i should match.
    const struct {
        const char *name;
        std::function<void(TLibraryBuildQueryParams &)> set;
        std::function<bool(int)> matches;
    } cases[] = {
        {"artist", [](auto &p) { p.Artist = QStringLiteral("ARTIST 7"); },
         [](int i) { const int a = i % 1000; return a == 7 || (a >= 70 && a <= 79) || (a >= 700 && a <= 799); }},
        {"title", [](auto &p) { p.Title = QStringLiteral("title 4242"); },
         [](int i) { return i == 4242 || (i >= 42420 && i <= 42429); }},
        {"tag", [](auto &p) { p.TagsString = QStringLiteral("tag7"); }, [](int i) { return i % 50 == 7; }},
        {"duration", [](auto &p) { p.Duration = QStringLiteral("2:05"); },
         [](int i) { return lengthOf(i) >= 125000 && lengthOf(i) <= 126000; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TLibraryBuildQueryParams p;
        p.LibraryId = lib;
        c.set(p);
        int expected = 0;
        // Counting by brute force over every index gives an expected count that does not depend on
        // the database.
        for (int i = 0; i < TrackCount; ++i)
            expected += c.matches(i) ? 1 : 0;
        QElapsedTimer t;
        t.start();
        QList<TLibraryTrack> rows;
        qint64 total = -1;
        // LIMIT 1000 caps the rows, so the count is compared with min(expected, 1000).
        // LibrarySelect fills total separately.
        ASSERT_TRUE(Db->LibrarySelect(Db->LibraryBuildQuery(p) + order + QStringLiteral(" LIMIT 1000"), rows, p, total))
            << Errors.join('\n').toStdString();
        std::cout << c.name << ": " << rows.size() << " rows in " << t.elapsed() << " ms\n";
        ASSERT_EQ(rows.size(), std::min(expected, 1000));
        qint64 sum = 0;
        std::set<qint64> ids;
        for (const TLibraryTrack &r : rows) {
            const int i = indexOf(r.FN);
            EXPECT_TRUE(c.matches(i)) << r.FN.toStdString();
            EXPECT_EQ(r.TrackId, i + 1);
            sum += len2Of(i);
            ids.insert(r.TrackId);
        }
        EXPECT_EQ(ids.size(), static_cast<size_t>(rows.size()));
        // total must equal the summed len2 of exactly the rows returned.
        EXPECT_EQ(total, sum);
        // Artist matches include i = 1007, whose "Title 1007" precedes "Title 7" character by
        // character. The check still expects index 7 first, so it depends on how MyNoCase orders
        // digits.
        if (!MySql() && std::string(c.name) == "artist") {
            EXPECT_EQ(indexOf(rows.first().FN), 7); // Title 7 before Title 70
        }
    }
}

ORV_BACKENDS(EndToEnd);
