/*
 * Window-free helpers that turn View commands into values: a top-panel layout for each style, the
 * rectangle saved on entering full screen, the bars' width ratios and the screen-reader texts.
 */
#include "mainwindow/view/view_rules.h"

#include "core/settings/com_lang.h"

namespace orvanta::view {

std::optional<TTopPanelLayout> TopPanelLayout(int AStyle, int ACheckedStyle)
{
    // An unknown tag, or the style already checked, yields no layout, so the caller changes
    // nothing.
    if (AStyle != npsFull && AStyle != npsMinimal && AStyle != npsHidden)
        return std::nullopt;
    if (AStyle == ACheckedStyle)
        return std::nullopt;
    TTopPanelLayout l;
    if (AStyle == npsHidden) {
        l.Hide = true;
    } else if (AStyle == npsMinimal) {
        l.Details = false;
        l.BarHeight = 30;
        l.BarTop = 5;
        l.TimeTop = 4;
        l.PanelHeight = 46;
    }
    return l;
}

QRect FullScreenSavedRect(const QRect &AGeometry, bool AMaximized)
{
    QRect r = AGeometry;
    // A negative width marks the saved rectangle as maximised, which RestoreMaximized reads back
    // on leaving full screen.
    if (AMaximized)
        r.setWidth(-AGeometry.width());
    return r;
}

TTopPanelRatios TopPanelRatios(int APanelWidth, int ASplitter3, int ASplitter4, int ALastWidth, int ANextWidth)
{
    // E.g. panel 1000, splitters 5 and 5, last bar 330: the free width is 990 and the ratio is
    // 1/3.
    const int free = APanelWidth - ASplitter3 - ASplitter4;
    if (free <= 0)
        return {};
    return {double(ALastWidth) / free, double(ANextWidth) / free};
}

QString ScreenReaderNotice(bool AOn)
{
    return LangStrings[58] + u' ' + (AOn ? LangStrings[59] : LangStrings[60]) + QStringLiteral(". ") + LangStrings[61];
}

QString ScreenReaderQuestion()
{
    return QStringLiteral("Enabling this option improves accessibility for screen reader software like JAWS, NVDA, "
                          "Narrator. Enable screen reader accessibility? ");
}

} // namespace orvanta::view
