#pragma once

// Rendering engines through a decoding mixer pulled by the test, with the engines' messages delivered
// between blocks as the main thread would see them.

#include "audio/engine/audio_engine.h"
#include "core/settings/com_playerini.h"
#include "platform/soundlib/soundlib.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace enginetest {

// A player for engines tested on their own: a settable clock, inputs, playlist and last-started index;
// report lines are kept as "type:text".
class FakeEnginePlayer : public orvanta::IEnginePlayer
{
public:
    orvanta::HWND Wnd() const override { return 0; }
    bool MixDown() const override { return false; }
    bool VoicetrackNow() const override { return false; }
    int CurrentItemId() const override { return -1; }
    double StreamGain() const override { return 0; }
    double StreamVolume() const override { return 100; }
    double StreamMicAtt() const override { return 0; }
    double StreamGainVT() const override { return 0; }
    bool StreamMute() const override { return false; }
    TMicrophoneBase *Microphone() const override { return nullptr; }
    void StartVTSlider(double, int) override {}
    void DoReportEvent(const QString &AText, int AType) override { Reports << QStringLiteral("%1:%2").arg(AType).arg(AText); }
    TPlaylist *CurrentPlaylist() const override { return Playlist; }
    int LastStartedIndex() const override { return LastStarted; }
    TInputManager *InputManager() const override { return Inputs; }
    double CurrentTime() const override { return Now; }

    double Now = 0;
    TInputManager *Inputs = nullptr;
    TPlaylist *Playlist = nullptr;
    int LastStarted = -1;
    QStringList Reports;
};

constexpr int kRate = 44100;

// A stereo float WAV in the scratch folder holding `frames` frames of f(frame) on both channels.
QString wavOf(const QString &name, int frames, float (*f)(int frame));
QString constantWav(const QString &name, int frames, float value);

// A decoding float stereo mixer at 44.1 kHz that never ends.
sl::Handle playerMixer();

// Engines tested on their own: the player settings globals point at FIni, and FMixer (playerMixer())
// stands for the player mixer, from SetUp to TearDown.
class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TPlayerIni FIni;
    TPlayerIni *FOld = nullptr;
    sl::Handle FMixer = 0;
};

// Delivers every queued engine message (syncs included) to its window.
void deliver();

// Pulls `frames` stereo frames in blocks of `block` frames; after each block calls `after(framesSoFar)`,
// then delivers the messages.
std::vector<float> pump(sl::Handle mixer, int frames, int block = 441, const std::function<void(int)> &after = {});

// Pulls `frames` stereo frames `pull` frames at a time, but calls `after(framesSoFar)` and delivers the
// messages only once `deliverEvery` frames passed since the last delivery: a main thread busy in between.
std::vector<float> pumpPaced(sl::Handle mixer, int frames, int pull, int deliverEvery,
                             const std::function<void(int)> &after = {});

// Gain on the left sample of frame f of a straight ramp from AFrom to ATo over AMs (44.1 kHz stereo): the
// ramp steps per sample value, and each value is scaled before its own step.
double lineGain(double AFrom, double ATo, int AMs, std::int64_t f);

// The pull sizes that do not line up with marks on whole milliseconds, and some that do.
inline constexpr int kPullSizes[] = {1, 441, 1024, 4096, 4410};

// Magnitude of `hz` in the left channel of frames [from, from + n) (Goertzel), relative to full scale.
double toneLevel(const std::vector<float> &stereo, int from, int n, double hz, int channels = 2);

} // namespace enginetest
