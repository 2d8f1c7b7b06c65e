/*
 * Turns the profile's window, frame and font colours into the colours of the meters, clock bar,
 * labels and status panels. It picks a light or dark treatment from luminance thresholds at 100. A
 * luminance of exactly 100 is neither light nor dark, so each function's fallback branch applies
 * in that case.
 */
#include "mainwindow/look/look_colors.h"

#include "core/util/mz_color.h"

namespace orvanta::look {

TColor ShadeColor(TColor AColor, double AFactor)
{
    // AFactor is a relative change, so ScaleColor gets 1 + AFactor: -0.75 keeps a quarter of each
    // channel.
    return ScaleColor(AColor, 1.0 + AFactor);
}

bool IsLightColor(TColor AColor)
{
    return GetColorLuminance(AColor) > 100;
}

bool IsDarkColor(TColor AColor)
{
    return GetColorLuminance(AColor) < 100;
}

TMeterColors CentreMeterColors(TColor AWindowColor)
{
    TMeterColors m;
    m.Back = AWindowColor;
    m.Frame = AWindowColor;
    // A dark window darkens the level frame by a fifth; any other window, including one of
    // luminance 100, darkens it by three quarters.
    m.LevelFrame = ShadeColor(AWindowColor, IsDarkColor(AWindowColor) ? -0.2 : -0.75);
    // A window of luminance exactly 100 takes 90, like a dark window.
    m.BackgroundLevelIntensity = IsLightColor(AWindowColor) ? 140 : 90;
    return m;
}

TMeterColors LeftMeterColors(TColor AWindowColor, TColor AFrameColor)
{
    TMeterColors m = CentreMeterColors(AWindowColor);
    m.Frame = AFrameColor;
    return m;
}

TClockBarColors ClockBarColors(TColor AWindowColor, TColor AFrameColor)
{
    TClockBarColors c{AWindowColor, AFrameColor};
    // At luminance exactly 100 neither branch runs, so the bar keeps the window colour and the
    // given frame.
    if (IsLightColor(AWindowColor))
        c.Back = ShadeColor(AWindowColor, 0.075);
    else if (IsDarkColor(AWindowColor))
        c.Back = c.Frame = ShadeColor(AWindowColor, 0.5);
    return c;
}

TColor ClockFontColor(TColor AProfileColor, TColor AStyleLabelColor)
{
    return AProfileColor == 0 ? AStyleLabelColor : AProfileColor;
}

TColor HourFontColor(TColor AProfileColor)
{
    return AProfileColor == 0 ? clTeal : AProfileColor;
}

TColor LabelFontColor(TColor AWindowFontColor, TColor AWindowColor)
{
    return IsDarkColor(AWindowColor) && IsDarkColor(AWindowFontColor) ? clWhite : AWindowFontColor;
}

TBackColorLook BackColorLook(TColor ABackColor, TColor AWindowColor, TColor AWindowFontColor)
{
    TBackColorLook l;
    l.FileInfoBack = IsLightColor(AWindowColor) ? clWhite : AWindowColor;
    l.FileInfoField = LabelFontColor(AWindowFontColor, AWindowColor);
    l.DarkHourColor = IsDarkColor(AWindowColor);
    // HourColor is always the brightened teal; DarkHourColor tells the window whether to use it.
    l.HourColor = ShadeColor(clTeal, 0.5);
    l.StatusPanelBack = ABackColor;
    // The border is the panel background brightened by half.
    l.StatusPanelBorder = ShadeColor(ABackColor, 0.5);
    return l;
}

} // namespace orvanta::look
