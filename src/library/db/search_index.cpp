#include "library/db/search_index.h"

#include "library/db/db_schema.h"
#include "library/db/db_session.h"
#include "library/db/library_query.h"
#include "library/db/sqlite_functions.h"

namespace orvanta::library {

namespace {

struct TIndexSource
{
    const char *Index, *Source, *Columns, *Values;
};

const TIndexSource Indexes[] = {
    {"search_tags", "taginfo", "title, artist, album, year, comment, genre",
     "LCASE(title), LCASE(artist), LCASE(album), LCASE(year), LCASE(comment), LCASE(genre)"},
    {"search_files", "tracks2", "fn, tagslist", "LCASE(fn), LCASE(tagslist)"}};

// The triggers only note the changed track (one small row in the writer's own transaction): upkeep of the
// trigram tables row by row, a segment written and merged at every commit, cost more than the rest of a
// track's write. FoldSearchIndex brings the tables up to date from the notes in bulk.
void createTriggers(TDbSession &S, const TIndexSource &I)
{
    const QString index = QLatin1String(I.Index), source = QLatin1String(I.Source);
    for (const char *older : {"_ai", "_ad", "_au"}) // kept the tables in step row by row
        S.Exec(QStringLiteral("DROP TRIGGER IF EXISTS %1%2").arg(index, QLatin1String(older)));
    const QString note = QStringLiteral("INSERT OR IGNORE INTO search_pending (track_id) VALUES (%1.track_id);");
    const QString onNew = note.arg(QLatin1String("NEW")), onOld = note.arg(QLatin1String("OLD"));
    S.Exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_ni AFTER INSERT ON %2 BEGIN %3 END").arg(index, source, onNew));
    S.Exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_nd AFTER DELETE ON %2 BEGIN %3 END").arg(index, source, onOld));
    S.Exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_nu AFTER UPDATE OF track_id, %3 ON %2 BEGIN %4 %5 END")
               .arg(index, source, QLatin1String(I.Columns), onOld, onNew));
}

void ensureOne(TDbSession &S, const TIndexSource &I)
{
    const QString index = QLatin1String(I.Index);
    const bool existed = TableExists(S, index);
    if (!existed)
        S.Exec(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, tokenize='trigram')").arg(index, QLatin1String(I.Columns)));
    createTriggers(S, I);
    if (!existed)
        S.Exec(QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT track_id, %3 FROM %4")
                   .arg(index, QLatin1String(I.Columns), QLatin1String(I.Values), QLatin1String(I.Source)));
}

QString like(const QString &AIndex, const QString &AColumn, const QString &AParam)
{
    return QStringLiteral("SELECT rowid FROM %1 WHERE %2 LIKE '%' || :%3 || '%'").arg(AIndex, AColumn, AParam);
}

QString within(const QStringList &ASelects)
{
    return QStringLiteral("L.track_id IN (") + ASelects.join(QStringLiteral(" UNION ALL ")) + QLatin1Char(')');
}

} // namespace

void EnsureSearchIndex(TDbSession &S)
{
    if (S.MySql)
        return;
    S.Begin();
    try {
        S.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS search_pending (track_id INTEGER PRIMARY KEY)"));
        for (const TIndexSource &i : Indexes)
            ensureOne(S, i);
        // Length and intro searches are ranges: an index finds them without reading every track.
        S.Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS search_length ON taginfo (length)"));
        S.Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS search_intro ON tracks2 (intro)"));
        S.Commit();
    } catch (...) {
        S.Rollback();
        throw;
    }
}

bool FoldSearchIndex(TDbSession &S, int ALimit)
{
    if (S.MySql || !S.CachedScalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM search_pending)"), {}).toBool())
        return false;
    // The same first ALimit notes throughout: nothing else writes inside this transaction.
    const QString noted = QStringLiteral("SELECT track_id FROM search_pending ORDER BY track_id LIMIT %1").arg(ALimit);
    for (const TIndexSource &i : Indexes) {
        S.Exec(QStringLiteral("DELETE FROM %1 WHERE rowid IN (%2)").arg(QLatin1String(i.Index), noted));
        S.Exec(QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT track_id, %3 FROM %4 WHERE track_id IN (%5)")
                   .arg(QLatin1String(i.Index), QLatin1String(i.Columns), QLatin1String(i.Values), QLatin1String(i.Source),
                        noted));
    }
    S.Exec(QStringLiteral("DELETE FROM search_pending WHERE track_id IN (%1)").arg(noted));
    return ALimit >= 0 && S.CachedScalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM search_pending)"), {}).toBool();
}

bool SearchIndexCanNarrow(const QString &ALowerValue)
{
    int run = 0;
    for (const char32_t c : ALowerValue.toUcs4()) {
        run = (c == U'%' || c == U'_') ? 0 : run + 1;
        if (run >= 3)
            return true;
    }
    return false;
}

QString SearchIndexTagParam(int AIndex) { return QStringLiteral("tagtext%1").arg(AIndex); }

QStringList SearchIndexConditions(const TLibraryBuildQueryParams &P)
{
    const QString tags = QStringLiteral("search_tags");
    const QString files = QStringLiteral("search_files");
    const QString fn = QStringLiteral("fn");
    auto narrows = [](const QString &V) { return !V.isEmpty() && SearchIndexCanNarrow(LowerText(V)); };

    QStringList conds;
    // Artist, Title and ArtistTitle also match through the path of an untagged track.
    const struct { const QString *value; const char *param; QStringList columns; } either[] = {
        {&P.Artist, "artist", {QStringLiteral("artist")}},
        {&P.Title, "title", {QStringLiteral("title")}},
        {&P.ArtistTitle, "artisttitle", {QStringLiteral("title"), QStringLiteral("artist")}}};
    for (const auto &f : either) {
        if (!narrows(*f.value))
            continue;
        QStringList selects;
        for (const QString &c : f.columns)
            selects << like(tags, c, QLatin1String(f.param));
        selects << like(files, fn, QLatin1String(f.param));
        conds << within(selects);
    }
    // Plain tag columns narrow together in one lookup.
    QStringList plain;
    const struct { const QString *value; const char *name; } columns[] = {
        {&P.Album, "album"}, {&P.Year, "year"}, {&P.Genre, "genre"}, {&P.Comment, "comment"}};
    for (const auto &f : columns)
        if (narrows(*f.value))
            plain << QStringLiteral("%1 LIKE '%' || :%1 || '%'").arg(QLatin1String(f.name));
    if (!plain.isEmpty())
        conds << within({QStringLiteral("SELECT rowid FROM search_tags WHERE ") + plain.join(QStringLiteral(" AND "))});
    if (narrows(P.Filename))
        conds << within({like(files, fn, fn)});
    // Tags: the lower-cased tag list contains each lower-cased tag (its % and _ only widen the lookup).
    QStringList tagConds;
    const QStringList tagList = SplitSearchTags(P.TagsString);
    for (int i = 0; i < tagList.size(); ++i)
        if (narrows(tagList[i]))
            tagConds << QStringLiteral("tagslist LIKE '%' || :%1 || '%'").arg(SearchIndexTagParam(i));
    if (!tagConds.isEmpty())
        conds << within({QStringLiteral("SELECT rowid FROM search_files WHERE ") + tagConds.join(QStringLiteral(" AND "))});
    // Each lookup is computed whole: one list of candidates is enough, the LIKE conditions check the rest.
    // Text filters come first, tags (shared by many tracks) last.
    if (conds.size() > 1)
        conds.erase(conds.begin() + 1, conds.end());
    return conds;
}

} // namespace orvanta::library
