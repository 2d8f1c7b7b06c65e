#pragma once

class QWidget;

// Adds or removes a window's entry in the desktop's taskbar (and pager). On X11 this is the window's
// skip-taskbar and skip-pager state. Wayland offers applications no such request (the compositor alone
// decides which windows its panel lists), so there the calls leave the entry as it is. Failures go no
// further: the window simply keeps (or lacks) its entry.
void AddTaskbarTab(QWidget *window);
void DeleteTaskbarTab(QWidget *window);

namespace orvanta {

// The same, telling whether the platform took the request (false on Wayland, offscreen, a broken display).
bool setTaskbarEntry(QWidget *window, bool shown);

} // namespace orvanta
