/*
 * Checks a tab-separated tag text against a list of wanted tags, requiring all or any of them to
 * be present, by exact case-sensitive match.
 */
#include "core/items/ov_tags.h"

namespace {

QStringList splitTags(const QString &ATags)
{
    // Empty parts are skipped, so "a\t\tb" holds two tags and an empty text holds none.
    return ATags.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
}

} // namespace

bool TOVTags::ContainsAllTags(const QStringList &ASearch, const QString &ATags)
{
    const QStringList tags = splitTags(ATags);
    for (const QString &s : ASearch) {
        if (!tags.contains(s, Qt::CaseSensitive))
            return false;
    }
    return true;
}

bool TOVTags::ContainsAnyTags(const QStringList &ASearch, const QString &ATags)
{
    const QStringList tags = splitTags(ATags);
    for (const QString &s : ASearch) {
        if (tags.contains(s, Qt::CaseSensitive))
            return true;
    }
    return false;
}
