/*
 * Checks the color helpers on TColor values whose low byte is red, as the luminance and hue
 * results show. Scaling clamps each channel to 0..255. The contrast color moves lightness on a
 * 0..240 scale and keeps the hue. Converting to HLS and back stays within 2 of each channel.
 */
#include "core/util/mz_color.h"

#include <gtest/gtest.h>

namespace {

TEST(MzColor, ScaleContrastLuminance)
{
    EXPECT_EQ(ScaleColor(0x302010, 2.0), 0x604020u);
    // Times 10, 0x30 and 0x20 saturate at 0xFF, while 0x10 gives 160, which is 0xA0.
    EXPECT_EQ(ScaleColor(0x302010, 10.0), 0xFFFFA0u);
    EXPECT_EQ(ScaleColor(0x302010, 0.5), 0x181008u);
    // A negative factor clamps every channel to zero.
    EXPECT_EQ(ScaleColor(0x302010, -1.0), 0u);

    // White (lightness 240) drops by 70, black (0) rises by 90; the hue survives.
    EXPECT_EQ(GetContrastColor(0xFFFFFF), 0xB4B4B4u);
    EXPECT_EQ(GetContrastColor(0x000000), 0x5F5F5Fu);
    const orvanta::Hls red = orvanta::colorToHls(0x0000FF);
    EXPECT_EQ(red.h, 0);
    EXPECT_EQ(red.l, 120);
    EXPECT_EQ(red.s, 240);
    const orvanta::Hls darker = orvanta::colorToHls(GetContrastColor(0x0000FF));
    EXPECT_EQ(darker.h, 0);
    // Red at lightness 120 moves down to 50 and keeps hue 0.
    EXPECT_EQ(darker.l, 50);
    for (const TColor c : {0x123456u, 0xFEDCBAu, 0x00FF00u, 0x808080u}) {
        const TColor back = orvanta::hlsToColor(orvanta::colorToHls(c));
        for (int shift : {0, 8, 16})
            EXPECT_LE(std::abs(int((back >> shift) & 0xFF) - int((c >> shift) & 0xFF)), 2) << std::hex << c;
    }

    // 0x0000FF weighs as red and 0x00FF00 as green, which fixes the channel order.
    EXPECT_DOUBLE_EQ(GetColorLuminance(0xFFFFFF), 255.0);
    EXPECT_DOUBLE_EQ(GetColorLuminance(0x0000FF), 0.2126 * 255);
    EXPECT_DOUBLE_EQ(GetColorLuminance(0x00FF00), 0.7152 * 255);
}

} // namespace
