// The data module builds the engine on ":decode", the controller plays a playlist page through it, and the
// resume point carries playback over a restart.

#include "player_env.h"

#include "audio_test_util.h"

#include "audio/device/audio_device.h"
#include "audio/device/stream_read_timer.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_systemini.h"
#include "core/util/ini_file.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/startup_log.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/ov_wndproc.h"
#include "player/core/player_globals.h"
#include "player/mic/ov_mic.h"
#include "player/resume/ov_autoexec.h"
#include "player/resume/resume_point.h"
#include "player/tracklist_unit.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace playertest;

namespace {

// Counts this process's threads by listing the entries under /proc/self/task, one per thread, so
// the number is only meaningful on Linux.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

using DmPlayerTest = PlayerFixture;

} // namespace

TEST_F(DmPlayerTest, BuildsTheEngineInOrderAndTearsItDown)
{
    // A first run starts the library's own long-lived threads; the second must leave none of its own.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Each run writes its own log, startuplog0.txt and then startuplog1.txt, so the second
        // run's line check never sees the first run's lines.
        const QString log = FEnv.Dir + QStringLiteral("startuplog%1.txt").arg(run);
        orvanta::resetStartupLog(log);
        // Taken before construction, so any thread this run's engine leaves behind shows up as a
        // higher count after teardown.
        const int threadsBefore = threadCount();
        // Constructing TdmPlayer is enough to fill the globals checked below; Init has not run
        // yet.
        auto dm = std::make_unique<TdmPlayer>();
        ASSERT_NE(Audio, nullptr);
        ASSERT_NE(MainPlayer, nullptr);
        ASSERT_NE(PlaybackControl, nullptr);
        ASSERT_NE(OVWndProc, nullptr);
        EXPECT_EQ(PlaybackControl->MainPlayback(), MainPlayer);
        EXPECT_EQ(MainPlayer->Microphone(), Microphone);
        // The input manager is the audio object itself, seen through its TInputManager base.
        EXPECT_EQ(MainPlayer->InputManager(), static_cast<TInputManager *>(Audio));
        EXPECT_NE(StreamReadTimer(), nullptr) << "no real device on Main or Monitor: the pump must run";
        dm->Init();
        EXPECT_EQ(GetPlayerForm(), nullptr);
        // Destroy before Deinit must throw the runtime_error checked in the catch; if it returns
        // normally the test records a failure.
        try {
            dm->Destroy();
            ADD_FAILURE() << "Destroy without Deinit must raise";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "Finalization not performed.");
        }
        EXPECT_NE(OVWndProc, nullptr) << "a refused Destroy frees nothing";
        // Deinit clears the audio, main player, playback control and read timer globals, while
        // OVWndProc survives until Destroy.
        dm->Deinit();
        EXPECT_EQ(Audio, nullptr);
        EXPECT_EQ(MainPlayer, nullptr);
        EXPECT_EQ(PlaybackControl, nullptr);
        EXPECT_EQ(StreamReadTimer(), nullptr);
        dm->Destroy();
        EXPECT_EQ(OVWndProc, nullptr);
        // Releasing the engine object also clears the dmPlayer global.
        dm.reset();
        EXPECT_EQ(dmPlayer, nullptr);
        // The wait gives threads that are ending time to exit before they are counted.
        spin(200);
        if (run == 1) {
            EXPECT_LE(threadCount(), threadsBefore);
        }

        // The log is closed before it is read so all lines are flushed, and the expected list
        // fixes both the set and the order of the init steps.
        CloseStartupLog();
        EXPECT_EQ(audiotest::startupLogTexts(log), (QStringList{"Init P audio", "Init P input", "Init P audio mixer", "Init P stream reader",
                                      "Init P playback", "Audio Init done", "Loading plugins",
                                      "Done loading plugins", "Loading played tracks", "TrackList state",
                                      "Init stats database"}));
        // Cleared so the second run starts with the flag as the first run found it.
        PlaylistShuttingDown = false;
    }
}

TEST_F(DmPlayerTest, InitReportsSettingsThatFailedToLoad)
{
    // Set before Init, the data folder error ends up in FEnv.Log as a "3:" line; log lines take
    // the form number, colon, text.
    DataFolderInitError = QStringLiteral("Data folder is read-only");
    auto dm = std::make_unique<TdmPlayer>();
    dm->Init();
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("3:Data folder is read-only"))) << FEnv.Log.join('\n').toStdString();
    DataFolderInitError.clear();
    // Lines reported from any thread reach the event log through the hidden window.
    ReportPlayback(QStringLiteral("a report"), 2);
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("1:a report")));
    ReportPlayback(QStringLiteral("dropped"), 7);
    EXPECT_FALSE(FEnv.Log.join('\n').contains(QStringLiteral("dropped")));
    dm->Deinit();
}

TEST_F(DmPlayerTest, ControllerPlaysAPageLogsAndWritesTheResumePoint)
{
    // With the watchdog flag on, a track start writes the resume point; the last test shows that
    // without it nothing is written.
    FEnv.System->IsWatchdog = true;
    Frame frame;
    Pages pages;
    addTracks(frame, {toneFile("a.wav", 440, 3), toneFile("b.wav", 660, 3), toneFile("c.wav", 880, 3)});
    auto dm = build(frame, pages);
    QList<TPlaybackNotifyType> events;
    PlaybackControl->OnPlaybackEvent = [&](TPlaybackControl *, TPlaybackNotifyType T) { events << T; };
    // The controller starts on page 0, which is the page holding this frame.
    ASSERT_EQ(PlaybackControl->CurPlaylistIdx(), 0);
    EXPECT_EQ(PlaybackControl->CurPlaylistFr(), &frame);

    // Focusing item 1 makes DoPlay start b.wav, the second track, instead of the first.
    frame.Focused = 1;
    PlaybackControl->DoPlay();
    spin(1200);
    ASSERT_EQ(MainPlayer->PlaybackState(), psPlay);
    EXPECT_EQ(frame.Playlist()->CurrentTrack(), frame.Playlist()->GetPlaylistItem(1));
    // A position above 500 after the wait shows the three second tone is really advancing, not
    // just queued.
    EXPECT_GT(MainPlayer->PlaybackPos(), 500);
    EXPECT_TRUE(events.contains(plnPlay));
    EXPECT_TRUE(events.contains(plnAfterPlay));
    // The started track is logged at level 0 under its name, here "b".
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("0:b"))) << FEnv.Log.join('\n').toStdString();

    // The track start wrote the resume point a moment later, with its ".bak".
    const TResumePoint point = LoadResumePoint(ResumePlaybackIniFileName);
    EXPECT_EQ(point.FileName, frame.Playlist()->GetPlaylistItem(1)->FN);
    EXPECT_EQ(point.Idx, 1);
    EXPECT_TRUE(QFile::exists(ResumePlaybackIniFileName + QStringLiteral(".bak")));
    // The page itself is saved as Profile/Default_0.m3u alongside the resume point.
    EXPECT_TRUE(QFile::exists(FEnv.Dir + QStringLiteral("Profile/Default_0.m3u")));
    QFile raw(ResumePlaybackIniFileName);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The resume file starts with the FF FE byte order mark.
    EXPECT_TRUE(raw.read(2) == QByteArray("\xFF\xFE", 2)) << "UTF-16 LE";

    // DoPause(-1) toggles: the first call pauses, the second resumes.
    PlaybackControl->DoPause(-1);
    EXPECT_EQ(MainPlayer->PlaybackState(), psPause);
    PlaybackControl->DoPause(-1);
    EXPECT_EQ(MainPlayer->PlaybackState(), psPlay);
    PlaybackControl->DoStop(msWhenPlaying, 0);
    spin(300);
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("5:Pause")));
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("5:Unpause")));
    // Exactly one "5:Stop" line, so the stop is logged once, not once per listener.
    EXPECT_EQ(FEnv.Log.count(QStringLiteral("5:Stop")), 1);
    EXPECT_EQ(frame.Selected, QVector<int>{2}) << "the selection moves past the stopped item";
    EXPECT_TRUE(events.contains(plnStop));
    // The stop empties the resume point.
    EXPECT_TRUE(LoadResumePoint(ResumePlaybackIniFileName).FileName.isEmpty());
    teardown(dm, frame);
}

TEST_F(DmPlayerTest, StartPlaybackSkipsCommentsAndIgnoresIndexesOutside)
{
    Frame frame;
    Pages pages;
    addTracks(frame, {toneFile("a.wav", 440, 2), toneFile("b.wav", 660, 2), toneFile("c.wav", 880, 2)});
    frame.Playlist()->GetPlaylistItem(1)->Kind = ikComment;
    auto dm = build(frame, pages);
    // Index 5 lies past the three items, so no track becomes current.
    PlaybackControl->DoStartPlayback(5, 0);
    EXPECT_EQ(frame.Playlist()->CurrentTrack(), nullptr);
    // Item 1 is a comment, so the start moves on to item 2.
    PlaybackControl->DoStartPlayback(1, 0);
    EXPECT_EQ(frame.Playlist()->CurrentTrack(), frame.Playlist()->GetPlaylistItem(2));
    // A focused comment plays nothing.
    PlaybackControl->DoStop(msNone, 0);
    // The current track is cleared so the check below shows whether DoPlay set one.
    frame.Playlist()->SetCurrentTrack(nullptr);
    frame.Focused = 1;
    PlaybackControl->DoPlay();
    EXPECT_EQ(frame.Playlist()->CurrentTrack(), nullptr);
    teardown(dm, frame);
}

TEST_F(DmPlayerTest, RestartWithResumePlaylistResumesTheSameItemOnce)
{
    FEnv.System->IsWatchdog = true;
    const QStringList files = {toneFile("a.wav", 440, 8), toneFile("b.wav", 660, 8), toneFile("c.wav", 880, 8)};
    int savedPos = 0;
    {
        Frame frame;
        Pages pages;
        addTracks(frame, files);
        auto dm = build(frame, pages);
        // Starts c.wav, the third item, from position 0.
        PlaybackControl->DoStartPlayback(2, 0);
        spin(1500);
        dm->SetPlaylistResumePoint(false);
        // After the 1.5 second wait the stored position must exceed 1000, giving the restart
        // something to match.
        savedPos = LoadResumePoint(ResumePlaybackIniFileName).Pos;
        ASSERT_GT(savedPos, 1000);
        // A crash: nothing stops the player before it goes.
        MainPlayer->OnStop = nullptr;
        teardown(dm, frame);
    }
    // The restart: the same playlist, reordered so the stored index names another file.
    Frame frame;
    Pages pages;
    // The stored index 2 now names b.wav while c.wav sits at index 0, so the resume must find the
    // item by file name, not by index.
    addTracks(frame, {files[2], files[0], files[1]});
    auto dm = build(frame, pages);
    QFile autoexec(DataFolder + QStringLiteral("autoexec.ini"));
    ASSERT_TRUE(autoexec.open(QIODevice::WriteOnly));
    // ResumePlaylist stands between two startplaylist lines, the first with a leading space; the
    // callback must run exactly once for it.
    autoexec.write(" startplaylist\r\nResumePlaylist\r\nstartplaylist\r\n");
    autoexec.close();
    int resumes = 0;
    RunAutoexec([&] {
        ++resumes;
        ResumeFromLastFile();
    });
    EXPECT_EQ(resumes, 1);
    spin(300);
    ASSERT_EQ(frame.Playlist()->CurrentTrack(), frame.Playlist()->GetPlaylistItem(0));
    EXPECT_EQ(MainPlayer->PlaybackState(), psPlay);
    // The restart continues within 1000 of where the first session stopped.
    EXPECT_NEAR(MainPlayer->PlaybackPos(), savedPos, 1000);
    // The guard's restart asks again: it must not start a second time.
    frame.Playlist()->SetCurrentTrack(frame.Playlist()->GetPlaylistItem(1));
    ResumeFromLastFile();
    EXPECT_EQ(frame.Playlist()->CurrentTrack(), frame.Playlist()->GetPlaylistItem(1));
    teardown(dm, frame);
}

TEST_F(DmPlayerTest, ResumeFallsBackToTheFirstItemWithALogLine)
{
    // Each case gives the stored file name, how many of the two files the playlist gets, the
    // expected log line (empty means none) and the expected current index (-1 means none).
    struct Case {
        const char *name;
        QString stored;
        int playlistSize;
        QString line;
        int expectIdx;
    };
    const QStringList files = {toneFile("a.wav", 440, 2), toneFile("b.wav", 660, 2)};
    // A missing file and a name differing only in case both fall back to item 0, so the name match
    // is case sensitive; an empty playlist logs a failure, and an empty stored name logs nothing.
    const Case cases[] = {
        {"gone", QStringLiteral("/nowhere/x.wav"), 2,
         QStringLiteral("3:Resume playback: unable to resume from the last playback point. Starting the first track."), 0},
        {"case differs", files[1].toUpper(), 2,
         QStringLiteral("3:Resume playback: unable to resume from the last playback point. Starting the first track."), 0},
        {"empty playlist", files[1], 0, QStringLiteral("3:Resume playback failed: the playlist is empty"), -1},
        {"no point", QString(), 2, QString(), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset each pass so one case's resume and shutdown state cannot reach the next.
        ResumeActive = false;
        PlaylistShuttingDown = false;
        FEnv.Log.clear();
        Frame frame;
        Pages pages;
        addTracks(frame, files.mid(0, c.playlistSize));
        auto dm = build(frame, pages);
        // Saved after build, with position 500 and index 1.
        ASSERT_TRUE(SaveResumePoint(ResumePlaybackIniFileName, {c.stored, 500, 1}));
        ResumeFromLastFile();
        const TPlaylistItem *cur = frame.Playlist()->CurrentTrack();
        EXPECT_EQ(cur ? frame.Playlist()->IndexOf(cur) : -1, c.expectIdx);
        if (c.line.isEmpty())
            EXPECT_TRUE(FEnv.Log.isEmpty()) << FEnv.Log.join('\n').toStdString();
        else
            EXPECT_TRUE(FEnv.Log.contains(c.line)) << FEnv.Log.join('\n').toStdString();
        teardown(dm, frame);
    }
}

// Two saves in a row, then the main file is damaged and loaded again.
TEST_F(DmPlayerTest, DamagedResumeFileIsRestoredFromItsBackup)
{
    ASSERT_TRUE(SaveResumePoint(ResumePlaybackIniFileName, {QStringLiteral("/x/a.wav"), 1234, 3}));
    ASSERT_TRUE(SaveResumePoint(ResumePlaybackIniFileName, {QStringLiteral("/x/b.wav"), 77, 4}));
    // Truncating to zero bytes is the damage that forces the load onto the ".bak".
    QFile::resize(ResumePlaybackIniFileName, 0);
    const TResumePoint p = LoadResumePoint(ResumePlaybackIniFileName);
    // The loaded values are the second save's, so the backup holds the latest point rather than
    // the one it replaced.
    EXPECT_EQ(p.FileName, QStringLiteral("/x/b.wav"));
    EXPECT_EQ(p.Pos, 77);
    EXPECT_EQ(p.Idx, 4);
}

TEST_F(DmPlayerTest, NoResumePointWithoutWatchdogBeforeAnyResume)
{
    Frame frame;
    Pages pages;
    addTracks(frame, {toneFile("a.wav", 440, 2)});
    auto dm = build(frame, pages);
    // No watchdog and no resume has run yet, so this call must not create the file.
    dm->SetPlaylistResumePoint(false);
    EXPECT_FALSE(QFile::exists(ResumePlaybackIniFileName));
    teardown(dm, frame);
}
