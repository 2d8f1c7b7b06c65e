// The main window's look as numbers: colours from the window colour, tool bar, tab, row, logo and splitter
// sizes at 96 and 144 pixels per inch, and the device-dependent controls.

#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"
#include "mainwindow/look/device_controls.h"
#include "mainwindow/look/look_colors.h"
#include "mainwindow/look/look_sizes.h"

#include <gtest/gtest.h>

namespace {

using namespace orvanta::look;

// The style's label colour passed to ClockFontColor; because it is neither 0 nor any colour tried
// here, a result equal to it proves that the 0 was replaced.
constexpr TColor lookStyleLabel = 0x202020;

// ShadeColor multiplies each channel by one plus the factor, rounds and clamps to 0..255. A
// positive factor brightens, a negative one darkens, and black stays black because every channel
// stays 0.
TEST(WindowLookColors, ShadeScalesEachPartAndClamps)
{
    EXPECT_EQ(ShadeColor(0x808000, 0.5), 0xC0C000);   // teal, half brighter: red 0, green 192, blue 192
    EXPECT_EQ(ShadeColor(clWhite, 0.075), clWhite);   // clamped at 255
    EXPECT_EQ(ShadeColor(clWhite, -0.75), 0x404040); // 63.75 rounds to 64
    EXPECT_EQ(ShadeColor(0x402010, -0.2), 0x331A0D);  // 16, 32, 64 × 0.8 = 12.8, 25.6, 51.2
    EXPECT_EQ(ShadeColor(clBlack, 0.5), clBlack);
    EXPECT_TRUE(IsLightColor(clWhite));
    EXPECT_TRUE(IsDarkColor(clBlack));
    // Mid grey is tested only for the two tests not holding at once; whether it falls in neither
    // is left open.
    EXPECT_FALSE(IsLightColor(0x646464) && IsDarkColor(0x646464)); // luminance 100: never both
}

TEST(WindowLookColors, WindowColourDrivesMetersClockBarAndBackground)
{
    // Each row gives a window colour and every colour the main window derives from it.
    struct Case
    {
        const char *Name;
        TColor Window;
        TColor LevelFrame;
        int Intensity;
        TColor ClockBack, ClockFrame;
        TColor FileInfoBack, FileInfoField;
        bool DarkHour;
        TColor StatusBorder;
    };
    // The configured frame grey; the light windows keep it for the left meter and the clock bar,
    // and the dark ones replace it.
    constexpr TColor frame = 0x808080;
    // The expected values trace to ShadeColor. For default grey, 225 × 0.25 = 56.25 gives level
    // frame 0x383838 and 225 × 1.075 = 241.875 gives clock back 0xF2F2F2. For dark blue, channels
    // 64, 32, 16 × 1.5 give 0x603018 for clock back and status border, and × 0.8 gives level frame
    // 0x331A0D. Light windows get intensity 140 and dark ones 90.
    const Case cases[] = {
        {"white", clWhite, 0x404040, 140, clWhite, frame, clWhite, clBlack, false, clWhite},
        {"black", clBlack, clBlack, 90, clBlack, clBlack, clBlack, clWhite, true, clBlack},
        {"default grey", 0xE1E1E1, 0x383838, 140, 0xF2F2F2, frame, clWhite, clBlack, false, clWhite},
        {"dark blue", 0x402010, 0x331A0D, 90, 0x603018, 0x603018, 0x402010, clWhite, true, 0x603018},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The centre meter uses the window colour for both back and frame, so only its level frame
        // and intensity depend on lightness.
        const TMeterColors centre = CentreMeterColors(c.Window);
        EXPECT_EQ(centre.Back, c.Window);
        EXPECT_EQ(centre.Frame, c.Window);
        EXPECT_EQ(centre.LevelFrame, c.LevelFrame);
        EXPECT_EQ(centre.BackgroundLevelIntensity, c.Intensity);
        // The left meter differs from the centre one only in its frame, which is always the frame
        // passed in.
        const TMeterColors left = LeftMeterColors(c.Window, frame);
        EXPECT_EQ(left.Frame, frame);
        EXPECT_EQ(left.Back, centre.Back);
        EXPECT_EQ(left.LevelFrame, centre.LevelFrame);
        EXPECT_EQ(left.BackgroundLevelIntensity, c.Intensity);
        // On a dark window the clock bar's frame equals its brightened back, so no grey line
        // shows; on a light one it keeps the passed frame.
        const TClockBarColors clock = ClockBarColors(c.Window, frame);
        EXPECT_EQ(clock.Back, c.ClockBack);
        EXPECT_EQ(clock.Frame, c.ClockFrame);
        // With a black font, the file-info field is black on light windows and white on dark ones,
        // and the hour is marked dark only on dark windows.
        const TBackColorLook back = BackColorLook(c.Window, c.Window, clBlack);
        EXPECT_EQ(back.FileInfoBack, c.FileInfoBack);
        EXPECT_EQ(back.FileInfoField, c.FileInfoField);
        EXPECT_EQ(back.DarkHourColor, c.DarkHour);
        // The hour colour is the same for every window: the half-brighter teal checked in
        // ShadeScalesEachPartAndClamps.
        EXPECT_EQ(back.HourColor, 0xC0C000);
        EXPECT_EQ(back.StatusPanelBack, c.Window);
        EXPECT_EQ(back.StatusPanelBorder, c.StatusBorder);
    }
    // A light font on a dark window keeps its colour.
    EXPECT_EQ(BackColorLook(clBlack, clBlack, 0xC0C0C0).FileInfoField, 0xC0C0C0);
    // The labels: a dark font on a dark (navy) window turns white; any other pair keeps the font's colour.
    EXPECT_EQ(LabelFontColor(clBlack, 0x402010), clWhite);
    // LabelFontColor changes only a dark font on a dark window: a light grey on navy, black on
    // white and white on white all keep the font colour.
    EXPECT_EQ(LabelFontColor(0xC0C0C0, 0x402010), 0xC0C0C0);
    EXPECT_EQ(LabelFontColor(clBlack, clWhite), clBlack);
    EXPECT_EQ(LabelFontColor(clWhite, clWhite), clWhite);
}

TEST(WindowLookColors, ZeroFontColoursMeanTheDefaults)
{
    EXPECT_EQ(ClockFontColor(0, lookStyleLabel), lookStyleLabel); // black 0 shows the style's colour
    EXPECT_EQ(ClockFontColor(0x0000FF, lookStyleLabel), 0x0000FF);
    // Because 0 always maps to teal, black can't be chosen as the hour font colour, while any
    // other colour passes through.
    EXPECT_EQ(HourFontColor(0), clTeal);
    EXPECT_EQ(HourFontColor(0x00FF00), 0x00FF00);
}

TEST(WindowLookSizes, ToolbarFollowsIconScaleAndResolution)
{
    struct Case
    {
        int Percent, PPI;
        int Panel, Icon, ButtonW, ButtonH;
    };
    // Each size is first scaled by the percentage and truncated, then scaled by PPI/96 and
    // rounded. At 110% the icon is 16 × 1.1 = 17.6, which gives 17 at 96, and 17 × 1.5 = 25.5
    // gives 26 at 144. The button height is 23 × 1.1 = 25.3, which gives 25 at 96 and 37.5, so 38,
    // at 144.
    const Case cases[] = {
        {150, 96, 39, 24, 39, 34},  // 34.5 truncated before scaling
        {150, 144, 59, 36, 59, 51}, // 39 × 1.5 = 58.5 rounds up
        {100, 96, 26, 16, 26, 23},
        {100, 144, 39, 24, 39, 35},
        {110, 96, 28, 17, 28, 25},
        {110, 144, 42, 26, 42, 38},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Percent << "% at " << c.PPI);
        const TToolbarLook t = ToolbarLook(c.Percent, 0, c.PPI);
        EXPECT_EQ(t.PanelHeight, c.Panel);
        EXPECT_EQ(t.IconSize, c.Icon);
        EXPECT_EQ(t.ButtonWidth, c.ButtonW);
        EXPECT_EQ(t.ButtonHeight, c.ButtonH);
    }
    // The middle argument only selects IconSource here: 0 gives 1, 1 gives 0 and 2 gives -1. The
    // sizes in the table above were all taken with 0.
    EXPECT_EQ(ToolbarLook(100, 0, 96).IconSource, 1);
    EXPECT_EQ(ToolbarLook(100, 1, 96).IconSource, 0);
    EXPECT_EQ(ToolbarLook(100, 2, 96).IconSource, -1);
    EXPECT_EQ(ToolbarDefaultButtonWidth(96), 26);
    EXPECT_EQ(ToolbarDefaultButtonWidth(144), 39);
}

TEST(WindowLookSizes, TabsSplittersAndFonts)
{
    // Widths scale by PPI/96: 120 at 96 becomes 180 at 144, and the default button width 26
    // becomes 39.
    EXPECT_EQ(TabMaxWidth(96), 120);
    EXPECT_EQ(TabMaxWidth(144), 180);
    EXPECT_EQ(SplitterThickness(96), 3);
    EXPECT_EQ(SplitterThickness(144), 5); // 4.5 rounds away from zero, as the window's scaling does
    EXPECT_EQ(TabFontPixels(11), 12); // 8 points grow to 9
    EXPECT_EQ(TabFontPixels(9), 11);  // 7 points grow to 8
    EXPECT_EQ(TabFontPixels(12), 12); // 9 points stay
    EXPECT_EQ(TabFontPixels(16), 16);
    EXPECT_EQ(TrackBarFontPixels(12), 13); // 9 points become 10
    EXPECT_EQ(TrackBarFontPixels(11), 12);
    // RelayLabelHeight adds a 2-pixel margin scaled by the resolution: 15 + 2 = 17 at 96, and 22 +
    // 3 = 25 at 144.
    EXPECT_EQ(RelayLabelHeight(15, 96), 17);
    EXPECT_EQ(RelayLabelHeight(22, 144), 25);
}

TEST(WindowLookSizes, RowHeightsAddScaledSpacings)
{
    struct Case
    {
        int PPI, MainH, WindowH;
        int Playlist, Scheduler, Log, Search, FileInfo;
    };
    // Playlist and Scheduler add 6 to MainH and WindowH, Search adds 4 to WindowH and EventLog
    // adds 2, each spacing scaled by PPI/96: at 144, 20 + 9 = 29, 20 + 6 = 26 and 20 + 3 = 23. The
    // file-info panel is the larger of its computed sum and 84 scaled (126 at 144).
    const Case cases[] = {
        {96, 14, 13, 20, 19, 15, 17, 84},      // 4 × 13 + 12 + 2 = 66 < 84
        {144, 21, 20, 30, 29, 23, 26, 126},    // 80 + 20 + 3 = 103 < 126
        {96, 30, 30, 36, 36, 32, 34, 134},     // a large font: 120 + 12 + 2
        {144, 45, 45, 54, 54, 48, 51, 203},    // 180 + 20 + 3
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.PPI << " dpi, H " << c.MainH);
        const TRowHeights r = RowHeights(c.MainH, c.WindowH, 6, 6, 4, c.PPI);
        EXPECT_EQ(r.Playlist, c.Playlist);
        EXPECT_EQ(r.Scheduler, c.Scheduler);
        EXPECT_EQ(r.EventLog, c.Log);
        EXPECT_EQ(r.Search, c.Search);
        EXPECT_EQ(r.FileInfoPanel, c.FileInfo);
    }
}

TEST(WindowLookSizes, TabHeightsChangeOnlyWhenTheSizeDiffers)
{
    // Changed compares only the requested size with the current one, so a resolution change alone
    // never triggers a resize.
    EXPECT_FALSE(TabHeights(27, 27, 96).Changed);
    EXPECT_FALSE(TabHeights(27, 27, 144).Changed); // also when the resolution changed
    const TTabHeights t96 = TabHeights(27, 24, 96);
    EXPECT_TRUE(t96.Changed);
    EXPECT_EQ(t96.Height, 27);
    EXPECT_EQ(t96.Delta, 3);
    EXPECT_EQ(t96.PageTop, 28);
    // Height is the requested size scaled and rounded (27 × 1.5 = 40.5 gives 41). Delta is that
    // minus the current height (41 − 24 = 17), and PageTop is one more than Height.
    const TTabHeights t144 = TabHeights(27, 24, 144);
    EXPECT_EQ(t144.Height, 41);
    EXPECT_EQ(t144.Delta, 17);
    EXPECT_EQ(t144.PageTop, 42);
    // A smaller target gives a negative delta: 20 × 1.5 = 30, and 30 − 41 = −11.
    EXPECT_EQ(TabHeights(20, 41, 144).Delta, -11);
}

TEST(WindowLookSizes, LogoPanelKeepsThePictureProportions)
{
    struct Case
    {
        bool One;
        int W, H, PPI, Width;
    };
    // With one picture, the width follows its proportions but is never wider than the picture
    // itself. 50 × 40 stays 50 at either resolution; 200 × 100 is narrowed to 146 at 96 but kept
    // at 200 at 144. With several pictures, or with a zero side, the width is 66 scaled by PPI/96
    // (99 at 144).
    const Case cases[] = {
        {true, 200, 100, 96, 146}, {true, 50, 40, 96, 50},   {true, 200, 100, 144, 200},
        {true, 400, 300, 144, 146}, {true, 50, 40, 144, 50}, {false, 200, 100, 96, 66},
        {false, 200, 100, 144, 99}, {true, 200, 0, 96, 66},   {true, 0, 100, 144, 99},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LogoPanelWidth(c.One, c.W, c.H, c.PPI), c.Width) << c.W << "x" << c.H << " at " << c.PPI;
    // The gap scales like the other sizes: 6 × 1.5 = 9.
    EXPECT_EQ(LogoGap(96), 6);
    EXPECT_EQ(LogoGap(144), 9);
}

TEST(WindowLookSizes, PanelAndSplitterLimits)
{
    // Zone 1 keeps 800 − size − 3. A resize is refused once that is no longer above the minimum:
    // 497 leaves exactly 300 and is refused, while 496 leaves 301.
    EXPECT_TRUE(Zone12CanResize(150, 200, 800, 3, kZone12MinSize));  // narrowing zone 2
    EXPECT_TRUE(Zone12CanResize(250, 200, 800, 3, kZone12MinSize));  // zone 1 keeps 547
    EXPECT_FALSE(Zone12CanResize(497, 200, 800, 3, kZone12MinSize)); // zone 1 would keep exactly 300
    EXPECT_TRUE(Zone12CanResize(496, 200, 800, 3, kZone12MinSize));
    EXPECT_FALSE(ControlPanelCanResize(304));
    EXPECT_TRUE(ControlPanelCanResize(305));
    EXPECT_FALSE(LeftPanelCanResize(245));
    EXPECT_TRUE(LeftPanelCanResize(246));
    // The left panel shrinks by the amount the first width exceeds the second (400 − 50 = 350) but
    // not below 246 (270 − 50 gives 220, so 246). The result is −1 when the panel is already at
    // 246 or when the first width isn't larger.
    EXPECT_EQ(ConstrainedLeftPanelWidth(1000, 950, 400), 350);
    EXPECT_EQ(ConstrainedLeftPanelWidth(1000, 950, 270), 246);
    EXPECT_EQ(ConstrainedLeftPanelWidth(1000, 950, 246), -1);
    EXPECT_EQ(ConstrainedLeftPanelWidth(950, 1000, 400), -1);
    // The time-left label shows only when the flag is set and the first value is strictly below
    // the second.
    EXPECT_TRUE(TimeLeftLabelVisible(true, 100, 150));
    EXPECT_FALSE(TimeLeftLabelVisible(true, 150, 150));
    EXPECT_FALSE(TimeLeftLabelVisible(false, 10, 150));
    // Negative values map to 0 and positive ones to 1; 0 itself isn't checked.
    EXPECT_EQ(ScheduleSortDirection(-3), 0);
    EXPECT_EQ(ScheduleSortDirection(1), 1);
    EXPECT_EQ(ScheduleSortDirection(7), 1);
    // Zones 0 and 1 share menu item 1, and zones 2 and 3 map to themselves.
    const int zones[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}};
    for (const auto &z : zones)
        EXPECT_EQ(WorkZoneMenuItem(z[0]), z[1]);
}

TEST(WindowLookDevices, MonitorMuteAndLineInputFollowTheSettings)
{
    // A fresh TSystemIni holds the default device lists; output device slot 1 is treated as the
    // monitor.
    TSystemIni ini;
    TOutputDevice *monitor = ini.OutputDevice->Items(1);
    struct Case
    {
        const char *Name;
        int Method;
        const char *Id;
        bool Mute;
    };
    // The monitor mute shows for a shared device (method 1) with any ID, and for a plain device
    // (method 0) only with ":default". The mute stays hidden with ":decode" or when the slot is
    // unused (method −1).
    const Case cases[] = {
        {"not used", -1, ":default", false},
        {"plain no-sound device", 0, ":decode", false},
        {"plain default device", 0, ":default", true},
        {"shared device", 1, "monitor-sink", true},
    };
    for (const Case &c : cases) {
        monitor->Method = c.Method;
        monitor->DeviceID = QString::fromLatin1(c.Id);
        EXPECT_EQ(DeviceControlsFor(ini).MonitorMute, c.Mute) << c.Name;
    }
    EXPECT_FALSE(DeviceControlsFor(ini).AddLineInput); // only the microphone (input 0) is set up
    ini.Inputs->Items(0)->Method = 1;
    EXPECT_FALSE(DeviceControlsFor(ini).AddLineInput);
    ini.Inputs->Items(2)->Method = 1; // input 2
    EXPECT_TRUE(DeviceControlsFor(ini).AddLineInput);

    // A second ini whose output list is cut down to its first entry, so the monitor slot itself is
    // absent.
    TSystemIni bare;
    // Deleting from the end keeps the indices of the remaining entries valid.
    while (bare.OutputDevice->Count() > 1)
        bare.OutputDevice->Delete(bare.OutputDevice->Count() - 1);
    EXPECT_FALSE(DeviceControlsFor(bare).MonitorMute); // no monitor slot at all
}

} // namespace
