// The status bar's panels and the event-log list's rules without a window: every panel's text, image and
// visibility for each state of what it watches (archive, broadcasting, DTMF decoder, silence detector,
// scheduler), the weights of the owner-drawn listener text, the log's cells, colours and double-click
// actions, and the broadcast and archive switches against the real broadcasting settings.

#include "audio/playback/eventlog_hook.h"
#include "broadcast_services_stub.h"
#include "services/broadcast/stream_archive.h"
#include "core/settings/com_playerini.h"
#include "core/util/mz_datetime.h"
#include "mainwindow/status/broadcast_switch.h"
#include "mainwindow/status/log_list.h"
#include "mainwindow/status/status_panels.h"
#include "player/core/player_globals.h"
#include "qstring_print.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

// Each panel's text, hint, image, width, visibility and owner-draw flag; only the hint panel
// stretches.
TEST(StatusPanels, TheLayoutOfTheSevenPanels)
{
    const auto &d = StatusPanelDefs();
    const struct
    {
        int Index;
        const char *Text, *Hint;
        int Image, Width;
        bool Visible, OwnerDraw;
    } cases[] = {
        {spHint, "", "", -1, 190, true, false},           {spRecording, "recording", "Recording", 2, 85, false, false},
        {spListeners, "listeners", "Listeners", -1, 55, false, true}, {spDtmf, "dtmf", "", -1, 110, false, false},
        {spSilence, "silencedet", "", 0, 135, true, false}, {spSchedule, "schedule", "", 1, 50, true, false},
        {spEnd, "", "", -1, 0, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Index);
        EXPECT_STREQ(d[c.Index].Text, c.Text);
        EXPECT_STREQ(d[c.Index].Hint, c.Hint);
        EXPECT_EQ(d[c.Index].ImageIndex, c.Image);
        EXPECT_EQ(d[c.Index].Width, c.Width);
        EXPECT_EQ(d[c.Index].Visible, c.Visible);
        EXPECT_EQ(d[c.Index].OwnerDraw, c.OwnerDraw);
    }
    EXPECT_TRUE(d[spHint].Stretch);
    EXPECT_EQ(clStatusPanel, TColor(227 << 16 | 231 << 8 | 233));
    EXPECT_EQ(clRelayStrip, TColor(128 << 16 | 35 << 8 | 0));
}

// Under an hour the time is mm:ss, from an hour on h:mm:ss; milliseconds are dropped (61999 gives
// 01:01) and a negative time shows 00:00. The button image depends only on whether recording is
// on.
TEST(StatusPanels, ArchiveStatesGiveTheirButtonImageAndRecordingText)
{
    const struct
    {
        bool Recording;
        qint64 Ms;
        bool Visible;
        const char *Text;
        int Image;
    } cases[] = {
        {false, 0, false, "", 17},         {false, 90000, false, "", 17},    {true, 0, true, "00:00", 22},
        {true, 61999, true, "01:01", 22},  {true, 3599999, true, "59:59", 22}, {true, 3600000, true, "1:00:00", 22},
        {true, 36061000, true, "10:01:01", 22}, {true, -5, true, "00:00", 22},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Ms);
        const TPanelState s = RecordingPanel(c.Recording, c.Ms);
        EXPECT_EQ(s.Visible, c.Visible);
        EXPECT_EQ(s.Text, QString::fromLatin1(c.Text));
        EXPECT_EQ(ArchiveButtonImage(c.Recording), c.Image);
    }
}

TEST(StatusPanels, BroadcastingStatesShowOrHideTheListenerCounts)
{
    const TPanelState on = ListenerPanel(true, QStringLiteral("Current"), 12, QStringLiteral("Peak"), 30);
    EXPECT_TRUE(on.Visible);
    // Bars around each count mark the parts the owner-drawn panel shows bold.
    EXPECT_EQ(on.Text, QStringLiteral("Current: |12|  Peak: |30|"));
    const TPanelState off = ListenerPanel(false, QStringLiteral("Current"), 0, QStringLiteral("Peak"), 0);
    EXPECT_FALSE(off.Visible);
    // A translated word with format marks is shown as it is.
    EXPECT_EQ(ListenerPanelText(QStringLiteral("Jetzt %1 %s"), 1, QStringLiteral("%d"), 2),
              QStringLiteral("Jetzt %1 %s: |1|  %d: |2|"));
}

// Bars split the text into runs and empty runs are dropped; a text with no bar is one bold run,
// and a single bar leaves both sides normal.
TEST(StatusPanels, OwnerDrawnTextsAlternateTheirWeightAtTheBars)
{
    using R = QList<TTextRun>;
    const struct
    {
        const char *Text;
        R Runs;
    } cases[] = {
        {"Current: |12|  Peak: |30|",
         R{{QStringLiteral("Current: "), false}, {QStringLiteral("12"), true}, {QStringLiteral("  Peak: "), false},
           {QStringLiteral("30"), true}}},
        {"listeners", R{{QStringLiteral("listeners"), true}}},
        {"", R{}},
        {"a|b", R{{QStringLiteral("a"), false}, {QStringLiteral("b"), false}}},
        {"a|b|c", R{{QStringLiteral("a"), false}, {QStringLiteral("b"), true}, {QStringLiteral("c"), true}}},
        {"|x|", R{{QStringLiteral("x"), true}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        const R runs = WeightedRuns(QString::fromLatin1(c.Text));
        ASSERT_EQ(runs.size(), c.Runs.size());
        for (int i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].Text, c.Runs[i].Text) << i;
            EXPECT_EQ(runs[i].Bold, c.Runs[i].Bold) << i;
        }
    }
}

// Not in use hides the panel; in use but not running shows "DTMF: error" whatever the status;
// running shows "connecting" while the status starts with "Connecting", and otherwise hides the
// panel.
TEST(StatusPanels, DtmfDecoderStates)
{
    const struct
    {
        bool InUse, Running;
        int Source;
        const char *Status;
        bool Visible;
        const char *Text;
        bool SetsHint;
    } cases[] = {
        {false, false, 1, "", false, "", false},
        {true, false, 0, "", true, "DTMF: error", false},
        {true, false, 1, "[OK] stream", true, "DTMF: error", false},
        {true, true, 1, "Connecting to http://x/", true, "DTMF: connecting", true},
        {true, true, 1, "[OK] receiving", false, "DTMF: ", true},
        {true, true, 0, "", false, "DTMF: ", false},
        {true, true, 2, "", false, "DTMF: ", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Status);
        const TPanelState s = DtmfPanel({c.InUse, c.Running, c.Source, QString::fromLatin1(c.Status)});
        EXPECT_EQ(s.Visible, c.Visible);
        EXPECT_EQ(s.Text, QString::fromLatin1(c.Text));
        EXPECT_EQ(s.SetsHint, c.SetsHint);
        // The panel's hint is set to the status only while running with source 1, as in the fourth
        // and fifth cases.
        if (s.SetsHint) {
            EXPECT_EQ(s.Hint, QString::fromLatin1(c.Status));
        }
    }
}

TEST(StatusPanels, SilenceDetectorAndSchedulerSwitches)
{
    const QString on = QStringLiteral("on"), off = QStringLiteral("off");
    TPanelState s = SilencePanel(QStringLiteral("Silence detector"), true, on, off);
    EXPECT_EQ(s.Text, QStringLiteral("Silence detector: on"));
    EXPECT_EQ(s.ImageIndex, siSwitchOn);
    s = SilencePanel(QStringLiteral("Silence detector"), false, on, off);
    EXPECT_EQ(s.Text, QStringLiteral("Silence detector: off"));
    EXPECT_EQ(s.ImageIndex, siSwitchOff);

    // A suspended scheduler shows "on", yet its next state is on, not off; "[MAN]" replaces the
    // trailing space only when manual.
    const struct
    {
        TSchedulerOnState State;
        bool Manual;
        const char *Text;
        int Image;
        TSchedulerOnState Next;
    } cases[] = {
        {sosOff, false, "Schedule: off ", siSwitchOff, sosOn},
        {sosOn, false, "Schedule: on ", siSwitchOn, sosOff},
        {sosOn, true, "Schedule: on [MAN]", siSwitchOn, sosOff},
        {sosSuspended, false, "Schedule: on ", siSwitchOn, sosOn},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        s = SchedulePanel(QStringLiteral("Schedule"), c.State, c.Manual, on, off);
        EXPECT_EQ(s.Text, QString::fromLatin1(c.Text));
        EXPECT_EQ(s.ImageIndex, c.Image);
        EXPECT_EQ(NextSchedulerState(c.State), c.Next);
    }
    // The relay strip shows exactly when there is relay text.
    EXPECT_FALSE(RelayStripVisible(QString()));
    EXPECT_TRUE(RelayStripVisible(QStringLiteral("Relaying http://a - connecting...")));
}

// Builds a log row with a fixed time, date and event text; only kind and file name vary.
TMainLogEntry logEntry(const char *AKind, const char *AFile)
{
    TMainLogEntry e;
    e.Time = QStringLiteral("14:03:07");
    e.Date = DateTimeFromQt(QDateTime(QDate(2026, 3, 1), QTime()));
    e.Kind = QString::fromLatin1(AKind);
    e.Event = QStringLiteral("Track started");
    e.Filename = QString::fromLatin1(AFile);
    return e;
}

TEST(EventLogList, ColumnsCellsAndColours)
{
    const auto &cols = LogColumnDefs();
    EXPECT_STREQ(cols[lcTime].Header, "Time");
    EXPECT_EQ(cols[lcTime].Width, 80);
    EXPECT_STREQ(cols[lcDate].Header, "Date");
    EXPECT_FALSE(cols[lcDate].Visible);
    EXPECT_STREQ(cols[lcTitle].Header, "Title");
    EXPECT_EQ(cols[lcTitle].Width, 220);
    EXPECT_TRUE(cols[lcTitle].Spare);
    EXPECT_STREQ(cols[lcFileName].Header, "File name");
    EXPECT_FALSE(cols[lcFileName].Visible);

    const TMainLogEntry e = logEntry("error", "/music/a.mp3");
    EXPECT_EQ(LogCellText(&e, lcTime), QStringLiteral("14:03:07"));
    // The date cell is the locale's short date followed by a space.
    EXPECT_EQ(LogCellText(&e, lcDate), QLocale().toString(QDate(2026, 3, 1), QLocale::ShortFormat) + QLatin1Char(' '));
    EXPECT_EQ(LogCellText(&e, lcTitle), QStringLiteral("Track started"));
    EXPECT_EQ(LogCellText(&e, lcFileName), QStringLiteral("/music/a.mp3"));
    // A missing entry gives an empty cell in every column instead of failing.
    for (int c = 0; c < lcCount; ++c)
        EXPECT_EQ(LogCellText(nullptr, c), QString());

    const TColor list = 0x123456;
    const struct
    {
        const char *Kind;
        bool Error;
    } kinds[] = {{"error", true}, {"Error", false}, {"ERROR", false}, {"error ", false}, {"system", false}, {"", false}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.Kind);
        EXPECT_EQ(IsErrorKind(QString::fromLatin1(k.Kind)), k.Error);
        EXPECT_EQ(LogRowColor(QString::fromLatin1(k.Kind), list), k.Error ? clLogError : list);
    }
}

TEST(EventLogList, DoubleClickAndFileCommands)
{
    const TMainLogEntry db = logEntry("error", "DB_LOG");
    const TMainLogEntry file = logEntry("track", "/music/a.mp3");
    const TMainLogEntry none = logEntry("system", "");
    // The file name "DB_LOG" is opened with the shell as Log/databaselog.txt under the given data
    // folder; a real file name is prelistened; no name or no entry does nothing.
    TLogOpenAction a = LogDoubleClickAction(&db, QStringLiteral("/data/"));
    EXPECT_EQ(a.Kind, TLogOpenAction::OpenWithShell);
    EXPECT_EQ(a.FileName, QStringLiteral("/data/Log/databaselog.txt"));
    a = LogDoubleClickAction(&file, QStringLiteral("/data/"));
    EXPECT_EQ(a.Kind, TLogOpenAction::Prelisten);
    EXPECT_EQ(a.FileName, QStringLiteral("/music/a.mp3"));
    EXPECT_EQ(LogDoubleClickAction(&none, QStringLiteral("/data/")).Kind, TLogOpenAction::None);
    EXPECT_EQ(LogDoubleClickAction(nullptr, QStringLiteral("/data/")).Kind, TLogOpenAction::None);

    // The file commands depend only on there being a file name, so the database log row shows them
    // too.
    EXPECT_TRUE(LogFileCommandsVisible(&file));
    EXPECT_TRUE(LogFileCommandsVisible(&db));
    EXPECT_FALSE(LogFileCommandsVisible(&none));
    EXPECT_FALSE(LogFileCommandsVisible(nullptr));

    const auto &f = LogFilterItems();
    EXPECT_STREQ(f[0].Caption, "All");
    EXPECT_EQ(f[0].Filter, rfAll);
    EXPECT_EQ(f[1].Filter, rfTracks);
    EXPECT_EQ(f[2].Filter, rfErrors);
    EXPECT_EQ(f[3].Filter, rfScheduler);
}

// Records the output calls; an output index in Raises throws from StartEncoder.
class SwitchBroadcast : public BroadcastServicesStub
{
public:
    // The call is recorded before the throw, so Calls still shows the failing start.
    void StartEncoder(int AOutput) override
    {
        Calls << QStringLiteral("start %1").arg(AOutput);
        if (AOutput == Raises)
            throw std::runtime_error("encoder failed");
    }
    void StopEncoder(int AOutput) override { Calls << QStringLiteral("stop %1").arg(AOutput); }
    void KillReconnectTimer(int AOutput) override { Calls << QStringLiteral("kill %1").arg(AOutput); }
    QStringList Calls;
    int Raises = -1;
};

// Three enabled outputs; log lines are captured as "type:message".
class BroadcastSwitch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            Ini.BOutputs->Add()->bEnabled = true;
        orvanta::setEventLogWriter([this](const QString &AMsg, TReportType AType, const QString &, const TPlaylistEntry *) {
            Log << QStringLiteral("%1:%2").arg(int(AType)).arg(AMsg);
        });
    }
    // Clears the writer so later code cannot reach this fixture's Log after it is destroyed.
    void TearDown() override { orvanta::setEventLogWriter({}); }
    // Records every question asked and gives the answer set in Answer.
    bool ask(const QString &AText)
    {
        Asked << AText;
        return Answer;
    }
    bool toggle()
    {
        return ToggleBroadcasting(Ini, &Services, [this](const QString &T) { return ask(T); }, QStringLiteral("off?"),
                                  QStringLiteral("on?"));
    }
    TPlayerIni Ini;
    SwitchBroadcast Services;
    QStringList Asked, Log;
    bool Answer = true;
};

// Output 1 already has an encoder handle, so only outputs 0 and 2 start, after one
// KillReconnectTimer call with -1.
TEST_F(BroadcastSwitch, TurningOnWithoutQuestionStartsOnlyTheOutputsWithoutARunningEncoder)
{
    Ini.BroadcastOnConfirm = false;
    Ini.BOutputs->Items(1)->hEncoder = 77;
    EXPECT_TRUE(toggle());
    EXPECT_TRUE(Ini.bEnableBroadcast);
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_EQ(Services.Calls, QStringList({QStringLiteral("kill -1"), QStringLiteral("start 0"), QStringLiteral("start 2")}));
}

// A No leaves the setting, the outputs and the armed flag untouched; a Yes stops all three
// outputs, logs with type 1 and arms playback on connect.
TEST_F(BroadcastSwitch, TurningOffAsksThenStopsEveryOutputAndArmsPlaybackOnConnect)
{
    Ini.bEnableBroadcast = true;
    Ini.BroadcastOffConfirm = true;
    StartOnConnectArmed = false;
    Answer = false;
    EXPECT_FALSE(toggle());
    EXPECT_TRUE(Ini.bEnableBroadcast);
    EXPECT_TRUE(Services.Calls.isEmpty());
    EXPECT_FALSE(StartOnConnectArmed);
    EXPECT_EQ(Asked, QStringList{QStringLiteral("off?")});

    Answer = true;
    EXPECT_TRUE(toggle());
    EXPECT_FALSE(Ini.bEnableBroadcast);
    EXPECT_EQ(Services.Calls, QStringList({QStringLiteral("stop 0"), QStringLiteral("stop 1"), QStringLiteral("stop 2")}));
    EXPECT_EQ(Log, QStringList{QStringLiteral("1:Broadcasting turned off")});
    EXPECT_TRUE(StartOnConnectArmed);

    // On again, asked when the settings want it; No changes nothing.
    Ini.BroadcastOnConfirm = true;
    Services.Calls.clear();
    Answer = false;
    EXPECT_FALSE(toggle());
    EXPECT_FALSE(Ini.bEnableBroadcast);
    EXPECT_TRUE(Services.Calls.isEmpty());
    EXPECT_EQ(Asked.last(), QStringLiteral("on?"));
}

// StartEncoder throwing on output 1 must still release the broadcast lock; if it stayed held, the
// thread below would block and the test would hang rather than fail.
TEST_F(BroadcastSwitch, AnOutputThatRaisesReleasesTheBroadcastLock)
{
    Ini.BroadcastOnConfirm = false;
    Services.Raises = 1;
    EXPECT_THROW(toggle(), std::runtime_error);
    // The lock is free again: another thread takes it at once.
    bool taken = false;
    std::thread t([&] {
        orvanta::BroadcastLocker lock;
        taken = true;
    });
    t.join();
    EXPECT_TRUE(taken);
}

// Records each mode call as three digits: record, reset error count, split.
class SwitchArchive : public IStreamArchive
{
public:
    void SetArchiveMode(bool ARecord, bool AResetErrCnt, bool ASplit) override
    {
        Calls << QStringLiteral("mode %1%2%3").arg(int(ARecord)).arg(int(AResetErrCnt)).arg(int(ASplit));
    }
    void SetStreamArchiveParams(const QString &, int) override {}
    QStringList Calls;
};

// The button's image decides: idle opens the dialog with the preset, recording stops at once
// without one; the menu always opens it without the preset.
TEST(StreamArchiveSwitch, ButtonAndMenuFollowTheDialog)
{
    TPlayerIni ini;
    SwitchArchive archive;
    QList<bool> dialogs;
    bool ok = false;
    const TRunArchiveDialog dialog = [&](bool AOverride) {
        dialogs << AOverride;
        if (ok) {
            ini.StreamArchiveOn = true;
            ini.StreamArchiveMicOnly = false;
        }
        return ok;
    };
    // Idle image, dialog cancelled: nothing changes.
    StreamArchiveButtonClick(false, ini, &archive, dialog);
    EXPECT_EQ(dialogs, QList<bool>{true});
    EXPECT_TRUE(archive.Calls.isEmpty());
    EXPECT_FALSE(ini.StreamArchiveOn);
    // Idle image, OK: recording starts from the settings.
    ok = true;
    StreamArchiveButtonClick(false, ini, &archive, dialog);
    // OK turns recording on from the settings and resets the error count, giving "mode 110".
    EXPECT_EQ(archive.Calls, QStringList{QStringLiteral("mode 110")});
    // Recording image: off at once, no dialog.
    StreamArchiveButtonClick(true, ini, &archive, dialog);
    EXPECT_EQ(dialogs.size(), 2);
    EXPECT_FALSE(ini.StreamArchiveOn);
    EXPECT_EQ(archive.Calls.last(), QStringLiteral("mode 010"));
    // The menu: the dialog without the preset; microphone-only recording waits for the microphone.
    archive.Calls.clear();
    StreamArchiveMenuClick(ini, &archive, [&](bool AOverride) {
        dialogs << AOverride;
        ini.StreamArchiveOn = true;
        ini.StreamArchiveMicOnly = true;
        return true;
    });
    EXPECT_FALSE(dialogs.last());
    // With microphone-only set, the menu answer sends record off ("mode 010") and leaves recording
    // to wait for the microphone.
    EXPECT_EQ(archive.Calls, QStringList{QStringLiteral("mode 010")});
}

} // namespace
