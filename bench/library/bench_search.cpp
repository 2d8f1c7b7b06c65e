// Library search on 1,000,000 generated tracks (SQLite): 200 varied searches with the search page's default
// order and limit through the track database, beside the sqlite3 shell running the same SQL (built-in
// lower() and NOCASE) on the same file.
//
//   orvanta_bench_library [database file]   (default: a file in the temporary folder, kept for the next run)

#include "library/db/dm_sqlite.h"
#include "library/db/library_query.h"
#include "library/db/search_index.h"
#include "library/db/sqlite_functions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Each of the three generated tables gets TrackCount rows, with track ids 1..TrackCount.
constexpr int TrackCount = 1000000;
constexpr int Searches = 200;
// Appended to every built query as the search page's sort and limit; MyNoCase is the collation
// registered through RegisterSqliteExtras, which forShell swaps for NOCASE.
const char Tail[] = " ORDER BY title  COLLATE MyNoCase ASC LIMIT 1000";

// Fills tracks2, taginfo and library_<ALib> in one transaction over a separate "gen" connection;
// the schema and the library row must already exist, which main ensures through TdmSQLite. Returns
// false if the open, the registration, any statement or the commit fails.
bool generate(const QString &AFile, int ALib)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gen"));
        db.setDatabaseName(AFile);
        ok = db.open();
        // The search tables' triggers call LCASE, so this connection registers it like the database's own.
        QCollator collator = orvanta::library::MakeNoCaseCollator();
        QString err;
        const QVariant handle = db.driver()->handle();
        // The driver handle variant holds a sqlite3 pointer; it is read only when the open
        // succeeded and the variant is valid, otherwise raw stays null and ok becomes false.
        auto *raw = ok && handle.isValid() ? *static_cast<sqlite3 *const *>(handle.constData()) : nullptr;
        ok = raw && orvanta::library::RegisterSqliteExtras(raw, &collator, err) && db.transaction();
        QSqlQuery q(db);
        // The recursive CTE yields i = 0..999999, since the WHERE stops adding rows once i reaches
        // TrackCount - 1, and every INSERT stores i + 1 as the id.
        const QString numbers = QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM c WHERE i < %1) SELECT i FROM c")
                                    .arg(TrackCount - 1);
        // Example: i = 3 gives /music/0003/Artist 21 - 3.mp3 (3 % 2000 = 3, 3 * 7 % 20000 = 21);
        // tracks2 and the library table share this expression, so their fn values match.
        const QString fn = QStringLiteral("printf('/music/%04d/%s - %d.mp3', i % 2000, 'Artist ' || (i * 7 % 20000), i)");
        // Every fifth track gets cue points 1000 and 61000 (others -1), tags are a tab-joined pair
        // such as tag3 and mood3 for i = 3, five genres cycle, and lengths fall in 90000..489999.
        const QStringList sql{
            QStringLiteral("INSERT INTO tracks2 (track_id, fn, valid, cuein, cueout, intro, bpm, playcount, tagslist) SELECT i + 1, %1, 1, "
                           "CASE WHEN i % 5 = 0 THEN 1000 ELSE -1 END, CASE WHEN i % 5 = 0 THEN 61000 ELSE -1 END, i % 20 * 1000, "
                           "80 + i % 100, i % 30, 'tag' || (i % 50) || char(9) || 'mood' || (i % 7) FROM (%2) n")
                .arg(fn, numbers),
            QStringLiteral("INSERT INTO taginfo (track_id, modified_tag, title, artist, album, year, genre, comment, length) SELECT i + 1, 0, "
                           "'Song ' || (i * 13 % 1000003), 'Artist ' || (i * 7 % 20000), 'Album ' || (i % 50000), 1960 + i % 60, "
                           "CASE i % 5 WHEN 0 THEN 'Rock' WHEN 1 THEN 'Pop' WHEN 2 THEN 'Jazz' WHEN 3 THEN 'Soul' ELSE 'Dance' END, "
                           "'', 90000 + i * 37 % 400000 FROM (%1) n")
                .arg(numbers),
            QStringLiteral("INSERT INTO library_%1 (track_id, fn) SELECT i + 1, %2 FROM (%3) n").arg(QString::number(ALib), fn, numbers),
        };
        // After the first failed statement, ok stays false, the remaining statements are skipped
        // and the commit is not attempted.
        for (const QString &s : sql)
            if (ok && !q.exec(s)) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                ok = false;
            }
        ok = ok && db.commit();
        db.close();
    }
    // removeDatabase runs only after the block has ended, so db and q, which use the connection,
    // are already destroyed.
    QSqlDatabase::removeDatabase(QStringLiteral("gen"));
    return ok;
}

// Builds the parameters for the i-th search, picking one of nine kinds by i % 9 in the order of
// kinds in main; n multiplies i by a fixed odd constant, wrapping modulo 2^32, so values vary from
// search to search but stay the same on every run.
TLibraryBuildQueryParams search(int i, int ALib)
{
    TLibraryBuildQueryParams p;
    p.LibraryId = ALib;
    // Example: i = 1 gives n = 2654435761 and case 1, so the title searched is "song 35761".
    const unsigned n = static_cast<unsigned>(i) * 2654435761u;
    switch (i % 9) {
    case 0: p.Artist = QStringLiteral("artist %1").arg(n % 20000); break;
    case 1: p.Title = QStringLiteral("song %1").arg(n % 100000); break;
    case 2: p.ArtistTitle = QStringLiteral("%1").arg(n % 100000); break;
    case 3: p.Album = QStringLiteral("album %1").arg(n % 50000); break;
    // This kind sets two fields at once; the year falls in 1960..2019, the range generate() wrote.
    case 4: p.Genre = QStringLiteral("jazz"); p.Year = QStringLiteral("%1").arg(1960 + n % 60); break;
    // Example: n % 2000 = 7 gives "/music/0007/", in the same four-digit form as generate()'s
    // folders.
    case 5: p.Filename = QStringLiteral("/music/%1/").arg(n % 2000, 4, 10, QLatin1Char('0')); break;
    // Minutes run 1..7 and seconds are zero-padded, e.g. "3:05".
    case 6: p.Duration = QStringLiteral("%1:%2").arg(1 + n % 7).arg(n % 60, 2, 10, QLatin1Char('0')); break;
    case 7: p.TagsString = QStringLiteral("tag%1\tmood%2").arg(n % 50).arg(n % 7); break;
    // Reached for i % 9 == 8: "artist 1" followed by 0..99, plus one mood tag.
    default: p.Artist = QStringLiteral("artist 1%1").arg(n % 100); p.TagsString = QStringLiteral("mood%1").arg(n % 7); break;
    }
    return p;
}

// The same SQL for the sqlite3 shell: built-in lower() and NOCASE, values written as literals.
QString forShell(QString AQuery, const TLibraryBuildQueryParams &P)
{
    // lit doubles each single quote and wraps the value in quotes, so O'Neil becomes 'O''Neil'.
    auto lit = [](const QString &v) { return QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    AQuery.replace(QStringLiteral("LCASE("), QStringLiteral("lower("));
    AQuery.replace(QStringLiteral("COLLATE MyNoCase"), QStringLiteral("COLLATE NOCASE"));
    const QStringList tags = orvanta::library::SplitSearchTags(P.TagsString);
    // Each tag fills two parameters: :tagN takes the LIKE-escaped tag, and the search-index
    // parameter for position t takes the lowered tag.
    for (int t = 0; t < tags.size(); ++t) {
        AQuery.replace(QStringLiteral(":tag%1").arg(t), lit(orvanta::library::EscapeLikeTag(tags[t])));
        AQuery.replace(QLatin1Char(':') + orvanta::library::SearchIndexTagParam(t), lit(orvanta::library::LowerText(tags[t])));
    }
    // Each pattern ends in \b, which keeps ":artist" from matching inside ":artisttitle"; every
    // value is lowered, and an unset field becomes ''.
    const struct { const char *name; const QString *v; } binds[] = {
        {":artisttitle", &P.ArtistTitle}, {":artist", &P.Artist}, {":title", &P.Title}, {":album", &P.Album},
        {":year", &P.Year}, {":genre", &P.Genre}, {":comment", &P.Comment}, {":fn", &P.Filename}};
    for (const auto &b : binds)
        AQuery.replace(QRegularExpression(QRegularExpression::escape(QLatin1String(b.name)) + QStringLiteral("\\b")),
                       lit(orvanta::library::LowerText(*b.v)));
    return AQuery;
}

double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    // The index is floor(q x size), capped at size - 1: with 200 values, q = 0.95 picks sorted
    // element 190 and q = 0.5 picks element 100.
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The default file lives in the temporary folder and is kept, so the million rows are
    // generated only in a run that does not find the Bench library.
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/orvanta-bench-tracks-1m.db");

    TdmSQLite db;
    db.SetOnError([](QObject *, const QString &e) { std::fprintf(stderr, "database: %s\n", qPrintable(e)); });
    db.Connect(file);
    if (!db.PingResult())
        return 1;
    // LibraryGetIdByName returns -1 when no library named Bench exists, and only then is the data
    // generated.
    int lib = db.LibraryGetIdByName(QStringLiteral("Bench"));
    if (lib == -1) {
        std::printf("generating %d tracks in %s ...\n", TrackCount, qPrintable(file));
        std::fflush(stdout);
        QElapsedTimer t;
        t.start();
        if (!db.LibraryCreate(QStringLiteral("Bench"), lib))
            return 1;
        // This connection is closed while generate() fills the file through its own connection,
        // and reopened afterwards.
        db.Disconnect();
        if (!generate(file, lib))
            return 1;
        db.Connect(file);
        std::printf("generated in %.1f s\n", static_cast<double>(t.elapsed()) / 1000.0);
    }

    std::vector<double> ours, theirs;
    // The script turns on timing and sends result rows to /dev/null, so standard output carries
    // the "Run Time" lines parsed below.
    QString script = QStringLiteral(".timer on\n.output /dev/null\n");
    long long rowsTotal = 0;
    for (int i = 0; i < Searches; ++i) {
        const TLibraryBuildQueryParams p = search(i, lib);
        // The query is built outside the timer, so only LibrarySelect is timed; the same text,
        // with literals in place of the parameters, goes into the shell script, so both sides run
        // the same SQL.
        const QString query = db.LibraryBuildQuery(p) + QLatin1String(Tail);
        QList<TLibraryTrack> rows;
        qint64 total = 0;
        QElapsedTimer t;
        t.start();
        if (!db.LibrarySelect(query, rows, p, total))
            return 1;
        ours.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        rowsTotal += rows.size();
        script += forShell(query, p) + QStringLiteral(";\n");
    }

    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {file});
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    // All 200 queries run in one shell process; -1 means wait with no timeout.
    shell.waitForFinished(-1);
    const QString out = QString::fromUtf8(shell.readAllStandardOutput());
    static const QRegularExpression timer(QStringLiteral("Run Time: real ([0-9.]+)"));
    for (auto it = timer.globalMatch(out); it.hasNext();)
        theirs.push_back(it.next().captured(1).toDouble() * 1000.0);
    // Fewer than two timings means the shell failed or printed no timers, so its error output is
    // shown.
    if (theirs.size() < 2) {
        std::fprintf(stderr, "sqlite3 shell: %s\n", shell.readAllStandardError().constData());
        return 1;
    }
    // Only the last Searches timings are kept, dropping any timer lines printed before the
    // queries, so the list lines up with the 200 searches.
    theirs.erase(theirs.begin(), theirs.begin() + static_cast<long>(theirs.size() - static_cast<size_t>(Searches)));

    const double p50 = percentile(ours, 0.5), p95 = percentile(ours, 0.95);
    const double r50 = percentile(theirs, 0.5), r95 = percentile(theirs, 0.95);
    std::printf("library search, %d tracks, %d searches (%lld rows returned)\n", TrackCount, Searches, rowsTotal);
    std::printf("  orvanta        p50 %8.1f ms   p95 %8.1f ms\n", p50, p95);
    std::printf("  sqlite3 shell  p50 %8.1f ms   p95 %8.1f ms\n", r50, r95);
    // A ratio above 1 means the own p50 is slower than the shell's; the target is only the
    // absolute 100 ms.
    std::printf("  ratio p50 %.2f   target p50 < 100 ms: %s\n", p50 / r50, p50 < 100.0 ? "met" : "NOT met");
    static const char *const kinds[] = {"artist", "title", "artist or title", "album", "genre and year",
                                        "file name", "duration", "two tags", "artist and tag"};
    // Because search() picks its kind by i % 9, the times at k, k+9, ... all belong to kind k;
    // since 200 = 9 x 22 + 2, kinds 0 and 1 get 23 samples and the others 22.
    for (int k = 0; k < 9; ++k) {
        std::vector<double> mine;
        for (size_t i = static_cast<size_t>(k); i < ours.size(); i += 9)
            mine.push_back(ours[i]);
        std::printf("    %-16s p50 %8.1f ms\n", kinds[k], percentile(mine, 0.5));
    }
    // The program returns 0 whether or not the target is met; only setup or query failures return
    // 1.
    return 0;
}
