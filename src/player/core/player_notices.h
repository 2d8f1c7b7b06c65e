#pragma once

// What workers, hooks and the microphone gate tell the player core's hidden window (TOVWndProc). Each is
// handled on the main thread in the order it was queued.

namespace orvanta::player {

// A streaming output's connection attempt ended (Output 0-based).
struct TOutputConnected
{
    int Output = 0;
    bool Failed = false;
};
struct TSavePlayedTracks
{
};
struct TRelayNextTrack
{
};
// From the microphone gate in the mixing pass, through the engine ring.
struct TMicVoice
{
    bool Voice = false;
};
struct TSetResumePoint
{
};
struct TUpdateOverlayTabs
{
};

} // namespace orvanta::player
