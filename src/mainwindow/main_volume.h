#pragma once

// The main volume: the slider's position 0..999 maps to an output volume 0..100, and the mutes of the
// playlist and the monitor silence their own output only.

// The volume of a slider position: (position + 1) div 10.
int SliderToVolume(int APosition);

struct TMuteState
{
    bool Muting = false;              // the playlist output is muted (the window's own mute)
    bool PrelistenMute = false;       // the pre-listen window mutes the playlist output
    bool MonitorButtonDown = false;   // the monitor mute button is shown and down
    bool PrelistenMuteMonitor = false; // the pre-listen window mutes the monitor output
};

// The volume of output slot ASlot (0 main, 1 monitor, others follow the slider alone).
int OutputVolume(int ASlot, int APosition, const TMuteState &AMutes);
