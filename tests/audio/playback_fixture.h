#pragma once

#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "engine_test_util.h"

#include <gtest/gtest.h>

#include <memory>

namespace enginetest {

// One player (TPlayback) on a player mixer the test pulls, playing its own playlist, with player settings of
// the test's own installed as the global ones from SetUp to TearDown (the previous ones come back).
class PlaybackFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FIni = std::make_unique<TPlayerIni>();
        FIni->ReplayGainType = 0;
        configure(*FIni);
        FOld = PlayerIni;
        PlayerIni = FIni.get();
        FProfile = std::make_unique<TProfileSettings>();
        FProfile->CutSilence = false;
        FMixer = playerMixer();
        FPlaylist = std::make_unique<TPlaylist>();
        makePlayer();
    }
    void TearDown() override
    {
        FPlaylist->SetPlayback(nullptr);
        FPlayer.reset();
        FPlaylist.reset();
        settle();
        sl::channelFree(FMixer);
        PlayerIni = FOld;
    }

    // The settings a test needs before its player is made.
    virtual void configure(TPlayerIni &) {}
    // The callbacks a test listens to, set on each player it makes.
    virtual void hook(TPlayback &) {}

    // A new player on FMixer for FPlaylist (the one before must be gone).
    void makePlayer()
    {
        FPlayer = std::make_unique<TPlayback>(FMixer, nullptr, [] { return 46000.5; });
        FPlayer->PlayerSettings = FIni.get();
        FPlayer->ProfileSettings = FProfile.get();
        hook(*FPlayer);
        FPlaylist->SetPlayback(FPlayer.get());
        FPlayer->SetCurrentPlaylist(FPlaylist.get());
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            deliver();
    }

    std::unique_ptr<TPlayerIni> FIni;
    TPlayerIni *FOld = nullptr;
    std::unique_ptr<TProfileSettings> FProfile;
    sl::Handle FMixer = 0;
    std::unique_ptr<TPlayback> FPlayer;
    std::unique_ptr<TPlaylist> FPlaylist;
};

} // namespace enginetest
