#pragma once

// The program's side of the sibling programs' records: the scheduler takes the advertisement scheduler's
// events files and the library updates; a new event's text waits for the event editor. Main thread only.

#include "services/mainwindow/sibling_msgs.h"

#include <functional>

namespace orvanta::scheduler {
class TScheduler;
}

namespace orvanta {

class TSchedulerSiblingTarget : public ISiblingTarget
{
public:
    // AScheduler outlives this object.
    explicit TSchedulerSiblingTarget(scheduler::TScheduler &AScheduler);
    ~TSchedulerSiblingTarget() override;

    QString DataFolder() const override;
    bool LoadAdsSchedule(const QString &AFileName, bool ADeleteOld) override;
    QString LibraryName(const QString &ACommand) const override;
    void AddScheduleEvent(std::unique_ptr<TSchedule> AEvent) override;
    // The text becomes the pending new-event text; then OnNewEventText (the scheduler page opens the event
    // editor, the window comes to the front).
    void NewEventText(const QString &AText) override;
    void Report(const QString &AText) override;

    std::function<void()> OnNewEventText;

private:
    scheduler::TScheduler &FScheduler;
};

} // namespace orvanta
