// Program versions compared number by number, whatever the lengths of their texts.

#include "core/util/version_compare.h"

#include <gtest/gtest.h>

namespace {

using namespace orvanta;

TEST(ProgramVersions, AreComparedByTheirNumbers)
{
    // Each case holds the latest text, the installed text and whether the latest counts as newer.
    const struct
    {
        const char *Latest, *Installed;
        bool Newer;
    } cases[] = {
        {"10.0", "9.9", true},
        {"9.9", "10.0", false},
        {"5.8.10.0", "5.8.9.0", true},
        {"5.8.3.0", "5.8.3.0", false},
        {"5.8.3", "5.8.3.0", false},
        {"5.8.3.1", "5.8.3", true},
        {"10.10.1.0", "9.9.9.0", true}, // nine characters
        {"6", "5.9.9.9", true},
        {"", "5.0", false},
        {"6.0", "", false},
        {"Error: timeout", "5.0", false},
        {"5.x", "5.0", false},
        {"6.0.0.0.0", "5.0", false},
        {" 6.0", "5.0", false},
        {"-6.0", "5.0", false},
        {"6..0", "5.0", false},
        {"1234567890.0", "5.0", false},
    };
    // Empty text, words, spaces, signs, empty parts, five parts and a part too large all expect
    // false, never an error.
    for (const auto &c : cases)
        EXPECT_EQ(IsNewerVersion(QString::fromLatin1(c.Latest), QString::fromLatin1(c.Installed)), c.Newer)
            << c.Latest << " vs " << c.Installed;
    // Missing parts count as zero, so {9, 9} equals {9, 9, 0, 0}; a negative result means the
    // first is older.
    EXPECT_EQ(CompareVersions({9, 9}, {9, 9, 0, 0}), 0);
    EXPECT_LT(CompareVersions({9, 9}, {10}), 0);
}

} // namespace
