/*
 * Checks conversion between stored colour values, which keep red in the lowest byte and blue in
 * the third, and QColor. The no-colour value maps to transparent in both directions, and values
 * from kSystemColorBase upward are looked up in the palette that is passed.
 */
#include "controls/color_ref.h"

#include <QPalette>

#include <gtest/gtest.h>

namespace {

TEST(ColorRef, StoredValuesBecomeColoursAtTheEdge)
{
    QPalette pal;
    pal.setColor(QPalette::Button, QColor(1, 2, 3));
    pal.setColor(QPalette::Base, QColor(4, 5, 6));
    EXPECT_EQ(orvanta::toQColor(0x0000FF), QColor(255, 0, 0)); // red in the lowest byte
    EXPECT_EQ(orvanta::toQColor(0xC0DCC0), QColor(0xC0, 0xDC, 0xC0));
    EXPECT_EQ(orvanta::toQColor(0x800000), QColor(0, 0, 0x80));
    EXPECT_EQ(orvanta::toQColor(orvanta::kNoColor).alpha(), 0);
    EXPECT_EQ(orvanta::toQColor(orvanta::kSystemColorBase + 15, &pal), QColor(1, 2, 3)); // button face
    EXPECT_EQ(orvanta::toQColor(orvanta::kSystemColorBase + 5, &pal), QColor(4, 5, 6));  // window
    // Colour 0x8E,0xDD,0xFF becomes 0xFFDD8E, with blue in the top byte; rgbToColorRef packs its
    // arguments in the same order.
    EXPECT_EQ(orvanta::fromQColor(QColor(0x8E, 0xDD, 0xFF)), 0xFFDD8Eu);
    EXPECT_EQ(orvanta::fromQColor(QColor(Qt::transparent)), orvanta::kNoColor);
    EXPECT_EQ(orvanta::rgbToColorRef(0x12, 0x34, 0x56), 0x563412u);
}

} // namespace
