#pragma once

// The sizes the main window takes from the profile and the limits of its panels and splitters. Lengths
// are given at 96 pixels per inch and scaled to APPI exactly as the window scales them (rounded, halves
// away from zero).

namespace orvanta::look {

// AValue (at 96 pixels per inch) at APPI.
int Scaled(int AValue, int APPI);

// The tool bar for an icon scale in percent: S(k) = Scaled(trunc(percent × k / 100)).
struct TToolbarLook
{
    int PanelHeight = 0;  // S(26)
    int IconSize = 0;     // S(16), width and height
    int ButtonWidth = 0;  // S(26)
    int ButtonHeight = 0; // S(23)
    // The tool bar's icons come from the second icon set for set 0 and from the first for set 1 (the
    // opposite of the menus); -1 for another set index, which changes nothing.
    int IconSource = -1;
};
TToolbarLook ToolbarLook(int AIconScalePercent, int AIconSetIdx, int APPI);
// The button width before any profile exists.
int ToolbarDefaultButtonWidth(int APPI);

// The widest a work-zone tab grows.
int TabMaxWidth(int APPI);
// The thickness of splitters and of the divider under the top panel.
int SplitterThickness(int APPI);
// Font sizes in pixels (points at 96 pixels per inch: 3 points per 4 pixels). Tab fonts grow by one point
// when the window font has 8 points or fewer; the track bars take the window font one point larger.
int TabFontPixels(int AWindowFontPixels);
int TrackBarFontPixels(int AWindowFontPixels);
// The relay label: its text height ("Wy") and 2 pixels.
int RelayLabelHeight(int ATextHeight, int APPI);

// Row heights from the text height "Xy" in the playlist font (AMainTextHeight) and in the window font
// (AWindowTextHeight), and the profile's spacings.
struct TRowHeights
{
    int Playlist = 0;
    int Scheduler = 0;
    int EventLog = 0;
    int Search = 0;
    int FileInfoPanel = 0; // 4 × H + 4 × S(3) + S(2), at least S(84)
};
TRowHeights RowHeights(int AMainTextHeight, int AWindowTextHeight, int APlaylistSpacing, int ASchedulerSpacing,
                       int ASearchSpacing, int APPI);

// The tab bars' new height for the profile's TabSize; Changed is false (and nothing moves) when TabSize
// equals the left tab bar's present height, whatever the resolution.
struct TTabHeights
{
    bool Changed = false;
    int Height = 0;  // T = S(TabSize)
    int Delta = 0;   // T less the old height
    int PageTop = 0; // T + 1: top of the pages below the tab bars, top margin of the framed panels
};
TTabHeights TabHeights(int ATabSize, int ALeftTabBarHeight, int APPI);

// The logo panel: as wide as the picture scaled to at most S(73) pixels high, keeping its proportions;
// S(66) when there is not exactly one picture or the picture has no height.
int LogoPanelWidth(bool AOnePicture, int APictureWidth, int APictureHeight, int APPI);
// The logo panel's gap to the panel on its left.
int LogoGap(int APPI);

// Panels and splitters.
// Zone 1 | zone 2: a move that widens zone 2 keeps zone 1 wider than the splitter's minimum.
bool Zone12CanResize(int ANewSize, int AZone2Width, int ARightWidth, int ASplitterWidth, int AMinSize);
inline constexpr int kZone12MinSize = 300;
// The control panel accepts heights above 304, the left panel widths above 245.
bool ControlPanelCanResize(int ANewHeight);
bool LeftPanelCanResize(int ANewWidth);
inline constexpr int kLeftPanelNarrowest = 246;
// The left panel's width after the window shrank: E = outer panel width less client width; with E > 0 and
// a left panel wider than 246 it loses E, but keeps 246. -1: unchanged.
int ConstrainedLeftPanelWidth(int AOuterWidth, int AClientWidth, int ALeftWidth);
// "Playing time left" stays visible while the track count ends left of it.
bool TimeLeftLabelVisible(bool AVisible, int ATracksRight, int ALabelLeft);
// The sort direction of the scheduler list, kept to 0..1.
int ScheduleSortDirection(int AProfileValue);
// The work-zone menu item that gets the check mark for a zone count (item 1 for 0 and 1).
int WorkZoneMenuItem(int AWorkZones);

} // namespace orvanta::look
