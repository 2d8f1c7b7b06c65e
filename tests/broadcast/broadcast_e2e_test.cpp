/*
 * Runs the player end to end with broadcasting services installed. Five short tones play through
 * the real playback control while an HTTP now-playing target and the stream archive are on. The
 * test then checks the played history, the server's records, the main log's report lines and the
 * length of the one recording.
 */
#include "python_servers.h"
#include "player_env.h"
#include "reports_env.h"

#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "broadcast/archive/sa_archive.h"
#include "broadcast/archive/sa_commandline.h"
#include "broadcast/install/broadcast_services_impl.h"
#include "broadcast/reports/main_log.h"
#include "broadcast/reports/played_tracks.h"
#include "broadcast/reports/report_csv.h"
#include "core/settings/com_httpreq.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "child_process.h"
#include "wait.h"
#include "require_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

class BroadcastEndToEnd : public playertest::PlayerFixture
{
};

TEST_F(BroadcastEndToEnd, FiveTracksGiveReportsHistoryNowPlayingAndARecording)
{
    orvanta::test::TPythonServer http;
    ORVANTA_REQUIRE_SERVICE(http.startHttp(), http.error());
    TPlayerIni &ini = *FEnv.Player;
    ini.bHTTPOn = true;
    // %casttitle is filled in for each track, so the server should get one request per track.
    ini.HTTPReq->Add()->URL = QStringLiteral("http://127.0.0.1:%1/np?t=%casttitle").arg(http.port());
    ini.SAEncoderCmdLine = BuildArchiveEncoderCommandLine(0, 64, 2);
    // Splitting is off, so the whole run goes into a single file under Stream Archive.
    ini.SAPath = FEnv.Dir + QStringLiteral("Stream Archive/%y%m%d_%t");
    ini.SASplitOn = false;
    ini.StreamArchiveOn = true;

    orvanta::InstallBroadcastServices();
    playertest::Frame frame;
    playertest::Pages pages;
    QStringList files;
    // Five tones of 2 s each, at 330, 440, 550, 660 and 770 Hz.
    for (int i = 0; i < 5; ++i)
        files << playertest::toneFile(QStringLiteral("e2e%1.wav").arg(i), 330 + 110 * i, 2.0);
    addTracks(frame, files);
    auto dm = build(frame, pages);
    TStreamArchive *archive = orvanta::InstalledStreamArchive();
    ASSERT_NE(archive, nullptr);
    QElapsedTimer run;
    // Timing starts before the archive is switched on and is read right after it is switched off,
    // so seconds stands for the recording's length, which is checked within 1 s below.
    run.start();
    archive->SetArchiveMode(true, true, false);
    ASSERT_TRUE(archive->GetArchiveState());
    frame.Focused = 0;
    PlaybackControl->DoPlay();
    // The wait's result is not checked here; the history count is asserted after playback stops.
    orvanta::test::settleUntil([] { return orvanta::InstalledBroadcastServices()->History().Count() >= 5; }, 30000);
    playertest::spin(1500);
    archive->SetArchiveMode(false, true, false);
    const double seconds = double(run.elapsed()) / 1000.0;
    PlaybackControl->DoStop(msWhenPlaying, 0);
    playertest::spin(200);

    EXPECT_EQ(orvanta::InstalledBroadcastServices()->History().Count(), 5);
    EXPECT_EQ(http.waitForRecords(5, 20000).size(), 5);

    TMainLog *log = orvanta::InstalledMainLog();
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(log->WaitReportWritten(5000));
    const QString report = rptest::ReportText(log->ReportFileName());
    int tracks = 0;
    for (const QString &line : report.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QStringList f = SplitReportLine(line);
        // A track line has five fields, an empty second field and TRACK XML with SKIPREPORT False
        // and zero listeners.
        if (f.size() == 5 && f.at(1).isEmpty() && f.at(4).startsWith(QStringLiteral("<TRACK SKIPREPORT=\"False\" LISTENERS=\"0\" IDENT=")))
            ++tracks;
    }
    EXPECT_EQ(tracks, 5) << report.toStdString();

    ASSERT_TRUE(TStreamArchive::WaitFilesFinished(10000));
    const QStringList recs = QDir(FEnv.Dir + QStringLiteral("Stream Archive")).entryList(QDir::Files);
    ASSERT_EQ(recs.size(), 1);
    EXPECT_NEAR(orvanta::test::probedSeconds(FEnv.Dir + QStringLiteral("Stream Archive/") + recs.first()), seconds, 1.0);

    teardown(dm, frame);
    orvanta::RemoveBroadcastServices();
}

} // namespace
