#pragma once

// The "Additional" window and the work-zone tab handler in the running program: the main window's zone
// menus reach the handler, its View menu shows the window, and every profile load and save rebuilds,
// restores and stores the zones' tabs and the window's position. Main thread only.

#include <functional>
#include <memory>

class TForm1;
class TZoneFrm;
class TZoneHandler;

namespace orvanta::scheduler {
class TSchedulerPages;
}

class TWorkZonesInstall
{
public:
    // ARunningPages: the pages of the program's scheduler while it runs, else nullptr.
    TWorkZonesInstall(TForm1 &AForm, std::function<orvanta::scheduler::TSchedulerPages *()> ARunningPages);
    ~TWorkZonesInstall();
    TWorkZonesInstall(const TWorkZonesInstall &) = delete;
    TWorkZonesInstall &operator=(const TWorkZonesInstall &) = delete;

    // At program exit: the window closes whatever the user's rights.
    void Close();
    // The aux-player, file-explorer and search tabs take the profile's colours again.
    void UpdateZoneTabColors();
    // Before the scheduler stops: its pages in the zones go (the zones' tabs stay).
    void DropSchedulerFrames();
    TZoneFrm *Window() const { return FWindow.get(); }

private:
    TForm1 &FForm;
    std::unique_ptr<TZoneHandler> FHandler;
    std::unique_ptr<TZoneFrm> FWindow;
};
