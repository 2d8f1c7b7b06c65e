#pragma once

// The notification-area icon as the data module drives it; the window side (player/ui) implements it.

#include <QString>

#include <functional>

class ITrayIcon
{
public:
    virtual ~ITrayIcon() = default;
    // Loads the program icon at 16 x 16 pixels, sets the tooltip and shows the icon.
    virtual void Show(const QString &AHint) = 0;
    virtual void SetHint(const QString &AHint) = 0;
    virtual QString Hint() const = 0;
    // The menu's "Exit" item follows the main window's translated File > Exit.
    virtual void SetExitCaption(const QString &) {}

    // Set by the data module: a left click and the menu's default item restore the main window; Exit.
    std::function<void()> OnRestore;
    std::function<void()> OnExit;
};
