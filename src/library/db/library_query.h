#pragma once

// A library search as filters, and the SQL text built from them for each back end.

#include "core/items/basetype.h"

#include <QString>
#include <QStringList>

struct TLibraryBuildQueryParams
{
    int LibraryId = -1; // -1 = the temporary table TempTableName; -2 = all libraries
    QString TempTableName;
    QString Artist;
    QString Title;
    QString ArtistTitle;
    QString Album;
    QString Genre;
    QString Year;
    QString Comment;
    QString Duration; // "m:ss" or seconds
    QString Filename;
    QString TagsString; // tab-separated; every tag must be carried
    QString Intro;      // like Duration
    QString BPM;

    // Clears every filter and sets LibraryId -1; TempTableName stays.
    void Init();
};

namespace orvanta::library {

// "m:ss" or seconds; a part that is not a number counts 0.
int ParseMinSec(const QString &S);
// The tags of a TagsString: split at tabs only, none when it is blank.
QStringList SplitSearchTags(const QString &ATagsString);
// A tag for LIKE … ESCAPE '!': !, % and _ match literally.
QString EscapeLikeTag(const QString &ATag);

// The search text for one back end. ALibraryIds: the libraries for LibraryId -2 (ordered by name).
// Returns an empty text when the temporary table name is not a plain identifier. ASearchIndex (SQLite only)
// appends the trigram-table conditions that narrow the scan; the rows stay those of the LIKE conditions.
QString BuildLibraryQuery(const TLibraryBuildQueryParams &AParams, bool AMySql, const QList<int> &ALibraryIds,
                          bool ASearchIndex = false);

} // namespace orvanta::library
