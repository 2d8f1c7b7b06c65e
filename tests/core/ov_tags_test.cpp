/*
 * Checks the all-tags and any-tags matches of search lists against tag text whose tags sit between
 * tab characters.
 */
#include "core/items/ov_tags.h"

#include <gtest/gtest.h>

namespace {

TEST(OVTags, SearchTagsAgainstATabSeparatedList)
{
    const QString track = QStringLiteral("\tsummer\tdance\t70s\t");
    struct Case
    {
        QStringList search;
        bool all, any;
    };
    // An empty search list passes the all-check but fails the any-check; matching is whole-tag and
    // case-sensitive, so Summer and summ both miss.
    const Case cases[] = {
        {{}, true, false},
        {{QStringLiteral("summer")}, true, true},
        {{QStringLiteral("summer"), QStringLiteral("70s")}, true, true},
        {{QStringLiteral("summer"), QStringLiteral("jazz")}, false, true},
        {{QStringLiteral("Summer")}, false, false},
        {{QStringLiteral("summ")}, false, false},
        {{QStringLiteral("jazz"), QStringLiteral("blues")}, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TOVTags::ContainsAllTags(c.search, track), c.all) << c.search.join(u',').toStdString();
        EXPECT_EQ(TOVTags::ContainsAnyTags(c.search, track), c.any) << c.search.join(u',').toStdString();
    }
    // Empty tag text holds no tags, while text with no tabs that equals one tag still matches.
    EXPECT_FALSE(TOVTags::ContainsAllTags({QStringLiteral("x")}, QString()));
    EXPECT_TRUE(TOVTags::ContainsAnyTags({QStringLiteral("x")}, QStringLiteral("x")));
}

} // namespace
