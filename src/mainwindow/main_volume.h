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

// AValue rounded to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double AValue);
// The volume the monitor handler and the drag hint show: position / 10 rounded half to even.
int SliderToVolumeRounded(int APosition);
// The slider moved by ADelta (the volume hot keys), kept inside 0..999.
int StepSlider(int APosition, int ADelta);
