// The crossfade window's values: the threshold in dB and its limits, writes of one file-type field at once,
// the music group written as a whole, and which controls can be used.

#include "core/settings/com_filetypes.h"
#include "settingsui/crossfades/crossfade_values.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvanta;

namespace {

// Fixture holding a file-type array filled by AppendDefaultFileTypes(Array, 0, 9). Each case
// builds a new one, so writes made by one case cannot reach the next.
struct Types
{
    TFileTypesArray Array;
    Types() { AppendDefaultFileTypes(Array, 0, 9); }
};

} // namespace

// Load shows the stored linear threshold as 20·log10 in dB, limited to -80..60, and writes the
// limited value back into the array. For example, 2000 gives about 66 dB, which is shown as 60 and
// stored back as 10^(60/20) = 1000. A stored 0 or 0.00001 is shown as -80 and becomes 0.0001.
TEST(CrossfadeValues, TheThresholdIsShownInDecibelsWithinItsLimits)
{
    struct Case
    {
        double Stored, ShownDb, StoredBack;
    };
    // Each case gives the stored value, the dB shown by Load and the value left in the array after
    // Load.
    const Case cases[] = {{0, -80, 0.0001}, {0.00001, -80, 0.0001}, {2000, 60, 1000}, {1, 0, 1}, {0.1, -20, 0.1}};
    for (const Case &c : cases) {
        Types t;
        t.Array.Items(3)->MixPointThreshold = c.Stored;
        TCrossfadeModel model(t.Array);
        EXPECT_NEAR(model.Load(3).ThresholdDb, c.ShownDb, 1e-9) << c.Stored;
        // Load changes the array as well as returning values, so the stored field is checked after
        // it.
        EXPECT_NEAR(t.Array.Items(3)->MixPointThreshold, c.StoredBack, 1e-12) << c.Stored;
    }
    // -90 dB is stored unlimited and limited when shown again.
    Types t;
    TCrossfadeModel model(t.Array);
    // Write converts without limiting: -90 dB becomes 10^(-90/20) = 10^-4.5, below the 0.0001 that
    // Load would allow.
    model.Write(2, TCrossfadeField::ThresholdDb, -90);
    EXPECT_DOUBLE_EQ(t.Array.Items(2)->MixPointThreshold, std::pow(10.0, -4.5));
    // The next Load shows the value limited to -80 dB and overwrites the stored 10^-4.5 with
    // 0.0001.
    EXPECT_NEAR(model.Load(2).ThresholdDb, -80, 1e-9);
    EXPECT_DOUBLE_EQ(t.Array.Items(2)->MixPointThreshold, 0.0001);
}

TEST(CrossfadeValues, AFileTypeFieldChangesOnlyThatFieldOfThatType)
{
    Types t;
    TCrossfadeModel model(t.Array);
    // ListedNames starts at index 2 and has Count() - 2 entries, so rows 0 and 1 never appear in
    // the list. Row 1 is written as a whole through StoreMusic instead.
    EXPECT_EQ(model.ListedNames().first(), t.Array.Items(2)->Name);
    EXPECT_EQ(model.ListedNames().size(), t.Array.Count() - 2);
    // These values are read before the writes so the test can show that other rows keep them.
    const double otherMix = t.Array.Items(3)->Mix;
    const double musicMix = t.Array.Items(1)->Mix;
    model.Write(2, TCrossfadeField::Mix, 4.5);
    // A field write takes a double, and the value 1 sets the bool DoNotMix.
    model.Write(2, TCrossfadeField::DoNotMix, 1);
    model.Write(2, TCrossfadeField::OverrideMix, 2.5);
    EXPECT_DOUBLE_EQ(t.Array.Items(2)->Mix, 4.5);
    EXPECT_TRUE(t.Array.Items(2)->DoNotMix);
    EXPECT_DOUBLE_EQ(t.Array.Items(2)->OverrideMix, 2.5);
    EXPECT_DOUBLE_EQ(t.Array.Items(3)->Mix, otherMix);
    EXPECT_DOUBLE_EQ(t.Array.Items(1)->Mix, musicMix);
    // Loading another type writes nothing but its limited threshold.
    const TCrossfadeValues v = model.Load(3);
    EXPECT_DOUBLE_EQ(t.Array.Items(2)->Mix, 4.5);
    EXPECT_DOUBLE_EQ(v.Mix, otherMix);
    // A missing type is no failure and writes nothing.
    model.Write(99, TCrossfadeField::Mix, 1);
    model.Write(-1, TCrossfadeField::Mix, 1);

    // StoreMusic writes the whole value set into row 1. The -20 dB it is given is stored as
    // 10^(-20/20) = 0.1.
    TCrossfadeValues music = model.Load(1);
    music.IsMix = true;
    music.Mix = 3.2;
    music.IsFadeOut = true;
    music.FadeOut = 2.4;
    music.ThresholdDb = -20;
    model.StoreMusic(music);
    EXPECT_TRUE(t.Array.Items(1)->IsMix);
    EXPECT_DOUBLE_EQ(t.Array.Items(1)->Mix, 3.2);
    EXPECT_DOUBLE_EQ(t.Array.Items(1)->FadeOut, 2.4);
    EXPECT_NEAR(t.Array.Items(1)->MixPointThreshold, 0.1, 1e-12);
}

// CrossfadeEnabled lets Mix follow IsMix. Threshold is usable only when both IsMix and
// MixPointDetect are set.
TEST(CrossfadeValues, TheThresholdIsUsableOnlyWithMixAndTrigger)
{
    for (int mask = 0; mask < 4; ++mask) {
        TCrossfadeValues v;
        // Bit 0 sets IsMix and bit 1 sets MixPointDetect, so masks 0..3 cover all four
        // combinations. Only mask 3 has both.
        v.IsMix = mask & 1;
        v.MixPointDetect = mask & 2;
        const TCrossfadeEnabled e = CrossfadeEnabled(v);
        EXPECT_EQ(e.Mix, v.IsMix);
        EXPECT_EQ(e.Threshold, mask == 3) << mask;
    }
    // With IsFadeOut and DoNotMix set, the fade-out and override-mix controls are usable, while
    // fade-in is not.
    TCrossfadeValues v;
    v.IsFadeOut = true;
    v.DoNotMix = true;
    const TCrossfadeEnabled e = CrossfadeEnabled(v);
    EXPECT_TRUE(e.FadeOut);
    EXPECT_FALSE(e.FadeIn);
    EXPECT_TRUE(e.OverrideMix);
}
