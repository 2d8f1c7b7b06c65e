#include "db_fixture.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <iostream>
#include <set>

namespace {

constexpr int TrackCount = 100000;

QString artistOf(int i) { return QStringLiteral("Artist %1").arg(i % 1000); }
QString titleOf(int i) { return QStringLiteral("Title %1").arg(i); }
qint64 lengthOf(int i) { return 120000 + (i % 300) * 1000; }
QString fnOf(int i) { return QStringLiteral("/lib/%1/track%2.mp3").arg(i % 1000, 3, 10, QLatin1Char('0')).arg(i, 6, 10, QLatin1Char('0')); }
int indexOf(const QString &AFn) { return AFn.mid(AFn.lastIndexOf(QLatin1String("track")) + 5, 6).toInt(); }

} // namespace

class EndToEnd : public DbTest
{
protected:
    // All rows in one transaction, many rows per statement.
    void Generate(int ALib)
    {
        QSqlDatabase raw = QSqlDatabase::database(RawName, false);
        ASSERT_TRUE(raw.transaction());
        QSqlQuery q(raw);
        const int batch = 500;
        for (int start = 0; start < TrackCount; start += batch) {
            QStringList tracks, tags, lib;
            for (int i = start; i < start + batch; ++i) {
                const int id = i + 1;
                // Every fifth track has cue points, so len2 comes from them.
                const int cueIn = i % 5 == 0 ? 1000 : -1;
                const int cueOut = i % 5 == 0 ? 31000 : -1;
                tracks << QStringLiteral("(%1,'%2',1,%3,%4,'tag%5\tall')").arg(id).arg(fnOf(i)).arg(cueIn).arg(cueOut).arg(i % 50);
                tags << QStringLiteral("(%1,'%2','%3',%4)").arg(id).arg(titleOf(i), artistOf(i)).arg(lengthOf(i));
                lib << QStringLiteral("(%1,'%2')").arg(id).arg(fnOf(i));
            }
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO tracks2 (track_id, fn, valid, cuein, cueout, tagslist) VALUES ") + tracks.join(QLatin1Char(','))))
                << q.lastError().text().toStdString();
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO taginfo (track_id, title, artist, length) VALUES ") + tags.join(QLatin1Char(','))));
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO library_%1 (track_id, fn) VALUES ").arg(ALib) + lib.join(QLatin1Char(','))));
        }
        ASSERT_TRUE(raw.commit());
    }

    static qint64 len2Of(int i) { return i % 5 == 0 ? 30000 : lengthOf(i); }
};

TEST_P(EndToEnd, HundredThousandTracksSearched)
{
    ConnectModule();
    ASSERT_TRUE(Db->PingResult()) << Errors.join('\n').toStdString();
    int lib = -1;
    ASSERT_TRUE(Db->LibraryCreate(QStringLiteral("Big"), lib));
    Generate(lib);
    if (HasFatalFailure())
        return;

    const QString order = MySql() ? QStringLiteral(" ORDER BY title ASC") : QStringLiteral(" ORDER BY title  COLLATE MyNoCase ASC");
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
        for (int i = 0; i < TrackCount; ++i)
            expected += c.matches(i) ? 1 : 0;
        QElapsedTimer t;
        t.start();
        QList<TLibraryTrack> rows;
        qint64 total = -1;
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
        EXPECT_EQ(total, sum);
        if (!MySql() && std::string(c.name) == "artist") {
            EXPECT_EQ(indexOf(rows.first().FN), 7); // Title 7 before Title 70
        }
    }
}

ORV_BACKENDS(EndToEnd);
