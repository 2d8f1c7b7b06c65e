#pragma once

// The scheduler's switches, held once and pushed into every scheduler view, and the "Run in" and "Next run"
// texts of the events. Main thread only.

#include "core/util/mz_datetime.h"
#include "services/scheduler/scheduler_services.h"

#include <QList>

#include <functional>

namespace orvanta::scheduler {

class TScheduleList;

// Seconds before its start that an event flashes, without a profile.
inline constexpr int kDefaultAnnounceSeconds = 10;

// A scheduler page as the state sees it (the pages themselves live on the window side).
class ISchedulerView
{
public:
    virtual ~ISchedulerView() = default;
    // Shows the switches (the state is read from the TSchedulerState passed).
    virtual void StateChanged() = 0;
    virtual void RepaintEvents() = 0;
};

class TSchedulerState
{
public:
    TSchedulerState();

    TSchedulerOnState SchedulerOn() const { return FSchedulerOn; }
    // Pushes the state into every view, runs the tick while on or suspended and tells the main window.
    void SetSchedulerOn(TSchedulerOnState AValue);
    bool Manual() const { return FManual; }
    // Switching manual mode on forgets which events it held back.
    void SetManual(bool AValue);
    bool ManualVisible() const { return FManualVisible; }
    void SetManualVisible(bool AValue);
    bool UACAllowed() const { return FUACAllowed; }
    void SetUACAllowed(bool AValue);
    bool SkipNextRun() const { return FSkipNextRun; }
    void SetSkipNextRun(bool AValue);
    // True while a setter pushes values into the views (their handlers must not call the setter again).
    bool Updating() const { return FUpdating; }
    // Manual mode counts only while its check box is shown.
    bool IsSchedulerManual() const { return FManualVisible && FManual; }
    // Re-applies every switch, for a view created later.
    void StatusUpdate();
    void DoUpdateStatus();
    void InvalidateAll();

    // Recomputes TimeToStart, NextRunStr and Flashing of every event (nothing while off), then repaints.
    void UpdateRunIn(TDateTime ANow, int AAnnounceSeconds);

    void AddView(ISchedulerView *AView) { FViews.append(AView); }
    void RemoveView(ISchedulerView *AView) { FViews.removeAll(AView); }

    TScheduleList *Events = nullptr;                 // not owned
    std::function<void(bool)> SetTimerEnabled;       // the tick runs while true
    std::function<void()> CbUpdateStatus;            // the main window's caption and status bar
    std::function<void(bool)> OnSkipNextRunChanged;  // the profile follows the menu item

private:
    void pushState();

    TSchedulerOnState FSchedulerOn = sosOff;
    bool FUpdating = false;
    bool FUACAllowed = true;
    bool FManual = false;
    bool FManualVisible = false;
    bool FSkipNextRun = false;
    QList<ISchedulerView *> FViews;
};

} // namespace orvanta::scheduler
