// The user tag list file: order, colours, what a damaged file still gives, and the rewrite.
#include "media_fixture.h"
#include "test_env.h"

#include "library/tags/ov_taglist.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace orvanta::library;

// A name repeated in another letter case, a colour that is not a number and a colour above 24 bits
// are each reported in `skipped`. The bad-colour tags are kept with white; the repeated name is
// not kept. A missing `Color` key gives white without a report.
TEST(UserTagList, ReadsInFileOrderAndSaysWhatItSkipped)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("tags"));
    const QString fn = dir + QStringLiteral("/tagslist.lst");
    EXPECT_TRUE(LoadOVTrackTags(fn).isEmpty()) << "a missing file is an empty list";

    WriteAll(fn, "[Zulu]\r\nColor=16711680\r\n[Ballad]\r\nColor=255\r\n[Jazz]\r\n[zulu]\r\nColor=65280\r\n"
                 "[Bad]\r\nColor=blue\r\n[Big]\r\nColor=16777216\r\n");
    QStringList skipped;
    const TOVTrackTags tags = LoadOVTrackTags(fn, &skipped);
    ASSERT_EQ(tags.size(), 5);
    const QStringList names{tags[0].Name, tags[1].Name, tags[2].Name, tags[3].Name, tags[4].Name};
    EXPECT_EQ(names, (QStringList{"Zulu", "Ballad", "Jazz", "Bad", "Big"})) << "file order, no sorting";
    // The value is decimal: 16711680 is 0xFF0000.
    EXPECT_EQ(tags[0].Color, 0xFF0000) << "decimal BGR: blue";
    EXPECT_EQ(tags[1].Color, 0x0000FF);
    EXPECT_EQ(tags[2].Color, kTagWhite) << "no Color key";
    EXPECT_EQ(tags[3].Color, kTagWhite);
    EXPECT_EQ(tags[4].Color, kTagWhite);
    ASSERT_EQ(skipped.size(), 3) << skipped.join('|').toStdString();
    EXPECT_TRUE(skipped[0].contains("zulu") && skipped[0].contains("twice"));
    EXPECT_TRUE(skipped[1].contains("Bad") && skipped[1].contains("blue"));
    // 16777216 is 0x1000000, one past the largest 24-bit colour.
    EXPECT_TRUE(skipped[2].contains("Big"));

    // Lookup ignores letter case; the second argument is returned for names not in the list.
    const TTagColors colors(tags);
    EXPECT_EQ(colors.Color("ZULU", 7), 0xFF0000) << "letter case ignored";
    EXPECT_EQ(colors.Color("Rock", 7), 7);
}

TEST(UserTagList, SaveRewritesTheWholeFileInOrder)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("tags"));
    const QString fn = dir + QStringLiteral("/tagslist.lst");
    WriteAll(fn, "[Old]\r\nColor=1\r\n");
    QString error;
    // The old `[Old]` section must be gone afterwards, since the whole file is replaced.
    ASSERT_TRUE(SaveOVTrackTags(fn, {{"Pop", 0x00FFFF}, {"[Rock]", 0xFF0000}}, &error)) << error.toStdString();
    const TOVTrackTags back = LoadOVTrackTags(fn);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].Name, "Pop");
    EXPECT_EQ(back[1].Name, "Rock") << "brackets never reach the file";
    EXPECT_EQ(back[1].Color, 0xFF0000);
    // Each tag is written as a bracketed name, a decimal `Color` line and a blank line, all with
    // CRLF endings. 0x00FFFF becomes 65535.
    EXPECT_EQ(ReadAll(fn), QByteArray("[Pop]\r\nColor=65535\r\n\r\n[Rock]\r\nColor=16711680\r\n\r\n"));

    // Saving into a directory that does not exist fails and fills `error`.
    EXPECT_FALSE(SaveOVTrackTags(dir + QStringLiteral("/missing/tagslist.lst"), back, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(UserTagList, ChipTextColourFollowsLuminance)
{
    // Dark backgrounds get white text and light ones black. Pure 0xFF0000 and 0x0000FF both count
    // as dark here.
    const struct { TColor Back; TColor Text; } cases[] = {
        {0x000000, 0xFFFFFF}, {0xFFFFFF, 0x000000}, {0x00FFFF, 0x000000}, {0xFF0000, 0xFFFFFF}, {0x0000FF, 0xFFFFFF},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetTrackTagFontColor(c.Back), c.Text) << std::hex << c.Back;
    // Tabs split the text; pieces that are empty or only spaces are dropped.
    EXPECT_EQ(SplitTrackTags("a\t \tb\t"), (QStringList{"a", "b"}));
}
