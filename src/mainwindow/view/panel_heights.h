#pragma once

// The main window's panel heights across window states and the left panel's resize (the window procedure's
// size handling), and hints as shown.

#include <QString>

namespace orvanta {

// The text of a hint as shown: U+0001 becomes "|".
QString HintText(QString AHint);

// The heights of the control panel across window states (the window procedure's size handling).
struct TControlPanelHeights
{
    int MaximizedCPHeight = -1;
    int NormalCPHeight = -1;

    enum TSizeKind { SizeRestored = 0, SizeMinimized = 1, SizeMaximized = 2 };
    // Before the window's own handling: the height the panel gets, or -1 to leave it.
    int BeforeSize(TSizeKind AKind, bool AInitialized, bool AFinishInitDone, int ACurrentHeight);
    // After it.
    int AfterSize(TSizeKind AKind, bool AInitialized, int ACurrentHeight);
};

// The left panel's resize: the control panel's new height, or -1 to leave it.
int ControlPanelHeightForLeftPanel(int ALeftHeight, int AControlHeight, bool AMinimized);

} // namespace orvanta
