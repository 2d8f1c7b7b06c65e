/*
 * Checks how slider positions become whole percents and which output each of the four mute flags
 * silences.
 */
#include "mainwindow/main_volume.h"

#include <gtest/gtest.h>

namespace {

TEST(MainVolume, SliderPositionsMapToWholePercents)
{
    // The pairs fit (position + 1) / 10 cut to a whole number, so 998 gives 99 and 999 gives 100.
    // Positions outside 0 to 999 are held to 0 or 100.
    const struct { int Position, Volume; } cases[] = {
        {0, 0}, {8, 0}, {9, 1}, {10, 1}, {499, 50}, {998, 99}, {999, 100}, {-5, 0}, {5000, 100},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SliderToVolume(c.Position), c.Volume) << c.Position;
}

TEST(MainVolume, EachMuteSilencesItsOwnOutputOnly)
{
    struct Case
    {
        const char *Name;
        TMuteState Mutes;
        int Main, Monitor, Jingles;
    };
    // The first two flags silence output 0 and the last two silence output 1. Output 3 keeps the
    // 50 that position 499 gives in every case.
    const Case cases[] = {
        {"none", {}, 50, 50, 50},
        {"window mute", {true, false, false, false}, 0, 50, 50},
        {"pre-listen mutes the playlist", {false, true, false, false}, 0, 50, 50},
        {"monitor button down", {false, false, true, false}, 50, 0, 50},
        {"pre-listen mutes the monitor", {false, false, false, true}, 50, 0, 50},
        {"all", {true, true, true, true}, 0, 0, 50},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(OutputVolume(0, 499, c.Mutes), c.Main) << c.Name;
        EXPECT_EQ(OutputVolume(1, 499, c.Mutes), c.Monitor) << c.Name;
        EXPECT_EQ(OutputVolume(3, 499, c.Mutes), c.Jingles) << c.Name;
    }
}

} // namespace
