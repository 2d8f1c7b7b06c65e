/*
 * Keeps one copy of the environment given to secondary players and answers each query from it. A
 * field left at nullptr or 0 falls back to the program's globals.
 */
#include "player/core/secondary_env.h"

#include "audio/device/audio_device.h"
#include "player/core/player_globals.h"

namespace {
TSecondaryPlayerEnv gSecondaryEnv;
}

void SetSecondaryPlayerEnv(const TSecondaryPlayerEnv &AEnv)
{
    gSecondaryEnv = AEnv;
}

TPlayback *EnvMainPlayer()
{
    return gSecondaryEnv.MainPlayer ? gSecondaryEnv.MainPlayer : MainPlayer;
}

std::uint32_t EnvMainMixer()
{
    // Yields 0 when neither the environment nor Audio supplies a mixer.
    return gSecondaryEnv.MainMixer ? gSecondaryEnv.MainMixer : (Audio ? Audio->MainMixer() : 0);
}

std::uint32_t EnvMusicMixer()
{
    return gSecondaryEnv.MusicMixer ? gSecondaryEnv.MusicMixer : (Audio ? Audio->MusicMixer() : 0);
}
