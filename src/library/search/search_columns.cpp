/*
 * Describes the search page's filter fields and result columns as fixed tables and turns them into
 * SQL fragments and display text. A field index selects the same position in kSearchFields and in
 * SetSearchFieldFilter's pointer array. A column index drives both GetOrderByClause and the switch
 * in SearchCellText, so the tables and the switch must keep the same order. Out-of-range indexes
 * give null or empty results.
 */
#include "library/search/search_columns.h"

#include "core/items/ov_specialitems.h"
#include "core/util/mz_datetime.h"

#include <QFileInfo>

namespace orvanta::library {

namespace {

// Order must match the filters array in SetSearchFieldFilter.
const TSearchField kSearchFields[kSearchFieldCount] = {
    {"Title", "Title1", 1},        {"Artist", "Artist1", 1},   {"Album", "Album1", 8},
    {"Year", "Year1", 6},          {"Genre", "Genre1", 7},     {"Comment", "Comment1", 9},
    {"Duration", "Duration1", 2},  {"Filename", "Filename1", 3}, {"Artist/Title", "ArtistTitle1", 1},
    {"Intro", "Intro1", 10},       {"BPM", "BPM1", 13},
};

// Column 12 has no order column, so sorting by it gives no ORDER BY; Filename uses a
// table-qualified name.
const TSearchColumn kSearchColumns[kSearchColumnCount] = {
    {"Artist", 120, true, "artist"},    {"Title", 120, true, "title"},       {"Duration", 50, true, "len2"},
    {"Filename", 100, false, "`T`.`fn`"}, {"Playcount", 30, true, "playcount"}, {"Last Played", 60, true, "lastplayed"},
    {"Year", 50, true, "year"},         {"Genre", 50, true, "genre"},        {"Album", 120, true, "album"},
    {"Comment", 120, true, "comment"},  {"Intro", 50, false, "intro"},       {"Outro", 50, false, "outro"},
    {"Prelisten", 50, true, nullptr},   {"BPM", 50, true, "bpm"},            {"Date Added", 60, true, "dateadded"},
};

QString SearchMarkText(int AMs)
{
    // Negative means unset (empty cell), and zero shows dashes.
    if (AMs < 0)
        return {};
    return AMs == 0 ? NoTimeText() : FormatSearchTime(AMs);
}

} // namespace

const TSearchField *SearchField(int AIndex)
{
    return AIndex >= 0 && AIndex < kSearchFieldCount ? &kSearchFields[AIndex] : nullptr;
}

void SetSearchFieldFilter(TLibraryBuildQueryParams &AParams, int AIndex, const QString &AText)
{
    QString *const filters[kSearchFieldCount] = {&AParams.Title,    &AParams.Artist,   &AParams.Album,
                                                 &AParams.Year,     &AParams.Genre,    &AParams.Comment,
                                                 &AParams.Duration, &AParams.Filename, &AParams.ArtistTitle,
                                                 &AParams.Intro,    &AParams.BPM};
    if (AIndex >= 0 && AIndex < kSearchFieldCount)
        *filters[AIndex] = AText;
}

const TSearchColumn *SearchColumn(int AIndex)
{
    return AIndex >= 0 && AIndex < kSearchColumnCount ? &kSearchColumns[AIndex] : nullptr;
}

QString GetOrderByClause(int ASortColumn, bool AAscending, TAddInfoStorageType AStorage)
{
    const TSearchColumn *c = SearchColumn(ASortColumn);
    if (!c || !c->OrderColumn)
        return {};
    // Example: column 2, ascending, SQLite gives "ORDER BY len2  COLLATE MyNoCase ASC"; MySQL
    // storage gets no collation.
    QString s = QStringLiteral("ORDER BY %1 ").arg(QLatin1String(c->OrderColumn));
    if (AStorage == aiAPE || AStorage == aiSQLite)
        s += QLatin1String(" COLLATE MyNoCase ");
    s += AAscending ? QLatin1String("ASC") : QLatin1String("DESC");
    return s;
}

QString SearchQueryText(const QString &ABaseQuery, const QString &AOrderBy, int AMaxResults)
{
    if (ABaseQuery.isEmpty())
        return {};
    // An empty base query gives empty text rather than a bare ORDER BY and LIMIT.
    return QStringLiteral("%1 %2 LIMIT %3").arg(ABaseQuery, AOrderBy).arg(AMaxResults);
}

QString SearchStatusText(int ACount, int AMaxResults, const QString &ATracksWord)
{
    // A count that reaches the limit gets "+": 500 of 500 gives "500+ tracks".
    return QStringLiteral("%1%2 %3").arg(ACount).arg(ACount >= AMaxResults ? QStringLiteral("+") : QString(), ATracksWord);
}

QString FolderLoadStatusText(const QString &AReadingWord, int AFound, const QString &ATracksWord)
{
    return QStringLiteral("%1 %2 %3").arg(AReadingWord).arg(AFound).arg(ATracksWord);
}

QString FormatSearchTime(qint64 AMs)
{
    const qint64 total = AMs / 1000;
    // Example: 3725000 ms is 3725 s, so h=1, m=2, s=5 and the text is "1:02:05". Under an hour the
    // minutes come from total/60: 754000 ms gives "12:34".
    const qint64 h = total / 3600, m = total / 60 % 60, s = total % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(total / 60, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

QString NoTimeText()
{
    return QStringLiteral("\u2013\u2013:\u2013\u2013");
}

QString SearchCellText(const TPlaylistEntry &AEntry, int ACol, int AFnColType)
{
    switch (ACol) {
    case 0:
    case 1: {
        QString artist = AEntry.Artist, title = AEntry.Title;
        if (artist.trimmed().isEmpty() && title.trimmed().isEmpty())
            SplitArtistTitle(AEntry.Filename, artist, title);
        return ACol == 0 ? artist : title;
    }
    case 2: {
        // Uses CueOut when set, else Duration, minus CueIn. Example: Duration 200000, CueOut -1,
        // CueIn 5000 gives 195000, shown as "03:15".
        qint64 len = AEntry.CueOut >= 0 ? AEntry.CueOut : AEntry.Duration;
        if (AEntry.CueIn > 0)
            len -= AEntry.CueIn;
        return len > 0 ? FormatSearchTime(len) : NoTimeText();
    }
    case 3: {
        const QString name = QFileInfo(AEntry.Filename).fileName();
        // Type 1 shows the name and the full path, type 2 the name only, and any other type the
        // full path.
        if (AFnColType == 1)
            return QStringLiteral("%1  (%2)").arg(name, AEntry.Filename);
        return AFnColType == 2 ? name : AEntry.Filename;
    }
    case 4:
        return QString::number(AEntry.PlayCount);
    case 5:
        return FormatISODateTime(AEntry.DateLastPlayed);
    case 6:
        return AEntry.Year;
    case 7:
        return AEntry.Genre;
    case 8:
        return AEntry.Album;
    case 9:
        return AEntry.Comment;
    case 10:
        return SearchMarkText(AEntry.Intro);
    case 11:
        return SearchMarkText(AEntry.Outro);
    // Column 12 falls to default and shows nothing.
    case 13:
        return AEntry.BPM;
    case 14:
        return FormatISODateTime(AEntry.DateAdded);
    default:
        return {};
    }
}

} // namespace orvanta::library
