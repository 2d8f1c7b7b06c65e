/*
 * Tests TMzLevelGraph2, a stereo level meter. It maps sample levels to decibels, turns those into
 * lit bar heights drawn in segments, and holds a peak that falls back stepwise. The static
 * layoutFor, LevelToDB, litHeight and emptyHeight are called directly with the fixture's 60 × 200
 * layout. grab() runs the paint that updates the held heights, so each repaint is what moves the
 * peak. Pixel reads check the overload mark and the bright lit colour.
 */
#include "controls/mz_level_graph.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// A 60 × 200 meter at 96 pixels per inch: margin 5, segment step 3, bar height 188, fall step 13.
struct MeterFixture : ::testing::Test
{
    TMzLevelGraph2 meter;
    // Built from the same size, 96 dpi and a −30 to 0 dB range, so its numbers can be compared
    // with the widget's.
    TMzLevelGraph2::Layout layout;
    void SetUp() override
    {
        meter.resize(60, 200);
        layout = TMzLevelGraph2::layoutFor(60, 200, 96, -30, 0);
    }
    // Repainting advances the held peaks, so tests call this to step them.
    void paint() { (void)meter.grab(); }
};

TEST_F(MeterFixture, LayoutFollowsTheSize)
{
    EXPECT_EQ(layout.M, 5);
    EXPECT_EQ(layout.T, 3);
    EXPECT_EQ(layout.H, 188);
    EXPECT_EQ(layout.D, 13);
    EXPECT_EQ(layout.B, 12); // 12.5 rounds to even
    EXPECT_EQ(layout.R, -30);
}

TEST(MeterDb, MapsSampleValuesToDecibels)
{
    // 32768 is full scale and 16384 is half, about −6.02 dB; zero and negative samples sit one dB
    // below the scale's bottom.
    EXPECT_FLOAT_EQ(TMzLevelGraph2::LevelToDB(32768, -30), 0.0f);
    EXPECT_NEAR(TMzLevelGraph2::LevelToDB(16384, -30), -6.0206f, 1e-4);
    EXPECT_FLOAT_EQ(TMzLevelGraph2::LevelToDB(0, -30), -31.0f);
    EXPECT_FLOAT_EQ(TMzLevelGraph2::LevelToDB(-5, -40), -41.0f);
}

TEST_F(MeterFixture, FullScaleFillsTheBarHalfScaleFourFifthsInSegments)
{
    meter.SetLevelL(1.0f);
    meter.SetLevelR(0.5f);
    // Levels are fractions of full scale, stored as samples: 1.0 gives 32768 and 0.5 gives 16384.
    EXPECT_EQ(meter.leftLev(), 32768);
    EXPECT_EQ(meter.rightLev(), 16384);
    paint();
    EXPECT_EQ(meter.heldLeft(), 188);
    EXPECT_EQ(meter.heldRight(), 150); // 188 - nearest(6.02 × 188 / 30)
    // Holding 150 of 188 leaves 38 empty. Without the flag that is cut to 36, twelve whole 3-pixel
    // segments; with it, 38 stays. A held height above H leaves nothing empty.
    EXPECT_EQ(TMzLevelGraph2::emptyHeight(150, layout, false), 36); // whole segments
    EXPECT_EQ(TMzLevelGraph2::emptyHeight(150, layout, true), 38);
    EXPECT_EQ(TMzLevelGraph2::emptyHeight(200, layout, false), 0);
}

TEST_F(MeterFixture, PeakFallsBackAStepPerRepaintAndEmptiesInFifteen)
{
    meter.SetLevelL(1.0f);
    paint();
    meter.SetLevelL(0.0f);
    // A zero level lies below the scale, so its lit height is −6, not 0.
    EXPECT_EQ(TMzLevelGraph2::litHeight(0, layout, -30, 0), -6);
    int paints = 0;
    while (TMzLevelGraph2::emptyHeight(meter.heldLeft(), layout, false) < layout.H && paints < 100) {
        paint();
        ++paints;
        if (paints == 1) {
            // The first repaint drops the peak by D: 188 − 13 = 175.
            EXPECT_EQ(meter.heldLeft(), 175);
        }
    }
    // 188 / 13 is about 14.5, so the fifteenth repaint empties the bar.
    EXPECT_EQ(paints, 15);
    // A new level rises at once.
    meter.SetLevelL(0.5f);
    paint();
    // A rise needs no steps: the held height jumps straight to 150.
    EXPECT_EQ(meter.heldLeft(), 150);
}

TEST_F(MeterFixture, OverloadTurnsTheZeroMarkRedForGood)
{
    meter.SetMax_dB(3);
    const auto l3 = TMzLevelGraph2::layoutFor(60, 200, 96, -30, 3);
    // Row of the 0 dB mark when the scale tops at +3 dB: 3 of 33 dB of H, cut to whole 3-pixel
    // steps, then offset by 3.
    const int y0 = (int(std::nearbyint(3.0 * l3.H / 33)) / 3) * 3 + 3;
    QImage img = meter.grab().toImage();
    EXPECT_EQ(img.pixelColor(10, y0), QColor(0, 255, 0));
    EXPECT_FALSE(meter.hitTopLevel());

    // 1.1 exceeds full scale, which sets hitTopLevel and turns the mark red.
    meter.SetLevelL(1.1f);
    img = meter.grab().toImage();
    EXPECT_TRUE(meter.hitTopLevel());
    EXPECT_EQ(img.pixelColor(10, y0), QColor(255, 0, 0));

    // Reset zeroes the levels and held heights but keeps LevelL and the red mark.
    meter.Reset();
    EXPECT_EQ(meter.leftLev(), 0);
    EXPECT_EQ(meter.heldLeft(), 0);
    EXPECT_FLOAT_EQ(meter.LevelL(), 1.1f); // the stored level stays
    img = meter.grab().toImage();
    EXPECT_EQ(img.pixelColor(10, y0), QColor(255, 0, 0));
}

TEST_F(MeterFixture, LitPartIsDrawnWithTheBrightGradient)
{
    meter.SetLevelL(1.0f);
    meter.SetSmoothLevel(true);
    const QImage img = meter.grab().toImage();
    // Bottom of a full bar is bright green; with no level the unlit bottom is a dim green.
    EXPECT_GT(img.pixelColor(10, 5 + 186).green(), 240);
    // This pixel, 6 pixels inside the right margin, lies in a bar with no level.
    EXPECT_LT(img.pixelColor(60 - 5 - 6, 5 + 186).green(), 180);
}

TEST(MeterEdges, ScaleWithoutSpanAndTinySizesPaintSafely)
{
    TMzLevelGraph2 meter;
    // Bottom and top both at 0 dB leave the scale with no span, yet a full level still fills the
    // whole bar.
    meter.SetBottom_dB(0);
    meter.SetMax_dB(0);
    meter.SetLevelL(1.0f);
    meter.resize(60, 200);
    (void)meter.grab();
    EXPECT_EQ(meter.heldLeft(), TMzLevelGraph2::layoutFor(60, 200, 96, 0, 0).H);
    // A NaN level and sizes down to 1 × 1 are painted without fault, and NaN ends up as a zero
    // level.
    meter.SetLevelL(std::numeric_limits<float>::quiet_NaN());
    for (QSize s : {QSize(1, 1), QSize(8, 3), QSize(3, 40)}) {
        meter.resize(s);
        (void)meter.grab();
    }
    EXPECT_EQ(meter.leftLev(), 0);
}

} // namespace
