#pragma once

class QWidget;

// Adds or removes a window's button on the taskbar. Linux desktops keep no per-window thumbnail buttons
// that a program can add or remove this way: the window manager decides from the window's type, so both
// calls do nothing and can never fail.
void AddTaskbarTab(QWidget *window);
void DeleteTaskbarTab(QWidget *window);
