// The command language on a ":decode" player: every command with good and bad arguments, its result, its
// error text and its effect, with the neighbouring subsystems as recording stand-ins.

#include "broadcast_services_stub.h"
#include "player_env.h"

#include "audio/engine/audio_engine.h"
#include "audio/engine/audio_streammanager.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "services/broadcast/broadcast_services.h"
#include "services/broadcast/stream_archive.h"
#include "core/items/ov_macros.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "services/library/library_commands.h"
#include "player/commands/command_exec.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/ov_overlay_list.h"
#include "player/overlay/ov_overlay.h"
#include "services/remote/uac.h"
#include "services/scheduler/scheduler_services.h"
#include "wait.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace playertest;

namespace {

// Every stand-in writes what it was asked into one list, in call order.
QStringList gCalls;

// Every recording class funnels through here, so a test can compare the whole sequence of calls as
// one string joined by "|". Tests clear the list before each command, so entries from earlier
// steps never leak into a comparison.
void call(const QString &S)
{
    gCalls << S;
}

// Scheduler services that keep the on state and manual flag in fields and record every request as
// text. The lookups return fixed answers, so each command's effect shows up only as a recorded
// line.
class Scheduler : public ISchedulerServices
{
public:
    TSchedulerOnState SchedulerOn() const override { return On; }
    // Records the state as its integer value. The rows show what each word maps to: "scheduler on"
    // gives "on=1", followed by "manual=0"; "off" gives "on=2".
    void SetSchedulerOn(TSchedulerOnState AState) override
    {
        On = AState;
        call(QStringLiteral("on=%1").arg(int(AState)));
    }
    bool Manual() const override { return FManual; }
    // Records the flag as 0 or 1. The "set manual" and "clr manual" rows reach this method, and
    // "scheduler on" reaches it with false after switching the scheduler on.
    void SetManual(bool AValue) override
    {
        FManual = AValue;
        call(QStringLiteral("manual=%1").arg(int(AValue)));
    }
    int EventCount() const override { return 10; }
    TSchedule *EventAt(int) const override { return nullptr; }
    int InsertEventContent(TSchedule *, const QString &AFileText, int) override
    {
        call(QStringLiteral("insert:") + AFileText);
        return 0;
    }
    // Records the command together with the event index it came with, and answers with one fixed
    // path. The row that passes index 5 therefore expects "#5" in the call and that path as the
    // string result.
    QString GetRandomFileFromFolder(const QString &ACmd, int AIdx) override
    {
        call(QStringLiteral("random:%1#%2").arg(ACmd).arg(AIdx));
        return QStringLiteral("/jingles/j1.wav");
    }
    // Returns an empty name when the command mentions "empty". That is what makes the executor
    // report "getfile failed: Folder is empty"; any other command gets a music path back.
    QString ProcessGetfileCommand(const QString &ACmd) override
    {
        call(QStringLiteral("getfile:") + ACmd);
        return ACmd.contains(QLatin1String("empty")) ? QString() : QStringLiteral("/music/a.mp3");
    }
    void ProcessRunCommand(const QString &ACmd) override { call(QStringLiteral("run:") + ACmd); }
    void ProcessWeatherCommand(const QString &L) override { call(QStringLiteral("weather:") + L); }
    void ProcessSeriesCommand(const QString &C) override { call(QStringLiteral("series:") + C); }
    void ProcessSendCommand(const QString &L) override { call(QStringLiteral("send:") + L); }
    void SetComPortLine(const QString &ALine, bool AOn) override
    {
        call(QStringLiteral("com:%1=%2").arg(ALine).arg(int(AOn)));
    }
    void StopDtmfChecker() override { call(QStringLiteral("dtmf stop")); }
    void UpdateDtmfChecker() override { call(QStringLiteral("dtmf update")); }
    void EnableEventsByGroup(const QString &ANames, bool AEnable) override
    {
        call(QStringLiteral("group:%1=%2").arg(ANames).arg(int(AEnable)));
    }
    void EnableEventsByName(const QString &ANames, bool AEnable) override
    {
        call(QStringLiteral("event:%1=%2").arg(ANames).arg(int(AEnable)));
    }
    // Cuts a trailing "[#...]" colour suffix from the name in place and returns a fixed colour.
    // Nothing is recorded here. Example: "News,Sport[#Red]" becomes "News,Sport", which the
    // executor passes on lower-cased as "group:news,sport=1". A name that does not end in ']' is
    // left whole.
    quint32 ExtractGroupColor(QString &AName) override
    {
        const int at = int(AName.lastIndexOf(QLatin1String("[#")));
        if (at >= 0 && AName.endsWith(u']'))
            AName.truncate(at);
        return 0x1FFFFFFF;
    }
    void ProcessAutoIntroCommand(const QString &L) override { call(QStringLiteral("autointro:") + L); }
    void ProcessEqPresetCommand(const QString &L) override { call(QStringLiteral("eq:") + L); }

    // Starting state for every test: scheduler on and manual mode set. The "scheduler on" row
    // therefore shows the executor clearing manual mode explicitly.
    TSchedulerOnState On = sosOn;
    bool FManual = true;
};

// Encoder control that records starts, stops and feed resets by zero-based output index. The three
// outputs added in SetUp are the ones a source change resets as "feed 0|feed 1|feed 2".
class Broadcast : public BroadcastServicesStub
{
public:
    void StartEncoder(int AOutput) override { call(QStringLiteral("start %1").arg(AOutput)); }
    void StopEncoder(int AOutput) override { call(QStringLiteral("stop %1").arg(AOutput)); }
    void ResetEncoderFeed(int AOutput) override { call(QStringLiteral("feed %1").arg(AOutput)); }
    // Reads the player setting at the moment of the call. The "source 2" entry therefore proves
    // the executor stored the new source before asking for it to be applied.
    void ApplyBroadcastSource() override { call(QStringLiteral("source %1").arg(PlayerIni->BroadcastSource)); }
};

class Archive : public IStreamArchive
{
public:
    // Records the three flags as one digit each, in the order record, reset error count, split.
    // "streamarchive on" yields "archive 110" and "streamarchive OFF" yields "archive 010".
    void SetArchiveMode(bool ARecord, bool AResetErrCnt, bool ASplit) override
    {
        call(QStringLiteral("archive %1%2%3").arg(int(ARecord)).arg(int(AResetErrCnt)).arg(int(ASplit)));
    }
    // The duration arrives in milliseconds. The row "3600" expects 3600000, and a command with no
    // duration passes -1. A path containing spaces still arrives whole.
    void SetStreamArchiveParams(const QString &AFileName, int ADurationMs) override
    {
        call(QStringLiteral("archive file %1 %2").arg(AFileName).arg(ADurationMs));
    }
};

// Library commands that record builds and backups, and parse sources the way the builder does, so
// the executor can check folders before it starts a build.
class Library : public ILibraryCommands
{
public:
    void ProcessMakeLibraryCommand(const QString &AParams) override { call(QStringLiteral("makelibrary:") + AParams); }
    // The builder's reading: an options block, the name, then the sources.
    QStringList MakeLibrarySources(const QString &AParams) override
    {
        QString text = AParams.trimmed();
        if (text.startsWith(u'<') && text.contains(u'>'))
            text = text.mid(text.indexOf(u'>') + 1);
        return text.split(u'|', Qt::SkipEmptyParts).mid(1);
    }
    // Sets the error text even when the backup succeeds and fails only for names containing
    // "full". "createbackup /full/s.zip" thus writes the zip, then fails on "/full/s.db" with
    // "disk full".
    bool DatabaseBackup(const QString &AFileName, QString &AError) override
    {
        call(QStringLiteral("dbbackup:") + AFileName);
        AError = QStringLiteral("disk full");
        return !AFileName.contains(QLatin1String("full"));
    }
};

// The main window: records each call; "profile missing" sets its own error.
class Form : public IPlayerForm
{
public:
    bool GetMicButtonState() override { return false; }
    void SetMicButtonState(bool) override {}
    // Records "kind:text:error" with the error as it stood before this call, so tests compare only
    // the prefix. A "profile" line ending in "missing" then gets its own error, and "setvol" keeps
    // its argument as the gain that is checked once the row loop ends.
    void AfterExecCmd(const TCommandLine &ACmd, QString &AErrMsg) override
    {
        After << QStringLiteral("%1:%2:%3").arg(int(ACmd.Kind)).arg(ACmd.Text, AErrMsg);
        if (ACmd.Kind == ckProfile && ACmd.Text.endsWith(QLatin1String("missing")))
            AErrMsg = QStringLiteral("Profile not found");
        if (ACmd.Kind == ckSetVol)
            Gain = ACmd.Args().toDouble();
    }
    void SchedulerStateChanged() override {}
    void DoSaveProfile(const QString &, TScheduleSaveOptions, bool) override {}
    void UpdateRelayTitle(const QString &) override {}
    double GetGain() override { return Gain; }
    void SetGain(double AValue) override { Gain = AValue; }
    QStringList After;
    double Gain = 0;
};

// Fixture around a decoded player. It registers the recording services, the window and the
// executor hooks, and builds the player data module over a three-track playlist.
class CommandTest : public PlayerFixture
{
protected:
    // The base fixture runs first so the environment exists before the global services and the
    // window are registered. The data module is built only after all of them are in place, and the
    // executor is taken from it last so its hooks can be overridden.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        gCalls.clear();
        // Three broadcast outputs, zero-based 0 to 2. Commands number them from 1, so "connect 1,
        // 3,2" addresses indexes 0, 2 and 1.
        for (int i = 0; i < 3; ++i)
            FEnv.Player->BOutputs->Add();
        orvanta::SetSchedulerServices(&FScheduler);
        orvanta::SetBroadcastServices(&FBroadcast);
        orvanta::SetStreamArchive(&FArchive);
        orvanta::SetLibraryCommands(&FLibrary);
        // The delay arrives in milliseconds: "playrequestedsong 30" gives 30 × 60000 = 1800000,
        // and the command without a number gives 0.
        orvanta::SetRequestedSongSource([](qint64 ADelay) {
            call(QStringLiteral("request %1").arg(ADelay));
            return QStringLiteral("/requests/song.mp3");
        });
        SetPlayerForm(&FForm);
        addTracks(FFrame, {toneFile("a.wav", 440, 4), toneFile("b.wav", 660, 4), toneFile("c.wav", 880, 4)});
        FDm = build(FFrame, FPages);
        FExec = FDm->CommandExecutor();
        // Records which of the two was asked for, then fails with "Access denied". The rows expect
        // "poweroff failed: Access denied" and "reboot failed: Access denied", and the machine
        // keeps running.
        FExec->PowerOff = [](bool AReboot, QString *AError) {
            call(AReboot ? QStringLiteral("reboot") : QStringLiteral("poweroff"));
            *AError = QStringLiteral("Access denied");
            return false;
        };
        // Collects the jobs instead of starting a process, so the generator test can inspect
        // program, arguments and output file.
        FExec->StartPlaylistGenerator = [this](const TPlaylistGeneratorJob &AJob) { FJobs.push_back(AJob); };
        // Records the zip name and reports success. The track database part goes through the
        // library's DatabaseBackup instead.
        FExec->CreateSettingsBackup = [](const QString &AFileName, QString &) {
            call(QStringLiteral("backup:") + AFileName);
            return true;
        };
        FExec->StartDownload = [](const QString &ACmd) { call(QStringLiteral("download:") + ACmd); };
    }
    // The data module is torn down while the services are still registered, and only then are the
    // globals cleared. Clearing them leaves the next test free to register its own.
    void TearDown() override
    {
        teardown(FDm, FFrame);
        SetPlayerForm(nullptr);
        orvanta::SetSchedulerServices(nullptr);
        orvanta::SetBroadcastServices(nullptr);
        orvanta::SetStreamArchive(nullptr);
        orvanta::SetLibraryCommands(nullptr);
        orvanta::SetRequestedSongSource(nullptr);
        PlayerFixture::TearDown();
    }
    // Operator origin is the default, so nothing is refused by origin unless a test passes another
    // origin. Index -1 means the line belongs to no event.
    TScheduleCmdRes exec(const QString &ACmd, int AIdx = -1, TCommandOrigin AOrigin = coOperator)
    {
        return FDm->ExecCmd(ACmd, AIdx, AOrigin);
    }
    // Position of the current track in the frame's playlist, or -1 when nothing is current. The
    // transport tests compare against zero-based positions.
    int current() const
    {
        const TPlaylistItem *cur = FFrame.Playlist()->CurrentTrack();
        return cur ? FFrame.Playlist()->IndexOf(cur) : -1;
    }

    Scheduler FScheduler;
    Broadcast FBroadcast;
    Archive FArchive;
    Library FLibrary;
    Form FForm;
    Frame FFrame;
    Pages FPages;
    std::unique_ptr<TdmPlayer> FDm;
    TCommandExecutor *FExec = nullptr;
    std::vector<TPlaylistGeneratorJob> FJobs;
};

// One command and what should come out of it. Code is the numeric command kind. An Err of "*"
// accepts any refusal that starts with "Command refused: ". Idx and Origin are passed straight to
// exec.
struct Row
{
    const char *Cmd;
    int Code;
    const char *Calls; // the stand-ins' calls, joined by "|"
    const char *Err = "";
    const char *StrRes = "";
    int Idx = -1;
    TCommandOrigin Origin = coOperator;
};

} // namespace

// Commands whose work a neighbouring subsystem does: what reaches it, in which case, and what comes back.
TEST_F(CommandTest, HandsArgumentsToTheSubsystemsThatCarryThemOut)
{
    // The rows fix parsing details. Keywords ignore case and extra spaces, and some commands reach
    // the scheduler lower-cased ("weather DE,Berlin" arrives as "weather de,berlin") while run,
    // series and getfile keep their case. Source numbers outside 0 to 3 or non-numeric are
    // refused. From outside origins, getfile with /delete is refused while /random and weather
    // pass.
    const Row rows[] = {
        {"getrandomplaylist /Jingles", 13, "random:getrandomplaylist /Jingles#5", "", "/jingles/j1.wav", 5},
        {"getfile /Music /newest", 30, "getfile:getfile /Music /newest", "", "/music/a.mp3"},
        {"getfile /empty", 30, "getfile:getfile /empty", "getfile failed: Folder is empty"},
        {"scheduler on", 20, "on=1|manual=0"},
        {"SCHEDULER  off ", 20, "on=2"},
        {"scheduler maybe", 20, "", "scheduler: invalid parameter"},
        {"run /usr/bin/Tool -x", 21, "run:run /usr/bin/Tool -x"},
        {"weather DE,Berlin", 31, "weather:weather de,berlin"},
        {"series advance \"Morning\"", 32, "series:series advance \"Morning\""},
        {"send ttyS0 Hello", 33, "send:send ttys0 hello"},
        {"set com2:dtr", 7, "com:com2:dtr=1"},
        {"set com2:dtr off", 7, "com:com2:dtr=0"},
        {"clr com1:txd on", 7, "com:com1:txd=1"},
        {"set manual on", 7, "manual=1"},
        {"clr manual", 7, "manual=0"},
        {"enablegroup News,Sport[#Red]", 36, "group:news,sport=1"},
        {"disablegroup news", 37, "group:news=0"},
        {"enableevent Top, Hourly", 47, "event:top, hourly=1"},
        {"disableevent x", 48, "event:x=0"},
        {"autointro enable Morning", 40, "autointro:autointro enable morning"},
        {"eqpreset Rock", 43, "eq:eqpreset rock"},
        {"makelibrary /Music -a", 23, "makelibrary:/Music -a"},
        {"playrequestedsong 30", 29, "request 1800000", "", "/requests/song.mp3"},
        {"playrequestedsong", 29, "request 0", "", "/requests/song.mp3"},
        {"setencodersource 2", 27, "source 2|feed 0|feed 1|feed 2"},
        {"setencodersource 4", 27, "", "setencodersource: invalid parameter"},
        {"setencodersource -2", 27, "", "setencodersource: invalid parameter"},
        {"setencodersource x", 27, "", "setencodersource: invalid parameter"},
        {"streamarchive on", 22, "archive 110"},
        {"streamarchive OFF", 22, "archive 010"},
        {"streamarchive ", 22, ""},
        {"streamarchive 3600 /rec/Show.mp3", 22, "archive file /rec/Show.mp3 3600000|archive 110"},
        {"streamarchive /rec/Show.mp3", 22, "archive file /rec/Show.mp3 -1|archive 110"},
        {"streamarchive /rec/My Show.mp3", 22, "archive file /rec/My Show.mp3 -1|archive 110"},
        {"download http://127.0.0.1/a.mp3", 26, "download:download http://127.0.0.1/a.mp3"},
        {"poweroff", 9, "poweroff", "poweroff failed: Access denied"},
        {"reboot", 10, "reboot", "reboot failed: Access denied"},
        // From outside, what starts programs, writes to devices, deletes files or powers off is refused.
        {"poweroff", 9, "", "*", "", -1, coPlaylist},
        {"'run /bin/rm -rf /'", 21, "", "*", "", -1, coRemote},
        // A line of an event the remote interface made: refused here too, whatever the scheduler let through.
        {"poweroff", 9, "", "*", "", 3, coRemote},
        {"send ttyS0 x", 33, "", "*", "", -1, coMessage},
        {"set com1:dtr", 7, "", "*", "", -1, coPlaylist},
        {"getfile /music /delete", 30, "", "*", "", -1, coRemote},
        {"getfile /music /random", 30, "getfile:getfile /music /random", "", "/music/a.mp3", -1, coRemote},
        {"weather de,berlin", 31, "weather:weather de,berlin", "", "", -1, coPlaylist},
        // Lines that are no command, and the main window's own commands, only reach the window.
        {"hello", 0, ""},
        {" stop", 0, ""},
        {"profile missing", 4, "", "Profile not found"},
        {"setvol 80", 5, ""},
        {"playlist News", 44, ""},
        {"set foo", 7, "", "Invalid command syntax."},
    };
    // Each row starts from empty call and window lists, so the join and the single window entry
    // belong to this row alone.
    for (const Row &r : rows) {
        const QString cmd = QString::fromUtf8(r.Cmd);
        SCOPED_TRACE(cmd.toStdString() + " origin " + std::to_string(r.Origin));
        gCalls.clear();
        FForm.After.clear();
        const TScheduleCmdRes res = exec(cmd, r.Idx, r.Origin);
        EXPECT_EQ(res.Code, r.Code);
        EXPECT_EQ(gCalls.join(u'|'), QString::fromUtf8(r.Calls));
        // Refusal texts go on to name the setting that lifts them (checked in the next test), so
        // only their common beginning is compared here.
        if (QLatin1String(r.Err) == QLatin1String("*"))
            EXPECT_TRUE(res.ErrMsg.startsWith(QStringLiteral("Command refused: "))) << res.ErrMsg.toStdString();
        else
            EXPECT_EQ(res.ErrMsg, QString::fromUtf8(r.Err));
        EXPECT_EQ(res.StrRes, QString::fromUtf8(r.StrRes));
        // The window hears of every line, with the quotes removed and the error as it was before its turn.
        ASSERT_EQ(FForm.After.size(), 1);
        // A line wrapped in single quotes is run and reported without them. For example, "'run
        // /bin/rm -rf /'" reaches the window as "run /bin/rm -rf /".
        QString stripped = cmd;
        if (stripped.startsWith(u'\'') && stripped.endsWith(u'\''))
            stripped = stripped.mid(1, stripped.size() - 2);
        EXPECT_TRUE(FForm.After[0].startsWith(QStringLiteral("%1:%2:").arg(r.Code).arg(stripped))) << FForm.After[0].toStdString();
    }
    // Only the "setvol 80" row set the gain, through the window's AfterExecCmd.
    EXPECT_EQ(FForm.Gain, 80.0);
    // Each of the three refused source rows writes one level-3 log line, so the same text appears
    // three times.
    EXPECT_EQ(FEnv.Log.count(QStringLiteral("3:setencodersource: invalid parameter")), 3);
    // The good row stored 2, and the three refused rows after it left it unchanged.
    EXPECT_EQ(FEnv.Player->BroadcastSource, 2) << "a bad source changes nothing";
    EXPECT_TRUE(FEnv.Player->StreamArchiveOn == false);
}

// The refusal names the setting that lifts it; with the setting on the command runs.
TEST_F(CommandTest, SettingsLetOutsideSystemCommandsRun)
{
    // A playlist origin names the playlist setting and a remote origin names the remote one, and
    // neither reaches the scheduler.
    TScheduleCmdRes res = exec(QStringLiteral("run /bin/true"), -1, coPlaylist);
    EXPECT_TRUE(res.ErrMsg.contains(QStringLiteral("AllowPlaylistSystemCommands")));
    res = exec(QStringLiteral("run /bin/true"), -1, coRemote);
    EXPECT_TRUE(res.ErrMsg.contains(QStringLiteral("AllowRemoteSystemCommands")));
    EXPECT_TRUE(gCalls.isEmpty());
    FEnv.Player->AllowPlaylistSystemCommands = true;
    EXPECT_TRUE(exec(QStringLiteral("run /bin/true"), -1, coPlaylist).ErrMsg.isEmpty());
    // Message origin is not covered by the playlist setting; it runs once the remote setting is
    // on. The two recorded runs are the playlist one and the message one.
    EXPECT_FALSE(exec(QStringLiteral("run /bin/true"), -1, coMessage).ErrMsg.isEmpty());
    FEnv.Player->AllowRemoteSystemCommands = true;
    EXPECT_TRUE(exec(QStringLiteral("run /bin/true"), -1, coMessage).ErrMsg.isEmpty());
    EXPECT_EQ(gCalls, QStringList(2, QStringLiteral("run:run /bin/true")));
}

// Without the subsystem that does a command's work, the command says so instead of doing nothing.
TEST_F(CommandTest, MissingSubsystemsGiveAClearError)
{
    // Every service and hook is removed, so each command must report its own "not available"
    // instead of doing nothing.
    orvanta::SetSchedulerServices(nullptr);
    orvanta::SetBroadcastServices(nullptr);
    orvanta::SetStreamArchive(nullptr);
    orvanta::SetLibraryCommands(nullptr);
    FExec->StartPlaylistGenerator = nullptr;
    FExec->CreateSettingsBackup = nullptr;
    FExec->StartDownload = nullptr;
    // Each pair is a command and the exact error it must give. "set manual" fails because the
    // manual flag lives in the scheduler services.
    const char *cases[][2] = {
        {"weather de,berlin", "weather: not available"},   {"scheduler on", "scheduler: not available"},
        {"connect", "connect: not available"},             {"disconnect 1", "disconnect: not available"},
        {"setencodersource 1", "setencodersource: not available"},
        {"streamarchive on", "streamarchive: not available"}, {"makelibrary /m", "makelibrary: not available"},
        {"generate news", "generate: not available"},      {"createbackup /tmp/b.zip", "createbackup: not available"},
        {"download http://x/", "download: not available"}, {"set manual", "set: not available"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(exec(QString::fromUtf8(c[0])).ErrMsg, QString::fromUtf8(c[1]));
    }
    EXPECT_FALSE(FEnv.Player->bEnableBroadcast);
    // The DTMF source is our own setting: it is kept, and the decoder follows once a scheduler runs.
    EXPECT_TRUE(exec(QStringLiteral("setdtmfsource 2")).ErrMsg.isEmpty());
    EXPECT_EQ(FEnv.Player->DTMFSource, 2);
    EXPECT_TRUE(gCalls.isEmpty());
}

TEST_F(CommandTest, ConnectAndDisconnectStartAndStopTheNamedOutputs)
{
    // A non-zero encoder handle marks index 1 as already running, so connect skips it and starts
    // only indexes 0 and 2.
    FEnv.Player->BOutputs->Items(1)->hEncoder = 7; // output 2 runs already
    exec(QStringLiteral("connect"));
    EXPECT_EQ(gCalls, (QStringList{"start 0", "start 2"}));
    EXPECT_TRUE(FEnv.Player->bEnableBroadcast);
    EXPECT_FALSE(FEnv.Player->BOutputs->Items(0)->bEnabled) << "a connect without a list enables nothing";

    gCalls.clear();
    FEnv.Player->bEnableBroadcast = false;
    // The list is one-based and tolerates spaces after commas. The outputs named 1 and 3 (indexes
    // 0 and 2) end up enabled, while index 1 stays disabled as asserted and is not started again.
    exec(QStringLiteral("connect 1, 3,2"));
    EXPECT_EQ(gCalls, (QStringList{"start 0", "start 2"}));
    EXPECT_TRUE(FEnv.Player->BOutputs->Items(0)->bEnabled);
    EXPECT_FALSE(FEnv.Player->BOutputs->Items(1)->bEnabled);
    EXPECT_TRUE(FEnv.Player->BOutputs->Items(2)->bEnabled);
    EXPECT_TRUE(FEnv.Player->bEnableBroadcast);

    gCalls.clear();
    // Cleared first, so the check after a partial disconnect shows that it does not arm a restart.
    StartOnConnectArmed = false;
    // "disconnect 3" stops only index 2 and disables it, and broadcasting as a whole stays on.
    exec(QStringLiteral("disconnect 3"));
    EXPECT_EQ(gCalls, QStringList{"stop 2"});
    EXPECT_FALSE(FEnv.Player->BOutputs->Items(2)->bEnabled);
    EXPECT_TRUE(FEnv.Player->bEnableBroadcast);
    EXPECT_FALSE(StartOnConnectArmed);

    gCalls.clear();
    // Without a list, all three outputs are stopped and broadcasting is turned off and logged.
    // This also arms playback to start on the next connection.
    exec(QStringLiteral("disconnect"));
    EXPECT_EQ(gCalls, (QStringList{"stop 0", "stop 1", "stop 2"}));
    EXPECT_FALSE(FEnv.Player->bEnableBroadcast);
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("1:Broadcasting turned off")));
    EXPECT_TRUE(StartOnConnectArmed) << "the next connection starts playback again";
}

// Settings the commands write, in the station's own objects.
TEST_F(CommandTest, SettingsCommandsStoreTheirValues)
{
    // The value given is not stored as such: "2" stores 2, "1" stores 0, and an address stores 1
    // together with the address. Each of the three calls stops the DTMF checker and updates it
    // once.
    exec(QStringLiteral("setdtmfsource 2"));
    EXPECT_EQ(FEnv.Player->DTMFSource, 2);
    exec(QStringLiteral("setdtmfsource 1"));
    EXPECT_EQ(FEnv.Player->DTMFSource, 0);
    exec(QStringLiteral("setdtmfsource http://127.0.0.1:8000/Live"));
    EXPECT_EQ(FEnv.Player->DTMFSource, 1);
    EXPECT_EQ(FEnv.Player->DTMFUrl, QStringLiteral("http://127.0.0.1:8000/Live"));
    EXPECT_EQ(gCalls.count(QStringLiteral("dtmf stop")), 3);
    EXPECT_EQ(gCalls.count(QStringLiteral("dtmf update")), 3);

    // A timeout that is not a number stores 1.
    exec(QStringLiteral("silencedetector timeout 20"));
    EXPECT_EQ(FEnv.ProfileObj->QInterval, 20);
    exec(QStringLiteral("silencedetector timeout x"));
    EXPECT_EQ(FEnv.ProfileObj->QInterval, 1);
    exec(QStringLiteral("silencedetector playlist /Lists/Backup.m3u"));
    EXPECT_EQ(FEnv.ProfileObj->QList, QStringLiteral("/Lists/Backup.m3u"));
    exec(QStringLiteral("silencedetector on"));
    EXPECT_TRUE(FEnv.ProfileObj->QOn);
    // Switching the detector on creates the global detector at once, and switching it off removes
    // it.
    EXPECT_NE(SilenceDetector, nullptr) << "the detector is created at once";
    exec(QStringLiteral("silencedetector off"));
    EXPECT_FALSE(FEnv.ProfileObj->QOn);
    EXPECT_EQ(SilenceDetector, nullptr);

    // "set" without a word means on. "clr" followed by "on" also sets the flag, so the trailing
    // word decides.
    exec(QStringLiteral("set http_request"));
    EXPECT_TRUE(FEnv.Player->bHTTPOn);
    exec(QStringLiteral("set http_request off"));
    EXPECT_FALSE(FEnv.Player->bHTTPOn);
    exec(QStringLiteral("clr autointro"));
    EXPECT_FALSE(FEnv.ProfileObj->AutoJinglesEnabled);
    exec(QStringLiteral("clr autointro on"));
    EXPECT_TRUE(FEnv.ProfileObj->AutoJinglesEnabled);
    exec(QStringLiteral("set autoamp on"));
    EXPECT_TRUE(AutoAmpParams.AutoAmpOn);
    exec(QStringLiteral("clr autoamp"));
    EXPECT_FALSE(AutoAmpParams.AutoAmpOn);
    // The keyword ignores case, and everything after '=' is the value, including the trailing "
    // on". The show name is cleared afterwards because it is a global.
    exec(QStringLiteral("Set %ShowName=Morning Show on"));
    EXPECT_EQ(GetShowName(), QStringLiteral("Morning Show on"));
    SetShowName(QString());

    exec(QStringLiteral("disablevo"));
    EXPECT_FALSE(VoiceInsertsOn);
    exec(QStringLiteral("enablevo"));
    EXPECT_TRUE(VoiceInsertsOn);
}

// Each case first sets the options through SetOptions(true, false, true, false) and then checks
// all four. Shuffle and repeat list exclude each other: "clr shuffle" turns shuffle off and repeat
// list on. "set break on" clears repeat track. "clr repeat_track" expects shuffle off and repeat
// list on.
TEST_F(CommandTest, PlaybackOptionSwitches)
{
    struct Case
    {
        const char *Cmd;
        bool Shuffle, RepeatList, RepeatTrack, Break;
    };
    // Each starts from every option on but the pair it cannot share.
    const Case cases[] = {
        {"set shuffle on", true, false, true, false},   {"'set shuffle on'", true, false, true, false},
        {"set shuffle", true, false, true, false},      {"clr shuffle", false, true, true, false},
        {"set shuffle off", false, true, true, false},  {"clr shuffle on", true, false, true, false},
        {"set repeat_list", false, true, true, false},  {"set repeat_track on", false, true, true, false},
        {"set break on", false, true, false, true},     {"clr break", false, true, true, false},
        {"clr repeat_track", false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Cmd);
        MainPlayer->Options().SetOptions(true, false, true, false);
        EXPECT_TRUE(exec(QString::fromUtf8(c.Cmd)).ErrMsg.isEmpty());
        EXPECT_EQ(MainPlayer->Options().Shuffle(), c.Shuffle);
        EXPECT_EQ(MainPlayer->Options().RepeatList(), c.RepeatList);
        EXPECT_EQ(MainPlayer->Options().RepeatTrack(), c.RepeatTrack);
        EXPECT_EQ(MainPlayer->Options().Break(), c.Break);
    }
}

// Play, next, prev, pause, fadeout and stop on the main player, rendering through ":decode".
TEST_F(CommandTest, TransportCommandsDriveTheMainPlayer)
{
    // Track numbers are one-based: 0 and 9999 start nothing and log nothing, while "play 2" plays
    // the second track, at position 1.
    exec(QStringLiteral("play 0"));
    exec(QStringLiteral("play 9999"));
    EXPECT_EQ(current(), -1);
    EXPECT_FALSE(FEnv.Log.join(u'\n').contains(QStringLiteral("Play track")));

    exec(QStringLiteral("play 2"));
    spin(400);
    EXPECT_EQ(MainPlayer->PlaybackState(), psPlay);
    EXPECT_EQ(current(), 1);
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("5:Play track #2")));

    exec(QStringLiteral("next 0"));
    spin(400);
    EXPECT_EQ(current(), 2);
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("5:Next track")));
    // A fade that is not a number falls back to the profile's fade.
    exec(QStringLiteral("prev abc"));
    spin(300);
    EXPECT_EQ(current(), 1) << "prev with the profile's fade";
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("5:Prev track")));

    exec(QStringLiteral("pause"));
    EXPECT_EQ(MainPlayer->PlaybackState(), psPause);
    exec(QStringLiteral("pause"));
    EXPECT_EQ(MainPlayer->PlaybackState(), psPlay);
    // A pause with a number is a timed pause item for the playlist, so the executor returns code 0
    // for it.
    EXPECT_EQ(exec(QStringLiteral("pause 10")).Code, 0) << "a timed pause item is no command";

    FFrame.Selected.clear();
    exec(QStringLiteral("fadeout 200"));
    spin(500);
    EXPECT_NE(MainPlayer->PlaybackState(), psPlay);
    EXPECT_TRUE(FFrame.Selected.isEmpty()) << "fadeout leaves the selection";

    // Without a number, play starts the first track.
    exec(QStringLiteral("play"));
    spin(300);
    EXPECT_EQ(current(), 0);
    exec(QStringLiteral("stop"));
    spin(1500);
    EXPECT_NE(MainPlayer->PlaybackState(), psPlay);
    // After stop the selection moves to position 1, past the stopped track at position 0.
    EXPECT_EQ(FFrame.Selected, QVector<int>{1}) << "stop moves the selection past the stopped item";
}

// The number after "next" and "prev" is the fade of the track that is left: 0 cuts it at once, a long fade
// keeps it sounding beside the new one; without a number the profile's fade holds.
TEST_F(CommandTest, NextAndPrevFadeTheLeftTrackByTheirArgument)
{
    // Each case plays a track, switches with the command and counts the engines still playing 400
    // ms later.
    struct Case
    {
        const char *Cmd;
        int Start;   // the track playing before
        int Current; // the track playing after
        size_t Engines;
    };
    const Case cases[] = {
        {"next 0", 0, 1, 1}, {"next 3500", 0, 1, 2}, {"prev 0", 1, 0, 1}, {"prev 3500", 1, 0, 2},
        {"next", 0, 1, 2},   {"prev abc", 1, 0, 2},
    };
    // Engines still sounding: the new track and any left track that fades.
    const auto sounding = [] {
        size_t n = 0;
        for (const auto &e : MainPlayer->StreamManager()->List())
            n += e->PlaybackState() == psPlay;
        return n;
    };
    // With a profile fade of 2000 ms, "next" and "prev abc" still have the left track sounding
    // after 400 ms, giving two engines. "0" cuts it at once, giving one.
    FEnv.ProfileObj->NextTrackFadeOut = 2000;
    for (const Case &c : cases) {
        // "play" is one-based, so position c.Start is played as c.Start + 1. The wait lasts up to
        // 3 s until that track plays.
        exec(QStringLiteral("play %1").arg(c.Start + 1));
        ASSERT_TRUE(orvanta::test::settleUntil([&] { return MainPlayer->PlaybackState() == psPlay && current() == c.Start; }, 3000))
            << c.Cmd;
        spin(300);
        exec(QLatin1String(c.Cmd));
        spin(400);
        EXPECT_EQ(current(), c.Current) << c.Cmd;
        EXPECT_EQ(sounding(), c.Engines) << c.Cmd;
        exec(QStringLiteral("stop"));
        // Each case waits until no engine is playing, so a track still fading from one case is not
        // counted in the next.
        ASSERT_TRUE(orvanta::test::settleUntil([&] { return sounding() == 0; }, 5000)) << c.Cmd;
    }
}

TEST_F(CommandTest, PlaylistCommandsChangeThePlayingPlaylist)
{
    TPlaylist *pl = FFrame.Playlist();
    // Four tracks with the second one current give a fixed middle point for the directional
    // clears.
    auto reset = [&] {
        pl->ClearPlaylist(cfAll);
        addTracks(FFrame, {"/m/1.wav", "/m/2.wav", "/m/3.wav", "/m/4.wav"});
        pl->SetCurrentTrack(pl->GetPlaylistItem(1));
    };
    auto names = [&] {
        QStringList n;
        for (int i = 0; i < pl->Count(); ++i)
            n << QFileInfo(pl->GetPlaylistItem(i)->FN).completeBaseName();
        return n.join(u',');
    };
    reset();
    // "up" removes the tracks before the current one ("1"), leaving 2,3,4; "DOWN" removes those
    // after it, leaving 1,2. Without a direction everything goes.
    exec(QStringLiteral("clearplaylist up"));
    EXPECT_EQ(names(), QStringLiteral("2,3,4"));
    reset();
    exec(QStringLiteral("clearplaylist DOWN"));
    EXPECT_EQ(names(), QStringLiteral("1,2"));
    reset();
    exec(QStringLiteral("clearplaylist"));
    EXPECT_EQ(pl->Count(), 0);

    reset();
    for (int i = 0; i < pl->Count(); ++i)
        pl->GetPlaylistItem(i)->Played = true;
    exec(QStringLiteral("resetplayedstate"));
    for (int i = 0; i < pl->Count(); ++i)
        EXPECT_FALSE(pl->GetPlaylistItem(i)->Played);

    // The frame's load result and loaded item are set here to give a successful load, and later
    // set to -1 to make one fail.
    FFrame.LoadCount = 2;
    FFrame.LoadItem = QStringLiteral("/m/x.wav");
    exec(QStringLiteral("load News.M3U8"));
    exec(QStringLiteral("load /lists/show.m3u"));
    exec(QStringLiteral("load C:/x.txt"));
    // A bare name is looked up under the data folder's Playlist folder, and an absolute path is
    // kept as given. "C:/x.txt" never reaches the frame.
    EXPECT_EQ(FFrame.Loaded, (QStringList{DataFolder + QStringLiteral("Playlist/News.M3U8"), QStringLiteral("/lists/show.m3u")}));
    FFrame.LoadCount = -1;
    // A failed load is the command's error: whoever asked for it is told, never answered as done.
    EXPECT_EQ(exec(QStringLiteral("load gone.m3u")).ErrMsg,
              QStringLiteral("Unable to load playlist ") + DataFolder + QStringLiteral("Playlist/gone.m3u"));
}

TEST_F(CommandTest, GenerateHandsTheGeneratorOneArgumentPerValue)
{
    FExec->MainWindowHandle = QStringLiteral("orvanta-test");
    // "[PRO]" selects the professional generator program. Shell characters stay inside one
    // argument, so nothing is split apart, and the event index 3 travels with the job.
    exec(QStringLiteral("generate [PRO] Morning \"Show\"; rm -rf / "), 3);
    exec(QStringLiteral("generate Evening"));
    ASSERT_EQ(FJobs.size(), 2u);
    const TPlaylistGeneratorJob &j = FJobs[0];
    EXPECT_EQ(j.Program, ProgramFolder + QStringLiteral("ListWeaverPro"));
    // The preset argument is trimmed while the job's Preset keeps the trailing space.
    EXPECT_EQ(j.Args, (QStringList{QStringLiteral("-preset=Morning \"Show\"; rm -rf /"), QStringLiteral("-out=") + j.OutFile,
                                   QStringLiteral("-player=orvanta-test")}));
    EXPECT_EQ(j.Preset, QStringLiteral("Morning \"Show\"; rm -rf / "));
    EXPECT_EQ(j.EventIdx, 3);
    EXPECT_EQ(j.OutFile, GetGeneratorPlaylistFileName(j.Number));
    EXPECT_TRUE(IsGeneratorPlaylistFile(j.OutFile));
    EXPECT_NE(FJobs[1].OutFile, j.OutFile) << "each run writes its own file";
    EXPECT_EQ(FJobs[1].EventIdx, -1);
}

TEST_F(CommandTest, BackupWritesAZipAndTheTrackDatabaseBesideIt)
{
    // With SQLite storage a database copy is written beside the zip: ".bak" becomes ".zip" for the
    // settings and ".db" for the database.
    FEnv.System->AdditionalInfoStorage = aiSQLite;
    EXPECT_TRUE(exec(QStringLiteral("createbackup /b/settings.bak")).ErrMsg.isEmpty());
    EXPECT_EQ(gCalls, (QStringList{"backup:/b/settings.zip", "dbbackup:/b/settings.db"}));
    gCalls.clear();
    // "?yyyy" is replaced by the current year.
    exec(QStringLiteral("createbackup /b/settings_?yyyy"));
    EXPECT_EQ(gCalls.value(0), QStringLiteral("backup:/b/settings_%1.zip").arg(QDate::currentDate().year()));
    gCalls.clear();
    EXPECT_EQ(exec(QStringLiteral("createbackup /full/s.zip")).ErrMsg, QStringLiteral("createbackup failed: disk full"));
    gCalls.clear();
    // With MySQL only the zip is written, and a name that already ends in ".ZIP" in any case keeps
    // its own spelling.
    FEnv.System->AdditionalInfoStorage = aiMySQL;
    exec(QStringLiteral("createbackup /b/s.ZIP"));
    EXPECT_EQ(gCalls, QStringList{"backup:/b/s.ZIP"});

    // A name from outside the operator's hands stays in the backup folder.
    gCalls.clear();
    const QString folder = DataFolder + QStringLiteral("Backup");
    // From any origin other than the operator, an absolute path outside the backup folder and a
    // "../" name are both refused before any backup starts. A plain name like "weekly" is placed
    // in that folder as "weekly.zip".
    for (const TCommandOrigin origin : {coPlaylist, coRemote, coMessage}) {
        EXPECT_TRUE(exec(QStringLiteral("createbackup /b/settings.zip"), -1, origin)
                        .ErrMsg.startsWith(QStringLiteral("createbackup: refused, \"/b/settings.zip\" lies outside "
                                                          "the backup folder ")));
        EXPECT_FALSE(exec(QStringLiteral("createbackup ../settings"), -1, origin).ErrMsg.isEmpty());
    }
    EXPECT_TRUE(gCalls.isEmpty()) << gCalls.join(u'|').toStdString();
    EXPECT_TRUE(exec(QStringLiteral("createbackup weekly"), -1, coRemote).ErrMsg.isEmpty());
    EXPECT_EQ(gCalls, QStringList{QStringLiteral("backup:") + folder + QStringLiteral("/weekly.zip")});
}

// From outside the operator's hands a library reads only under the allowed folders, as "load" does.
TEST_F(CommandTest, MakeLibraryFromOutsideReadsOnlyTheAllowedFolders)
{
    // The folder is created under the data folder's Playlist folder so that it exists for the
    // allowed rows.
    const QString allowed = DataFolder + QStringLiteral("Playlist/Lib");
    ASSERT_TRUE(QDir().mkpath(allowed));
    // A build runs only when every source is an absolute path inside the allowed folder, or when
    // the operator asks. A "../" escape, a relative path or another folder is refused for remote,
    // playlist and message origins alike. The code stays 23 either way.
    const struct
    {
        const char *Sources;
        TCommandOrigin Origin;
        bool Runs;
    } rows[] = {
        {"%A", coRemote, true},
        {"%A|%A/../../../system.ini", coRemote, false},
        {"/etc", coRemote, false},
        {"%A|/etc", coPlaylist, false},
        {"/etc", coMessage, false},
        {"relative/folder", coRemote, false},
        {"/etc", coOperator, true},
    };
    for (const auto &r : rows) {
        const QString text = QStringLiteral("makelibrary <bpm>|Lib|") + QString::fromUtf8(r.Sources).replace(QLatin1String("%A"), allowed);
        SCOPED_TRACE(text.toStdString() + " origin " + std::to_string(r.Origin));
        gCalls.clear();
        const TScheduleCmdRes res = exec(text, -1, r.Origin);
        EXPECT_EQ(res.Code, 23);
        EXPECT_EQ(gCalls.size(), r.Runs ? 1 : 0) << gCalls.join(u'|').toStdString();
        if (r.Runs)
            EXPECT_EQ(res.ErrMsg, QString());
        else
            EXPECT_TRUE(res.ErrMsg.startsWith(QStringLiteral("makelibrary: refused, \""))) << res.ErrMsg.toStdString();
    }
}

// The advertisement tool starts from the program folder with an argument list; a missing one is an error.
TEST_F(CommandTest, AdvertisementToolStartsWithItsArguments)
{
    // The program folder is a global, so it is pointed at the scratch folder here and put back at
    // the end.
    const QString saved = ProgramFolder;
    ProgramFolder = FEnv.Dir;
    const QString out = FEnv.Dir + QStringLiteral("args.txt");
    const QString tool = FEnv.Dir + QStringLiteral("SpotPlanner");
    EXPECT_TRUE(exec(QStringLiteral("adsupdate")).ErrMsg.startsWith(QStringLiteral("Cannot start ") + tool));
    {
        QFile f(tool);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A shell script that appends its arguments as one line to a file, so each start of the
        // tool leaves one line to check.
        f.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(out).toUtf8());
    }
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(exec(QStringLiteral("adsupdate")).ErrMsg.isEmpty());
    EXPECT_TRUE(exec(QStringLiteral("adsremote")).ErrMsg.isEmpty());
    // "adsupdate" with an argument gives code 0, so it starts nothing and only two lines are
    // expected.
    EXPECT_EQ(exec(QStringLiteral("adsupdate now")).Code, 0);
    QString text;
    // The processes run on their own, so the file is polled every 10 ms, up to 200 times, until it
    // holds two lines.
    for (int i = 0; i < 200 && text.count(u'\n') < 2; ++i) {
        spin(10);
        QFile f(out);
        if (f.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(f.readAll());
    }
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    // The two processes can finish in either order, so the lines are sorted before comparing.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"-player=0 -hidden", "-player=0 -hidden -remote"}));
    ProgramFolder = saved;
}

// A relay from a line input that the station does not have is an error, not a stream address.
TEST_F(CommandTest, RelayFromAMissingLineInputIsAnError)
{
    // The station has no line input 3, so "relaystart 3" is an error rather than being treated as
    // a stream address. "relaystop" has nothing to refuse.
    EXPECT_EQ(exec(QStringLiteral("relaystart 3")).ErrMsg, QStringLiteral("relaystart: line input 3 is not available"));
    EXPECT_TRUE(exec(QStringLiteral("relaystop")).ErrMsg.isEmpty());
}

// A command item in the playlist runs as a playlist command: one that powers off is refused and logged.
TEST_F(CommandTest, PlaylistCommandItemsAreOutsideCommands)
{
    TPlaylist *pl = FFrame.Playlist();
    pl->ClearPlaylist(cfAll);
    // A ".command" item is run as a command from the playlist origin when playback reaches it.
    addTracks(FFrame, {QStringLiteral("poweroff.command"), toneFile("d.wav", 440, 3)});
    PlaybackControl->DoStartPlayback(0, 0);
    spin(300);
    EXPECT_FALSE(gCalls.contains(QStringLiteral("poweroff")));
    EXPECT_TRUE(FEnv.Log.join(u'\n').contains(QStringLiteral("Command refused: \"poweroff\"")))
        << FEnv.Log.join(u'\n').toStdString();

    // Playback is stopped and then started again from the first item once the setting allows the
    // command, so the same item runs a second time.
    PlaybackControl->DoStop(msNone, 0);
    spin(100);
    FEnv.Player->AllowPlaylistSystemCommands = true;
    PlaybackControl->DoStartPlayback(0, 0);
    spin(300);
    EXPECT_TRUE(gCalls.contains(QStringLiteral("poweroff")));
}

// A command item in a playlist that an overlay player plays follows the same rule: one that powers off is
// refused and logged unless the playlist setting allows it.
TEST_F(CommandTest, OverlayCommandItemsFollowThePlaylistRule)
{
    const QString list = FEnv.Dir + QStringLiteral("overlay.m3u8");
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The playlist holds the command item first and a tone after it, one per CRLF-terminated
        // line.
        f.write("poweroff.command\r\n" + toneFile("o.wav", 550, 1).toUtf8() + "\r\n");
    }
    TOverlayManager overlays;
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "allowed" : "refused");
        gCalls.clear();
        FEnv.Log.clear();
        FEnv.Player->AllowPlaylistSystemCommands = allowed;
        ASSERT_NE(overlays.NewPlaybackWnd(list, QStringLiteral("Overlay"), 100, 0, stJingle, -1), nullptr);
        // A case is done once either the power-off call is recorded or a refusal is logged. The
        // wait lasts up to 100 × 20 ms.
        const auto settled = [&] {
            return !gCalls.isEmpty() || !FEnv.Log.filter(QStringLiteral("Command refused")).isEmpty();
        };
        for (int i = 0; i < 100 && !settled(); ++i)
            spin(20);
        EXPECT_EQ(gCalls.contains(QStringLiteral("poweroff")), allowed);
        EXPECT_EQ(FEnv.Log.join(u'\n').contains(QStringLiteral("Command refused: \"poweroff\"")), !allowed)
            << FEnv.Log.join(u'\n').toStdString();
        // The overlays are closed and given time to finish before the next pass, so its calls and
        // log start from empty.
        overlays.CloseAll();
        spin(100);
    }
}
