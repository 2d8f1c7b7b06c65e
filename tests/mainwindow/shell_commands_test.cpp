// The main window's shell commands without a window: each command with and without its right, the update
// notice, the re-application after the settings dialog, and backup and restore of the settings (real
// archives) and of the track database (real SQLite and MariaDB).

#include "mariadb_server.h"
#include "qstring_print.h"
#include "test_env.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_msgbox.h"
#include "library/build/library_service.h"
#include "library/db/dm_sqlite.h"
#include "library/library_storage.h"
#include "services/library/library_commands.h"
#include "mainwindow/shell/settings_reapply.h"
#include "mainwindow/shell/shell_commands.h"
#include "mainwindow/shell/update_notice.h"
#include "services/settingsui/settings_windows.h"
#include "recording_boxes.h"
#include "require_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace orvanta;

// The rights of the logged-in user, through the program's own permission check.
class ShellRights
{
public:
    // Installs a permission check that logs each question and answers every one with AGranted; the
    // lambda captures this, so the destructor puts an empty check back before the object goes
    // away.
    explicit ShellRights(bool AGranted)
    {
        SetPermissionCheck([this, AGranted](TUACPerm P, bool AShow) {
            Asked << QStringLiteral("%1%2").arg(int(P)).arg(AShow ? QStringLiteral("!") : QString());
            return AGranted;
        });
    }
    ~ShellRights() { SetPermissionCheck({}); }
    // Each question is logged as the right's number, followed by "!" when AShow was true, for
    // example "3!".
    QStringList Asked;
};

// A settings dialog that records its page and answers OK or Cancel with the given change flags.
class ShellSettingsWindows : public ISettingsWindows
{
public:
    // Registers itself as the program's settings windows and unregisters on destruction; the
    // object registered last is the one the commands reach.
    ShellSettingsWindows() { SetSettingsWindows(this); }
    ~ShellSettingsWindows() override { SetSettingsWindows(nullptr); }
    // Logs the requested page as "page.sub", then overwrites the whole run with the preset Changes
    // while keeping the page fields, so the caller receives the change flags the test chose; Ok
    // decides whether the dialog counts as accepted.
    bool ShowSettingsDialog(TSettingsDialogRun &ARun, QObject *) override
    {
        Pages << QStringLiteral("%1.%2").arg(ARun.ItemSel).arg(ARun.ItemSelSub);
        const int sel = ARun.ItemSel, sub = ARun.ItemSelSub;
        ARun = Changes;
        ARun.ItemSel = sel;
        ARun.ItemSelSub = sub;
        return Ok;
    }
    void ShowCheckForUpdates(QObject *) override {}
    void StartAutoUpdateCheck(std::function<void()>) override {}
    TUpdateCheckResult GetUpdateCheckResult() override { return {}; }
    void ShowCrossfades(QObject *) override {}
    void ShowHotKeys(QObject *) override {}
    void ShowAutoIntroRules(QObject *) override {}
    void ShowMixdown(QObject *) override {}
    void ToggleNotesWindow() override {}
    void StartVisTimer() override {}
    void StopVisTimer() override {}

    bool Ok = true;
    TSettingsDialogRun Changes;
    QStringList Pages;
};

// Records the steps; the microphone, DTMF source, button style and profile file are set by the test.
class ShellReapplyLog : public ISettingsReapply
{
public:
    // The queries return the fields the test set, so the reapply logic can be steered case by
    // case.
    bool MicIsOn() override { return Mic; }
    int DtmfSource() override { return Dtmf; }
    QString ButtonStyle() override { return Style; }
    bool HasProfileFile() override { return ProfileFile; }
    // Logs each step, follows MicOff and MicOn in Mic, then records the microphone state, so
    // MicDuring[i] tells whether the microphone was on once step i had run.
    void Run(TReapplyStep AStep, const TSettingsDialogRun &) override
    {
        Steps << AStep;
        if (AStep == TReapplyStep::MicOff || AStep == TReapplyStep::MicOn)
            Mic = AStep == TReapplyStep::MicOn;
        MicDuring << Mic;
    }
    bool Mic = false;
    int Dtmf = 0;
    QString Style = QStringLiteral("Classic");
    bool ProfileFile = true;
    QList<TReapplyStep> Steps;
    QList<bool> MicDuring;
};

// Dialogs that answer with fixed files and count how often they were shown.
struct ShellDialogs
{
    // Builds an environment whose dialogs log their fields joined by "|" and return the preset
    // answers, an empty answer acting as a cancelled dialog; the callbacks capture this, so the
    // ShellDialogs must outlive the environment's use.
    TShellEnv Env()
    {
        TShellEnv env;
        env.SaveFile = [this](const TShellFileDialog &D) {
            Seen << QStringLiteral("save %1|%2|%3|%4").arg(D.Filter, D.DefaultExt, D.Folder, D.FileName);
            return SaveAnswer;
        };
        env.OpenFile = [this](const TShellFileDialog &D) {
            Seen << QStringLiteral("open %1|%2|%3").arg(D.Filter, D.DefaultExt, D.Folder);
            return OpenAnswer;
        };
        env.SetWindowEnabled = [this](bool AOn) { Seen << (AOn ? QStringLiteral("enabled") : QStringLiteral("disabled")); };
        // Counts restart requests instead of restarting.
        env.RestartAfterRestore = [this] { ++Restarts; };
        return env;
    }
    QString SaveAnswer, OpenAnswer;
    QStringList Seen;
    int Restarts = 0;
};

// A file that cannot be opened reads as "<missing>", so a deleted file compares unequal to its
// saved contents.
QByteArray shellReadFile(const QString &AFileName)
{
    QFile f(AFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first; a failing ASSERT here ends only this helper, not the calling
// test.
void shellWriteFile(const QString &AFileName, const QByteArray &AData)
{
    QDir().mkpath(QFileInfo(AFileName).absolutePath());
    QFile f(AFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(AData);
}

// The notice is driven through four callbacks: switching the timer with an interval, starting a
// check that finishes later through its done callback, returning the check's result, and showing
// or hiding the notice.
TEST(ShellUpdateNotice, FirstCheckAfterFourSecondsThenTwiceADayAndOnlyTheMarkHidesTheNotice)
{
    QStringList timer;
    int checks = 0;
    // Holds the done callback of the running check, so the test decides when each check ends.
    std::function<void()> pendingDone;
    TUpdateCheckResult result{QStringLiteral("9.9.0.0"), QStringLiteral("10.0.0.0"), QStringLiteral("2026-01-01")};
    QList<bool> notices;
    TUpdateNotice n({[&](bool AOn, int AMs) { timer << QStringLiteral("%1 %2").arg(AOn).arg(AMs); },
                     [&](std::function<void()> ADone) {
                         ++checks;
                         pendingDone = std::move(ADone);
                     },
                     [&] { return result; }, [&](bool AOn) { notices << AOn; }});
    // ProfileLoaded(false) leaves the timer untouched; with true it is started at 4000 ms.
    n.ProfileLoaded(false);
    EXPECT_FALSE(n.TimerEnabled());
    EXPECT_TRUE(timer.isEmpty());
    n.ProfileLoaded(true);
    EXPECT_EQ(timer, QStringList{QStringLiteral("1 4000")});
    n.TimerTick();
    // After the first tick the interval becomes 43200000 ms, twelve hours, and a check is started.
    EXPECT_EQ(n.IntervalMs(), 43200000);
    EXPECT_TRUE(n.TimerEnabled());
    ASSERT_EQ(checks, 1);
    EXPECT_FALSE(n.NoticeVisible()); // not before the check ended
    // Calling the stored callback ends the check; only then is the result acted on.
    pendingDone();
    EXPECT_TRUE(n.NoticeVisible());
    EXPECT_EQ(notices, QList<bool>{true});
    // A later check that finds nothing newer leaves the notice.
    result.LatestVer = QStringLiteral("9.9.0.0");
    n.TimerTick();
    pendingDone();
    EXPECT_TRUE(n.NoticeVisible());
    // Removing the mark stops the timer and hides the notice; setting it again shows nothing until a check.
    n.AutoCheckChanged(false);
    EXPECT_FALSE(n.TimerEnabled());
    EXPECT_FALSE(n.NoticeVisible());
    n.AutoCheckChanged(true);
    EXPECT_TRUE(n.TimerEnabled());
    EXPECT_FALSE(n.NoticeVisible());
    EXPECT_EQ(notices, (QList<bool>{true, false}));
    // A version text of nine or more characters that is no version never shows it.
    result.LatestVer = QStringLiteral("unavailable");
    n.TimerTick();
    pendingDone();
    EXPECT_FALSE(n.NoticeVisible());
    // Nor does a newer version of other than 7 or 8 characters.
    for (const char *v : {"10.10.1.0", "10.0.1"}) {
        result.LatestVer = QString::fromLatin1(v);
        n.TimerTick();
        pendingDone();
        EXPECT_FALSE(n.NoticeVisible()) << v;
    }
}

// Cancel must leave every step unrun and the microphone on; OK must run the full step list in a
// fixed order with the microphone off until MicOn.
TEST(ShellSettingsReapply, CancelChangesNothingAndOkReappliesInOrderWithTheMicrophoneOff)
{
    ShellRights rights(true);
    ShellSettingsWindows dialog;
    ShellReapplyLog log;
    log.Mic = true;
    dialog.Ok = false;
    // An empty environment suffices here because the settings command shows no file dialog.
    EXPECT_EQ(OpenSettingsCommand(TShellEnv(), 5, 0, log, nullptr), TShellResult::Cancelled);
    EXPECT_TRUE(log.Steps.isEmpty());
    EXPECT_TRUE(log.Mic);
    EXPECT_EQ(dialog.Pages, QStringList{QStringLiteral("5.0")});

    using S = TReapplyStep;
    dialog.Ok = true;
    // These four flags switch on steps that the flagless runs of the next test leave out.
    dialog.Changes.FInputChanged = dialog.Changes.EncoderSrcChanged = dialog.Changes.EncoderTitleFormatChanged =
        dialog.Changes.PlaylistTitleFormatChanged = true;
    log.Style = QStringLiteral("Classic");
    ShellReapplyLog *l = &log;
    // The dialog changes the button style while it is open.
    struct StyleChanger : ShellSettingsWindows
    {
        ShellReapplyLog *Log = nullptr;
        // Changes the style before answering, so the reapply sees a style other than the one read
        // before the dialog.
        bool ShowSettingsDialog(TSettingsDialogRun &ARun, QObject *AParent) override
        {
            Log->Style = QStringLiteral("Flat");
            return ShellSettingsWindows::ShowSettingsDialog(ARun, AParent);
        }
    } changer;
    // changer is constructed after dialog, so its registration replaces dialog's and the second
    // command reaches changer; dialog.Pages therefore keeps only "5.0".
    changer.Log = l;
    // changer is a separate object, so it needs its own copy of the change flags.
    changer.Changes = dialog.Changes;
    EXPECT_EQ(OpenSettingsCommand(TShellEnv(), 2, 0, log, nullptr), TShellResult::Done);
    // ButtonStyles is in the list because the style went from "Classic" to "Flat" during the
    // dialog; RestartDtmf appears because the input changed while the DTMF source is 0, as in the
    // next test's third case.
    const QList<S> all{S::MicOff,          S::InitInputs,   S::RestartDtmf,        S::ResampleQuality,
                       S::Proxy,           S::Caption,      S::BackColor,          S::NowPlayingVis,
                       S::VisThread,       S::Filters,      S::PushToTalk,         S::BroadcastSource,
                       S::Outputs,         S::CastTitle,    S::RemoteControl,      S::SaveSettings,
                       S::InterfaceFromProfile, S::SilenceDetector, S::SaveProfile, S::TimeZone,
                       S::DeviceControls,  S::MicOn,        S::ReloadPlaylistInfo, S::ButtonStyles,
                       S::TabHeights,      S::EncoderTitleTimer, S::Sidechain,     S::Weather};
    EXPECT_EQ(log.Steps, all);
    // Off from the first step to the one before MicOn, on again at the end.
    for (int i = 0; i < log.Steps.size(); ++i)
        EXPECT_EQ(log.MicDuring[i], i >= all.indexOf(S::MicOn)) << i;
    EXPECT_EQ(changer.Pages, QStringList{QStringLiteral("2.0")});
}

// RestartDtmf runs when NeedReinitDtmf is set, or when the input changed while the DTMF source is
// 0; with source 1 a changed input alone does not restart it. MicOff and MicOn run only when the
// microphone was on, SaveProfile only with a profile file, Outputs always, and Weather always
// comes last.
TEST(ShellSettingsReapply, ConditionalStepsFollowTheirFlags)
{
    using S = TReapplyStep;
    const struct
    {
        bool Dtmf, Input;
        int Source;
        bool Mic, ProfileFile;
        bool RestartDtmf;
    } cases[] = {
        {false, false, 0, false, true, false}, {true, false, 1, false, true, true},
        {false, true, 0, false, false, true},  {false, true, 1, true, true, false},
    };
    for (const auto &c : cases) {
        TSettingsDialogRun run;
        run.NeedReinitDtmf = c.Dtmf;
        run.FInputChanged = c.Input;
        ShellReapplyLog log;
        log.Dtmf = c.Source;
        log.Mic = c.Mic;
        log.ProfileFile = c.ProfileFile;
        // The style passed is the current one, so no style change is seen and ButtonStyles does
        // not run.
        ReapplySettings(run, log.Style, log);
        EXPECT_EQ(log.Steps.contains(S::RestartDtmf), c.RestartDtmf);
        EXPECT_EQ(log.Steps.contains(S::InitInputs), c.Input);
        EXPECT_EQ(log.Steps.contains(S::MicOff), c.Mic);
        EXPECT_EQ(log.Steps.contains(S::MicOn), c.Mic);
        EXPECT_EQ(log.Steps.contains(S::SaveProfile), c.ProfileFile);
        for (S s : {S::BroadcastSource, S::CastTitle, S::ReloadPlaylistInfo, S::ButtonStyles})
            EXPECT_FALSE(log.Steps.contains(s)) << int(s);
        EXPECT_TRUE(log.Steps.contains(S::Outputs));
        EXPECT_EQ(log.Steps.last(), S::Weather);
    }
}

// Feeds are reset for all outputs whenever the source changed, enabled or not; starting happens
// only while enabled, for every output after a source change and otherwise only for those not
// running, here index 1.
TEST(ShellSettingsReapply, OutputsRestartOnlyWhileBroadcastingIsEnabled)
{
    const QList<bool> running{true, false, true};
    const struct
    {
        bool Enabled, SrcChanged;
        QList<int> Reset, Start;
    } cases[] = {
        {true, true, {0, 1, 2}, {0, 1, 2}},
        {false, true, {0, 1, 2}, {}},
        {true, false, {}, {1}},
        {false, false, {}, {}},
    };
    for (const auto &c : cases) {
        const TOutputRestart plan = PlanOutputRestart(c.Enabled, c.SrcChanged, running);
        EXPECT_EQ(plan.ResetFeed, c.Reset) << c.Enabled << c.SrcChanged;
        EXPECT_EQ(plan.Start, c.Start) << c.Enabled << c.SrcChanged;
    }
}

// Every command that changes stored data asks its right itself, before any dialog.
TEST(ShellRightsTable, EachCommandWithAndWithoutItsRight)
{
    // The settings dialog is cancelled, so the settings command stops after showing its page.
    ShellSettingsWindows settings;
    settings.Ok = false;
    orvanta::library::InstallLibraryCommands();
    struct Command
    {
        const char *Name;
        TUACPerm Right; // UACPermCount: none
        std::function<TShellResult(const TShellEnv &)> Run;
    };
    // The backup and restore commands could write a new folder into path; it must stay "/keep"
    // because none of them completes.
    QString path = QStringLiteral("/keep");
    ShellReapplyLog reapply;
    int resets = 0;
    const Command commands[] = {
        {"backup settings", ucAdmin, [&](const TShellEnv &E) { return BackupSettingsCommand(E, path, 45000); }},
        {"restore settings", ucAdmin, [&](const TShellEnv &E) { return RestoreSettingsCommand(E, path); }},
        {"backup database", ucAdmin, [](const TShellEnv &E) { return BackupDatabaseCommand(E); }},
        {"restore database", ucAdmin, [](const TShellEnv &E) { return RestoreDatabaseCommand(E); }},
        {"reset to default", ucAdmin, [&](const TShellEnv &E) { return ResetToDefaultCommand(E, [&] { ++resets; }); }},
        {"settings", ucSettings, [&](const TShellEnv &E) { return OpenSettingsCommand(E, 0, 0, reapply, nullptr); }},
        {"clear tag cache", TUACPerm(UACPermCount), [](const TShellEnv &) { return ClearTagCacheCommand(); }},
    };
    // dmSQLite may not exist in this process: the database commands then end after their right.
    TdmSQLite *const oldDb = dmSQLite;
    TdmSQLite standIn;
    dmSQLite = &standIn;
    for (const bool granted : {false, true}) {
        for (const Command &c : commands) {
            SCOPED_TRACE(std::string(c.Name) + (granted ? " granted" : " refused"));
            ShellRights rights(granted);
            // Boxes are logged as "%1|%3|%2"; the queued IDNO answers the first box shown with No.
            orvanta::test::RecordingBoxes boxes{IDYES, QStringLiteral("%1|%3|%2")};
            boxes.Answers = {IDNO};
            ShellDialogs dialogs; // both dialogs are cancelled
            const TShellResult r = c.Run(dialogs.Env());
            // Clearing the tag cache asks no right; its one confirmation box, answered No, cancels
            // it.
            if (c.Right == TUACPerm(UACPermCount)) {
                EXPECT_TRUE(rights.Asked.isEmpty());
                EXPECT_EQ(r, TShellResult::Cancelled);
                EXPECT_EQ(boxes.Shown.size(), 1);
                continue;
            }
            // The right is asked once, with its message shown, before anything else.
            EXPECT_EQ(rights.Asked, QStringList{QStringLiteral("%1!").arg(int(c.Right))});
            if (!granted) {
                EXPECT_EQ(r, TShellResult::Refused);
                EXPECT_TRUE(dialogs.Seen.isEmpty());
                EXPECT_TRUE(boxes.Shown.isEmpty());
            } else {
                EXPECT_EQ(r, TShellResult::Cancelled);
                // With the right, each command stops at its first prompt: exactly one file dialog,
                // message box or settings page appears. The settings object outlives the
                // iterations, so its pages are cleared here.
                EXPECT_EQ(dialogs.Seen.size() + boxes.Shown.size() + settings.Pages.size(), 1);
                settings.Pages.clear();
            }
        }
    }
    dmSQLite = oldDb;
    SetLibraryCommands(nullptr);
    // Nothing was completed, so path, the reset count and the reapply steps keep their starting
    // values.
    EXPECT_EQ(path, QStringLiteral("/keep"));
    EXPECT_EQ(resets, 0);
    EXPECT_TRUE(reapply.Steps.isEmpty());
}

// Reset asks for confirmation, then shows the restart note, and calls the reset callback once.
TEST(ShellRightsTable, ResetToDefaultAsksThenWarnsThenResets)
{
    ShellRights rights(true);
    orvanta::test::RecordingBoxes boxes{IDYES, QStringLiteral("%1|%3|%2")};
    // The replaced entry 31 is shown unformatted, "%1" and "%s" included; the table is reset right
    // after the command, before the checks.
    LangStrings[31] = QStringLiteral("Sure %1 %s?"); // a translated text is shown as it is
    int resets = 0;
    EXPECT_EQ(ResetToDefaultCommand(TShellEnv(), [&] { ++resets; }), TShellResult::Done);
    resetLangStrings();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(boxes.Shown, (QStringList{QStringLiteral("Reset profile to default|24|Sure %1 %s?"),
                                        QStringLiteral("Reset|30|Please restart Orvanta.")}));
}

// Points the global DataFolder at a fresh scratch folder holding three known files for each test
// and restores the old value afterwards; Current reads them back, with "<missing>" for a deleted
// one.
class ShellSettingsArchive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FOldData = DataFolder;
        // Data ends in '/' because files are written as Data + name, and DataFolder receives the
        // same string.
        Data = test::makeScratchDir(QStringLiteral("shell_data")) + u'/';
        Out = test::makeScratchDir(QStringLiteral("shell_out"));
        DataFolder = Data;
        for (const auto &[name, content] : Files)
            shellWriteFile(Data + name, content);
    }
    void TearDown() override { DataFolder = FOldData; }

    std::map<QString, QByteArray> Current() const
    {
        std::map<QString, QByteArray> now;
        for (const auto &f : Files)
            now[f.first] = shellReadFile(Data + f.first);
        return now;
    }

    const std::map<QString, QByteArray> Files{{QStringLiteral("player.ini"), "[Player]\r\nA=1\r\n"},
                                              {QStringLiteral("system.ini"), "[System]\r\nB=2\r\n"},
                                              {QStringLiteral("Profile/Default.prf"), "object Profile\r\nend\r\n"}};
    QString Data, Out;
    // Every test in this fixture runs with the rights granted and its boxes recorded.
    ShellRights FRights{true};
    orvanta::test::RecordingBoxes FBoxes{IDYES, QStringLiteral("%1|%3|%2")};

private:
    QString FOldData;
};

// The date passed picks the suggested archive name, the window is disabled for the work and
// enabled after, and a successful command stores the chosen folder in path; restore brings back
// changed and deleted files and asks for one restart.
TEST_F(ShellSettingsArchive, BackupThenRestoreGivesTheSameFilesAndRemembersTheFolder)
{
    ShellDialogs dialogs;
    dialogs.SaveAnswer = Out + QStringLiteral("/2024-05-31.zip");
    QString path = QStringLiteral("/previous");
    // At 23:59 the date in the suggested name is still 2024-05-31.
    const TDateTime may31 = DateTimeFromQt(QDateTime(QDate(2024, 5, 31), QTime(23, 59)));
    EXPECT_EQ(BackupSettingsCommand(dialogs.Env(), path, may31), TShellResult::Done);
    EXPECT_EQ(dialogs.Seen, (QStringList{QStringLiteral("save Orvanta Settings Backup Archive|*.zip|zip|/previous|2024-05-31"),
                                         QStringLiteral("disabled"), QStringLiteral("enabled")}));
    // path becomes the folder of the chosen archive, without a trailing slash.
    EXPECT_EQ(path, Out);
    ASSERT_TRUE(QFileInfo::exists(dialogs.SaveAnswer));

    const auto before = Current();
    shellWriteFile(Data + QStringLiteral("player.ini"), "changed");
    QFile::remove(Data + QStringLiteral("system.ini"));
    dialogs.Seen.clear();
    dialogs.OpenAnswer = dialogs.SaveAnswer;
    path = QStringLiteral("/elsewhere");
    EXPECT_EQ(RestoreSettingsCommand(dialogs.Env(), path), TShellResult::Done);
    // The open dialog also accepts .7z archives and starts in the folder from path.
    EXPECT_EQ(dialogs.Seen, QStringList{QStringLiteral("open Orvanta Settings Backup Archive|*.zip;*.7z|zip|/elsewhere")});
    EXPECT_EQ(dialogs.Restarts, 1);
    EXPECT_EQ(path, Out);
    EXPECT_EQ(Current(), before);
}

TEST_F(ShellSettingsArchive, AFailingBackupOrRestoreLosesNothingAndKeepsTheFolder)
{
    ShellDialogs dialogs;
    // An older archive of the chosen name stays when the new one cannot be written (here: a data folder
    // with nothing to back up); the window is enabled again and the folder is not remembered.
    const QString older = Out + QStringLiteral("/older.zip");
    shellWriteFile(older, "an older archive");
    dialogs.SaveAnswer = older;
    QString path = QStringLiteral("/previous");
    DataFolder = test::makeScratchDir(QStringLiteral("shell_empty")) + u'/';
    EXPECT_EQ(BackupSettingsCommand(dialogs.Env(), path, 45000), TShellResult::Failed);
    DataFolder = Data;
    // The first entry is the save dialog itself.
    EXPECT_EQ(dialogs.Seen.mid(1), (QStringList{QStringLiteral("disabled"), QStringLiteral("enabled")}));
    EXPECT_EQ(path, QStringLiteral("/previous"));
    EXPECT_EQ(shellReadFile(older), QByteArray("an older archive"));
    dialogs.Seen.clear();

    // A damaged archive: nothing of the data folder changes, no restart, the folder is kept.
    const auto before = Current();
    const QString damaged = Out + QStringLiteral("/damaged.zip");
    // The file begins like an archive, but its body is not one, so restoring it must fail.
    shellWriteFile(damaged, QByteArray("PK\x03\x04 not really an archive"));
    dialogs.OpenAnswer = damaged;
    EXPECT_EQ(RestoreSettingsCommand(dialogs.Env(), path), TShellResult::Failed);
    EXPECT_EQ(dialogs.Restarts, 0);
    EXPECT_EQ(path, QStringLiteral("/previous"));
    EXPECT_EQ(Current(), before);
    ASSERT_FALSE(FBoxes.Shown.isEmpty());
    EXPECT_TRUE(FBoxes.Shown.last().contains(QStringLiteral("The settings were left as they were."))) << FBoxes.Shown.last().toStdString();
}

// The track database through the library's real module, on an SQLite file or a MariaDB server.
class ShellDatabase : public ::testing::TestWithParam<bool>
{
protected:
    // Each run gets its own scratch folder; with the parameter true it uses a shared MariaDB
    // server and a database name made of the first 12 hex digits of a new UUID, so runs do not
    // share tables.
    void SetUp() override
    {
        Dir = test::makeScratchDir(QStringLiteral("shell_db"));
        TDatabaseParams p;
        p.UsrDir = Dir + u'/';
        if (GetParam()) {
            QString err;
            TMariaDbServer *server = TMariaDbServer::Shared(err);
            ORVANTA_REQUIRE_SERVICE(server, "MariaDB could not start: " + err.toStdString());
            p.Host = server->Host();
            p.User = TMariaDbServer::User();
            p.Pass = TMariaDbServer::Password();
            p.Database = QStringLiteral("orv_shell_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
            InitAdditionalInfoStorage(aiMySQL, p);
        } else {
            p.DBPath = Dir + QStringLiteral("/tracks.db");
            InitAdditionalInfoStorage(aiSQLite, p);
        }
        // InitAdditionalInfoStorage sets the global dmSQLite for either backend; it must answer
        // before the library commands are installed.
        ASSERT_TRUE(dmSQLite && dmSQLite->PingResult()) << GetLastDatabaseError().toStdString();
        orvanta::library::InstallLibraryCommands();
        int id = 0;
        // One library, "Morning", is the known content that restores are compared against.
        ASSERT_TRUE(dmSQLite->LibraryCreate(QStringLiteral("Morning"), id));
    }
    void TearDown() override { SetLibraryCommands(nullptr); }

    // Sorted so comparisons do not depend on the order the database returns.
    static QStringList Libraries()
    {
        QList<TLibraryListItem> list;
        dmSQLite->LibraryGetList(list);
        QStringList names;
        for (const TLibraryListItem &l : list)
            names << l.Name;
        names.sort();
        return names;
    }

    QString Dir;
    ShellRights FRights{true};
    orvanta::test::RecordingBoxes FBoxes{IDYES, QStringLiteral("%1|%3|%2")};
};

// A backup made with only "Morning" is restored at the end; in between, refused restores and a
// refused backup must leave the contents.
TEST_P(ShellDatabase, BackupThenRestoreRoundTripAndFailedRestoresLoseNothing)
{
    ShellDialogs dialogs;
    dialogs.SaveAnswer = Dir + QStringLiteral("/backup.db");
    // A file already at the chosen name shows whether a failing backup leaves it intact.
    shellWriteFile(dialogs.SaveAnswer, "an older backup");
    const TShellResult backup = BackupDatabaseCommand(dialogs.Env());
    // The save dialog gets no start folder or file name.
    EXPECT_EQ(dialogs.Seen, QStringList{QStringLiteral("save Database Files|*.db|db||")});
    if (GetParam()) {
        // A server database has no local file to copy: the Part's failure, and the older file stays.
        EXPECT_EQ(backup, TShellResult::Failed);
        EXPECT_EQ(FBoxes.Shown, QStringList{QStringLiteral("Database backup|10|Unable to create backup.")});
        EXPECT_EQ(shellReadFile(dialogs.SaveAnswer), QByteArray("an older backup"));
        // A restore is refused too and the server's contents stay.
        FBoxes.Shown.clear();
        dialogs.OpenAnswer = dialogs.SaveAnswer;
        EXPECT_EQ(RestoreDatabaseCommand(dialogs.Env()), TShellResult::Failed);
        EXPECT_EQ(FBoxes.Shown.last(), QStringLiteral("Database|10|An error occurred. Backup can not be restored."));
        EXPECT_EQ(Libraries(), QStringList{QStringLiteral("Morning")});
        return;
    }
    ASSERT_EQ(backup, TShellResult::Done);
    EXPECT_EQ(FBoxes.Shown, QStringList{QStringLiteral("Database backup|40|Backup created successfully.")});
    int id = 0;
    ASSERT_TRUE(dmSQLite->LibraryCreate(QStringLiteral("Night"), id));
    ASSERT_EQ(Libraries(), (QStringList{QStringLiteral("Morning"), QStringLiteral("Night")}));

    // No: nothing changes.
    FBoxes.Shown.clear();
    // The queued No answers the confirmation before anything is overwritten.
    FBoxes.Answers = {IDNO};
    dialogs.OpenAnswer = dialogs.SaveAnswer;
    EXPECT_EQ(RestoreDatabaseCommand(dialogs.Env()), TShellResult::Cancelled);
    EXPECT_EQ(FBoxes.Shown, QStringList{QStringLiteral("Database|34|Are you sure you want to load this backup file? This "
                                                       "will overwrite the current database contents.")});
    EXPECT_EQ(Libraries().size(), 2);

    // A damaged file and the open database itself are refused; the contents stay.
    const QString damaged = Dir + QStringLiteral("/damaged.db");
    // The file starts with the 16-byte SQLite header text followed by 4096 'x' bytes, so only its
    // first bytes look like a database.
    shellWriteFile(damaged, QByteArray("SQLite format 3\0", 16) + QByteArray(4096, 'x'));
    // The open database file itself is also refused as a restore source.
    for (const QString &bad : {damaged, Dir + QStringLiteral("/tracks.db")}) {
        FBoxes.Shown.clear();
        dialogs.OpenAnswer = bad;
        EXPECT_EQ(RestoreDatabaseCommand(dialogs.Env()), TShellResult::Failed) << bad.toStdString();
        EXPECT_EQ(FBoxes.Shown.last(), QStringLiteral("Database|10|An error occurred. Backup can not be restored."));
        EXPECT_EQ(Libraries(), (QStringList{QStringLiteral("Morning"), QStringLiteral("Night")}));
    }
    // A backup over the open database file is refused and the database keeps working.
    dialogs.SaveAnswer = Dir + QStringLiteral("/tracks.db");
    EXPECT_EQ(BackupDatabaseCommand(dialogs.Env()), TShellResult::Failed);
    ASSERT_TRUE(dmSQLite->LibraryCreate(QStringLiteral("Evening"), id));
    EXPECT_EQ(Libraries().size(), 3);

    // Yes: the backup's contents come back.
    FBoxes.Shown.clear();
    // The backup holds only "Morning", so "Night" and "Evening" disappear.
    dialogs.OpenAnswer = Dir + QStringLiteral("/backup.db");
    EXPECT_EQ(RestoreDatabaseCommand(dialogs.Env()), TShellResult::Done);
    EXPECT_EQ(FBoxes.Shown.last(), QStringLiteral("Database|40|Database successfull restored."));
    EXPECT_EQ(Libraries(), QStringList{QStringLiteral("Morning")});
}

// A cached length entry stays after a No and is gone after a Yes; without the library commands
// every database command returns Unavailable, the cache command only after its one confirmation.
TEST_P(ShellDatabase, ClearTagCacheAsksAndEmptiesTheCache)
{
    const QString fn = Dir + QStringLiteral("/song.mp3");
    shellWriteFile(fn, "not really audio");
    TPlaylistEntry t;
    t.Duration = 5000;
    // The entry is stored with crLength, and CacheGet reports crLength back for it.
    dmSQLite->CacheSet(fn, -1, t, crLength);
    TPlaylistEntry read;
    ASSERT_EQ(dmSQLite->CacheGet(fn, -1, read), TCacheItem(crLength));

    FBoxes.Answers = {IDNO};
    EXPECT_EQ(ClearTagCacheCommand(), TShellResult::Cancelled);
    EXPECT_EQ(dmSQLite->CacheGet(fn, -1, read), TCacheItem(crLength));
    // The second call's confirmation is accepted, so the cache is emptied and a completion box
    // follows.
    EXPECT_EQ(ClearTagCacheCommand(), TShellResult::Done);
    EXPECT_EQ(FBoxes.Shown, (QStringList{QStringLiteral("Clear cache|34|Are you sure?"),
                                         QStringLiteral("Clear cache|34|Are you sure?"),
                                         QStringLiteral("Clear cache|40|Operation complete.")}));
    EXPECT_EQ(dmSQLite->CacheGet(fn, -1, read), TCacheItem());

    // Without a track database module: asked, nothing more.
    SetLibraryCommands(nullptr);
    FBoxes.Shown.clear();
    EXPECT_EQ(ClearTagCacheCommand(), TShellResult::Unavailable);
    EXPECT_EQ(FBoxes.Shown.size(), 1);
    // Without the module the database commands return Unavailable even with an empty environment.
    EXPECT_EQ(BackupDatabaseCommand(TShellEnv()), TShellResult::Unavailable);
    EXPECT_EQ(RestoreDatabaseCommand(TShellEnv()), TShellResult::Unavailable);
}

// Runs each database test once on SQLite and once on MariaDB, naming the instances after the
// backend.
INSTANTIATE_TEST_SUITE_P(Backends, ShellDatabase, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &AInfo) {
                             return std::string(AInfo.param ? "MariaDB" : "SQLite");
                         });

} // namespace
