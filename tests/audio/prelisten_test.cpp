/*
 * Tests the pre-listen window through its free functions. ShowPrelisten opens a window bound to
 * the TPlayback given to SetPrelistenEngine, PrelistenWindow returns the open window or null, and
 * ClosePrelisten shuts it. The fixture points the settings globals at a decoded system ini, a
 * player ini and a profile it owns, builds a player mixer and a main playback, and installs mute
 * handlers that read and flip its PlaylistMuted flag; TearDown undoes these in reverse order.
 * Walker stands in for the caller's track list and records every index it is asked for. Sound is
 * checked by pumping the window's PlaybackMixer and measuring the 600 Hz level.
 */
#include "audio/prelisten/prelisten.h"

#include "audio/device/audio_device.h"

#include "audio/engine/audio_engine.h"
#include "audio/playback/audio_playback.h"
#include "audio_test_util.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"
#include "engine_test_util.h"
#include "platform/soundlib/soundlib.h"
#include "wait.h"
#include "recording_boxes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Writes a WAV file of ASeconds × kRate samples holding a 600 Hz sine at amplitude 0.25, and
// returns its path; 3 seconds gives 3 × kRate samples.
QString tone(const QString &AName, double ASeconds)
{
    return enginetest::wavOf(AName, int(ASeconds * enginetest::kRate), [](int i) {
        return 0.25f * float(std::sin(2 * std::numbers::pi * 600 * i / enginetest::kRate));
    });
}

class Walker : public IPrelistenTrackEnum
{
public:
    // The window starts on index 1, and the caption shows it one-based, so opening on Files[1]
    // gives "[2] ".
    int PrelistenGetInitialIndex() override { return 1; }
    QString PrelistenGetNextTrack(int ACurIndex) override
    {
        // Records each request so the test can check which indices the window walked. An index
        // outside Files yields an empty string, and the window takes that as the end of the list.
        Asked.push_back(ACurIndex);
        return ACurIndex >= 0 && ACurIndex < Files.size() ? Files[ACurIndex] : QString();
    }
    QStringList Files;
    std::vector<int> Asked;
};

class Prelisten : public ::testing::Test
{
protected:
    void SetUp() override
    {
        System = audiotest::decodeIni();
        // The pre-listen device runs at the test rate, so the pumped samples line up with the
        // kRate-based tone files.
        System->OutputDevice->Items(osPrelisten)->SampleFreq = enginetest::kRate;
        // The globals point at fixture-owned objects for the test's lifetime; TearDown sets them
        // back to null after the window and the engine are gone.
        SystemIni = System.get();
        PlayerIni = &Ini;
        Profile = &Prof;
        Prof.CutSilence = false;
        Mixer = enginetest::playerMixer();
        // The third argument is a callback that always returns 46000.0.
        Main = std::make_unique<TPlayback>(Mixer, nullptr, [] { return 46000.0; });
        Main->PlayerSettings = &Ini;
        SetPrelistenEngine(Main.get(), nullptr);
        // Only the first slot (reads the flag) and the third (flips it) are given; the second and
        // fourth are left empty.
        SetPrelistenMuteHandlers({[this] { return PlaylistMuted; }, nullptr, [this] { PlaylistMuted = !PlaylistMuted; },
                                  nullptr});
    }
    void TearDown() override
    {
        ClosePrelisten();
        // Flushes deferred deletes so the closed window object is destroyed before the mute
        // handlers and the engine are cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetPrelistenMuteHandlers({});
        SetPrelistenEngine(nullptr, nullptr);
        Main.reset();
        // The mixer is freed only after Main, which was built on it, has been reset.
        sl::channelFree(Mixer);
        Profile = nullptr;
        PlayerIni = nullptr;
        SystemIni = nullptr;
    }

    std::unique_ptr<TSystemIni> System;
    TPlayerIni Ini;
    TProfileStd Prof;
    sl::Handle Mixer = 0;
    std::unique_ptr<TPlayback> Main;
    bool PlaylistMuted = false;
};

} // namespace

TEST(PrelistenText, TimesAndMissingPlayer)
{
    // 75 minutes is 4 500 000 ms and shows with an hour field as "1:15:00". 61 500 ms shows as
    // "01:01", dropping the half second. Zero shows en dashes instead of digits.
    EXPECT_EQ(PrelistenTimeText(75 * 60 * 1000), QStringLiteral("1:15:00"));
    EXPECT_EQ(PrelistenTimeText(61500), QStringLiteral("01:01"));
    EXPECT_EQ(PrelistenTimeText(0), QStringLiteral("\u2013\u2013:\u2013\u2013"));
    // With no engine set, ShowPrelisten throws a std::runtime_error and leaves no window behind.
    SetPrelistenEngine(nullptr, nullptr);
    try {
        ShowPrelisten(QStringLiteral("/x.mp3"), nullptr);
        ADD_FAILURE();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Playback is not configured.");
    }
    EXPECT_EQ(PrelistenWindow(), nullptr);
}

// The file plays into the pre-listen mixer at the pre-listen volume; the caption follows the caller's list;
// next walks it and the end of the list closes the window; the playlist muted for pre-listening comes back.
TEST_F(Prelisten, PlaysWalksTheListAndRestoresTheMute)
{
    // At RearVolume 50, the 0.25 tone amplitude is expected at 0.125 in the pre-listen mixer.
    Prof.RearVolume = 50;
    // With this set, opening the window mutes the playlist through the third handler, as checked
    // below.
    Ini.MutePlaybackOnPrelisten = true;
    Walker w;
    w.Files = {tone(QStringLiteral("p0"), 3), tone(QStringLiteral("p1"), 3), tone(QStringLiteral("p2"), 3)};
    ShowPrelisten(w.Files[1], &w);
    TPrelistenFrm *f = PrelistenWindow();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->InitDone());
    EXPECT_EQ(f->Caption, QStringLiteral("[2] ") + QFileInfo(w.Files[1]).fileName());
    EXPECT_TRUE(f->PrevNextVisible);
    EXPECT_TRUE(f->MutePlaylistVisible);
    EXPECT_FALSE(f->MuteMonitorVisible);
    EXPECT_TRUE(PlaylistMuted);
    // Pumps five 4096-sample blocks; the level is read from the fourth block, well after playback
    // has started.
    auto s = enginetest::pump(f->PlaybackMixer, 4096 * 5, 4096);
    EXPECT_NEAR(enginetest::toneLevel(s, 4096 * 3, 4096, 600), 0.125, 0.01);

    // Next asks the Walker for index 2, which gives Files[2] and the caption "[3] ".
    f->PrevNextClick(1);
    EXPECT_EQ(f->Caption, QStringLiteral("[3] ") + QFileInfo(w.Files[2]).fileName());
    EXPECT_EQ(f->Idx(), 2);
    // A second Next asks for index 3, past the end of Files. The empty answer closes the window,
    // so Asked ends as {2, 3} and the window is gone within 2000 ms.
    f->PrevNextClick(1);
    EXPECT_EQ(w.Asked, (std::vector<int>{2, 3}));
    orvanta::test::settleUntil([] { return PrelistenWindow() == nullptr; }, 2000);
    EXPECT_EQ(PrelistenWindow(), nullptr);
    // Closing flipped the mute back because the window had set it.
    EXPECT_FALSE(PlaylistMuted);

    // A playlist muted before pre-listening stays muted.
    PlaylistMuted = true;
    // Without a track list, prev/next is hidden. Because the playlist was already muted on
    // opening, closing leaves it muted.
    ShowPrelisten(w.Files[0], nullptr);
    ASSERT_NE(PrelistenWindow(), nullptr);
    EXPECT_FALSE(PrelistenWindow()->PrevNextVisible);
    ClosePrelisten();
    EXPECT_TRUE(PlaylistMuted);
}

// A second file replaces the first window; the end of the file closes the window; a low-latency device shared
// with another slot fails the device check.
TEST_F(Prelisten, ReplacesEndsAndRefusesASharedLowLatencyDevice)
{
    // Each tone lasts 0.3 s, so pumping six 4096-sample blocks plays the second file past its end.
    ShowPrelisten(tone(QStringLiteral("a"), 0.3), nullptr);
    TPrelistenFrm *first = PrelistenWindow();
    bool firstClosed = false;
    // The Closing signal on the first window shows that a new ShowPrelisten closes the window
    // already open.
    QObject::connect(first, &TPrelistenFrm::Closing, first, [&] { firstClosed = true; });
    ShowPrelisten(tone(QStringLiteral("b"), 0.3), nullptr);
    EXPECT_TRUE(firstClosed);
    TPrelistenFrm *second = PrelistenWindow();
    ASSERT_NE(second, first);
    enginetest::pump(second->PlaybackMixer, 4096 * 6, 4096);
    // With nothing more to play, the window closes on its own within 3000 ms.
    orvanta::test::settleUntil([] { return PrelistenWindow() == nullptr; }, 3000);
    EXPECT_EQ(PrelistenWindow(), nullptr);

    // Method 2 is set on both the pre-listen and the main slot. The window still opens but gets no
    // player and then closes itself.
    System->OutputDevice->Items(osPrelisten)->Method = 2;
    System->OutputDevice->Items(osMain)->Method = 2;
    ShowPrelisten(tone(QStringLiteral("c"), 1), nullptr);
    ASSERT_NE(PrelistenWindow(), nullptr);
    EXPECT_EQ(PrelistenWindow()->Player(), nullptr);
    orvanta::test::settleUntil([] { return PrelistenWindow() == nullptr; }, 2000);
    EXPECT_EQ(PrelistenWindow(), nullptr);
}

namespace {

} // namespace

// A device that cannot serve pre-listen: the box says what to do with the buttons it has, and Yes opens
// the settings where the device is chosen.
TEST_F(Prelisten, AnUnusableDeviceOffersTheSettings)
{
    System->OutputDevice->Items(osPrelisten)->Method = 2;
    System->OutputDevice->Items(osMain)->Method = 2;
    // Each case pairs the answer given to the message box with the number of times the settings
    // opener should run.
    const struct
    {
        int Answer;
        int Opened;
    } cases[] = {{orvanta::IDYES, 1}, {orvanta::IDNO, 0}};
    for (const auto &c : cases) {
        // Records every message box shown in this iteration and answers with Answer, which
        // replaces the IDNO given at construction.
        orvanta::test::RecordingBoxes boxes{orvanta::IDNO};
        boxes.Answer = c.Answer;
        int opened = 0;
        // The opener is set per case and cleared after the window has gone.
        SetPrelistenSettingsOpener([&opened] { ++opened; });
        ShowPrelisten(tone(QStringLiteral("d"), 1), nullptr);
        orvanta::test::settleUntil([] { return PrelistenWindow() == nullptr; }, 2000);
        SetPrelistenSettingsOpener({});
        EXPECT_EQ(PrelistenWindow(), nullptr);
        // Exactly one box is expected. Its text must not mention Help, and its buttons must be
        // Yes/No.
        ASSERT_EQ(boxes.Texts.size(), 1);
        EXPECT_FALSE(boxes.Texts[0].contains(QStringLiteral("Help"))) << boxes.Texts[0].toStdString();
        EXPECT_EQ(boxes.Flags[0] & orvanta::MB_TYPEMASK, orvanta::MB_YESNO);
        EXPECT_EQ(opened, c.Opened) << c.Answer;
    }
}
