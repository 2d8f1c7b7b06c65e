/*
 * Checks the SQL text of library searches and what those searches find. A test without a database
 * compares BuildLibraryQuery's output per filter and backend with Head plus one expected
 * condition. The Search fixture fills two libraries through the module's own calls; Find then
 * builds a query with LibraryBuildQuery, runs it through LibrarySelect and returns the matched
 * file names and the summed playable length. A final test checks the MyNoCase comparison and
 * LowerText on their own.
 */
#include "db_fixture.h"

#include "library/db/library_query.h"
#include "library/db/sqlite_functions.h"

#include <QLocale>

namespace {

// %1 is a library table or a UNION subquery. len2 picks the playable length: the cached length
// when there are no cue points, the length minus cue-in when only cue-in is set, cue-out when only
// cue-out is set, and cue-out minus cue-in when both are set (1000 and 61000 give 60000).
const QString Head = QStringLiteral(
    "SELECT L.track_id, L.fn, CASE T.CueOut WHEN -1 THEN   CASE T.CueIn WHEN -1     THEN I.length     ELSE I.length - "
    "T.CueIn   END   ELSE   CASE T.CueIn WHEN -1     THEN T.CueOut     ELSE T.CueOut - T.CueIn   END END len2 FROM %1 "
    "L LEFT JOIN tracks2 T ON T.track_id = L.track_id LEFT JOIN taginfo I ON I.track_id = L.track_id WHERE TRUE ");

// On MySQL the column is matched as it is, and the file name gets the utf8mb4_unicode_ci
// collation. On SQLite the column is lowercased with LCASE. The name "T`.`fn" becomes `T`.`fn`
// once it is wrapped in backticks.
QString like(bool AMySql, const QString &ACol, const QString &AParam)
{
    if (AMySql)
        return ACol == QLatin1String("T`.`fn")
                   ? QStringLiteral("`T`.`fn` COLLATE utf8mb4_unicode_ci LIKE CONCAT('%', :") + AParam + QStringLiteral(", '%')")
                   : QStringLiteral("`") + ACol + QStringLiteral("` LIKE CONCAT('%', :") + AParam + QStringLiteral(", '%')");
    return QStringLiteral("LCASE(`") + ACol + QStringLiteral("`) LIKE '%' || :") + AParam + QStringLiteral(" || '%'");
}

} // namespace

TEST(SearchQueryText, EachFilterOnEachBackEnd)
{
    for (const bool mysql : {false, true}) {
        SCOPED_TRACE(mysql ? "MySQL" : "SQLite");
        const QString fn = QStringLiteral("T`.`fn");
        // Artist and title searches also try the file name, but only for rows whose artist and
        // title are both empty. A BPM that is not a number becomes -2. Durations are whole seconds
        // widened by one second: "3:25" is 205 s, giving 205000 to 206000, and "abc" counts as 0.
        const struct { const char *field; const char *value; QString cond; } cases[] = {
            {"", "", QString()},
            {"Artist", "beatles", QStringLiteral("( ") + like(mysql, "artist", "artist") + QStringLiteral(" OR ((`artist` = '') AND (`title` = '') AND (") + like(mysql, fn, "artist") + QStringLiteral(")) )")},
            {"Title", "help", QStringLiteral("( ") + like(mysql, "title", "title") + QStringLiteral(" OR ((`artist` = '') AND (`title` = '') AND (") + like(mysql, fn, "title") + QStringLiteral(")) )")},
            {"ArtistTitle", "x", QStringLiteral("( ") + like(mysql, "title", "artisttitle") + QStringLiteral(" OR ") + like(mysql, "artist", "artisttitle") + QStringLiteral(" OR ((`artist` = '') AND (`title` = '') AND (") + like(mysql, fn, "artisttitle") + QStringLiteral(")) )")},
            {"Album", "a", like(mysql, "album", "album")},
            {"Year", "19", like(mysql, "year", "year")},
            {"Genre", "g", like(mysql, "genre", "genre")},
            {"Comment", "c", like(mysql, "comment", "comment")},
            {"BPM", "128", QStringLiteral("`bpm` = 128")},
            {"BPM", "fast", QStringLiteral("`bpm` = -2")},
            {"Filename", "mp3", like(mysql, fn, "fn")},
            {"Duration", "3:25", QStringLiteral("`length` BETWEEN 205000 AND 206000")},
            {"Duration", "abc", QStringLiteral("`length` BETWEEN 0 AND 1000")},
            {"Intro", "12", QStringLiteral("`intro` BETWEEN 12000 AND 13000")},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.field);
            TLibraryBuildQueryParams p;
            p.LibraryId = 5;
            const QString v = QLatin1String(c.value);
            const QString f = QLatin1String(c.field);
            if (f == QLatin1String("Artist")) p.Artist = v;
            if (f == QLatin1String("Title")) p.Title = v;
            if (f == QLatin1String("ArtistTitle")) p.ArtistTitle = v;
            if (f == QLatin1String("Album")) p.Album = v;
            if (f == QLatin1String("Year")) p.Year = v;
            if (f == QLatin1String("Genre")) p.Genre = v;
            if (f == QLatin1String("Comment")) p.Comment = v;
            if (f == QLatin1String("BPM")) p.BPM = v;
            if (f == QLatin1String("Filename")) p.Filename = v;
            if (f == QLatin1String("Duration")) p.Duration = v;
            if (f == QLatin1String("Intro")) p.Intro = v;
            // LibraryId 5 selects the table library_5.
            const QString expected = Head.arg(QStringLiteral("library_5")) + (c.cond.isEmpty() ? QString() : QStringLiteral(" AND ") + c.cond);
            EXPECT_EQ(orvanta::library::BuildLibraryQuery(p, mysql, {}), expected);
        }
        // Filters in their fixed order; tags bound, one condition each.
        TLibraryBuildQueryParams p;
        // With LibraryId -2 and the id list {1, 3}, the query reads a UNION of both library
        // tables.
        p.LibraryId = -2;
        p.Year = QStringLiteral("2000");
        p.Artist = QStringLiteral("a");
        p.TagsString = QStringLiteral("rock\tit's");
        const QString q = orvanta::library::BuildLibraryQuery(p, mysql, {1, 3});
        EXPECT_TRUE(q.startsWith(Head.arg(QStringLiteral(" (SELECT track_id, fn FROM library_1  UNION SELECT track_id, fn FROM library_3 ) "))));
        // The filters are appended in a fixed order, with the artist before the year whatever
        // order they were set in.
        EXPECT_LT(q.indexOf(QLatin1String(":artist")), q.indexOf(QLatin1String(":year")));
        EXPECT_TRUE(q.contains(QLatin1String(":tag0")));
        EXPECT_TRUE(q.contains(QLatin1String(":tag1")));
        // Tag values are bound as :tag0 and :tag1 and never written into the text; each tag
        // condition carries its own ESCAPE clause, giving two.
        EXPECT_FALSE(q.contains(QLatin1String("rock")));
        EXPECT_EQ(q.count(QLatin1String("ESCAPE '!'")), 2);
    }
    EXPECT_EQ(orvanta::library::ParseMinSec(QStringLiteral("3:25")), 205);
    EXPECT_EQ(orvanta::library::ParseMinSec(QStringLiteral("90")), 90);
    // A non-number before the colon counts as 0 minutes, so "x:7" gives 7 seconds.
    EXPECT_EQ(orvanta::library::ParseMinSec(QStringLiteral("x:7")), 7);
    TLibraryBuildQueryParams bad;
    bad.TempTableName = QStringLiteral("t; DROP TABLE tracks2");
    // A temp table name that is not a plain identifier gives an empty query instead of SQL.
    EXPECT_TRUE(orvanta::library::BuildLibraryQuery(bad, false, {}).isEmpty());
}

class Search : public MainLibraryTest
{
protected:
    struct TRow
    {
        const char *fn, *artist, *title, *tags;
        int cueIn, cueOut;
        qint64 length;
        const char *bpm;
    };

    void SetUp() override
    {
        MainLibraryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A second library, so the tests can check a track found in one library only and a track
        // shared by both.
        ASSERT_TRUE(Db->LibraryCreate(QStringLiteral("Other"), Lib2));
        const TRow rows[] = {
            {"/m/Beatles/help.mp3", "The Beatles", "Help!", "oldies\trock", 1000, 61000, 200000, "96"},
            {"/m/beatles-live.mp3", "", "", "rock", -1, -1, 180000, "120"},
            {"/m/Abba/sos.mp3", "ABBA", "SOS", "pop", -1, -1, 205500, "128"},
            {"/m/weird.mp3", "Ünïcode Straße", "100% _pure_ it's \\ back", "50%\tit's\ta_b\tc\\d", -1, 90000, 205000, "x"},
            {"/m/track2.mp3", "Num", "Track 2", "", -1, -1, 0, ""},
            {"/m/track10.mp3", "Num", "track 10", "", -1, -1, 0, ""},
        };
        for (const TRow &r : rows) {
            const qint64 id = Db->GetTrackId(QString::fromUtf8(r.fn), true);
            TPlaylistEntry t;
            t.Artist = QString::fromUtf8(r.artist);
            t.Title = QString::fromUtf8(r.title);
            t.Duration = r.length;
            t.CueIn = r.cueIn;
            t.CueOut = r.cueOut;
            t.BPM = QString::fromUtf8(r.bpm);
            t.TagsList = QString::fromUtf8(r.tags);
            ASSERT_TRUE(Db->SetTrackParams(id, t));
            Db->CacheSet(QString(), id, t, crTag);
            Db->CacheSet(QString(), id, t, crLength);
            ASSERT_TRUE(Db->LibraryAddTrack(Lib, id, QString::fromUtf8(r.fn)));
        }
        // One track without stored parameters, only in the second library.
        const qint64 bare = Db->GetTrackId(QStringLiteral("/m/bare.mp3"), true);
        ASSERT_TRUE(Db->LibraryAddTrack(Lib2, bare, QStringLiteral("/m/bare.mp3")));
        ASSERT_TRUE(Db->LibraryAddTrack(Lib2, Db->GetTrackId(QStringLiteral("/m/Abba/sos.mp3"), false), QStringLiteral("/m/Abba/sos.mp3")));
    }

    // A LibraryId of -1 is replaced with the main library. The names are sorted only when no tail
    // is given, so a tail's ORDER BY result is returned unchanged.
    QStringList Find(TLibraryBuildQueryParams P, qint64 *ATotal = nullptr, const QString &ATail = QString())
    {
        if (P.LibraryId == -1)
            P.LibraryId = Lib;
        QList<TLibraryTrack> rows;
        qint64 total = -1;
        EXPECT_TRUE(Db->LibrarySelect(Db->LibraryBuildQuery(P) + ATail, rows, P, total)) << Errors.join('\n').toStdString();
        if (ATotal)
            *ATotal = total;
        QStringList names;
        for (const TLibraryTrack &t : rows)
            names << t.FN;
        if (ATail.isEmpty())
            names.sort();
        return names;
    }

    int Lib2 = -1;
};

TEST_P(Search, FiltersMatchAsTheRulesSay)
{
    TLibraryBuildQueryParams p;
    // Matches "The Beatles" through the artist column and beatles-live through the file-name
    // fallback.
    p.Artist = QStringLiteral("BEATLES");
    EXPECT_EQ(Find(p), (QStringList{"/m/Beatles/help.mp3", "/m/beatles-live.mp3"}));
    p.Init();
    p.Artist = QStringLiteral("straße");
    EXPECT_EQ(Find(p), (QStringList{"/m/weird.mp3"}));
    p.Init();
    p.Artist = QStringLiteral("ÜNÏCODE");
    EXPECT_EQ(Find(p), (QStringList{"/m/weird.mp3"}));
    p.Init();
    p.Title = QStringLiteral("it's");
    EXPECT_EQ(Find(p), (QStringList{"/m/weird.mp3"}));
    p.Init();
    p.Filename = QStringLiteral("ABBA");
    EXPECT_EQ(Find(p), (QStringList{"/m/Abba/sos.mp3"}));
    p.Init();
    p.Duration = QStringLiteral("3:25");
    // Matches the cached length, not the playable one: weird.mp3 has a cue-out of 90000 but a
    // length of 205000, which falls inside 205000 to 206000.
    EXPECT_EQ(Find(p), (QStringList{"/m/Abba/sos.mp3", "/m/weird.mp3"}));
    p.Init();
    p.BPM = QStringLiteral("128");
    EXPECT_EQ(Find(p), (QStringList{"/m/Abba/sos.mp3"}));
    p.Init();
    p.BPM = QStringLiteral("fast");
    EXPECT_TRUE(Find(p).isEmpty());
}

TEST_P(Search, TagsMatchLiterally)
{
    // Tags match whole and without regard to case. A tab between values requires every tag, and %,
    // _ and backslash are taken literally.
    const struct { const char *tags; QStringList found; } cases[] = {
        {"rock", {"/m/Beatles/help.mp3", "/m/beatles-live.mp3"}},
        {"rock\toldies", {"/m/Beatles/help.mp3"}},
        {"ROCK", {"/m/Beatles/help.mp3", "/m/beatles-live.mp3"}},
        {"roc", {}},
        {"50%", {"/m/weird.mp3"}},
        {"5%", {}},
        {"it's", {"/m/weird.mp3"}},
        {"a_b", {"/m/weird.mp3"}},
        {"a%b", {}},
        {"axb", {}},
        {"c\\d", {"/m/weird.mp3"}},
        {"%", {}},
        {"_", {}},
        {"  ", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tags);
        TLibraryBuildQueryParams p;
        p.TagsString = QString::fromUtf8(c.tags);
        // Values that are only blanks give no tag filter, so all six rows of the main library come
        // back.
        if (QString::fromUtf8(c.tags).trimmed().isEmpty())
            EXPECT_EQ(Find(p).size(), 6);
        else
            EXPECT_EQ(Find(p), c.found);
    }
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_P(Search, PlayableLengthsAddUp)
{
    TLibraryBuildQueryParams p;
    p.Artist = QStringLiteral("beatles");
    qint64 total = 0;
    Find(p, &total);
    EXPECT_EQ(total, 60000 + 180000); // cue-in to cue-out; cached length without cue points
    p.Init();
    p.Title = QStringLiteral("pure");
    Find(p, &total);
    EXPECT_EQ(total, 90000); // cue-out without cue-in
    p.Init();
    p.LibraryId = Lib2;
    EXPECT_EQ(Find(p, &total), (QStringList{"/m/Abba/sos.mp3", "/m/bare.mp3"}));
    EXPECT_EQ(total, 205500); // a track without parameters adds nothing
    p.Init();
    // -2 searches every library: six main rows plus the bare track, with sos.mp3 counted once.
    p.LibraryId = -2;
    EXPECT_EQ(Find(p, &total).size(), 7); // the shared track once
    p.Init();
    QList<TLibraryTrack> rows;
    // Empty query text makes LibrarySelect fail.
    EXPECT_FALSE(Db->LibrarySelect(QString(), rows, p, total));
}

TEST_P(Search, OrderedWithMyNoCaseOnSqlite)
{
    TLibraryBuildQueryParams p;
    p.Artist = QStringLiteral("num");
    // MyNoCase compares digits as numbers, so "Track 2" comes before "track 10"; the MySQL
    // collation compares them as text.
    const QString tail = MySql() ? QStringLiteral(" ORDER BY title ASC LIMIT 1000") : QStringLiteral(" ORDER BY title  COLLATE MyNoCase ASC LIMIT 1000");
    const QStringList order = Find(p, nullptr, tail);
    if (MySql())
        EXPECT_EQ(order, (QStringList{"/m/track10.mp3", "/m/track2.mp3"})); // the server's own order
    else
        EXPECT_EQ(order, (QStringList{"/m/track2.mp3", "/m/track10.mp3"}));
    // Default parameters with LIMIT 2 return only two rows.
    EXPECT_EQ(Find(TLibraryBuildQueryParams(), nullptr, QStringLiteral(" ORDER BY title LIMIT 2")).size(), 2);
}

ORV_BACKENDS(Search);

TEST(MyNoCase, DigitsAsNumbersAndLetterCaseIgnored)
{
    // A fixed default locale keeps the collator's results the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QCollator c = orvanta::library::MakeNoCaseCollator();
    const struct { const char *a, *b; int r; } cases[] = {
        {"a2", "A10", -1}, {"Track 10", "track 2", 1}, {"ABBA", "abba", 0}, {"b", "a", 1},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.a);
        EXPECT_EQ(orvanta::library::MyNoCaseCompare(c, QString::fromUtf8(k.a), QString::fromUtf8(k.b)), k.r);
    }
    // LowerText lowercases Ä and keeps ß as it is.
    EXPECT_EQ(orvanta::library::LowerText(QStringLiteral("ÄBC Straße")), QStringLiteral("äbc straße"));
}
