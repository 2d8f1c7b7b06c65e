/*
 * Computes the main window's pixel sizes from 96-PPI design values and the profile's settings. It
 * also holds the limits that the panel and splitter resize handlers test. Lengths go through
 * Scaled, so they all round the same way at a given resolution.
 */
#include "mainwindow/look/look_sizes.h"

#include <algorithm>
#include <cstdint>

namespace orvanta::look {

int Scaled(int AValue, int APPI)
{
    // The value is widened to 64 bits so that a large value times the PPI cannot overflow before
    // the division.
    const std::int64_t v = std::int64_t(AValue) * APPI;
    // Adding half of 96, with the value's sign, before the truncating division rounds halves away
    // from zero. For example, 1 at 144 PPI gives (144 + 48) / 96 = 2, and -1 gives (-144 - 48) /
    // 96 = -2.
    return int((v + (v < 0 ? -48 : 48)) / 96);
}

TToolbarLook ToolbarLook(int AIconScalePercent, int AIconSetIdx, int APPI)
{
    // The percentage is applied first with truncation, then scaled. At 125 % and 120 PPI, 26
    // becomes 32 (32.5 truncated), and Scaled(32, 120) = (3840 + 48) / 96 = 40.
    const auto s = [&](int k) { return Scaled(int(std::int64_t(AIconScalePercent) * k / 100), APPI); };
    TToolbarLook t;
    t.PanelHeight = s(26);
    t.IconSize = s(16);
    t.ButtonWidth = s(26);
    t.ButtonHeight = s(23);
    t.IconSource = AIconSetIdx == 0 ? 1 : AIconSetIdx == 1 ? 0 : -1;
    return t;
}

int ToolbarDefaultButtonWidth(int APPI)
{
    return Scaled(26, APPI);
}

int TabMaxWidth(int APPI)
{
    return Scaled(120, APPI);
}

int SplitterThickness(int APPI)
{
    return Scaled(3, APPI);
}

namespace {
int pointsOf(int APixels)
{
    // Converts pixels to points at 96 PPI, rounded: 11 px gives (792 + 48) / 96 = 8 pt.
    return (APixels * 72 + 48) / 96;
}
int pixelsOf(int APoints)
{
    // Converts points to pixels, rounded: 9 pt gives (864 + 36) / 72 = 12 px.
    return (APoints * 96 + 36) / 72;
}
} // namespace

int TabFontPixels(int AWindowFontPixels)
{
    const int points = pointsOf(AWindowFontPixels);
    // An 11-pixel font is 8 pt, so tabs get 9 pt, which is 12 px; a 13-pixel font (10 pt) is kept
    // as given.
    return points <= 8 ? pixelsOf(points + 1) : AWindowFontPixels;
}

int TrackBarFontPixels(int AWindowFontPixels)
{
    return pixelsOf(pointsOf(AWindowFontPixels) + 1);
}

int RelayLabelHeight(int ATextHeight, int APPI)
{
    return ATextHeight + Scaled(2, APPI);
}

TRowHeights RowHeights(int AMainTextHeight, int AWindowTextHeight, int APlaylistSpacing, int ASchedulerSpacing,
                       int ASearchSpacing, int APPI)
{
    TRowHeights r;
    r.Playlist = AMainTextHeight + Scaled(APlaylistSpacing, APPI);
    r.Scheduler = AWindowTextHeight + Scaled(ASchedulerSpacing, APPI);
    r.EventLog = AWindowTextHeight + Scaled(2, APPI);
    r.Search = AWindowTextHeight + Scaled(ASearchSpacing, APPI);
    // At 96 PPI a 15-pixel text gives 60 + 12 + 2 = 74, so the minimum of 84 wins.
    r.FileInfoPanel =
        std::max(4 * AWindowTextHeight + 4 * Scaled(3, APPI) + Scaled(2, APPI), Scaled(84, APPI));
    return r;
}

TTabHeights TabHeights(int ATabSize, int ALeftTabBarHeight, int APPI)
{
    TTabHeights t;
    if (ATabSize == ALeftTabBarHeight)
        return t;
    t.Changed = true;
    t.Height = Scaled(ATabSize, APPI);
    // Delta is negative when the bars shrink.
    t.Delta = t.Height - ALeftTabBarHeight;
    t.PageTop = t.Height + 1;
    return t;
}

int LogoPanelWidth(bool AOnePicture, int APictureWidth, int APictureHeight, int APPI)
{
    if (!AOnePicture || APictureHeight <= 0 || APictureWidth <= 0)
        return Scaled(66, APPI);
    // The height is capped at S(73) but never enlarged, and the width keeps the ratio. A 200×146
    // picture at 96 PPI gives h = 73 and a width of 0.5 × 200 = 100; a picture shorter than S(73)
    // keeps its own width.
    const double h = std::min(APictureHeight, Scaled(73, APPI));
    return int(h / APictureHeight * APictureWidth);
}

int LogoGap(int APPI)
{
    return Scaled(6, APPI);
}

bool Zone12CanResize(int ANewSize, int AZone2Width, int ARightWidth, int ASplitterWidth, int AMinSize)
{
    // A new size not above AZone2Width always passes. A larger one must leave more than AMinSize
    // of ARightWidth after the new size and the splitter.
    return ANewSize <= AZone2Width || ARightWidth - ANewSize - ASplitterWidth > AMinSize;
}

bool ControlPanelCanResize(int ANewHeight)
{
    return ANewHeight > 304;
}

bool LeftPanelCanResize(int ANewWidth)
{
    return ANewWidth > 245;
}

int ConstrainedLeftPanelWidth(int AOuterWidth, int AClientWidth, int ALeftWidth)
{
    const int excess = AOuterWidth - AClientWidth;
    // There is nothing to give back, or the panel is already at 246 or narrower: report it
    // unchanged.
    if (excess <= 0 || ALeftWidth <= kLeftPanelNarrowest)
        return -1;
    // For example, outer 1000, client 950 and left 280 give E = 50; 280 − 50 = 230, which is
    // raised to 246.
    return std::max(ALeftWidth - excess, kLeftPanelNarrowest);
}

bool TimeLeftLabelVisible(bool AVisible, int ATracksRight, int ALabelLeft)
{
    return AVisible && ATracksRight < ALabelLeft;
}

int ScheduleSortDirection(int AProfileValue)
{
    return std::clamp(AProfileValue, 0, 1);
}

int WorkZoneMenuItem(int AWorkZones)
{
    return std::clamp(AWorkZones, 1, 3);
}

} // namespace orvanta::look
