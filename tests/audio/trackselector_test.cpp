/*
 * Tests the Mersenne Twister generator and the track selector that draws from it. Generator output
 * is checked against std::mt19937 for the same seed, including a shared generator drawn from four
 * threads at once. A selector is given a track count, and each SelectTrack call then picks an
 * index and updates that track's N and Weight. Weighted mode recomputes weights from a base
 * weight, while exclude mode cycles through all tracks. Callbacks reach test state through
 * UserData to admit tracks, store warnings or end a round early.
 */
#include "core/util/mt19937.h"
#include "audio/playlist/trackselector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// This check callback refuses every track, which forces the selector into its fallback.
void rejectAll(TTrackSelector *, int, bool &AResult) { AResult = false; }

// Holds a per-index admission table that checkAdmit reads through UserData.
struct Admit
{
    std::vector<bool> allowed;
};

void checkAdmit(TTrackSelector *ASender, int AIndex, bool &AResult)
{
    // AIndex must be below the size of allowed, and UserData must point to an Admit.
    AResult = static_cast<Admit *>(ASender->UserData)->allowed[size_t(AIndex)];
}

// Keeps the last warning in the QString that UserData points to.
void storeWarning(TTrackSelector *ASender, const QString &AMessage)
{
    *static_cast<QString *>(ASender->UserData) = AMessage;
}

// Ends every weighted round at once.
void alwaysTerminate(TTrackSelector *, bool &ATerminate) { ATerminate = true; }

} // namespace

TEST(MT19937, MatchesReferenceSequence)
{
    TMTState s;
    // This is the same seed as std::mt19937's default, so each of the first 2000 outputs must
    // match, and LastOutput must hold the last one.
    MTInit(s, 5489u);
    std::mt19937 ref(5489u);
    uint32_t last = 0;
    for (int i = 0; i < 2000; ++i) {
        last = MTNextOf(s);
        ASSERT_EQ(last, ref()) << i;
    }
    EXPECT_EQ(s.LastOutput, last);

    // Unseeded state seeds itself with 5489 on first use; the 10000th output is the published check value.
    TMTState fresh;
    uint32_t v = 0;
    for (int i = 0; i < 10000; ++i)
        v = MTNextOf(fresh);
    EXPECT_EQ(v, 4123659995u);

    // genrand_res53 from two words.
    TMTState r;
    MTInit(r, 1u);
    TMTState w = r;
    // genrand_res53 takes the top 27 and 26 bits of two words and computes a * 2^26 + b over 2^53.
    // A copy of r's state therefore predicts the value.
    const uint32_t a = MTNextOf(w) >> 5, b = MTNextOf(w) >> 6;
    EXPECT_DOUBLE_EQ(MTRandomRealOf(r), (a * 67108864.0 + b) / 9007199254740992.0);
}

TEST(MT19937, SharedGeneratorIsConsistentUnderConcurrentDraws)
{
    // Concurrent callers must see one unbroken sequence: every output of the reference appears exactly once.
    orvanta::mtSeedShared(42u);
    constexpr int perThread = 20000, threads = 4;
    std::vector<std::vector<uint32_t>> got(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&got, t] {
            for (int i = 0; i < perThread; ++i)
                got[size_t(t)].push_back(MTNext());
        });
    for (auto &th : pool)
        th.join();
    std::multiset<uint32_t> all;
    for (auto &g : got)
        all.insert(g.begin(), g.end());
    std::mt19937 ref(42u);
    std::multiset<uint32_t> expected;
    for (int i = 0; i < perThread * threads; ++i)
        expected.insert(ref());
    // Equal multisets mean no output was lost or repeated across threads, whatever the
    // interleaving.
    EXPECT_EQ(all, expected);
    for (int i = 0; i < 1000; ++i) {
        // MTRandomInt(7) must stay in [0, 7).
        const int64_t x = MTRandomInt(7);
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 7);
    }
}

TEST(TrackSelector, CountErrorsAndEmptySet)
{
    TTrackSelector s(stWeighted);
    try {
        // Before SetTrackCount the selector throws. With zero tracks it returns -1.
        s.SelectTrack(0);
        FAIL();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Track count is not initialized.");
    }
    s.SetTrackCount(0);
    EXPECT_EQ(s.SelectTrack(0), -1);
}

TEST(TrackSelector, WeightedWeightsFollowChoices)
{
    orvanta::mtSeedShared(7u);
    TTrackSelector s(stWeighted);
    s.SetTrackCount(10);
    // The first pick is uniform. It sets N of the chosen track to 1 and records 1.5 as the
    // Timestamp.
    const int first = s.SelectTrack(1.5); // uniform, no weights yet
    EXPECT_EQ(s.BaseWeight(), 0);
    EXPECT_EQ(s.Tracks()[first].N, 1);
    EXPECT_EQ(s.Timestamp(), 1.5);

    // Second pick recomputes: the first track has N 1 -> 1000 div 200 = 5; the others 1000.
    const int second = s.SelectTrack(2);
    EXPECT_EQ(s.BaseWeight(), 1000);
    // A picked track's weight is divided by 10 after the pick, so if the same track comes again
    // its weight is 5 div 10 = 0.
    if (second == first) {
        EXPECT_EQ(s.Tracks()[first].Weight, 0); // 5 div 10
    } else {
        EXPECT_EQ(s.Tracks()[first].Weight, 5);
        EXPECT_EQ(s.Tracks()[second].Weight, 5); // 1000 div 200
    }

}

TEST(TrackSelector, RecalculatedWeightsByCount)
{
    struct Case
    {
        int count;
        int64_t base;
    };
    // Base weight by track count, as pinned here: 1000 for 10 tracks, 4000 for 1000 and 400000 for
    // 100000.
    for (const Case c : {Case{10, 1000}, Case{1000, 4000}, Case{100000, 400000}}) {
        TTrackSelector s(stWeighted);
        s.SetTrackCount(c.count);
        const int p = s.SelectTrack(0); // uniform first pick: N of p is 1, no weights yet
        ASSERT_EQ(s.Tracks()[p].N, 1);
        // Only p is admitted, so the second pick must return p whatever the weights are.
        Admit only{std::vector<bool>(size_t(c.count), false)};
        only.allowed[size_t(p)] = true;
        s.UserData = &only;
        s.OnCheckTrack = checkAdmit;
        ASSERT_EQ(s.SelectTrack(0), p); // recomputes the weights from N
        EXPECT_EQ(s.BaseWeight(), c.base) << c.count;
        EXPECT_EQ(s.WeightSum(), c.base / 200) << c.count; // the weight of N 1, before the pick decayed it
        // An unpicked track with N 0 gets the full base weight. p gets base / 200 and then the
        // tenfold decay, for example 1000 / 200 / 10 = 0 for 10 tracks.
        EXPECT_EQ(s.Tracks()[(p + 1) % c.count].Weight, c.base) << c.count;
        EXPECT_EQ(s.Tracks()[p].Weight, c.base / 200 / 10) << c.count;
        EXPECT_EQ(s.Tracks()[p].N, 2);
        if (c.count == 10) {
            ASSERT_EQ(s.SelectTrack(0), p); // weight 0 forces a recomputation: N 2 -> 5 div 10 -> 1
            EXPECT_EQ(s.WeightSum(), 1);
            EXPECT_EQ(s.Tracks()[p].Weight, 0);
        }
    }
}

TEST(TrackSelector, ExcludeNeverRepeatsWithinRound)
{
    orvanta::mtSeedShared(11u);
    TTrackSelector s(stExclude);
    s.SetTrackCount(3);
    s.SelectTrack(0);
    // Exclude mode keeps every weight at 0.
    for (const auto &t : s.Tracks())
        EXPECT_EQ(t.Weight, 0);
    for (int round = 0; round < 20; ++round) {
        std::set<int> seen;
        for (int k = 0; k < 3; ++k)
            seen.insert(s.SelectTrack(0));
        // Three picks per round must cover all three tracks, so no track repeats within a round.
        EXPECT_EQ(seen.size(), 3u) << round;
    }
}

TEST(TrackSelector, RuleRejectingEverythingStillYieldsTrackWithWarning)
{
    TTrackSelector s(stWeighted);
    QString warned;
    s.UserData = &warned;
    s.OnWarning = storeWarning;
    s.OnCheckTrack = rejectAll;
    s.SetTrackCount(5);
    // The first fallback pick warns with the message containing [fts], and later picks use the
    // other text; the test pins both. LastSelectedWarning mirrors the last warning.
    const int a = s.SelectTrack(0);
    EXPECT_GE(a, 0);
    EXPECT_EQ(warned, "Unadbe to find suitable track [fts]; selecting a random track");
    EXPECT_EQ(s.LastSelectedWarning(), warned);
    for (int i = 0; i < 10; ++i) {
        warned.clear();
        const int b = s.SelectTrack(0);
        EXPECT_GE(b, 0);
        EXPECT_LT(b, 5);
        EXPECT_EQ(warned, "Unable to find suitable track; selecting a random track");
    }
    // ResetSelected clears both the last index and its warning.
    s.ResetSelected();
    EXPECT_EQ(s.LastSelected(), -1);
    EXPECT_TRUE(s.LastSelectedWarning().isEmpty());
}

TEST(TrackSelector, TerminatedRoundFallsBackToProbing)
{
    TTrackSelector s(stWeighted);
    s.SetTrackCount(4);
    s.SelectTrack(0);
    s.OnCheckTerminate = alwaysTerminate;
    Admit only2{{false, false, true, false}};
    s.UserData = &only2;
    s.OnCheckTrack = checkAdmit;
    // With the round terminated the selector probes the admitted tracks, and only index 2 is
    // admitted.
    EXPECT_EQ(s.SelectTrack(0), 2);
    for (const auto &t : s.Tracks())
        EXPECT_EQ(t.Weight, 0); // probing never decays or computes weights
}

TEST(TrackSelector, WeightedSpreadsPicksAndStaysInRange)
{
    orvanta::mtSeedShared(3u);
    TTrackSelector s(stWeighted);
    s.SetTrackCount(20);
    std::vector<int> hits(20);
    int lastPick = -1, repeats = 0;
    // Over 400 picks from 20 tracks, every track must come at least 10 times, with at most 4
    // immediate repeats, since a just-picked track's weight has decayed.
    for (int i = 0; i < 400; ++i) {
        const int p = s.SelectTrack(0);
        ASSERT_GE(p, 0);
        ASSERT_LT(p, 20);
        repeats += p == lastPick;
        lastPick = p;
        ++hits[size_t(p)];
    }
    for (int h : hits)
        EXPECT_GE(h, 10); // every track had its turns
    EXPECT_LE(repeats, 4);
}

TEST(TrackSelector, CloneCopiesStateNotCallbacks)
{
    TTrackSelector src(stWeighted);
    src.SetTrackCount(6);
    for (int i = 0; i < 4; ++i)
        src.SelectTrack(double(i));
    TTrackSelector dst(stExclude);
    QString w;
    dst.UserData = &w;
    dst.OnWarning = storeWarning;
    // CloneTo copies the selection state but leaves dst's algorithm, UserData and OnWarning as
    // they were.
    src.CloneTo(dst);
    EXPECT_EQ(dst.LastSelected(), src.LastSelected());
    EXPECT_EQ(dst.TrackCount(), 6);
    EXPECT_EQ(dst.WeightSum(), src.WeightSum());
    EXPECT_EQ(dst.BaseWeight(), src.BaseWeight());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(dst.Tracks()[i].Weight, src.Tracks()[i].Weight);
        EXPECT_EQ(dst.Tracks()[i].N, src.Tracks()[i].N);
        EXPECT_EQ(dst.Tracks()[i].UseTrack, src.Tracks()[i].UseTrack);
    }
    EXPECT_EQ(dst.SelectionAlgo(), stExclude);
    EXPECT_EQ(dst.UserData, &w);
    EXPECT_EQ(dst.OnWarning, &storeWarning);
}
