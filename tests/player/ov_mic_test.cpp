// The microphone on the ":decode" graph: the voice gate and the music ducking measured on rendered samples.

#include "player_env.h"

#include "audio/device/audio_device.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_systemini.h"
#include "engine_test_util.h"
#include "platform/soundlib/soundlib.h"
#include "player/core/ov_wndproc.h"
#include "player/core/player_globals.h"
#include "player/core/player_notices.h"
#include "player/mic/ov_mic.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>

using namespace playertest;

namespace {

// Rendering and measuring run in blocks of 441 frames. Levels are read over 4410-frame windows.
constexpr int kRate = enginetest::kRate;
constexpr int kBlock = 441;
// Voice and music use different frequencies so toneLevel can measure each one separately in the
// same mix.
constexpr double kVoiceHz = 3000;
constexpr double kMusicHz = 440;

// Keeps only the microphone button state, in MicOn, which the last test shows decides whether a
// voice notice ducks the music. The other members do nothing and report a gain of 0.
class MicForm : public IPlayerForm
{
public:
    bool GetMicButtonState() override { return MicOn; }
    void SetMicButtonState(bool AState) override { MicOn = AState; }
    void AfterExecCmd(const TCommandLine &, QString &) override {}
    void SchedulerStateChanged() override {}
    void DoSaveProfile(const QString &, TScheduleSaveOptions, bool) override {}
    void UpdateRelayTitle(const QString &) override {}
    double GetGain() override { return 0; }
    void SetGain(double) override {}
    bool MicOn = true;
};

// The main graph with a main player, the hidden window and the microphone, pulled by the test.
struct MicWorld {
    // Ini is a reference to the environment's system settings, so the values written here are the
    // ones the audio objects and the microphone read.
    explicit MicWorld(Env &AEnv) : Ini(*AEnv.System)
    {
        PlaylistShuttingDown = false;
        Ini.MixerFreq = kRate;
        // The tests rely on a -30 dB threshold, a 200 ms attack, a 2000 ms release and music
        // ducked to -15 dB over 300 ms.
        Ini.MicSidechain = true;
        Ini.MicSidechainThreshold = -30;
        Ini.MicSidechainAttack = 200;
        Ini.MicSidechainRelease = 2000;
        Ini.MicSidechainFadeIn = 50;
        Ini.MicSidechainFadeOut = 75;
        Ini.MicMusicVol = -15;
        Ini.MicMusicFadeOut = 300;
        Ini.MicMusicFade = 300;
        // The audio is built first because the player takes its music mixer. The globals set after
        // it are cleared again in the destructor.
        AudioObj = std::make_unique<TAudio>(&Ini, [](const QString &) {}, AEnv.Player.get());
        AudioObj->InitInputs();
        AudioObj->InitMixer();
        AudioObj->InitMainOutputs(-1);
        Audio = AudioObj.get();
        Player = std::make_unique<TPlayback>(AudioObj->MusicMixer(), nullptr, [] { return 46000.5; });
        Player->PlayerSettings = AEnv.Player.get();
        Player->ProfileSettings = AEnv.ProfileObj.get();
        MainPlayer = Player.get();
        OVWndProc = &Wnd;
        SetPlayerForm(&PlayerFormObj);
        Mic.SetWnd(Wnd.Handle());
    }
    ~MicWorld()
    {
        // Tear-down runs in reverse order. The microphone stops first, and the form and window
        // pointers are cleared. The player is stopped only if playMusic filled the playlist. The
        // playlist drops the player before the player is destroyed, and deliver flushes messages
        // posted meanwhile.
        Mic.Stop();
        SetPlayerForm(nullptr);
        OVWndProc = nullptr;
        if (Playlist.Count() > 0)
            Player->Stop(0);
        Playlist.SetPlayback(nullptr);
        MainPlayer = nullptr;
        Player.reset();
        Audio = nullptr;
        AudioObj.reset();
        enginetest::deliver();
    }
    // A 20 s tone at kMusicHz becomes the current track of the main player and starts playing.
    void playMusic()
    {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = toneFile("music.wav", int(kMusicHz), 20);
        it->T.Filename = it->FN;
        TPlaylistItem *item = it.get();
        Playlist.AddItem(std::move(it));
        Playlist.SetPlayback(Player.get());
        Player->SetCurrentPlaylist(&Playlist);
        Playlist.SetCurrentTrack(item);
        Player->Play(0, false);
    }
    // Voice of amplitude AAmp at kVoiceHz during [AOn, AOff) seconds of the microphone's own samples.
    void voiceSource(double AOn, double AOff, float AAmp)
    {
        Mic.SetChannelSource(
            [this, AOn, AOff, AAmp](quint32 AFlags) {
                // Reset on each new channel, so AOn and AOff count from that channel's first
                // sample.
                VoiceFrames = 0;
                return sl::streamCreate(kRate, 2, AFlags, [this, AOn, AOff, AAmp](void *ABuf, std::uint32_t ABytes) {
                    auto *f = static_cast<float *>(ABuf);
                    // Two float channels make 8 bytes per frame.
                    const std::uint32_t frames = ABytes / 8;
                    for (std::uint32_t i = 0; i < frames; ++i) {
                        const std::int64_t n = VoiceFrames++;
                        const double t = double(n) / kRate;
                        const float v = t >= AOn && t < AOff
                                            ? AAmp * float(std::sin(2 * std::numbers::pi * kVoiceHz * n / kRate))
                                            : 0.0f;
                        // The same sample goes to the left and right channels.
                        f[2 * i] = f[2 * i + 1] = v;
                    }
                    return ABytes;
                });
            },
            [](quint32 AChan) { sl::channelFree(AChan); });
    }
    // Pulls ASeconds of the main mix, delivering messages between blocks.
    std::vector<float> render(double ASeconds)
    {
        std::vector<float> out;
        // Only whole blocks are pulled, so up to one block beyond ASeconds is rendered.
        const int frames = int(ASeconds * kRate);
        std::vector<float> block(kBlock * 2);
        for (int done = 0; done < frames; done += kBlock) {
            sl::channelGetData(AudioObj->MainMixer(), block.data(), std::uint32_t(block.size() * sizeof(float)));
            out.insert(out.end(), block.begin(), block.end());
            // Messages are delivered after every block so gate and duck changes take effect while
            // the mix is being pulled.
            enginetest::deliver();
        }
        return out;
    }

    TSystemIni &Ini;
    std::unique_ptr<TAudio> AudioObj;
    std::unique_ptr<TPlayback> Player;
    TOVWndProc Wnd;
    MicForm PlayerFormObj;
    TMicrophone Mic;
    TPlaylist Playlist;
    std::atomic<std::int64_t> VoiceFrames{0};
};

// The first block from AFrom on whose level at AHz exceeds ALevel; -1 when none.
int firstBlockAbove(const std::vector<float> &AMix, int AFrom, double AHz, double ALevel)
{
    // Only blocks lying wholly inside the mix are measured.
    for (int b = AFrom; (b + 1) * kBlock * 2 <= int(AMix.size()); ++b)
        if (enginetest::toneLevel(AMix, b * kBlock, kBlock, AHz) > ALevel)
            return b;
    return -1;
}

} // namespace

TEST(Microphone, GateOpensAfterItsAttackTimeAndDucksTheMusic)
{
    Env env(QStringLiteral("mic"));
    QList<int> states;
    MicWorld w(env);
    w.Mic.StateCallback = [&](int S) { states << S; };
    w.playMusic();
    // Open at start; 2 s of silence close it; the voice at 2.5 s opens it again after 200 ms.
    const double onset = 2.5;
    // Amplitude 0.1 is -20 dB, above the -30 dB threshold. The voice runs from 2.5 s to 3.5 s of
    // microphone time.
    w.voiceSource(onset, 3.5, 0.1f);
    ASSERT_TRUE(w.Mic.Start());
    // Start reports 0 and then 1, so the gate begins open.
    EXPECT_EQ(states, (QList<int>{0, 1}));
    EXPECT_TRUE(w.Mic.Active());

    // 2.3 s of mix covers the 2 s release with no voice, so the gate is closed when checked.
    std::vector<float> mix = w.render(2.3);
    EXPECT_FALSE(w.Mic.Active()) << "2 s of silence close the gate";
    // The music is measured at 1 s, before any voice, as the reference for the duck.
    const double musicBefore = enginetest::toneLevel(mix, int(1.0 * kRate), 4410, kMusicHz);
    EXPECT_NEAR(musicBefore, 0.25, 0.03);

    const std::vector<float> more = w.render(0.9);
    mix.insert(mix.end(), more.begin(), more.end());
    EXPECT_TRUE(w.Mic.Active());
    // The search starts five blocks before the onset, so a gate that opened early would still be
    // found.
    const int onsetBlock = int(onset * kRate) / kBlock;
    const int open = firstBlockAbove(mix, onsetBlock - 5, kVoiceHz, 0.01);
    ASSERT_GE(open, 0) << "the voice never reached the mix";
    // The block index is converted to milliseconds after the onset. For example, a block starting
    // 210 ms after 2.5 s gives 210, inside the 200–240 window.
    const double openMs = (double(open) * kBlock / kRate - onset) * 1000;
    EXPECT_GE(openMs, 200.0) << "the gate opened before its attack time";
    EXPECT_LE(openMs, 240.0) << "the gate opened late";
    // Faded in: the voice at its own level.
    EXPECT_NEAR(enginetest::toneLevel(mix, int((onset + 0.35) * kRate), 4410, kVoiceHz), 0.1, 0.015);

    // The operator's microphone button is on: the music ducks to -15 dB over 300 ms of real time.
    spin(700);
    // The 0.2 s rendered after the wait is measured from frame 4410. Its ratio to the earlier
    // music level, in dB, must be -15 within 1 dB.
    const std::vector<float> ducked = w.render(0.2);
    const double musicAfter = enginetest::toneLevel(ducked, 4410, 4410, kMusicHz);
    EXPECT_NEAR(20 * std::log10(musicAfter / musicBefore), -15.0, 1.0);
}

TEST(Microphone, StartFailuresAndRestarts)
{
    Env env(QStringLiteral("mic2"));
    QList<int> states;
    MicWorld w(env);
    w.Mic.StateCallback = [&](int S) { states << S; };
    // A channel that cannot be made: False, and the microphone stays inactive.
    w.Mic.SetChannelSource([](quint32) { return 0u; }, [](quint32) {});
    // A source returning channel 0 stands for a channel that could not be created.
    EXPECT_FALSE(w.Mic.Start());
    EXPECT_FALSE(w.Mic.Active());
    EXPECT_EQ(states, (QList<int>{0}));
    // Start twice: the first channel is closed before the second opens.
    states.clear();
    w.voiceSource(0, 0, 0);
    ASSERT_TRUE(w.Mic.Start());
    // Starting again while running gives a new channel. The states read 0, 1, 0, 1: the old
    // channel is reported closed before the new one opens.
    const quint32 first = w.Mic.MicChan();
    ASSERT_TRUE(w.Mic.Start());
    EXPECT_NE(w.Mic.MicChan(), first);
    EXPECT_EQ(states, (QList<int>{0, 1, 0, 1}));
    w.Mic.Stop();
    EXPECT_EQ(w.Mic.MicChan(), 0u);
    EXPECT_FALSE(w.Mic.Active());
}

TEST(Microphone, BedLevelIsClampedTo50Db)
{
    struct Case {
        int db;
        float factor;
    };
    // The factor is 10^(dB/20), with dB clamped to ±50. So 0 gives 1, -20 gives 0.1, 80 gives
    // 10^2.5 ≈ 316.2278, and -80 gives 10^-2.5 ≈ 0.0031623. The tolerance is relative.
    for (const Case c : {Case{0, 1.0f}, Case{-20, 0.1f}, Case{80, 316.2278f}, Case{-80, 0.0031623f}})
        EXPECT_NEAR(TMicrophone::BedLevelFactor(c.db), c.factor, c.factor * 1e-4f) << c.db;
}

TEST(Microphone, VoiceMessagesWithTheButtonOffChangeNothing)
{
    Env env(QStringLiteral("mic3"));
    MicWorld w(env);
    w.PlayerFormObj.MicOn = false;
    // A voice notice is posted straight to the hidden window. With the button off, the stream
    // attenuation stays 0. With it on, the attenuation reaches -15 within 600 ms.
    orvanta::PostEngineNotice(w.Wnd.Handle(), orvanta::player::TMicVoice{true});
    enginetest::deliver();
    spin(200);
    EXPECT_EQ(w.Player->StreamMicAtt(), 0.0);
    w.PlayerFormObj.MicOn = true;
    orvanta::PostEngineNotice(w.Wnd.Handle(), orvanta::player::TMicVoice{true});
    enginetest::deliver();
    spin(600);
    EXPECT_EQ(w.Player->StreamMicAtt(), -15.0);
}
