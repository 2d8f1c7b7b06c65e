#pragma once

// The cart walls' test world: the player tests' settings, a ":decode" main player on a mixer the test
// pulls (carts play into it), the cart profile values the tests count on, and message boxes answered by
// Answer with their texts kept.

#include "player_env.h"

#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "platform/soundlib/soundlib.h"
#include "recording_boxes.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace carttest {

class CartFixture : public ::testing::Test
{
protected:
    explicit CartFixture(const QString &AName) : FEnv(AName) {}
    void SetUp() override
    {
        Profile->CPFadeIn = 0;
        Profile->CPFadeOut = 0;
        Profile->CPPlaylistVol = 30;
        Profile->CPPlaylistFadeOut = 100;
        Profile->CPPlaylistFadeIn = 150;
        MainList.SetPlayback(Main);
    }
    void TearDown() override
    {
        MainList.SetPlayback(nullptr);
    }
    void playMain() { playertest::playTone(*Main, MainList, 440); }
    std::vector<float> renderLive(int AMs) { return playertest::renderLive(Mixer, AMs, 60); }
    static double tail(const std::vector<float> &S, double AHz) { return playertest::tailLevel(S, AHz); }
    bool waitVolume(double AVol) { return playertest::waitStreamVolume(*Main, AVol); }

    playertest::Env FEnv;
    playertest::MainOnMixer FMain;
    const sl::Handle Mixer = FMain.Mixer;
    TPlayback *const Main = FMain.Main.get();
    TPlaylist MainList;
    orvanta::test::RecordingBoxes Boxes;
};

} // namespace carttest
