#pragma once

// What the search page shows and asks of the database, without a window: its search fields, its result
// columns with their cell texts, the order clause and the row limit of a search, and the status line.

#include "core/items/basetype.h"
#include "library/db/library_query.h"

#include <QString>

namespace orvanta::library {

inline constexpr int kSearchFieldCount = 11;
inline constexpr int kSearchColumnCount = 15;
inline constexpr int kPrelistenColumn = 12;

struct TSearchField
{
    const char *Caption; // "Title"
    const char *Name;    // the menu item's component name, "Title1"
    int SortColumn;      // the result column the list sorts by when the field is chosen
};
// Fields 0 .. kSearchFieldCount - 1; nullptr outside.
const TSearchField *SearchField(int AIndex);
// Puts AText into the filter of field AIndex (no filter for -1 or an unknown field).
void SetSearchFieldFilter(TLibraryBuildQueryParams &AParams, int AIndex, const QString &AText);

struct TSearchColumn
{
    const char *Caption;
    int Width;
    bool Shown;
    const char *OrderColumn; // nullptr: the column cannot order a search
};
const TSearchColumn *SearchColumn(int AIndex);

// "ORDER BY <column> [ COLLATE MyNoCase ]ASC|DESC"; empty without a sort column or for one that cannot
// order. The collation only on the SQLite database (APE or SQLite storage of additional information).
QString GetOrderByClause(int ASortColumn, bool AAscending, TAddInfoStorageType AStorage);
// The whole search text: the built query, a blank, the order clause, then " LIMIT <max>". Empty when
// ABaseQuery is empty (no search possible).
QString SearchQueryText(const QString &ABaseQuery, const QString &AOrderBy, int AMaxResults);

// "<count>[+] <tracks>": the plus when the limit was reached.
QString SearchStatusText(int ACount, int AMaxResults, const QString &ATracksWord);
// "<s4> <found> <s5>" while a folder is read.
QString FolderLoadStatusText(const QString &AReadingWord, int AFound, const QString &ATracksWord);

// "%d:%.2d:%.2d" from one hour on, else "%.2d:%.2d"; seconds truncated.
QString FormatSearchTime(qint64 AMs);
// The placeholder of a length that is not known.
QString NoTimeText();

// The text of result column ACol for AEntry (whose Filename is the row's file); AFnColType is the profile
// setting FnPlaylistColType. Artist and title blank in the tags come from the file name.
QString SearchCellText(const TPlaylistEntry &AEntry, int ACol, int AFnColType);

} // namespace orvanta::library
