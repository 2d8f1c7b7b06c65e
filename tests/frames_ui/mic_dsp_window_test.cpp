// The microphone's DSP window: closing it, by OK or by the close box, puts the main chain back where the
// settings now say (the music alone or the whole mix), as a rendered mix shows.

#include "audio_test_util.h"

#include "audio/device/audio_device.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_systemini.h"
#include "frames/ui/frm_micdsp.h"
#include "modal_dialogs.h"
#include "platform/soundlib/soundlib.h"
#include "player/core/player_globals.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The microphone's peak on the right side of the main mix, the music's on the left.
std::pair<float, float> micAndMusicPeaks(TAudio &AAudio)
{
    std::vector<float> buf(4410 * 2);
    sl::channelGetData(AAudio.MainMixer(), buf.data(), std::uint32_t(buf.size() * sizeof(float)));
    return {audiotest::peak(buf.data(), 4410, 1, 1100), audiotest::peak(buf.data(), 4410, 0, 1100)};
}

} // namespace

TEST(MicDspWindow, ClosingReappliesTheMainChain)
{
    std::unique_ptr<TSystemIni> ini = audiotest::decodeIni();
    TPlayerIni player;
    ini->SeparateMicAndMusicDSP = false;
    auto audio = std::make_unique<TAudio>(ini.get(), nullptr, &player);
    audio->InitInputs();
    audio->InitMixer();
    audio->InitMainOutputs(-1);
    TAudio *oldAudio = Audio;
    Audio = audio.get();
    // A main chain that halves what it sees.
    ASSERT_NE(sl::channelSetDsp(
                  audio->MainMixerDSPChan(),
                  [](sl::Handle, sl::Handle, float *s, std::uint32_t frames, std::uint32_t ch) {
                      for (std::uint32_t i = 0; i < frames * ch; ++i)
                          s[i] *= 0.5f;
                  },
                  0),
              0u);
    const sl::Handle music = audiotest::toneStream(440, 0.8f);
    const sl::Handle mic = audiotest::toneStream(660, 0.8f);
    sl::mixerAddChannel(audio->MusicMixer(), music);
    sl::channelSetAttribute(music, sl::Attribute::Pan, -1.0f);
    sl::mixerAddChannel(audio->MicMixer(), mic);
    sl::channelSetAttribute(mic, sl::Attribute::Pan, 1.0f);
    {
        auto [micPeak, musicPeak] = micAndMusicPeaks(*audio);
        EXPECT_NEAR(micPeak, 0.4f, 0.05f);
        EXPECT_NEAR(musicPeak, 0.4f, 0.05f);
    }

    {
        TMicDSPFrm window(player.MicDSPList, audio->MicMixer());
        // The close box: the chain now runs on the music alone.
        ini->SeparateMicAndMusicDSP = true;
        window.show();
        window.close();
        auto [micPeak, musicPeak] = micAndMusicPeaks(*audio);
        EXPECT_NEAR(micPeak, 0.8f, 0.05f);
        EXPECT_NEAR(musicPeak, 0.4f, 0.05f);

        // OK: back on the whole mix.
        ini->SeparateMicAndMusicDSP = false;
        orvanta::test::whenModal<TMicDSPFrm>([](TMicDSPFrm &w) { w.Button1->click(); });
        window.exec();
        std::tie(micPeak, musicPeak) = micAndMusicPeaks(*audio);
        EXPECT_NEAR(micPeak, 0.4f, 0.05f);
    }
    sl::channelFree(music);
    sl::channelFree(mic);
    Audio = oldAudio;
}
