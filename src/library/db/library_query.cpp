/*
 * Builds the SQL text of a library search from TLibraryBuildQueryParams, in either the MySQL or
 * the SQLite dialect. The source is one library table, a named temporary table, or a UNION of
 * several libraries spliced in through a placeholder after the conditions are added. Each
 * non-empty field adds an AND condition that refers to its search value as a named parameter,
 * while BPM, duration and intro are written into the text as integers. Helpers parse m:ss strings,
 * split tab-separated tags and escape LIKE wildcards with '!'.
 */
#include "library/db/library_query.h"

#include "library/db/db_schema.h"
#include "library/db/search_index.h"

// Resets every field except TempTableName, which is saved first because the assignment would clear
// it.
void TLibraryBuildQueryParams::Init()
{
    const QString temp = TempTableName;
    *this = TLibraryBuildQueryParams();
    TempTableName = temp;
}

namespace orvanta::library {

namespace {

const char AllLibrariesPlaceholder[] = "__ALL_LIBRARIES_PLACEHOLDER__";

// Whitespace is trimmed first. " 12 " gives 12, while "12a" gives ADefault.
int toIntOr(const QString &S, int ADefault)
{
    bool ok = false;
    const int v = S.trimmed().toInt(&ok);
    return ok ? v : ADefault;
}

QString likeClause(bool AMySql, const QString &AColumn, const QString &AParam)
{
    if (AMySql) {
        // The path column compares exactly (binary); a search still ignores letter case.
        const QString col = AColumn == QLatin1String("T`.`fn") ? QStringLiteral("`T`.`fn` COLLATE utf8mb4_unicode_ci")
                                                               : QStringLiteral("`%1`").arg(AColumn);
        return QStringLiteral("%1 LIKE CONCAT('%', :%2, '%')").arg(col, AParam);
    }
    // In SQLite the column is lowercased with LCASE, and the value sits between % wildcards joined
    // with ||.
    return QStringLiteral("LCASE(`%1`) LIKE '%' || :%2 || '%'").arg(AColumn, AParam);
}

// Returned without its outer backquotes, so likeClause's wrapping gives `T`.`fn`. On MySQL,
// likeClause recognises this exact string to switch to a case-insensitive collation.
QString fnColumn() { return QStringLiteral("T`.`fn"); }

// Matches the tag column, or the path when both artist and title are empty, so untagged files are
// still found by filename.
QString byTagOrPath(bool AMySql, const QString &AColumn, const QString &AParam)
{
    return QStringLiteral("( %1 OR ((`artist` = '') AND (`title` = '') AND (%2)) )")
        .arg(likeClause(AMySql, AColumn, AParam), likeClause(AMySql, fnColumn(), AParam));
}

} // namespace

// Text before the first colon is minutes and the rest is seconds, so "3:25" gives 205. Without a
// colon the whole string is seconds, and an unparsable part counts as 0.
int ParseMinSec(const QString &S)
{
    const qsizetype colon = S.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return toIntOr(S, 0);
    return toIntOr(S.left(colon), 0) * 60 + toIntOr(S.mid(colon + 1), 0);
}

// Blank input gives no tags rather than one empty tag. Otherwise empty pieces are kept, so
// "a\t\tb" gives three.
QStringList SplitSearchTags(const QString &ATagsString)
{
    if (ATagsString.trimmed().isEmpty())
        return {};
    return ATagsString.split(QLatin1Char('\t'));
}

// Puts '!' before '!', '%' and '_' to match the ESCAPE '!' of the tag conditions, so 50%_off
// becomes 50!%!_off.
QString EscapeLikeTag(const QString &ATag)
{
    QString out;
    out.reserve(ATag.size());
    for (const QChar c : ATag) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('!');
        out += c;
    }
    return out;
}

QString BuildLibraryQuery(const TLibraryBuildQueryParams &P, bool AMySql, const QList<int> &ALibraryIds, bool ASearchIndex)
{
    QString source;
    // -2 means all libraries, -1 the temporary table, and any other value library_<id>.
    if (P.LibraryId == -2) {
        source = QLatin1String(AllLibrariesPlaceholder);
    } else if (P.LibraryId == -1) {
        // The temporary table name is written into the SQL, so a name that is not a plain
        // identifier gives an empty query.
        if (!IsPlainIdentifier(P.TempTableName))
            return {};
        source = P.TempTableName;
    } else {
        source = QStringLiteral("library_%1").arg(P.LibraryId);
    }

    // len2 uses -1 for an unset cue. With both cues set, CueIn 2000 and CueOut 180000 give 178000.
    // With only CueOut it is CueOut, with only CueIn it is the tag length minus CueIn, and with
    // neither it is the tag length. WHERE TRUE lets each condition follow with AND.
    QString text = QStringLiteral(
                       "SELECT L.track_id, L.fn, CASE T.CueOut WHEN -1 THEN   CASE T.CueIn WHEN -1     THEN I.length "
                       "    ELSE I.length - T.CueIn   END   ELSE   CASE T.CueIn WHEN -1     THEN T.CueOut     ELSE "
                       "T.CueOut - T.CueIn   END END len2 FROM %1 L LEFT JOIN tracks2 T ON T.track_id = L.track_id "
                       "LEFT JOIN taginfo I ON I.track_id = L.track_id WHERE TRUE ")
                       .arg(source);

    QStringList conds;
    if (!P.Artist.isEmpty())
        conds << byTagOrPath(AMySql, QStringLiteral("artist"), QStringLiteral("artist"));
    if (!P.Title.isEmpty())
        conds << byTagOrPath(AMySql, QStringLiteral("title"), QStringLiteral("title"));
    if (!P.ArtistTitle.isEmpty())
        conds << QStringLiteral("( %1 OR %2 OR ((`artist` = '') AND (`title` = '') AND (%3)) )")
                     .arg(likeClause(AMySql, QStringLiteral("title"), QStringLiteral("artisttitle")),
                          likeClause(AMySql, QStringLiteral("artist"), QStringLiteral("artisttitle")),
                          likeClause(AMySql, fnColumn(), QStringLiteral("artisttitle")));
    const struct { const QString *value; const char *name; } plain[] = {
        {&P.Album, "album"}, {&P.Year, "year"}, {&P.Genre, "genre"}, {&P.Comment, "comment"}};
    for (const auto &f : plain)
        if (!f.value->isEmpty())
            conds << likeClause(AMySql, QLatin1String(f.name), QLatin1String(f.name));
    // BPM must match exactly, and an unparsable BPM is written as -2.
    if (!P.BPM.isEmpty())
        conds << QStringLiteral("`bpm` = %1").arg(toIntOr(P.BPM, -2));
    if (!P.Filename.isEmpty())
        conds << likeClause(AMySql, fnColumn(), QStringLiteral("fn"));
    if (!P.Duration.isEmpty()) {
        const qint64 s = ParseMinSec(P.Duration);
        // The condition matches a one-second window in milliseconds, so "1:05" gives BETWEEN 65000
        // AND 66000.
        conds << QStringLiteral("`length` BETWEEN %1 AND %2").arg(s * 1000).arg(s * 1000 + 1000);
    }
    if (!P.Intro.isEmpty()) {
        const qint64 s = ParseMinSec(P.Intro);
        conds << QStringLiteral("`intro` BETWEEN %1 AND %2").arg(s * 1000).arg(s * 1000 + 1000);
    }
    const QStringList tags = SplitSearchTags(P.TagsString);
    // Both the stored list and the tag are wrapped in tabs, so a tag matches only a whole entry.
    // The parameters are named :tag0, :tag1 and so on.
    for (int i = 0; i < tags.size(); ++i) {
        // Tags are bound, never written into the text; ! escapes the LIKE wildcards.
        if (AMySql)
            conds << QStringLiteral("CONCAT(CHAR(9 USING utf8mb4), T.tagslist, CHAR(9 USING utf8mb4)) LIKE "
                                    "CONCAT('%', CHAR(9 USING utf8mb4), :tag%1, CHAR(9 USING utf8mb4), '%') ESCAPE '!'")
                         .arg(i);
        else
            conds << QStringLiteral("CHAR(9) || T.tagslist || CHAR(9) LIKE '%' || CHAR(9) || :tag%1 || CHAR(9) || '%' "
                                    "ESCAPE '!'")
                         .arg(i);
    }
    // Search-index conditions are added only for SQLite.
    if (ASearchIndex && !AMySql)
        conds << SearchIndexConditions(P);
    for (const QString &c : conds)
        text += QStringLiteral(" AND ") + c;

    // The placeholder is replaced only after the conditions are appended, with a parenthesised
    // UNION of one SELECT per id in ALibraryIds.
    if (P.LibraryId == -2) {
        QStringList parts;
        for (const int id : ALibraryIds)
            parts << QStringLiteral("SELECT track_id, fn FROM library_%1 ").arg(id);
        text.replace(QLatin1String(AllLibrariesPlaceholder), QStringLiteral(" (") + parts.join(QStringLiteral(" UNION ")) + QStringLiteral(") "));
    }
    return text;
}

} // namespace orvanta::library
