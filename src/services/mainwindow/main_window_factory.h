#pragma once

// The main window as the program builds and ends it, without the window's own headers: the window with its
// start-up and close stages, built by the window's library. Main thread only.

#include <QStringList>

#include <memory>

class QWidget;

namespace orvanta {

class IWindowMessages;

class IMainWindow
{
public:
    virtual ~IMainWindow() = default;
    virtual QWidget *Widget() = 0;
    virtual void OpenSettingsWindow(int ACategory, int AChild) = 0;
    // The system ends the program: the window closes in order without asking, and so saves everything;
    // nothing when its shutdown has already begun.
    virtual void SystemShutdown() = 0;
};

// The window and its stages; its creation stage has run. AMessages may be nullptr (no messages from other
// processes); AArgs: the program's arguments without its name. The window program must be installed.
std::unique_ptr<IMainWindow> CreateMainWindow(IWindowMessages *AMessages, const QStringList &AArgs);

} // namespace orvanta
