// The main window on air, offscreen, with a ":decode" main player playing generated files: the now-playing,
// last and next texts, the time labels, the intro bar, the transport and option buttons, the microphone and
// volume arithmetic, the hot keys and jingle digits sent as key events, and grabs for a reviewer.

#include "main_window_fixture.h"

#include "audio/device/audio_device.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "controls/bar.h"
#include "controls/mz_level_graph.h"
#include "controls/mz_button.h"
#include "controls/mz_progress_bar.h"
#include "controls/mz_track.h"
#include "controls/now_playing_bar.h"
#include "core/items/ov_commands.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_lists.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_msgbox.h"
#include "services/mainwindow/played_history.h"
#include "mainwindow/pages/page_frame.h"
#include "mainwindow/ui/frm_jinlist.h"
#include "mainwindow/ui/main_status_bar.h"
#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/main_profiles.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "platform/soundlib/soundlib.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/mic/ov_mic.h"
#include "player/overlay/ov_overlay.h"
#include "player/resume/resume_point.h"
#include "player/ui/overlay/fr_overlay_view.h"
#include "null_scheduler_services.h"
#include "qstring_print.h"
#include "services/remote/uac.h"
#include "screenshots.h"
#include "wait.h"
#include "recording_boxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QTimer>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <memory>

using namespace playertest;

namespace {

// Builds its answers from the arguments, so a test can read back what the window asked for. A
// tooltip of "5 lines" means the window asked for a count of 4, and "History 1" means it asked for
// index 1.
class FakeHistory : public IPlayedHistoryTitles
{
public:
    QString LastPlayedTitle(int AIndex) const override { return QStringLiteral("History %1").arg(AIndex); }
    QString PlayedHistoryText(int ACount) const override { return QStringLiteral("%1 lines").arg(ACount + 1); }
};

class OnAirWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Must be set before OpenWindow, which reads it when it builds the overlay manager.
        WithOverlays = true;
        OpenWindow(1100, 560);
        // All fades and silence cutting are switched off, so starts, pauses, stops and track
        // changes happen at once instead of after a fade.
        Profile->CutSilence = false;
        Profile->NextTrackFadeOut = 0;
        Profile->StopFadeDuration = 0;
        Profile->ScheduleFadeTime = 0;
        PlayerIni->PauseFadeOut = 0;
        PlayerIni->StrNowPlayingEmpty = QStringLiteral("Nothing on air");
        // The station clock is fixed one second before the hour, so the hour label has a known
        // value.
        Form->OnAir->StationClock = [] { return QDateTime(QDate(2026, 3, 1), QTime(14, 59, 59)); };
        // Unregistered in TearDown before the base teardown runs, so the window never reads a
        // destroyed history.
        orvanta::SetPlayedHistoryTitles(&History);
    }
    void TearDown() override
    {
        orvanta::SetPlayedHistoryTitles(nullptr);
        MainWindowFixture::TearDown();
    }
    TPlaylist &playlist() { return *Form->PlaylistPage()->Playlist(); }
    // A generated tone file named after its title (the track information keeps that title).
    TPlaylistItem *add(const QString &ATitle, int AIntro = -1)
    {
        // The tone alternates 440, 550 and 660 Hz by the count so far: the first track is 440, the
        // fourth is 440 again. The length of 4 matches the 4000 ms Duration set on the item.
        const QString file = toneFile(ATitle + QStringLiteral(".wav"), 440 + 110 * int(playlist().Count() % 3), 4);
        return add(file, ATitle, AIntro);
    }
    TPlaylistItem *add(const QString &AFile, const QString &ATitle, int AIntro)
    {
        // The playlist owns the item, and the returned pointer stays valid only until the playlist
        // is cleared. An intro of -1 is what the intro test uses for no intro.
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = AFile;
        it->T.Filename = AFile;
        it->T.Intro = AIntro;
        it->T.Duration = 4000;
        it->TrackTitle = ATitle;
        TPlaylistItem *raw = it.get();
        playlist().AddItem(std::move(it));
        return raw;
    }
    // Gives -1 when the playlist has no current track.
    int currentIndex() { return playlist().CurrentTrack() ? playlist().IndexOf(playlist().CurrentTrack()) : -1; }
    // Plays from the top and waits until the window shows the started track.
    void startPlaying(const QString &ATitle)
    {
        // Row 0 is selected first because the play button starts from the selection.
        Form->PlaylistPage()->SelectOnly(0);
        Form->Transport->SpeedButton2->Click();
        // Both the player state and the bar title must match before this gives up after 5 s. On a
        // timeout, the title actually shown is printed.
        ASSERT_TRUE(orvanta::test::settleUntil([&] { return MainPlayer->PlaybackState() == psPlay && Form->OnAir->NPBar->Title() == ATitle; }, 5000))
            << Form->OnAir->NPBar->Title().toStdString();
    }
    // Log lines carry a numeric prefix and a colon, as in "5:Stop".
    bool logged(const QString &ALine) const { return FEnv.Log.contains(ALine); }

    FakeHistory History;
};

TEST_F(OnAirWindow, ShowsNowPlayingLastAndNextAndTheTimesOfThePausedTrack)
{
    add(QStringLiteral("Morning Song"));
    add(QStringLiteral("Second Song"));
    startPlaying(QStringLiteral("Morning Song"));
    // The next-track label updates after the start, so the test waits for it instead of reading it
    // at once.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return Form->OnAir->lNextTrack->Title() == QStringLiteral("Second Song"); }, 5000));
    // The window asked the history for index 0 and, judging by the "5 lines" tooltip, a count of
    // 4.
    EXPECT_EQ(Form->OnAir->lbLastPlayed->Title(), QStringLiteral("History 0"));
    EXPECT_EQ(Form->OnAir->lbLastPlayed->toolTip(), QStringLiteral("5 lines"));
    // The bar's tooltip starts with the title, a space and two CR-LF pairs; only that start is
    // checked.
    EXPECT_TRUE(Form->OnAir->NPBar->toolTip().startsWith(QStringLiteral("Morning Song \r\n\r\n")));
    // The bar's length is the stream's cue-out mark, not the 4000 ms Duration on the item.
    EXPECT_EQ(Form->OnAir->NPBar->Len(), MainPlayer->MainStream()->GetTimeMark(tmCueOut));
    Form->show();
    spin(300);
    // Runs after the window is shown and events have run, so the panels are split for the width
    // the window really has before the screenshot.
    Form->AutoPanelSize();
    spin(50);
    // A direct tick refreshes the labels without waiting for the timer's own interval.
    Form->OnAir->maintimerTimer();
    orvanta::test::saveScreenshots(*Form, QStringLiteral("main_window_playing"));

    // SpeedButton3 pauses. From here the position stays fixed, so the labels can be compared with
    // exact values.
    Form->Transport->SpeedButton3->Click();
    ASSERT_EQ(MainPlayer->PlaybackState(), psPause);
    spin(100);
    const qint64 pos = MainPlayer->MainStream()->GetPlaybackPos();
    const qint64 end = MainPlayer->PlaybackEndPos();
    Form->OnAir->maintimerTimer();
    EXPECT_GT(pos, 0);
    // The first label is an en dash and the time left; the second is the time played. For example,
    // a pause at 1200 with an end of 4000 shows the dash and 2800 in tenths.
    EXPECT_EQ(Form->OnAir->EdToEnd->text(), QString::fromUtf8("\u2013 ") + FormatTimeTenths(end - pos));
    EXPECT_EQ(Form->OnAir->edToEnd2->text(), FormatTimeTenths(pos));
    EXPECT_EQ(Form->OnAir->NPBar->Pos(), pos);
    EXPECT_TRUE(Form->OnAir->EdToEnd->isVisible());
    // The clock at 14:59:59 and the hour's rest; the time left of the list: the paused track's rest and
    // the whole second track.
    for (int i = 0; i < playlist().Count(); ++i)
        playlist().GetPlaylistItem(i)->T.Duration = 4000 + 1000 * i;
    // The two items now last 4000 and 5000 ms, so the list's time left has known parts.
    Form->OnAir->UpdateTimeLabels();
    // 14:59:59 leaves one second of the hour, shown as "00:01".
    EXPECT_EQ(Form->OnAir->lbThisHour->text(), QStringLiteral("00:01"));
    // The current item's rest is clamped at zero and the second item is added whole. If the item
    // gives 4000 ms and the position is 1200, the total is 2800 + 5000 = 7800.
    const qint64 rest = qMax<qint64>(0, TPlaybackControl::GetItemDuration(*playlist().GetPlaylistItem(0), true)
                                            - MainPlayer->PlaybackPos())
                        + 5000; // the last item counts whole
    EXPECT_EQ(Form->Label29->text(), LangStrings[22] + QLatin1Char(' ') + FormatDuration(rest, LangStrings[51]));
    EXPECT_TRUE(Form->Label29->isVisibleTo(Form.get()));
    orvanta::test::saveScreenshots(*Form, QStringLiteral("main_window_paused"));
    // With shuffle on, the list total is not meaningful, and the label is hidden; shuffle is
    // switched back off so later steps are not affected.
    MainPlayer->Options().SetShuffle(true);
    Form->OnAir->UpdateTimeLabels();
    EXPECT_FALSE(Form->Label29->isVisibleTo(Form.get())) << "hidden while shuffling";
    MainPlayer->Options().SetShuffle(false);

    // SpeedButton4 stops. The wait accepts any state other than play and pause.
    Form->Transport->SpeedButton4->Click();
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return MainPlayer->PlaybackState() != psPlay && MainPlayer->PlaybackState() != psPause; }, 5000));
    Form->OnAir->maintimerTimer();
    // After the stop, both time labels read zero.
    EXPECT_EQ(Form->OnAir->EdToEnd->text(), QStringLiteral("00:00.0"));
    EXPECT_EQ(Form->OnAir->edToEnd2->text(), QStringLiteral("00:00.0"));
    EXPECT_EQ(Form->OnAir->NPBar->Title(), QString()) << "the bar is cleared after it showed the stop text";
    // The stop moved the window on to history index 1.
    EXPECT_EQ(Form->OnAir->lbLastPlayed->Title(), QStringLiteral("History 1"));
    EXPECT_TRUE(logged(QStringLiteral("5:Stop")));
}

// The time left counts to the cue-out, not to the file's end.
TEST_F(OnAirWindow, TheTimeLeftEndsAtTheCueOut)
{
    TPlaylistItem *it = add(QStringLiteral("Cut Short"));
    // A cue-out 1.5 s before the file's end.
    it->T.CueOut = 2500; // of a 4-second file
    add(QStringLiteral("Next One"));
    startPlaying(QStringLiteral("Cut Short"));
    spin(200);
    Form->Transport->SpeedButton3->Click();
    ASSERT_EQ(MainPlayer->PlaybackState(), psPause);
    // The position is taken after the pause and must lie before the cue-out, or the check below
    // would not be able to tell the cue-out from the file's end.
    const qint64 pos = MainPlayer->MainStream()->GetPlaybackPos();
    ASSERT_GT(pos, 0);
    ASSERT_LT(pos, 2500);
    Form->OnAir->maintimerTimer();
    // With a pause at 800, the label reads the dash and 1700, not 3200.
    EXPECT_EQ(Form->OnAir->EdToEnd->text(), QString::fromUtf8("\u2013 ") + FormatTimeTenths(2500 - pos));
    EXPECT_EQ(Form->OnAir->edToEnd2->text(), FormatTimeTenths(pos));
}

// Every 200 ticks of the main timer (20 s) the resume point is stored: the playing file and its place.
TEST_F(OnAirWindow, TheResumePointIsStoredEveryTwentySeconds)
{
    // The watchdog setting is what makes the window store a resume point at all.
    SystemIni->IsWatchdog = true;
    add(QStringLiteral("Long Play"));
    startPlaying(QStringLiteral("Long Play"));
    spin(300);
    Form->Transport->SpeedButton3->Click();
    ASSERT_EQ(MainPlayer->PlaybackState(), psPause);
    const qint64 pos = MainPlayer->PlaybackPos();
    ASSERT_GT(pos, 0);
    QList<int> savedAt;
    // 400 ticks always cover two stores at a 200-tick spacing, whatever the main timer's counter
    // was when the loop began.
    for (int tick = 1; tick <= 400; ++tick) {
        // The file is removed before each tick, so a file that exists afterwards was written by
        // that tick.
        QFile::remove(ResumePlaybackIniFileName);
        Form->OnAir->maintimerTimer();
        if (!QFileInfo::exists(ResumePlaybackIniFileName))
            continue;
        savedAt << tick;
        const TResumePoint point = LoadResumePoint(ResumePlaybackIniFileName);
        EXPECT_EQ(point.FileName, playlist().GetPlaylistItem(0)->FN);
        // The track is paused, so each store has the same position.
        EXPECT_EQ(point.Pos, pos);
        EXPECT_EQ(point.Idx, 0);
    }
    // Only the gap is checked, because the first store's tick depends on the counter the window
    // already had.
    ASSERT_EQ(savedAt.size(), 2);
    EXPECT_EQ(savedAt.at(1) - savedAt.at(0), 200);
}

TEST_F(OnAirWindow, TheIntroBarShowsOnlyIntrosLongerThan500Ms)
{
    // Each row gives the intro length in ms, the now-playing view style, and whether the intro bar
    // should show. 500 itself is hidden, view style 1 hides even a 3 s intro, and -1 means no
    // intro.
    const struct {
        int Intro, ViewStyle;
        bool Shown;
    } cases[] = {{400, 0, false}, {500, 0, false}, {600, 0, true}, {3000, 0, true}, {3000, 1, false}, {-1, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Intro);
        // Each case starts from a stopped player and an empty list with one new item, so earlier
        // cases leave nothing behind.
        if (PlaybackControl)
            PlaybackControl->DoStop(msNone, 0);
        spin(20);
        playlist().ClearPlaylist(cfAll);
        const QString title = c.Intro < 0 ? QStringLiteral("Intro none") : QStringLiteral("Intro %1").arg(c.Intro);
        add(title, c.Intro);
        Profile->NowPlayingViewStyle = c.ViewStyle;
        startPlaying(title);
        // isHidden is used because the window is never shown in this test, so isVisible would be
        // false for every widget.
        EXPECT_EQ(!Form->OnAir->pbIntro->isHidden(), c.Shown);
        EXPECT_EQ(!Form->OnAir->lbIntro->isHidden(), c.Shown);
        if (c.Shown) {
            // The bar counts up to the intro length in ms and is already running once the start is
            // seen.
            EXPECT_EQ(Form->OnAir->pbIntro->Max(), c.Intro);
            EXPECT_TRUE(Form->OnAir->pbIntro->isRunning());
        }
    }
}

TEST_F(OnAirWindow, TransportButtonsAndTheirExclusions)
{
    add(QStringLiteral("One"));
    add(QStringLiteral("Two"));
    add(QStringLiteral("Three"));
    startPlaying(QStringLiteral("One"));

    // Play while paused resumes; with the other play function it starts again from the active tab.
    Form->Transport->SpeedButton3->Click();
    // SpeedButton3 is pause and SpeedButton2 is play.
    EXPECT_EQ(MainPlayer->PlaybackState(), psPause);
    Form->Transport->SpeedButton2->Click();
    EXPECT_EQ(MainPlayer->PlaybackState(), psPlay);
    EXPECT_EQ(currentIndex(), 0);

    // Play function 1 restarts from the active tab instead of resuming. The 300 ms spin gives the
    // pause a position that is clearly later than a fresh start.
    Profile->PlayButtonFunction = 1;
    spin(300);
    Form->Transport->SpeedButton3->Click();
    const int pausedAt = MainPlayer->PlaybackPos();
    Form->Transport->SpeedButton2->Click();
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return MainPlayer->PlaybackState() == psPlay; }, 5000));
    // A restart plays from a position earlier than where the track was paused.
    EXPECT_LT(MainPlayer->PlaybackPos(), pausedAt) << "started again from the active tab";
    Profile->PlayButtonFunction = 0;

    // SpeedButton8 goes to the next track and btPrevTrack goes back. Each move is checked on the
    // bar and in the log.
    Form->Transport->SpeedButton8->Click();
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return Form->OnAir->NPBar->Title() == QStringLiteral("Two"); }, 5000));
    EXPECT_TRUE(logged(QStringLiteral("5:Next track")));
    Form->Transport->btPrevTrack->Click();
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return Form->OnAir->NPBar->Title() == QStringLiteral("One"); }, 5000));
    EXPECT_TRUE(logged(QStringLiteral("5:Prev track")));

    // Without the playback right nothing moves, but the log line comes first.
    orvanta::SetPermissionCheck([](TUserCap ACap, bool) { return ACap != ucPlayback; });
    // Both next and stop are refused, so the player is still playing "One".
    Form->Transport->SpeedButton8->Click();
    Form->Transport->SpeedButton4->Click();
    spin(100);
    EXPECT_EQ(MainPlayer->PlaybackState(), psPlay);
    EXPECT_EQ(Form->OnAir->NPBar->Title(), QStringLiteral("One"));
    orvanta::SetPermissionCheck(nullptr);

    // The option buttons, clicked with the mouse: each pair excludes the other, and the player's options
    // always match the four buttons.
    struct OptionCase {
        // The expected state of the four buttons after the click; it also stands for the player's
        // four options.
        TMzButton *Button;
        bool Repeat, Break, Shuffle, List;
    };
    // The rows run in order, and each row starts from the state the one before left. Repeat comes
    // on, Break drops it, Repeat drops Break, Shuffle keeps Repeat, the first RepeatList drops
    // Shuffle, and the second RepeatList turns the list repeat off again.
    const OptionCase options[] = {
        {Form->Transport->btRepeat, true, false, false, false},  {Form->Transport->btBreak, false, true, false, false},
        {Form->Transport->btRepeat, true, false, false, false},  {Form->Transport->btShuffle, true, false, true, false},
        {Form->Transport->btRepeatList, true, false, false, true}, {Form->Transport->btRepeatList, true, false, false, false},
    };
    // Real mouse clicks go through the buttons' own click handling, not straight to a slot.
    for (const OptionCase &o : options) {
        QTest::mouseClick(o.Button, Qt::LeftButton);
        EXPECT_EQ(Form->Transport->btRepeat->Down(), o.Repeat);
        EXPECT_EQ(Form->Transport->btBreak->Down(), o.Break);
        EXPECT_EQ(Form->Transport->btShuffle->Down(), o.Shuffle);
        EXPECT_EQ(Form->Transport->btRepeatList->Down(), o.List);
        TPlaybackOptions &po = MainPlayer->Options();
        EXPECT_EQ(po.RepeatTrack(), o.Repeat);
        EXPECT_EQ(po.Break(), o.Break);
        EXPECT_EQ(po.Shuffle(), o.Shuffle);
        EXPECT_EQ(po.RepeatList(), o.List);
    }
    // The shuffle and repeat-list switches from the table above both reached the log.
    EXPECT_TRUE(logged(QStringLiteral("0:Shuffle: ") + LangStrings[7]));
    EXPECT_TRUE(logged(QStringLiteral("0:Repeat list: ") + LangStrings[8]));

    // "Turn off after Next Track was used" releases repeat on the next command; a set command shows the
    // player's options on the buttons.
    Form->Transport->miDisableRptOnNext->setChecked(true);
    // Repeat was on from the table; the next-track command releases it on the button and in the
    // player.
    Form->Transport->SpeedButton8->Click();
    EXPECT_FALSE(Form->Transport->btRepeat->Down());
    EXPECT_FALSE(MainPlayer->Options().RepeatTrack());
    // The options are set on the player only, so the buttons change only through the window's
    // handling of the command below.
    MainPlayer->Options().SetOptions(false, true, false, true);
    QString err;
    // Only the window's after-command step runs here. The buttons are copied from the player's
    // options, not from the command's own words.
    Form->AfterExecCmd(ParseCommandLine(QStringLiteral("set shuffle")), err);
    EXPECT_TRUE(Form->Transport->btShuffle->Down());
    EXPECT_TRUE(Form->Transport->btBreak->Down());
    EXPECT_TRUE(MainPlayer->Options().Break());

    // Stop: the stop text went to the bar first.
    Form->Transport->SpeedButton4->Click();
    // Only leaving the play state is waited for.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return MainPlayer->PlaybackState() != psPlay; }, 5000));
    // The stop moved the history on to index 1.
    EXPECT_EQ(Form->OnAir->lbLastPlayed->Title(), QStringLiteral("History 1"));
}

TEST_F(OnAirWindow, MicrophoneLowersTheMusicAndVolumeArithmetic)
{
    // Input 0 uses method 0 with no side-chain. The mic lowers the music by 15 dB, with 100 for
    // the fade-out and fade-in settings.
    SystemIni->Inputs->Items(0)->Method = 0;
    SystemIni->MicSidechain = false;
    SystemIni->MicMusicVol = -15;
    SystemIni->MicMusicFadeOut = 100;
    SystemIni->MicMusicFade = 100;
    Profile->MuteMonitorWhenMicOn = true;
    // The source creates a 44.1 kHz stereo stream whose callback fills every buffer with zeros and
    // reports it full, so the input opens without any device. The second function frees the
    // channel.
    Microphone->SetChannelSource([](quint32 AFlags) { return sl::streamCreate(44100, 2, AFlags, [](void *ABuf, std::uint32_t ABytes) {
                                         std::fill_n(static_cast<char *>(ABuf), ABytes, 0);
                                         return ABytes;
                                     }); },
                                 [](quint32 AChan) { sl::channelFree(AChan); });
    // The button's visibility is worked out again after the input settings change.
    Form->Transport->UpdateMicButtonDisplay();
    ASSERT_FALSE(Form->Transport->MicBtn->isHidden());
    // The volume checks below need at least the main output and the monitor output.
    ASSERT_GE(Audio->Outputs().size(), 2);
    add(QStringLiteral("Talk Over"));
    add(QStringLiteral("After The Talk"));
    startPlaying(QStringLiteral("Talk Over"));
    // The top of the slider, 999, gives a main volume of 100.
    Form->Transport->tbVol->SetPosition(999);
    EXPECT_EQ(Audio->Outputs().at(osMain).Volume, 100);

    // The click goes through the button, so the second mic button and the monitor mute follow as
    // the window does them.
    QTest::mouseClick(Form->Transport->MicBtn, Qt::LeftButton);
    EXPECT_TRUE(Form->GetMicButtonState());
    EXPECT_TRUE(Form->Transport->MicBtn2->Down());
    EXPECT_EQ(Audio->Outputs().at(osMonitor).Volume, 0) << "the monitor is muted while the MIC is on";
    // The attenuation ramps over the fade, so the test waits for it to come within 0.1 dB of -15.
    ASSERT_TRUE(orvanta::test::settleUntil([] { return MainPlayer->StreamMicAtt() <= -14.9; }, 3000)) << MainPlayer->StreamMicAtt();
    // The slider timer is what refreshes the gain label; while the mic lowers the music, the label
    // shows the attenuation in red.
    Form->LeftPanel->tmrSlidersTimer();
    EXPECT_EQ(Form->LeftPanel->lbcmgain->text(), QStringLiteral("-15 dB"));
    EXPECT_EQ(Form->LeftPanel->lbcmgain->palette().color(QPalette::WindowText), QColor(Qt::red));
    // The window is shown and split only now, for the screenshot.
    Form->show();
    Form->AutoPanelSize();
    spin(50);
    Form->OnAir->maintimerTimer();
    orvanta::test::saveScreenshots(*Form, QStringLiteral("main_window_mic_on"));

    // SetMicButtonState(true) while on runs the switch-on again and leaves it on; off restores the music and,
    // when asked, goes on to the next track.
    Form->SetMicButtonState(true);
    EXPECT_TRUE(Form->GetMicButtonState());
    // Switching off now also asks for the next track, which the log and the bar then show.
    Profile->NextTrackAfterMicOff = true;
    Form->SetMicButtonState(false);
    EXPECT_TRUE(logged(QStringLiteral("5:Next track after mic off")));
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return Form->OnAir->NPBar->Title() == QStringLiteral("After The Talk"); }, 5000));
    EXPECT_FALSE(Form->Transport->MicBtn->Down());
    EXPECT_EQ(Audio->Outputs().at(osMonitor).Volume, 100);
    // The music comes back on the fade-in ramp, hence the wait to within 0.1 dB of zero.
    ASSERT_TRUE(orvanta::test::settleUntil([] { return MainPlayer->StreamMicAtt() >= -0.1; }, 3000));
    Form->LeftPanel->tmrSlidersTimer();
    EXPECT_EQ(Form->LeftPanel->lbcmgain->text(), QStringLiteral("0 dB"));

    // The slider, the window's mute and the monitor mute.
    const struct {
        // The expected volumes fit the slider position divided by ten and rounded: 499 gives 50
        // and 5 gives 0. The window's mute takes only the main output to 0, and the monitor mute
        // takes only the monitor.
        int Position;
        bool Muting, MonitorDown;
        int Main, Monitor;
    } volumes[] = {{999, false, false, 100, 100}, {5, false, false, 0, 0}, {499, false, false, 50, 50},
                   {499, true, false, 0, 50}, {799, false, true, 80, 0}};
    // The mute button is made visible so its checked state can be set and clicked.
    Form->Transport->btMute->setVisible(true);
    for (const auto &v : volumes) {
        SCOPED_TRACE(v.Position);
        // The main mute is a toggle, so it is flipped only when the row wants a different state.
        if (Form->Transport->FMuting != v.Muting)
            Form->Transport->ToggleMainMute();
        // The checked state is set first; btMuteClick then acts on it as a click would.
        Form->Transport->btMute->setChecked(v.MonitorDown);
        Form->Transport->btMuteClick();
        Form->Transport->tbVol->SetPosition(v.Position);
        Form->Transport->tbVolPosChange();
        EXPECT_EQ(Audio->Outputs().at(osMain).Volume, v.Main);
        EXPECT_EQ(Audio->Outputs().at(osMonitor).Volume, v.Monitor);
        // While muting, the status line shows 0 and not the slider's volume.
        EXPECT_EQ(Form->MainStatus->lbStatus0->text(), QStringLiteral("Volume: %1").arg(v.Muting ? 0 : v.Main));
    }
    // Pre-listening in another program mutes the main output only, when so set.
    Form->Transport->tbVol->SetPosition(499);
    // With the setting off, the message leaves the main volume alone.
    Form->Transport->WMPrelistenMute(0);
    EXPECT_EQ(Audio->Outputs().at(osMain).Volume, 50) << "off unless the setting asks for it";
    // With the setting on, 0 mutes the main output and 1 brings back the slider's 50.
    PlayerIni->MutePlaybackOnPrelistenSecondary = true;
    Form->Transport->WMPrelistenMute(0);
    EXPECT_EQ(Audio->Outputs().at(osMain).Volume, 0);
    Form->Transport->WMPrelistenMute(1);
    EXPECT_EQ(Audio->Outputs().at(osMain).Volume, 50);

    // The setvol command: at once, or a ramp the operator's hand stops.
    QString err;
    // setvol 50 sets the slider to 500, and "loud" sets it to the top of 999.
    Form->AfterExecCmd(ParseCommandLine(QStringLiteral("setvol 50")), err);
    EXPECT_EQ(Form->Transport->tbVol->Position(), 500);
    Form->AfterExecCmd(ParseCommandLine(QStringLiteral("setvol loud")), err);
    EXPECT_EQ(Form->Transport->tbVol->Position(), 999);
    // Two numbers ask for a ramp to 20 over 2000 ms. The wait only needs the ramp to have begun
    // moving down from 999.
    Form->AfterExecCmd(ParseCommandLine(QStringLiteral("setvol 20 2000")), err);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return Form->Transport->tbVol->Position() < 990; }, 2000));
    // Moving the slider by hand during the ramp stops it; 300 ms later the slider is still at 700.
    Form->Transport->tbVol->SetPosition(700);
    spin(300);
    EXPECT_EQ(Form->Transport->tbVol->Position(), 700) << "the ramp stopped when the operator moved the slider";

    // The gain: rounded half to even, shown, and given to the main player.
    Form->SetGain(2.5);
    // 2.5 rounds half to even, giving 2, which both the window and the main player report.
    EXPECT_EQ(Form->GetGain(), 2);
    EXPECT_EQ(MainPlayer->StreamGain(), 2);
    EXPECT_EQ(Form->LeftPanel->lbcmgain->text(), QStringLiteral("2 dB"));
    // -31 is shown as minus infinity rather than as a number of dB.
    Form->SetGain(-31);
    EXPECT_EQ(Form->LeftPanel->lbcmgain->text(), QStringLiteral("-Inf dB"));

    // The meters' full scale from their menu.
    Form->Transport->N3dB1->trigger();
    // The menu item sets both meters and the profile's stored full scale to 3 dB.
    EXPECT_EQ(Form->LeftPanel->MzLevelGraph21->Max_dB(), 3);
    EXPECT_EQ(Form->Transport->MzLevelGraph22->Max_dB(), 3);
    EXPECT_EQ(Profile->LevelMeterMax, 3);
}

// With no input device to open, the MIC button does not light: nothing is on air, the music and the
// monitor stay as they were, and the log says why.
TEST_F(OnAirWindow, TheMicButtonStaysOffWhenNoInputOpens)
{
    // No channel source is given here, so input 0 has nothing to open.
    SystemIni->Inputs->Items(0)->Method = 0;
    Profile->MuteMonitorWhenMicOn = true;
    // The button is shown because of the input settings, even though the input cannot open later.
    Form->Transport->UpdateMicButtonDisplay();
    ASSERT_FALSE(Form->Transport->MicBtn->isHidden());
    Form->Transport->tbVol->SetPosition(999);
    QTest::mouseClick(Form->Transport->MicBtn, Qt::LeftButton);
    EXPECT_FALSE(Form->GetMicButtonState());
    EXPECT_FALSE(Form->Transport->MicBtn2->Down());
    EXPECT_EQ(Audio->Outputs().at(osMonitor).Volume, 100);
    // The log line has level 3 and gives the reason the mic stayed off.
    EXPECT_TRUE(logged(QStringLiteral("3:The microphone could not be switched on: no input device")));
}

TEST_F(OnAirWindow, HotKeysAndJingleDigitsReachTheirActions)
{
    add(QStringLiteral("Key One"));
    add(QStringLiteral("Key Two"));
    add(QStringLiteral("Key Three"));
    // Input 0 is set up as in the microphone test, without side-chain, so that Ctrl+Shift+M below
    // can switch side-chain on.
    SystemIni->Inputs->Items(0)->Method = 0;
    SystemIni->MicSidechain = false;
    // A silent input: the MIC lights only when its input opens.
    Microphone->SetChannelSource([](quint32 AFlags) { return sl::streamCreate(44100, 2, AFlags, [](void *ABuf, std::uint32_t ABytes) {
                                         std::fill_n(static_cast<char *>(ABuf), ABytes, 0);
                                         return ABytes;
                                     }); },
                                 [](quint32 AChan) { sl::channelFree(AChan); });
    Form->Transport->UpdateMicButtonDisplay();
    // The jingle list is padded to ten slots so both slot 3 and slot 10 exist. Items(2) is jingle
    // 3 and Items(9) is jingle 10, which the 0 key fires.
    while (Profile->Jingles->Count() < 10)
        Profile->Jingles->Add();
    const QString jingle3 = toneFile(QStringLiteral("onair_jingle3.wav"), 880, 3);
    const QString jingle10 = toneFile(QStringLiteral("onair_jingle10.wav"), 990, 3);
    Profile->Jingles->Items(2)->Value = jingle3;
    Profile->Jingles->Items(9)->Value = jingle10;
    // Only slots with a file are enabled. The menu text is the number, a space and the path; the
    // tooltip gives the base name and the 3 s length.
    Form->CheckJingles();
    EXPECT_TRUE(Form->jin[2]->isEnabled());
    EXPECT_FALSE(Form->jin[3]->isEnabled());
    EXPECT_EQ(Form->jin[2]->text(), QStringLiteral("3 ") + jingle3);
    EXPECT_EQ(Form->tbj[2]->toolTip(), QStringLiteral("Play jingle 3: onair_jingle3 (00:03)"));

    Form->show();
    Form->activateWindow();
    // Key events reach the window's shortcuts only once it is the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    // The focus goes to a widget that does not type, so letters reach the hot keys.
    Form->OnAir->NPBar->setFocus();
    // Keys go to whichever widget has the focus, or to the window when none does.
    const auto target = [&]() -> QWidget * {
        QWidget *f = QApplication::focusWidget();
        return f ? f : Form.get();
    };
    const auto playing = [] { return MainPlayer->PlaybackState() == psPlay; };
    struct KeyCase {
        const char *Name;
        Qt::Key Key;
        std::function<bool()> Reached;
        Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
    };
    // The rows run in order on the state the one before left. Comma takes the slider from 999 to
    // 989 and full stop brings it back, each F8 toggles the mic, and the second 3 stops the jingle
    // that the first one started.
    const KeyCase keys[] = {
        {"P plays", Qt::Key_P, [&] { return orvanta::test::settleUntil(playing, 5000); }},
        {"Space pauses", Qt::Key_Space, [] { return MainPlayer->PlaybackState() == psPause; }},
        {"Space resumes", Qt::Key_Space, playing},
        {"N goes to the next track", Qt::Key_N, [&] { return orvanta::test::settleUntil([&] { return Form->OnAir->NPBar->Title() == QStringLiteral("Key Two"); }, 5000); }},
        {"comma lowers the volume", Qt::Key_Comma, [&] { return Form->Transport->tbVol->Position() == 989; }},
        {"full stop raises it", Qt::Key_Period, [&] { return Form->Transport->tbVol->Position() == 999; }},
        {"R repeats", Qt::Key_R, [&] { return Form->Transport->btRepeat->Down() && MainPlayer->Options().RepeatTrack(); }},
        {"B stops after the track", Qt::Key_B, [&] { return Form->Transport->btBreak->Down() && !Form->Transport->btRepeat->Down(); }},
        {"M mutes the monitor", Qt::Key_M, [&] { return Form->Transport->btMute->isChecked(); }},
        {"F8 switches the MIC on", Qt::Key_F8, [&] { return Form->Transport->MicBtn->Down(); }},
        {"F8 switches it off", Qt::Key_F8, [&] { return !Form->Transport->MicBtn->Down(); }},
        {"3 fires jingle 3", Qt::Key_3, [&] { return OverlayManager->CheckIsPlaying(jingle3) != nullptr; }},
        {"3 again stops it", Qt::Key_3, [&] { return orvanta::test::settleUntil([&] { return !OverlayManager->CheckIsPlaying(jingle3); }, 5000); }},
        {"0 fires jingle 10", Qt::Key_0, [&] { return OverlayManager->CheckIsPlaying(jingle10) != nullptr; }},
        {"Ctrl+Shift+M switches side-chain compression", Qt::Key_M, [] { return SystemIni->MicSidechain; },
         Qt::ControlModifier | Qt::ShiftModifier},
        {"S stops", Qt::Key_S, [&] { return orvanta::test::settleUntil([] { return MainPlayer->PlaybackState() != psPlay; }, 5000); }},
    };
    for (const KeyCase &k : keys) {
        SCOPED_TRACE(k.Name);
        // keyClick sends both the press and the release with the row's modifiers.
        QTest::keyClick(target(), k.Key, k.Modifiers);
        // Rows that wait call settleUntil inside Reached; the others check at once after the
        // click.
        EXPECT_TRUE(k.Reached());
    }

    // With the focus in an editable box the letter is typed, but F8 still switches the MIC.
    auto *edit = new QLineEdit(Form->Transport->Panel1);
    // An editable box is placed inside the window so it receives the focus.
    edit->show();
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // P is typed into the box and does not start playback.
    QTest::keyClick(edit, Qt::Key_P);
    spin(100);
    EXPECT_NE(MainPlayer->PlaybackState(), psPlay);
    EXPECT_EQ(edit->text(), QStringLiteral("p"));
    // F8 still reaches the mic inside the box; the second F8 switches it off again before the box
    // is deleted.
    QTest::keyClick(edit, Qt::Key_F8);
    EXPECT_TRUE(Form->Transport->MicBtn->Down());
    QTest::keyClick(edit, Qt::Key_F8);
    delete edit;

    // Push-to-talk: down switches the MIC on, the release off.
    Profile->MicPushToTalk = true;
    // The focus goes back to the bar so the F8 press and release reach the window.
    Form->OnAir->NPBar->setFocus();
    // With push-to-talk, the mic follows the key: on while it is held down, off at the release.
    QTest::keyPress(target(), Qt::Key_F8);
    EXPECT_TRUE(Form->Transport->MicBtn->Down());
    QTest::keyRelease(target(), Qt::Key_F8);
    EXPECT_FALSE(Form->Transport->MicBtn->Down());

    // Enter plays only while the Play key is enabled; a shifted hot key does nothing.
    Profile->HotKeys->Items(1)->Value = -80;
    // The Play entry's value is negative now, and Enter then does not play.
    QTest::keyClick(target(), Qt::Key_Return);
    spin(100);
    EXPECT_NE(MainPlayer->PlaybackState(), psPlay);
    // The Play entry is positive again; a Shift+P is still ignored, while Enter now plays.
    Profile->HotKeys->Items(1)->Value = 80;
    QTest::keyClick(target(), Qt::Key_P, Qt::ShiftModifier);
    spin(100);
    EXPECT_NE(MainPlayer->PlaybackState(), psPlay);
    QTest::keyClick(target(), Qt::Key_Return);
    EXPECT_TRUE(orvanta::test::settleUntil(playing, 5000));
}

// "Assign..." opens the jingle list: files chosen for slots 1 and 0, a list saved and loaded again, the
// level; OK stores the slots and the menu items and tool buttons come alive, Cancel keeps the slots.
TEST_F(OnAirWindow, TheJingleListAssignsTheSlotsAndTheMenuFollows)
{
    // Every slot is cleared, so the checks below show that the assignment alone enables them.
    for (int i = 0; i < Profile->Jingles->Count(); ++i)
        Profile->Jingles->Items(i)->Value.clear();
    Form->CheckJingles();
    // The Assign entry stays enabled with no jingles, so the dialog can still be opened.
    ASSERT_TRUE(Form->N30->isEnabled());
    EXPECT_FALSE(Form->jin[0]->isEnabled());
    const QString one = toneFile(QStringLiteral("jingle one.wav"), 880, 1);
    const QString zero = toneFile(QStringLiteral("jingle zero.wav"), 660, 1);
    // The list file goes into the Presets/Jingles folder of the test's data folder, created first.
    const QString list = FEnv.Dir + QStringLiteral("Presets/Jingles/set.lst");
    QDir().mkpath(FEnv.Dir + QStringLiteral("Presets/Jingles"));

    bool ran = false;
    // The dialog is modal, so the trigger below blocks; this queued lambda drives the dialog from
    // inside its event loop. The flag shows that it ran at all.
    QTimer::singleShot(0, qApp, [&] {
        auto *dlg = qobject_cast<TfrmJinList *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        ran = true;
        // Ten rows, and the tenth is labelled "0", as on the number keys.
        EXPECT_EQ(dlg->ListView1->topLevelItemCount(), 10);
        EXPECT_EQ(dlg->ListView1->topLevelItem(9)->text(0), QStringLiteral("0"));
        // With no row selected, the assign button is disabled.
        dlg->UpdateButtons();
        EXPECT_FALSE(dlg->Button1->isEnabled()) << "nothing selected";
        QString chosen = one;
        QStringList folders;
        // The file dialog is replaced: it records the folder it was offered and returns whatever
        // chosen holds at that moment.
        dlg->AskOpenFile = [&](const QString &, const QString &AFolder) {
            folders << AFolder;
            return chosen;
        };
        dlg->ListView1->setCurrentItem(dlg->ListView1->topLevelItem(0));
        dlg->UpdateButtons();
        EXPECT_TRUE(dlg->Button1->isEnabled());
        // Button1 assigns the chosen file to the current row, shows its file name, and moves to
        // the next row.
        dlg->Button1->click();
        EXPECT_EQ(dlg->ListView1->topLevelItem(0)->text(1), QStringLiteral("jingle one.wav"));
        EXPECT_EQ(dlg->ListView1->currentItem(), dlg->ListView1->topLevelItem(1)) << "on to the next slot";
        dlg->ListView1->setCurrentItem(dlg->ListView1->topLevelItem(9));
        chosen = zero;
        dlg->Button1->click();
        // The second choice was offered the folder of the first file.
        EXPECT_EQ(folders.value(1), QFileInfo(one).absolutePath()) << "the next choice starts where the last was";
        dlg->AskSaveFile = [&](const QString &, const QString &) { return list; };
        // Button5 saves the slots to the list file that AskSaveFile returns.
        dlg->Button5->click();
        dlg->ListView1->setCurrentItem(dlg->ListView1->topLevelItem(0));
        // Button2 clears slot 0, and Button4 loads the list back. AskOpenFile now returns the list
        // file, so slot 0 is filled again from it.
        dlg->Button2->click();
        EXPECT_EQ(dlg->Slots().File(0), QString());
        chosen = list;
        dlg->Button4->click();
        EXPECT_EQ(dlg->Slots().File(0), one) << "loaded back from the list file";
        // The dialog's level of 40 goes to the profile's jingle volume on OK.
        dlg->tbVolume->setValue(40);
        EXPECT_EQ(dlg->lbVol->text(), QStringLiteral("40"));
        orvanta::test::saveScreenshots(*dlg, QStringLiteral("jingle_list"));
        // Button6 closes with OK, and the slots are stored.
        dlg->Button6->click();
    });
    Form->N30->trigger();
    // A false flag here would mean the dialog was never found as the active modal widget.
    ASSERT_TRUE(ran);
    EXPECT_EQ(Profile->Jingles->Items(0)->Value, one);
    EXPECT_EQ(Profile->Jingles->Items(9)->Value, zero);
    EXPECT_EQ(Profile->JVol, 40);
    EXPECT_TRUE(Form->jin[0]->isEnabled());
    EXPECT_TRUE(Form->jin[9]->isEnabled());
    EXPECT_FALSE(Form->jin[1]->isEnabled());
    // The tool button must be visible unless the profile hides the toolbar jingle buttons.
    EXPECT_TRUE(Form->tbjAction[0]->isVisible() || !Profile->ToolbarJingleButtons);

    // Slot 0 is cleared again, this time followed by Button7, the cancel button.
    QTimer::singleShot(0, qApp, [&] {
        auto *dlg = qobject_cast<TfrmJinList *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->ListView1->setCurrentItem(dlg->ListView1->topLevelItem(0));
        dlg->Button2->click();
        dlg->Button7->click();
    });
    // The profile keeps the file from the first run.
    Form->N30->trigger();
    EXPECT_EQ(Profile->Jingles->Items(0)->Value, one) << "Cancel keeps the slots";
}

TEST_F(OnAirWindow, AProfileWithFewerHotKeysGetsTheDefaults)
{
    // The profile is cut to 15 hot keys.
    while (Profile->HotKeys->Count() > 15)
        Profile->HotKeys->Delete(Profile->HotKeys->Count() - 1);
    Form->show();
    // A key press makes the window check the list, and the three missing entries come back with
    // their default values.
    QTest::keyClick(Form.get(), Qt::Key_A);
    ASSERT_EQ(Profile->HotKeys->Count(), 18);
    EXPECT_EQ(Profile->HotKeys->Items(15)->Value, 117);
    EXPECT_EQ(Profile->HotKeys->Items(16)->Value, 88);
    EXPECT_EQ(Profile->HotKeys->Items(17)->Value, -68);
}

TEST_F(OnAirWindow, EndDtmfSkipsThePlayingRun)
{
    add(QStringLiteral("Before"));
    // Both event items share the exit code "123", so they form one run.
    add(QStringLiteral("Event A"))->DTMFExit = QStringLiteral("123");
    add(QStringLiteral("Event B"))->DTMFExit = QStringLiteral("123");
    add(QStringLiteral("After"));
    // Playback starts at row 1, inside the run, not at "Before".
    Form->PlaylistPage()->SelectOnly(1);
    Form->Transport->SpeedButton2->Click();
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return Form->OnAir->NPBar->Title() == QStringLiteral("Event A"); }, 5000));
    // The code ends the whole run: playback goes on at "After", and both event items are taken out
    // of the list, leaving 2.
    Form->ProcessDTMFExit(QStringLiteral("123"));
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return Form->OnAir->NPBar->Title() == QStringLiteral("After"); }, 5000));
    EXPECT_EQ(playlist().Count(), 2);
    EXPECT_TRUE(logged(QStringLiteral("4:Event ended by DTMF [123]")));
}

// The console on a screen of device-pixel ratio 2 (the suite runs with QT_SCALE_FACTOR=2).
class OnAirHiDpi : public OnAirWindow
{
};

TEST_F(OnAirHiDpi, GrabsTheConsoleAtRatioTwo)
{
    // The ratio comes from the environment, so without it the test is skipped instead of failing.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") != QLatin1String("2"))
        GTEST_SKIP() << "runs on a screen of ratio 2 (QT_SCALE_FACTOR=2)";
    add(QStringLiteral("Sharp Title"));
    startPlaying(QStringLiteral("Sharp Title"));
    Form->show();
    spin(200);
    Form->OnAir->maintimerTimer();
    EXPECT_EQ(Form->devicePixelRatio(), 2.0);
    const QImage shot = Form->grab().toImage();
    // At ratio 2 the grab is twice the window's logical size in each direction.
    EXPECT_EQ(shot.size(), Form->size() * 2);
    // The image is saved beside the other screenshots, two folders above the program's folder.
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots/main_window_hidpi_native.png"));
    // One tick while playing gives a time left other than zero in the sharp grab.
    EXPECT_NE(Form->OnAir->EdToEnd->text(), QStringLiteral("00:00.0"));
}

TEST_F(OnAirWindow, SchedulerSwitchManualModeAndTheUpcomingEvent)
{
    // The scheduler is registered for this test only and unregistered at its end. The event is
    // owned by the scheduler's list, and news points into it.
    NullSchedulerServices scheduler;
    orvanta::SetSchedulerServices(&scheduler);
    auto event = std::make_unique<TSchedule>();
    event->TaskName = QStringLiteral("News at three");
    event->TimeToStart = QStringLiteral("00:00:42");
    TSchedule *news = event.get();
    scheduler.Events.push_back(std::move(event));

    // "Stop after playing track" carries the scheduler's manual mode when the profile asks for it.
    Profile->SyncManualWithBreak = true;
    // With the sync on, each click on Break copies its state to manual mode: on, then off.
    QTest::mouseClick(Form->Transport->btBreak, Qt::LeftButton);
    EXPECT_TRUE(scheduler.ManualMode);
    QTest::mouseClick(Form->Transport->btBreak, Qt::LeftButton);
    EXPECT_FALSE(scheduler.ManualMode);
    Profile->SyncManualWithBreak = false;
    // With the sync off, Break comes on but manual mode stays off.
    QTest::mouseClick(Form->Transport->btBreak, Qt::LeftButton);
    EXPECT_FALSE(scheduler.ManualMode);

    // The switch is logged under the View item "Schedule" only once the main timer runs, and never while
    // suspended.
    Form->SchedulerStateChanged();
    // The main timer is not running yet, so nothing is logged.
    EXPECT_FALSE(logged(QStringLiteral("4:Schedule: ") + LangStrings[7]));
    Form->OnAir->maintimer->start();
    Form->SchedulerStateChanged();
    EXPECT_TRUE(logged(QStringLiteral("4:Schedule: ") + LangStrings[7]));
    // Switched off, the same line is logged with the other state text.
    scheduler.On = sosOff;
    Form->SchedulerStateChanged();
    EXPECT_TRUE(logged(QStringLiteral("4:Schedule: ") + LangStrings[8]));
    // The log is cleared first, so an empty log proves the suspended state wrote nothing.
    FEnv.Log.clear();
    scheduler.On = sosSuspended;
    Form->SchedulerStateChanged();
    EXPECT_TRUE(FEnv.Log.isEmpty());
    Form->OnAir->maintimer->stop();

    // A flashing event blinks over the next-track panel with its run-in time; switched off, it goes.
    Form->show();
    // The window is shown so that the visibility checks below see real visibility.
    scheduler.On = sosOn;
    news->Flashing = true;
    // A tick of the flash timer fills the event labels, and UpdateTimeLabels shows the time to
    // start.
    Form->OnAir->ScheduleEventFlashTimer();
    Form->OnAir->UpdateTimeLabels();
    EXPECT_EQ(Form->OnAir->lScheduleEvent->Title(), QStringLiteral("Upcoming Event: News at three"));
    EXPECT_TRUE(Form->OnAir->lScheduleEventToStart->isVisible());
    EXPECT_EQ(Form->OnAir->lScheduleEventToStart->text(), QStringLiteral("00:00:42"));
    const bool phase = Form->OnAir->lScheduleEvent->isVisible();
    // Each tick flips the title's visibility, so two ticks in a row must differ.
    Form->OnAir->ScheduleEventFlashTimer();
    EXPECT_NE(Form->OnAir->lScheduleEvent->isVisible(), phase) << "it blinks";
    scheduler.On = sosOff;
    // With the scheduler off, the first tick clears the event's flashing flag and the second hides
    // both labels, which is why two ticks are needed.
    Form->OnAir->ScheduleEventFlashTimer();
    EXPECT_FALSE(news->Flashing);
    Form->OnAir->ScheduleEventFlashTimer();
    EXPECT_FALSE(Form->OnAir->lScheduleEvent->isVisible());
    EXPECT_FALSE(Form->OnAir->lScheduleEventToStart->isVisible());
    orvanta::SetSchedulerServices(nullptr);
}

TEST_F(OnAirWindow, TheTopPanelIsSplitByTheProfileOnlyWhenTheWidthChanged)
{
    Form->show();
    Profile->NPPanelProp0 = 0.45;
    Profile->NPPanelProp1 = 0.45;
    // A width of -1 can never match the window's width, so the first call is sure to split.
    Form->FLastAutoPanelSizeWidth = -1;
    // Shares of 0.45 and 0.45 leave the centre panel a narrow part, under the 120 px at which the
    // second time label is hidden.
    Form->AutoPanelSize();
    spin(50);
    EXPECT_TRUE(Form->OnAir->edToEnd2->isHidden()) << "the centre panel is narrower than 120 px";
    const int narrowCentre = Form->OnAir->pnNowPlaying->width();
    EXPECT_LT(narrowCentre, Form->OnAir->pnLastTrack->width() / 3);

    // Same width: nothing happens, whatever the profile says now.
    Profile->NPPanelProp0 = 0.2;
    Profile->NPPanelProp1 = 0.2;
    // The width has not changed, so the new shares are ignored and the centre keeps its width.
    Form->AutoPanelSize();
    spin(50);
    EXPECT_TRUE(Form->OnAir->edToEnd2->isHidden());
    EXPECT_EQ(Form->OnAir->pnNowPlaying->width(), narrowCentre);

    // A new width splits again; the window can also be made narrower than before.
    Form->resize(Form->width() - 100, Form->height());
    // The window is 100 px narrower; the changed width lets the next call split again with the
    // shares of 0.2.
    spin(50);
    Form->AutoPanelSize();
    spin(50);
    // The wider centre shows the second time label again and is wider than the last-track panel.
    EXPECT_FALSE(Form->OnAir->edToEnd2->isHidden());
    EXPECT_GT(Form->OnAir->pnNowPlaying->width(), Form->OnAir->pnLastTrack->width());
    orvanta::test::saveScreenshots(*Form, QStringLiteral("main_window_split"));
}

// The logged-in user's rights on the console and the window's reactions to executed commands.
TEST_F(OnAirWindow, UserRightsAndExecutedCommandsOnTheControls)
{
    // Any message box is answered with OK and recorded.
    Boxes.Answer = orvanta::IDOK;
    std::set<TUACPerm> held;
    // Every right is held except playback, DSP, ads and admin.
    for (int p = 0; p < UACPermCount; ++p)
        if (p != ucPlayback && p != ucDSP && p != ucAds && p != ucAdmin)
            held.insert(TUACPerm(p));
    int refusals = 0;
    // The check counts a refusal only when it was asked to show one, so silent checks do not add
    // to the count.
    orvanta::SetPermissionCheck([&](TUACPerm P, bool AShow) {
        const bool ok = held.count(P) > 0;
        refusals += !ok && AShow;
        return ok;
    });
    Form->show();
    spin(50);
    // The window applies the rights set above to its controls.
    Form->UpdateVisibleControlsUAC();

    // Without the playback right: clicks on the option buttons and the volume slider change nothing, the
    // gain is disabled; a set command still shows the player's options.
    EXPECT_TRUE(Form->Transport->tbVol->LockPos());
    // The gain needs a right that is not held and is disabled; user management needs admin; the
    // profile autosave entry stays enabled.
    EXPECT_FALSE(Form->LeftPanel->Gain->isEnabled());
    EXPECT_FALSE(Form->ShellMenus->Manageusers1->isEnabled());
    EXPECT_TRUE(Form->Profiles->mAutoSavePrf->isEnabled());
    Form->Transport->tbVol->SetPosition(500);
    // A click near the slider's left end, at x 2, would lower it, but the slider is locked and
    // stays at 500.
    QTest::mouseClick(Form->Transport->tbVol, Qt::LeftButton, {}, QPoint(2, Form->Transport->tbVol->height() / 2));
    EXPECT_EQ(Form->Transport->tbVol->Position(), 500);
    // None of the four option buttons goes down without the playback right.
    for (TMzButton *b : {Form->Transport->btRepeat, Form->Transport->btBreak, Form->Transport->btShuffle, Form->Transport->btRepeatList}) {
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_FALSE(b->Down()) << b->objectName().toStdString();
    }
    EXPECT_FALSE(MainPlayer->Options().RepeatTrack());
    // Set on the player directly; the set command then shows these options on the buttons despite
    // the missing right.
    MainPlayer->Options().SetOptions(true, false, true, false);
    QString err;
    Form->AfterExecCmd(ParseCommandLine(QStringLiteral("set repeat on")), err);
    EXPECT_TRUE(Form->Transport->btRepeat->Down());
    EXPECT_FALSE(Form->Transport->btShuffle->Down());
    EXPECT_TRUE(Form->Transport->btRepeatList->Down());
    EXPECT_FALSE(Form->Transport->btBreak->Down());
    orvanta::test::saveScreenshots(*Form, QStringLiteral("main_window_rights_limited"));

    // With the rights back the same clicks act.
    held.insert(ucPlayback);
    held.insert(ucDSP);
    // With playback and DSP back, the same controls unlock.
    Form->UpdateVisibleControlsUAC();
    EXPECT_FALSE(Form->Transport->tbVol->LockPos());
    EXPECT_TRUE(Form->LeftPanel->Gain->isEnabled());
    // Repeat was down from the set command, so this click releases it.
    QTest::mouseClick(Form->Transport->btRepeat, Qt::LeftButton);
    EXPECT_FALSE(Form->Transport->btRepeat->Down());
    EXPECT_FALSE(MainPlayer->Options().RepeatTrack());
    // The same click near the left end now moves the slider below 500.
    QTest::mouseClick(Form->Transport->tbVol, Qt::LeftButton, {}, QPoint(2, Form->Transport->tbVol->height() / 2));
    EXPECT_LT(Form->Transport->tbVol->Position(), 500);

    // The broadcast button follows connect and a disconnect of all encoders only.
    const struct
    {
        // Each row is a command and whether the broadcast button is checked after it. A disconnect
        // naming encoders and an unrelated stop leave it checked; only a plain disconnect unchecks
        // it.
        const char *Cmd;
        bool Down;
    } broadcast[] = {{"connect", true}, {"disconnect 1,2", true}, {"stop", true}, {"disconnect", false}};
    for (const auto &b : broadcast) {
        // The same error text is passed to every call, and it is still empty after all four.
        Form->AfterExecCmd(ParseCommandLine(QString::fromUtf8(b.Cmd)), err);
        EXPECT_EQ(Form->tbBroadcastOn->isChecked(), b.Down) << b.Cmd;
    }
    EXPECT_TRUE(err.isEmpty());

    // What other parts own is reached through their hooks; a notepad error comes back as the error text.
    QStringList calls;
    // Each hook records its call. The notepad hook answers with an error text, which the window
    // passes back through err.
    Form->OnLoadSchedule = [&](const QString &F) { calls << QStringLiteral("sdl ") + F; return true; };
    Form->OnNotepadCommand = [&](const QString &C) { calls << C; return QStringLiteral("No such tab"); };
    Form->OnActivatePlaylistByCaption = [&](const QString &C) { calls << QStringLiteral("tab ") + C; return true; };
    Form->AfterExecCmd(ParseCommandLine(QStringLiteral("load Week.sdl")), err);
    Form->AfterExecCmd(ParseCommandLine(QStringLiteral("playlist Night Show")), err);
    EXPECT_TRUE(err.isEmpty());
    Form->AfterExecCmd(ParseCommandLine(QStringLiteral("load text News;hi")), err);
    EXPECT_EQ(err, QStringLiteral("No such tab"));
    // A bare schedule name is looked for in the data folder's Presets/Schedule folder.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("sdl ") + DataFolder + QStringLiteral("Presets/Schedule/Week.sdl"),
                                  QStringLiteral("tab Night Show"), QStringLiteral("load text News;hi")}));
    // The history holds an entry in upper case, so the first load tests matching that ignores
    // case.
    Profile->PlaylistHistory = QStringList{QStringLiteral("/pl/Early.m3u"), QStringLiteral("/pl/LATE.m3u")};
    // A playlist already listed (case ignored) keeps its place; a new one goes first.
    Form->AfterExecCmd(ParseCommandLine(QStringLiteral("load /pl/Late.m3u")), err);
    EXPECT_EQ(Profile->PlaylistHistory, (QStringList{QStringLiteral("/pl/Early.m3u"), QStringLiteral("/pl/LATE.m3u")}));
    Form->AfterExecCmd(ParseCommandLine(QStringLiteral("load /pl/New.m3u8")), err);
    EXPECT_EQ(Profile->PlaylistHistory, (QStringList{QStringLiteral("/pl/New.m3u8"), QStringLiteral("/pl/Early.m3u"),
                                                     QStringLiteral("/pl/LATE.m3u")}));
    // The count of profile loads shows whether the command loaded anything.
    const int loads = Form->Profiles->FProfileLoadCount;
    Form->AfterExecCmd(ParseCommandLine(QStringLiteral("profile Night")), err);
    EXPECT_EQ(Form->Profiles->FProfileLoadCount, loads); // no such profile: refused
    EXPECT_TRUE(err.contains(QStringLiteral("does not exist")));
    // The error text from the refused load is cleared, so the next check sees only what the second
    // call reports.
    err.clear();
    // Saving a default profile under that name lets the same command load it.
    TProfileStd().Save(DataFolder + QStringLiteral("Profile/Night.prf"), true);
    Form->AfterExecCmd(ParseCommandLine(QStringLiteral("profile Night")), err);
    EXPECT_TRUE(err.isEmpty());
    EXPECT_EQ(Form->Profiles->FProfileLoadCount, loads + 1);
    // The relay title goes to the status bar's relay tooltip.
    Form->UpdateRelayTitle(QStringLiteral("Relay: Night Jazz"));
    EXPECT_EQ(Form->MainStatus->lbRelayStatus->toolTip(), QStringLiteral("Relay: Night Jazz"));

    // The module launchers: greyed while their program is not installed, the hint naming the tool; a
    // greyed entry starts nothing and asks no right.
    const int refusedBefore = refusals;
    // Each launcher is greyed, with a hint that names its tool.
    for (QAction *a : {Form->aModuleAds, Form->aModuleTuneVault, Form->aModuleLWeave, Form->aModuleLogLens,
                       Form->Recordvoicetrack1}) {
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_TRUE(a->toolTip().endsWith(QLatin1String(" is a separate program and is not installed."))) << a->toolTip().toStdString();
        // Triggering a greyed launcher must leave the refusal count and the message boxes
        // unchanged, as checked below.
        a->trigger();
    }
    EXPECT_EQ(Form->aModuleLogLens->toolTip(), QStringLiteral("Log Lens is a separate program and is not installed."));
    EXPECT_EQ(Form->Recordvoicetrack1->statusTip(), QStringLiteral("The voice-track recorder is a separate program and is not installed."));
    EXPECT_EQ(refusals, refusedBefore);
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    orvanta::test::saveScreenshots(*Form, QStringLiteral("main_window_rights_full"));
}

} // namespace
