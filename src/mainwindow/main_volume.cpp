/*
 * Maps the main volume slider's positions to output volumes and applies the mutes of each output.
 */
#include "mainwindow/main_volume.h"

#include <algorithm>
#include <cmath>

int SliderToVolume(int APosition)
{
    // Position 999 gives 100 and position 9 gives 1. The two mappings can differ by one: position
    // 15 gives 1 here.
    return std::clamp((APosition + 1) / 10, 0, 100);
}

int OutputVolume(int ASlot, int APosition, const TMuteState &AMutes)
{
    if (ASlot == 0 && (AMutes.Muting || AMutes.PrelistenMute))
        return 0;
    if (ASlot == 1 && (AMutes.MonitorButtonDown || AMutes.PrelistenMuteMonitor))
        return 0;
    return SliderToVolume(APosition);
}

int RoundHalfEven(double AValue)
{
    // The default rounding mode rounds halves to even.
    return int(std::nearbyint(AValue));
}

int SliderToVolumeRounded(int APosition)
{
    // Position 15 gives 2, 25 gives 2 (half to even) and 35 gives 4.
    return RoundHalfEven(APosition / 10.0);
}

int StepSlider(int APosition, int ADelta)
{
    return std::clamp(APosition + ADelta, 0, 999);
}
