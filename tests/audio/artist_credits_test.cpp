/*
 * Tests the artist-credit helpers: the separators built from a word list, splitting a credit on
 * those separators, and cleaning each part. For each word, spaced and "("-prefixed separators come
 * in a fixed stored order. Splitting ignores case and keeps empty parts.
 */
#include "audio/playlist/artist_credits.h"

#include <gtest/gtest.h>

namespace {
const QStringList DefaultWords = {"ft", "ft.", "feat", "feat.", "vs", "vs.", "&", "and", "with", ","};

QStringList defaultSeparators()
{
    QStringList s;
    BuildArtistSeparators(DefaultWords, s);
    return s;
}
} // namespace

TEST(ArtistSplitting, DefaultSeparatorsInStoredOrder)
{
    const QStringList expected = {" feat. ", "(feat. ", " feat ", "(feat ", " feat.", " with ", "(with ",
                                  " vs. ",   "(vs. ",   " and ",  "(and ",  "(ft. ", " ft. ",  " ft ",
                                  " vs.",    "(ft ",    " vs ",   "(vs ",   " ft.",  " & ",    "(& ",
                                  " , ",     "(, ",     "&",      ","};
    // Starting with "stale" shows that the build replaces the list instead of appending to it.
    QStringList seps{"stale"};
    BuildArtistSeparators(DefaultWords, seps);
    EXPECT_EQ(seps, expected);
}

TEST(ArtistSplitting, SplitsCredits)
{
    const QStringList seps = defaultSeparators();
    struct Case
    {
        QString credit;
        QStringList parts;
    };
    // Empty parts are kept: a trailing "&" gives a final empty part and ",," gives an empty middle
    // part. An empty credit gives no parts at all.
    const Case cases[] = {
        {"Alpha feat. Beta", {"Alpha", "Beta"}},
        {"Alpha FEAT. Beta", {"Alpha", "Beta"}},
        {"Alpha, Beta & Gamma", {"Alpha", "Beta", "Gamma"}},
        {"Alpha (feat. Beta)", {"Alpha", "Beta"}},
        {"Grand Band", {"Grand Band"}},
        {"Alpha &", {"Alpha", ""}},
        {"Alpha,,Beta", {"Alpha", "", "Beta"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitArtists(c.credit, seps), c.parts) << c.credit.toStdString();
}

TEST(ArtistSplitting, CleanPartAndOddWords)
{
    EXPECT_EQ(CleanArtistPart("  (( Alpha ))  "), "Alpha");
    EXPECT_EQ(CleanArtistPart("\tAlpha\t"), "Alpha");
    EXPECT_EQ(CleanArtistPart("( )"), "");

    // A slash word is also a separator by itself; the " w" tail is added only when the untrimmed word ends in ".".
    QStringList seps;
    BuildArtistSeparators({"/", " x. "}, seps);
    EXPECT_EQ(seps, (QStringList{" x. ", "(x. ", " / ", "(/ ", "/"}));
    EXPECT_EQ(SplitArtists("A/B x. C", seps), (QStringList{"A", "B", "C"}));
}
