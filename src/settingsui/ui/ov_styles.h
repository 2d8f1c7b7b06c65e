#pragma once

// Switches the whole program to a window style by name (settingsui/style/window_styles.h).

#include <QString>

// Notes the desktop's own style; call once after the application exists and before any style is applied.
void NoteSystemUIStyle();
// AName becomes the resolved name; "Windows" returns to the desktop's style. False when the style could not
// be switched to.
bool ApplyUIStyle(QString &AName);
