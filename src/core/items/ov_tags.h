#pragma once

#include <QString>
#include <QStringList>

// A track's user tags are one text with the tags separated by tab characters. Tags compare
// case-sensitively, as the library stores them.
class TOVTags
{
public:
    // True when every tag of ASearch is among ATags; true for an empty ASearch.
    static bool ContainsAllTags(const QStringList &ASearch, const QString &ATags);
    // True when at least one tag of ASearch is among ATags.
    static bool ContainsAnyTags(const QStringList &ASearch, const QString &ATags);
};
