#pragma once

// The colours the main window takes from the profile: level meters, clock bar, clock labels, the window's
// background and what follows it. Colours are plain RGB values (red in the lowest byte); the window resolves
// system colours before it asks.

#include "core/settings/com_colors.h"

namespace orvanta::look {

// Each of red, green and blue becomes c × (1 + AFactor), rounded, kept within 0..255: -0.2 darkens by a
// fifth, 0.5 brightens by half.
TColor ShadeColor(TColor AColor, double AFactor);
// Luminance above 100 is light, below 100 dark; exactly 100 is neither.
bool IsLightColor(TColor AColor);
bool IsDarkColor(TColor AColor);

// Teal, and the brighter teal the hour label takes on a dark window.
inline constexpr TColor clTeal = 0x808000;

struct TMeterColors
{
    TColor Back = 0;
    TColor Frame = 0;
    TColor LevelFrame = 0;
    int BackgroundLevelIntensity = 0;
};
// The centre meter on a window of AWindowColor; the left meter takes the same with AFrameColor as frame.
TMeterColors CentreMeterColors(TColor AWindowColor);
TMeterColors LeftMeterColors(TColor AWindowColor, TColor AFrameColor);

struct TClockBarColors
{
    TColor Back = 0;
    TColor Frame = 0;
};
// A light window brightens the bar by 7.5 %; a dark one brightens bar and frame by half; a window of
// luminance exactly 100 leaves the bar in the window's colour.
TClockBarColors ClockBarColors(TColor AWindowColor, TColor AFrameColor);

// The profile's clock colour, or the style's label colour when it is 0.
TColor ClockFontColor(TColor AProfileColor, TColor AStyleLabelColor);
// The profile's hour colour, or teal when it is 0.
TColor HourFontColor(TColor AProfileColor);

// The text colour of the window's labels: the window font's colour, white when it and the window are both
// dark (a dark style keeps them readable).
TColor LabelFontColor(TColor AWindowFontColor, TColor AWindowColor);

// What a new window background sets besides the window itself.
struct TBackColorLook
{
    TColor FileInfoBack = 0;      // white on a light window, else the window colour
    TColor FileInfoField = 0;     // the window font's colour, white when it and the window are dark
    bool DarkHourColor = false;   // the hour label turns brighter teal
    TColor HourColor = 0;
    TColor StatusPanelBack = 0;
    TColor StatusPanelBorder = 0;
};
TBackColorLook BackColorLook(TColor ABackColor, TColor AWindowColor, TColor AWindowFontColor);

} // namespace orvanta::look
