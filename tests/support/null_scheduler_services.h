/*
 * Gives every scheduler call a fixed result, except the switch state, the manual flag and the
 * event list, which are public fields a test sets directly and the getters read back.
 */
#pragma once

// The scheduler seam for tests of its callers: the switch, manual mode and an event list, every command
// handler doing nothing. Tests override what they watch.

#include "core/schedule/schedule.h"
#include "services/scheduler/scheduler_services.h"

#include <memory>
#include <vector>

class NullSchedulerServices : public ISchedulerServices
{
public:
    // Getters and setters share the public fields below, so a test can preset state or read back
    // what the caller set.
    TSchedulerOnState SchedulerOn() const override { return On; }
    void SetSchedulerOn(TSchedulerOnState AState) override { On = AState; }
    bool Manual() const override { return ManualMode; }
    void SetManual(bool AValue) override { ManualMode = AValue; }
    // Manual mode here is always visible.
    bool IsSchedulerManual() const override { return ManualMode; }
    int EventCount() const override { return int(Events.size()); }
    TSchedule *EventAt(int AIdx) const override
    {
        // An index that is negative or at least EventCount() gives nullptr rather than failing;
        // the vector keeps ownership of each event.
        return AIdx >= 0 && AIdx < EventCount() ? Events[std::size_t(AIdx)].get() : nullptr;
    }
    int InsertEventContent(TSchedule *, const QString &, int) override { return 0; }
    QString GetRandomFileFromFolder(const QString &, int) override { return {}; }
    QString ProcessGetfileCommand(const QString &) override { return {}; }
    void ProcessRunCommand(const QString &) override {}
    void ProcessWeatherCommand(const QString &) override {}
    void ProcessSeriesCommand(const QString &) override {}
    void ProcessSendCommand(const QString &) override {}
    void SetComPortLine(const QString &, bool) override {}
    void StopDtmfChecker() override {}
    void UpdateDtmfChecker() override {}
    void EnableEventsByGroup(const QString &, bool) override {}
    void EnableEventsByName(const QString &, bool) override {}
    // Returns a fixed value and leaves the passed string untouched.
    quint32 ExtractGroupColor(QString &) override { return 0x1FFFFFFF; }
    void ProcessAutoIntroCommand(const QString &) override {}
    void ProcessEqPresetCommand(const QString &) override {}

    // Starts switched on and not manual, with no events.
    TSchedulerOnState On = sosOn;
    bool ManualMode = false;
    std::vector<std::unique_ptr<TSchedule>> Events;
};
