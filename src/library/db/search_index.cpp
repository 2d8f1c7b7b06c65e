#include "library/db/search_index.h"

#include "library/db/db_schema.h"
#include "library/db/db_session.h"
#include "library/db/library_query.h"
#include "library/db/sqlite_functions.h"

namespace orvanta::library {

namespace {

const char TagColumns[] = "title, artist, album, year, comment, genre";
const char TagValues[] = "LCASE(NEW.title), LCASE(NEW.artist), LCASE(NEW.album), LCASE(NEW.year), LCASE(NEW.comment), "
                         "LCASE(NEW.genre)";
const char FileColumns[] = "fn, tagslist";
const char FileValues[] = "LCASE(NEW.fn), LCASE(NEW.tagslist)";

// Insert deletes first: a REPLACE into the source table removes its old row without a delete trigger.
void createTriggers(TDbSession &S, const QString &AIndex, const QString &ASource, const QString &AColumns,
                    const QString &AValues)
{
    const QString insert = QStringLiteral("DELETE FROM %1 WHERE rowid = NEW.track_id; INSERT INTO %1 (rowid, %2) VALUES "
                                          "(NEW.track_id, %3);")
                               .arg(AIndex, AColumns, AValues);
    S.Exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_ai AFTER INSERT ON %2 BEGIN %3 END").arg(AIndex, ASource, insert));
    S.Exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_ad AFTER DELETE ON %2 BEGIN DELETE FROM %1 WHERE rowid = "
                          "OLD.track_id; END")
               .arg(AIndex, ASource));
    S.Exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_au AFTER UPDATE OF track_id, %3 ON %2 BEGIN DELETE FROM %1 "
                          "WHERE rowid = OLD.track_id; %4 END")
               .arg(AIndex, ASource, AColumns, insert));
}

void ensureOne(TDbSession &S, const QString &AIndex, const QString &ASource, const QString &AColumns,
               const QString &AValues)
{
    const bool existed = TableExists(S, AIndex);
    if (!existed)
        S.Exec(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, tokenize='trigram')").arg(AIndex, AColumns));
    createTriggers(S, AIndex, ASource, AColumns, AValues);
    if (!existed) {
        QString select = AValues;
        select.replace(QLatin1String("NEW."), QString());
        S.Exec(QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT track_id, %3 FROM %4").arg(AIndex, AColumns, select, ASource));
    }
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
        ensureOne(S, QStringLiteral("search_tags"), QStringLiteral("taginfo"), QLatin1String(TagColumns),
                  QLatin1String(TagValues));
        ensureOne(S, QStringLiteral("search_files"), QStringLiteral("tracks2"), QLatin1String(FileColumns),
                  QLatin1String(FileValues));
        // Length and intro searches are ranges: an index finds them without reading every track.
        S.Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS search_length ON taginfo (length)"));
        S.Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS search_intro ON tracks2 (intro)"));
        S.Commit();
    } catch (...) {
        S.Rollback();
        throw;
    }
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
