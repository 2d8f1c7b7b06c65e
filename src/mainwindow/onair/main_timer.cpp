/*
 * Turns each tick into the set of duties due on it, mostly by counting ticks and testing the count
 * against each duty's period, with the time labels timed by the clock instead. BeginTick sets a
 * guard that only EndTick clears, so a nested tick counts nothing; TimeLabelsUpdated restarts the
 * 950 ms window.
 */
#include "mainwindow/onair/main_timer.h"

#include "core/util/mz_datetime.h"

TMainTimerModel::TMainTimerModel(TClock AClock) : FClock(AClock ? std::move(AClock) : TClock([] { return TickCount64(); }))
{
}

TMainTimerDuties TMainTimerModel::BeginTick()
{
    TMainTimerDuties d;
    if (FInTick)
        return d;
    FInTick = true;
    ++FTicks; // unsigned: wraps to 0 after 2^32 - 1
    d.Ran = true;
    const auto every = [this](std::uint32_t N) { return FTicks % N == 0; };
    d.SaveTrackListState = every(5);
    d.PingDatabase = every(100);
    d.WeatherIcon = every(50);
    // The first tick always refreshes; after that only once 950 ms have passed since
    // TimeLabelsUpdated, e.g. an update at 10 000 ms makes every tick before 10 950 skip.
    d.TimeLabels = !FTimeLabelsEver || FClock() - FLastTimeLabelsUpdate >= 950;
    d.SchedulerQueue = every(6);
    d.ResumePoint = every(200);
    d.RunningTime = every(600);
    d.Flash = every(4);
    // The colour changes only on ticks where Flash is due, so it stays the same for four ticks.
    if (d.Flash)
        FFlashColor = FFlashColor == clFlashRed ? clWindow : clFlashRed;
    d.GainLabel = every(2);
    d.AutoIntroPlace = every(5);
    return d;
}

void TMainTimerModel::TimeLabelsUpdated()
{
    ++FTimeLabelsCount;
    FLastTimeLabelsUpdate = FClock();
    FTimeLabelsEver = true;
}
