#pragma once

// The window-free rules of the main window's View commands: the top panel's styles, the window rectangle
// kept while in full screen, the top bars' width ratios and the screen-reader notice.

#include <QRect>
#include <QString>

#include <optional>

namespace orvanta::view {

// Top panel styles, as the "Top panel" items' tags and Profile.NowPlayingViewStyle.
constexpr int npsFull = 0;
constexpr int npsMinimal = -1;
constexpr int npsHidden = -2;

// What a style does to the top panel; sizes at 96 pixels per inch.
struct TTopPanelLayout
{
    bool Hide = false;       // only the panel and its divider are hidden; nothing else changes
    bool Details = true;     // time-to-end counters, logo, date, bar titles and hour countdown shown
    int BarHeight = 47;      // each of the bars
    int BarTop = 17;         // the bars' distance from the top of their panel
    int TimeTop = 3;         // the clock label's top
    int PanelHeight = 85;    // before the counters' font sizes it (full style)
};

// The layout AStyle gives when ACheckedStyle is the style checked now; nothing when the style is already
// checked or AStyle is no style.
std::optional<TTopPanelLayout> TopPanelLayout(int AStyle, int ACheckedStyle);

// The profile's window rectangle when entering full screen: the width negated for a maximised window.
QRect FullScreenSavedRect(const QRect &AGeometry, bool AMaximized);
// Leaving full screen maximises the window when the stored width is not positive.
inline bool RestoreMaximized(int AFormWidth)
{
    return AFormWidth <= 0;
}

// The last-track and next-track bars' widths as fractions of the top panel's free width (the panel less
// its two splitters); 0 when there is no free width.
struct TTopPanelRatios
{
    double Last = 0;
    double Next = 0;
};
TTopPanelRatios TopPanelRatios(int APanelWidth, int ASplitter3, int ASplitter4, int ALastWidth, int ANextWidth);

// "<s58> <s59 or s60>. <s61>": the notice after switching the screen-reader mode.
QString ScreenReaderNotice(bool AOn);
// The question asked before switching it (the text ends with a blank).
QString ScreenReaderQuestion();

} // namespace orvanta::view
