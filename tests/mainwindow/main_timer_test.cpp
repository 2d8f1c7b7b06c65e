// The main timer's duties per tick, driven by an injected clock: nothing waits.

#include "mainwindow/onair/main_timer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <QList>

namespace {

TEST(MainTimerModel, DutiesFallDueAtTheirMultiplesOfTheTick)
{
    std::int64_t now = 1'000'000;
    // The clock reads now by reference, so adding 100 after each tick moves the model's time
    // without waiting.
    TMainTimerModel m([&] { return now; });
    int save = 0, queue = 0, resume = 0, flash = 0, gain = 0, running = 0, ping = 0;
    // 1200 ticks of 100 ms span 120 s. The counts mean one duty every 5 ticks for the save, 6 for
    // the queue, 200 for the resume point, 4 for the flash, 2 for the gain label, 600 for the
    // running time and 100 for the ping.
    for (int i = 1; i <= 1200; ++i) {
        const TMainTimerDuties d = m.BeginTick();
        ASSERT_TRUE(d.Ran);
        save += d.SaveTrackListState;
        queue += d.SchedulerQueue;
        resume += d.ResumePoint;
        flash += d.Flash;
        gain += d.GainLabel;
        running += d.RunningTime;
        ping += d.PingDatabase;
        m.EndTick();
        now += 100;
    }
    EXPECT_EQ(save, 240);
    EXPECT_EQ(queue, 200);
    EXPECT_EQ(resume, 6);
    EXPECT_EQ(flash, 300);
    EXPECT_EQ(gain, 600);
    EXPECT_EQ(running, 2);
    EXPECT_EQ(ping, 12);
}

TEST(MainTimerModel, TheFlashColourAlternatesEvery400Ms)
{
    // With the clock held at 0, 16 ticks give four flash ticks, one in every four, and the colour
    // swaps on each of them.
    TMainTimerModel m([] { return std::int64_t(0); });
    QList<TColor> colours;
    for (int i = 1; i <= 16; ++i) {
        const TMainTimerDuties d = m.BeginTick();
        if (d.Flash)
            colours << m.FlashColor();
        m.EndTick();
    }
    EXPECT_EQ(colours, (QList<TColor>{clFlashRed, clWindow, clFlashRed, clWindow}));
    EXPECT_EQ(clFlashRed, 0x000000FF);
    EXPECT_EQ(quint32(clWindow), 0xFF000005u);
    EXPECT_EQ(clTrackEndFlash, 8421631);
}

// After the refresh at 0, the ticks up to 900 ms are under 950 ms and pass. The tick at 1000 ms
// refreshes, and TimeLabelsCount counts the three refreshes.
TEST(MainTimerModel, TimeLabelsRefreshAfter950Ms)
{
    std::int64_t now = 5000;
    TMainTimerModel m([&] { return now; });
    QList<int> refreshedAt;
    for (int i = 0; i < 25; ++i) {
        if (m.BeginTick().TimeLabels) {
            refreshedAt << int(now - 5000);
            m.TimeLabelsUpdated();
        }
        m.EndTick();
        now += 100;
    }
    EXPECT_EQ(refreshedAt, (QList<int>{0, 1000, 2000}));
    EXPECT_EQ(m.TimeLabelsCount(), 3);
}

// A BeginTick during an open tick reports Ran false and leaves Ticks at 1. The guard ends the tick
// when the exception unwinds its scope, so the next BeginTick runs.
TEST(MainTimerModel, ATickThatIsStillRunningIsNotEnteredAgainAndTheGuardClearsOnRaise)
{
    TMainTimerModel m([] { return std::int64_t(0); });
    ASSERT_TRUE(m.BeginTick().Ran);
    EXPECT_FALSE(m.BeginTick().Ran);
    EXPECT_EQ(m.Ticks(), 1u);
    m.EndTick();
    try {
        const TMainTimerDuties d = m.BeginTick();
        ASSERT_TRUE(d.Ran);
        const TMainTimerTickGuard guard(m);
        throw std::runtime_error("a step failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(m.BeginTick().Ran);
    m.EndTick();
}

TEST(MainTimerModel, TheTickCountWrapsAfterItsLastValue)
{
    TMainTimerModel m([] { return std::int64_t(0); });
    // Ticks holds an unsigned 32-bit value, so one step from 4294967295 wraps to 0.
    m.SetTicks(4294967295u);
    const TMainTimerDuties d = m.BeginTick();
    EXPECT_EQ(m.Ticks(), 0u);
    EXPECT_TRUE(d.Flash && d.SchedulerQueue && d.RunningTime); // 0 is a multiple of every period
    m.EndTick();
}

} // namespace
