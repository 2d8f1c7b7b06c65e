#pragma once

// The main window's 100 ms tick as a model: which periodic duties fall due on a tick, the scheduler
// rows' flash colour, and the re-entry guard. The millisecond clock is injected, so a test drives ticks
// without waiting. Main thread only.

#include "core/settings/com_colors.h"

#include <cstdint>
#include <functional>

inline constexpr TColor clFlashRed = 0x0000FF;
// The time-to-end label's colour while it blinks (light red).
inline constexpr TColor clTrackEndFlash = 0x8080FF;

// The duties of one tick.
struct TMainTimerDuties
{
    bool Ran = false;            // false: a tick was still running, nothing was counted
    bool SaveTrackListState = false; // every 5th
    bool PingDatabase = false;       // every 100th
    bool WeatherIcon = false;        // every 50th
    bool TimeLabels = false;         // 950 ms after the last time-label update
    bool SchedulerQueue = false;     // every 6th
    bool ResumePoint = false;        // every 200th
    bool RunningTime = false;        // every 600th
    bool Flash = false;              // every 4th: the flash colour switched
    bool GainLabel = false;          // every 2nd
    bool AutoIntroPlace = false;     // every 5th
};

class TMainTimerModel
{
public:
    using TClock = std::function<std::int64_t()>;
    // AClock: milliseconds of a monotonic clock (TickCount64 by default).
    explicit TMainTimerModel(TClock AClock = {});

    // Starts a tick: counts it and tells what falls due. Returns Ran false when a tick is still running
    // (EndTick was not called), which then counts nothing.
    TMainTimerDuties BeginTick();
    void EndTick() { FInTick = false; }
    // The time labels were refreshed now (also outside the tick).
    void TimeLabelsUpdated();

    std::uint32_t Ticks() const { return FTicks; }
    void SetTicks(std::uint32_t AValue) { FTicks = AValue; }
    int TimeLabelsCount() const { return FTimeLabelsCount; }
    // The colour of flashing scheduler rows: red and the window colour in turn.
    TColor FlashColor() const { return FFlashColor; }

private:
    TClock FClock;
    std::uint32_t FTicks = 0;
    int FTimeLabelsCount = 0;
    std::int64_t FLastTimeLabelsUpdate = 0;
    bool FTimeLabelsEver = false;
    bool FInTick = false;
    TColor FFlashColor = clWindow;
};

// Runs EndTick when it goes, also when a duty raises.
class TMainTimerTickGuard
{
public:
    explicit TMainTimerTickGuard(TMainTimerModel &AModel) : FModel(AModel) {}
    ~TMainTimerTickGuard() { FModel.EndTick(); }
    TMainTimerTickGuard(const TMainTimerTickGuard &) = delete;
    TMainTimerTickGuard &operator=(const TMainTimerTickGuard &) = delete;

private:
    TMainTimerModel &FModel;
};
