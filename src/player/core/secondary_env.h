#pragma once

// What the players that sound over the programme (overlays, cart buttons) reach of the engine: the main
// player and the audio device object's mixers. Unset fields take the program's globals; tests set their own.

#include <cstdint>

class TPlayback;

struct TSecondaryPlayerEnv
{
    TPlayback *MainPlayer = nullptr;
    std::uint32_t MainMixer = 0;
    std::uint32_t MusicMixer = 0;
};
void SetSecondaryPlayerEnv(const TSecondaryPlayerEnv &AEnv);

TPlayback *EnvMainPlayer();
std::uint32_t EnvMainMixer();
std::uint32_t EnvMusicMixer();
