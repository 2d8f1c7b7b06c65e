/*
 * Swaps the control panel's height between window states: restoring returns the kept normal
 * height, maximising returns the kept maximised one, and minimising forgets both.
 */
#include "mainwindow/view/panel_heights.h"

namespace orvanta {

QString HintText(QString AHint)
{
    return AHint.replace(QChar(0x0001), QLatin1Char('|'));
}

int TControlPanelHeights::BeforeSize(TSizeKind AKind, bool AInitialized, bool AFinishInitDone, int ACurrentHeight)
{
    // E.g. restoring at height 300 keeps 300 as the maximised height and returns NormalCPHeight,
    // which is -1 when none was kept.
    if (!AInitialized || AKind != SizeRestored || !AFinishInitDone || ACurrentHeight < 0)
        return -1;
    MaximizedCPHeight = ACurrentHeight;
    return NormalCPHeight;
}

int TControlPanelHeights::AfterSize(TSizeKind AKind, bool AInitialized, int ACurrentHeight)
{
    if (!AInitialized)
        return -1;
    if (AKind == SizeMinimized) {
        MaximizedCPHeight = -1;
        NormalCPHeight = -1;
        return -1;
    }
    if (AKind != SizeMaximized || ACurrentHeight < 0)
        return -1;
    NormalCPHeight = ACurrentHeight;
    return MaximizedCPHeight;
}

int ControlPanelHeightForLeftPanel(int ALeftHeight, int AControlHeight, bool AMinimized)
{
    // E.g. left 200 and control 150: the gap of 50 is under 75, so the control panel gets 124.
    if (AMinimized || ALeftHeight - AControlHeight >= 75)
        return -1;
    return ALeftHeight - 76;
}

} // namespace orvanta
