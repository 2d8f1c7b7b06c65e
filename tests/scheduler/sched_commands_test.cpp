// The scheduler's commands through the real command executor: each with good and bad arguments, its
// result and its effect on files, events, devices, programs and settings.

#include "player_env.h"

#include "audio/playback/audio_playback.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "core/util/mz_files.h"
#include "core/settings/com_dspitems.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_profileitems.h"
#include "player/commands/command_exec.h"
#include "player/core/player_globals.h"
#include "services/remote/uac.h"
#include "scheduler/commands/sched_commands.h"
#include "scheduler/engine/scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace orvanta::scheduler;

namespace {

// A pseudo-terminal pair in raw mode; the slave's path is the device a command names.
struct PtyPair
{
    PtyPair()
    {
        // The termios block made by cfmakeraw is handed to openpty, so the slave has no echo and
        // no output translation, and bytes written to the device reach the master exactly as sent,
        // for example the "\r\n" ending a send line.
        termios raw{};
        cfmakeraw(&raw);
        EXPECT_EQ(openpty(&Master, &Slave, nullptr, &raw, nullptr), 0);
        // ttyname gives the slave's device path; the tests put this path in the SendDevices or
        // SerialPorts setting, as in "LPT1=<path>".
        Path = QString::fromLocal8Bit(ttyname(Slave));
        // Without O_NONBLOCK, read() below would block once the master has no more bytes, and
        // every check of an empty device would hang the test.
        fcntl(Master, F_SETFL, O_NONBLOCK);
    }
    ~PtyPair()
    {
        close(Master);
        close(Slave);
    }
    // Drains every byte the slave side has written so far, and returns an empty array when nothing
    // was sent. The loop stops when ::read returns 0 or -1, which on this non-blocking master
    // means no more data is pending. Reading also clears the data, so each check sees only output
    // written since the previous read.
    QByteArray read() const
    {
        QByteArray out;
        char buf[256];
        for (ssize_t n; (n = ::read(Master, buf, sizeof buf)) > 0;)
            out.append(buf, n);
        return out;
    }
    // Both descriptors stay -1 until openpty fills them in the constructor.
    int Master = -1, Slave = -1;
    QString Path;
};

// Records the line functions of each port it opened.
class RecordingPort : public ISerialPort
{
public:
    // Several ports can share one log, so the log records the order of calls across ports; the log
    // must outlive every port that writes to it.
    explicit RecordingPort(QStringList &ALog, QString APath) : FLog(ALog), FPath(std::move(APath)) {}
    // Logs "<path> dtr|break on|off". Dtr is written as "dtr" and every other line as "break". The
    // call always reports success and leaves the error argument untouched, so no port error can
    // arise through this class.
    bool SetLine(TPortLine ALine, bool AOn, int &) override
    {
        FLog << QStringLiteral("%1 %2 %3").arg(FPath, ALine == TPortLine::Dtr ? QStringLiteral("dtr") : QStringLiteral("break"),
                                              AOn ? QStringLiteral("on") : QStringLiteral("off"));
        return true;
    }

private:
    QStringList &FLog;
    QString FPath;
};

// A started program runs on its own: its file appears when it has run (up to 5 s).
bool appears(const QString &AFile)
{
    // Polls up to 250 times with 20 ms sleeps, which gives the 5 s limit, and returns as soon as
    // the file exists.
    for (int i = 0; i < 250 && !QFileInfo::exists(AFile); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return QFileInfo::exists(AFile);
}

void touch(const QString &AFile)
{
    QFile f(AFile);
    // An ASSERT inside a helper that returns void only leaves touch, not the calling test, so a
    // later check fails instead.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte is enough to create the file and set its modification time; QFile closes it when f
    // goes out of scope.
    f.write("x");
}

class SchedCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The commands object works on FSched. Its Report and AdvanceSeries hooks record into
        // FReports and FSeries, so the tests can compare error texts and series names directly.
        FCmds = std::make_unique<TSchedulerCommands>(FSched);
        FCmds->Report = [this](const QString &AText) { FReports << AText; };
        FCmds->AdvanceSeries = [this](const QString &AName) { FSeries << AName; };
        // The environment's folder is used as a prefix with file names appended directly, as in
        // FDir + "outside.wav".
        FDir = FEnv.Dir;
    }
    void TearDown() override
    {
        // The permission hook is process-wide, so each test resets it and a test's own check
        // cannot leak into the next one.
        orvanta::SetPermissionCheck(nullptr);
        // The commands object is destroyed here, while the scheduler, the executor and the
        // environment are all still alive.
        FCmds.reset();
    }
    TScheduleCmdRes exec(const QString &ACmd, TCommandOrigin AOrigin = coOperator, int AIdx = -1)
    {
        // AIdx is the index of the event the command belongs to, and -1 means none. The origin
        // decides which permission rules apply to the command.
        const TScheduleCmdRes r = FExec.ExecCmd(ACmd, AIdx, AOrigin);
        // Waiting for the workers and spinning the event loop lets any background work and queued
        // effects settle before the caller checks files, reports or logs.
        FCmds->WaitWorkers();
        playertest::spin(30);
        return r;
    }
    TSchedule &addEvent(const QString &ATask, const QString &AGroup)
    {
        // Events take indexes in the order they are added: the first addEvent is At(0), and so on.
        // The returned reference lets a test change the event in place.
        TSchedule &e = FSched.Events().Add(std::make_unique<TSchedule>());
        e.TaskName = ATask;
        e.GroupName = AGroup;
        // New events start disabled, so the enable tests see the change and the scheduler starts
        // nothing by itself.
        e.EnabledEvent = false;
        return e;
    }
    // The match is on the whole log line, so the expected text must include its prefix, as in
    // "3:Cannot open port ...".
    bool logged(const QString &ALine) const { return FEnv.Log.contains(ALine); }

    playertest::Env FEnv{QStringLiteral("schedcmds")};
    TScheduler FSched;
    std::unique_ptr<TSchedulerCommands> FCmds;
    TCommandExecutor FExec;
    QStringList FReports, FSeries;
    QString FDir;
};

TEST_F(SchedCommands, EachCommandWithGoodAndBadArguments)
{
    // A folder with blanks holding three fillers made one after the other, a text file, a sub-folder named
    // like a file, and a link to a file outside that is older than all of them.
    const QString outside = FDir + QStringLiteral("outside.wav");
    // The outside file is made first, so it is older than everything in the folder. The link
    // escape.wav points to it, so a getfile that followed the link would answer /oldest with it.
    touch(outside);
    const QString promos = FDir + QStringLiteral("My Promos/");
    // mkpath makes a directory named dir.wav, which has an audio-like name but must never be
    // offered as a file.
    QDir().mkpath(promos + QStringLiteral("dir.wav"));
    // The 20 ms gaps give each file a distinct modification time: p1 is the oldest filler and p3
    // the newest.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const char *n : {"p1.wav", "p2.mp3", "p3.wav"}) {
        touch(promos + QLatin1String(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // readme.txt is the newest file of all, but /newest still has to return p3.wav, so the text
    // file is no candidate.
    touch(promos + QStringLiteral("readme.txt"));
    ASSERT_TRUE(QFile::link(outside, promos + QStringLiteral("escape.wav")));
    QDir().mkpath(FDir + QStringLiteral("Empty"));

    // These events get indexes 0, 1 and 2. The group "Music[#Red]" is matched later by
    // "music[#Blue]" in the enablegroup case.
    addEvent(QStringLiteral("Morning"), QStringLiteral("news"));
    addEvent(QStringLiteral("Drive"), QStringLiteral("Music[#Red]"));
    addEvent(QStringLiteral("Match"), QStringLiteral("sport"));
    for (const char *name : {"intro1", "intro2", "intro3"}) {
        // Three enabled auto-intro rules at indexes 0 to 2. The autointro case disables the first
        // two by name with different case and leaves the third enabled.
        TAutoJingle *rule = FEnv.ProfileObj->AutoJingles->Add();
        rule->Name = QLatin1String(name);
        rule->Enabled = true;
    }
    FEnv.Player->DSPList->AddIntegratedItems();
    PtyPair device;
    // The setting maps the name LPT1 to the pseudo-terminal, so a send command's output can be
    // read back from device.
    FEnv.Player->SendDevices = {QStringLiteral("LPT1=") + device.Path};
    const QString made = FDir + QStringLiteral("made by run");

    const struct
    {
        const char *What;
        QString Cmd;
        TCommandOrigin Origin;
        QString StrRes;
        QString ErrMsg;
        std::function<void()> Check;
    } cases[] = {
        {"getfile newest, folder in quotes", QStringLiteral("getfile \"%1\" /newest").arg(promos.chopped(1)), coOperator,
         promos + QStringLiteral("p3.wav"), {}, {}},
        {"getfile oldest: the link out of the folder is no candidate",
         QStringLiteral("getfile \"%1\" /OLDEST").arg(promos), coOperator, promos + QStringLiteral("p1.wav"), {}, {}},
        {"getfile random", QStringLiteral("getfile \"%1\" /random").arg(promos), coOperator, QStringLiteral("*"), {}, {}},
        {"getfile without a switch", QStringLiteral("getfile \"%1\"").arg(promos), coOperator, {},
         QStringLiteral("getfile failed: Folder is empty"), {}},
        {"getfile of an empty folder", QStringLiteral("getfile \"%1Empty\" /random").arg(FDir), coOperator, {},
         QStringLiteral("getfile failed: Folder is empty"), {}},
        {"enablegroup", QStringLiteral("enablegroup News, music[#Blue]"), coOperator, {}, {},
         [this] {
             // enablegroup matched "News" to group news and "music[#Blue]" to "Music[#Red]". Match
             // (sport) was not named, so it stays off.
             EXPECT_TRUE(FSched.Events().At(0).EnabledEvent);
             EXPECT_TRUE(FSched.Events().At(1).EnabledEvent);
             EXPECT_FALSE(FSched.Events().At(2).EnabledEvent);
         }},
        {"disablegroup of no such group", QStringLiteral("disablegroup jazz"), coOperator, {}, {},
         [this] { EXPECT_TRUE(FSched.Events().At(0).EnabledEvent); }},
        {"disableevent", QStringLiteral("disableevent morning , nothing"), coOperator, {}, {},
         [this] {
             // The case runs after enablegroup, so cases depend on their order. "morning" disables
             // event 0, the unknown name "nothing" is ignored without a report, and event 1 stays
             // enabled.
             EXPECT_FALSE(FSched.Events().At(0).EnabledEvent);
             EXPECT_TRUE(FSched.Events().At(1).EnabledEvent);
         }},
        {"send to a listed device", QStringLiteral("send lpt1 Hello There"), coOperator, {}, {},
         [&device, this] {
             // The text arrives lowercased and ends in CRLF: "Hello There" is read as "hello
             // there\r\n".
             EXPECT_EQ(device.read(), QByteArray("hello there\r\n"));
             EXPECT_TRUE(FReports.isEmpty()) << FReports.join(u'|').toStdString();
         }},
        {"send to a device not listed", QStringLiteral("send tty0 x"), coOperator, {}, {},
         [this] {
             // tty0 is not a name in SendDevices, so the command is reported and nothing is
             // written.
             EXPECT_EQ(FReports, QStringList{QStringLiteral(
                                     "send command error: the device \"tty0\" is not listed in the setting SendDevices")});
         }},
        {"send without text", QStringLiteral("send lpt1"), coOperator, {}, {},
         [this] { EXPECT_EQ(FReports, QStringList{QStringLiteral("send: Invalid command syntax")}); }},
        {"run starts the program with its arguments, no shell",
         QStringLiteral("run touch \"%1\" %2$(x);y").arg(made, FDir), coOperator, {}, {},
         [&made, this] {
             // The second argument is FDir + "$(x);y". touch must create a file with exactly that
             // name, which only happens when the arguments reach the program without a shell
             // expanding "$(x)" or splitting at ";".
             EXPECT_TRUE(appears(made));
             EXPECT_TRUE(appears(FDir + QStringLiteral("$(x);y")));
             EXPECT_TRUE(FReports.isEmpty()) << FReports.join(u'|').toStdString();
         }},
        {"run of a missing program", QStringLiteral("run no-such-program-here --x"), coOperator, {}, {},
         [this] {
             // A program that cannot start gives exactly one report, ending in the command line in
             // parentheses.
             ASSERT_EQ(FReports.size(), 1);
             EXPECT_TRUE(FReports.first().startsWith(QStringLiteral("run command error: ")));
             EXPECT_TRUE(FReports.first().endsWith(QStringLiteral(" (no-such-program-here --x)")));
         }},
        {"series advance, quoted", QStringLiteral("series advance 'It''s Morning'"), coOperator, {}, {},
         [this] { EXPECT_EQ(FSeries, QStringList{QStringLiteral("It's Morning")}); }},
        {"series with another word", QStringLiteral("series rewind 'x'"), coOperator, {}, {},
         [this] { EXPECT_TRUE(FSeries.isEmpty()); }},
        {"autointro disable", QStringLiteral("autointro disable Intro1, intro2"), coOperator, {}, {},
         [this] {
             // The rule names are matched without regard to case: "Intro1" turns off the rule
             // named intro1.
             EXPECT_FALSE(FEnv.ProfileObj->AutoJingles->Items(0)->Enabled);
             EXPECT_FALSE(FEnv.ProfileObj->AutoJingles->Items(1)->Enabled);
             EXPECT_TRUE(FEnv.ProfileObj->AutoJingles->Items(2)->Enabled);
         }},
        {"autointro without a verb", QStringLiteral("autointro off"), coOperator, {}, {},
         [this] { EXPECT_EQ(FReports, QStringList{QStringLiteral("autintro: invalid command cyntax")}); }},
        {"eqpreset of no such preset", QStringLiteral("eqpreset Nowhere"), coOperator, {}, {},
         [this] { EXPECT_EQ(FReports, QStringList{QStringLiteral("Equalizer preset \"nowhere\" not found.")}); }},
    };
    // Reports, series and the log are cleared for each case, but events, rules and files keep the
    // state left by earlier cases.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        FReports.clear();
        FSeries.clear();
        FEnv.Log.clear();
        const TScheduleCmdRes r = exec(c.Cmd, c.Origin);
        // "*" marks the random case, where any of the three fillers is right but nothing else in
        // the folder is.
        if (c.StrRes == QLatin1String("*"))
            EXPECT_TRUE(QSet<QString>({promos + QStringLiteral("p1.wav"), promos + QStringLiteral("p2.mp3"),
                                       promos + QStringLiteral("p3.wav")})
                            .contains(r.StrRes))
                << r.StrRes.toStdString();
        else
            EXPECT_EQ(r.StrRes, c.StrRes);
        // ErrMsg is checked for every case and must be empty where the table gives none.
        EXPECT_EQ(r.ErrMsg, c.ErrMsg);
        if (c.Check)
            c.Check();
    }
}

TEST_F(SchedCommands, RunFromOutsideNeedsTheSettingAndAnAdministrator)
{
    const QString made = FDir + QStringLiteral("remote-made");
    const QString cmd = QStringLiteral("run touch %1").arg(made);
    // Refused by the setting first.
    EXPECT_FALSE(exec(cmd, coRemote).ErrMsg.isEmpty());
    FEnv.Player->AllowRemoteSystemCommands = true;
    // The hook grants every capability except ucAdmin, so only the administrator check can refuse
    // from here on.
    orvanta::SetPermissionCheck([](TUserCap ACap, bool) { return ACap != ucAdmin; });
    for (const TCommandOrigin o : {coRemote, coMessage, coPlaylist}) {
        // Setting the playlist option lets coPlaylist pass its setting check, so all three origins
        // reach the administrator check and get the same message.
        FEnv.Player->AllowPlaylistSystemCommands = true;
        const TScheduleCmdRes r = exec(cmd, o);
        EXPECT_EQ(r.ErrMsg, QStringLiteral("run: refused, starting a program from outside needs the administrator right"));
    }
    EXPECT_FALSE(QFileInfo::exists(made));
    // The operator's own command and an administrator's remote one run.
    EXPECT_TRUE(exec(cmd, coOperator).ErrMsg.isEmpty());
    EXPECT_TRUE(appears(made));
    // Removing the file lets the next appears() prove that the remote run made it.
    QFile::remove(made);
    orvanta::SetPermissionCheck([](TUserCap, bool) { return true; });
    EXPECT_TRUE(exec(cmd, coRemote).ErrMsg.isEmpty());
    EXPECT_TRUE(appears(made));
}

TEST_F(SchedCommands, GetfileDeletesOnlyUsedFilesInsideAllowedFolders)
{
    const QString allowed = FDir + QStringLiteral("news/");
    const QString other = FDir + QStringLiteral("other/");
    QDir().mkpath(allowed);
    QDir().mkpath(other);
    touch(allowed + QStringLiteral("n1.wav"));
    touch(other + QStringLiteral("o1.wav"));
    // Only files under news/ may be deleted. With the recycle bin off, a deletion removes the file
    // outright, so QFileInfo::exists can check it.
    FEnv.Player->GetfileDeleteFolders = {allowed};
    FEnv.Player->GetFileDeleteToRecycleBin = false;

    const QString n1 = allowed + QStringLiteral("n1.wav");
    // With /delete, the returned file is booked for deletion and stays on disk.
    EXPECT_EQ(exec(QStringLiteral("getfile %1 /random /delete").arg(allowed)).StrRes, n1);
    // Waiting, not used yet: offered again and kept.
    EXPECT_EQ(exec(QStringLiteral("getfile %1 /random /delete").arg(allowed)).StrRes, n1);
    ASSERT_EQ(FCmds->GetfileDeleteList().size(), 1u);
    FCmds->MarkGetfilePlayed(n1);
    // Used: the next getfile, whatever its folder, deletes it; no other candidate remains.
    EXPECT_EQ(exec(QStringLiteral("getfile %1 /newest /delete").arg(allowed)).ErrMsg,
              QStringLiteral("getfile failed: Folder is empty"));
    EXPECT_FALSE(QFileInfo::exists(n1));
    EXPECT_TRUE(FCmds->GetfileDeleteList().empty());

    // A folder outside the setting: the file is played but never deleted.
    const QString o1 = other + QStringLiteral("o1.wav");
    // o1 is returned, but other/ is outside GetfileDeleteFolders, so exactly one log line says it
    // will not be deleted.
    EXPECT_EQ(exec(QStringLiteral("getfile %1 /random /delete").arg(other)).StrRes, o1);
    EXPECT_TRUE(FEnv.Log.filter(QStringLiteral("will not be deleted")).size() == 1);
    FCmds->MarkGetfilePlayed(o1);
    // This getfile, in an empty folder, only makes the commands process the played entries; o1
    // must survive that.
    exec(QStringLiteral("getfile %1 /random").arg(allowed));
    EXPECT_TRUE(QFileInfo::exists(o1));

    // A used file whose deletion is refused at the time (the setting changed) stays, and the entry goes.
    touch(allowed + QStringLiteral("n2.wav"));
    const QString n2 = allowed + QStringLiteral("n2.wav");
    EXPECT_EQ(exec(QStringLiteral("getfile %1 /oldest /delete").arg(allowed)).StrRes, n2);
    FCmds->MarkGetfilePlayed(n2);
    // The setting now leaves news/ out. The test expects the folder to be checked again at
    // deletion time, so n2 is kept and its entry is dropped anyway.
    FEnv.Player->GetfileDeleteFolders = {other};
    exec(QStringLiteral("getfile %1 /random").arg(other));
    EXPECT_TRUE(QFileInfo::exists(n2));
    EXPECT_TRUE(FCmds->GetfileDeleteList().empty());
}

TEST_F(SchedCommands, RandomPlaylistsCycleWithoutRepeats)
{
    const QString folder = FDir + QStringLiteral("lists/");
    QDir().mkpath(folder);
    // The extension check ignores case, so C.M3U counts and D.wav does not: three playlists take
    // part in a cycle.
    for (const char *n : {"A.m3u", "B.m3u8", "C.M3U", "D.wav"})
        touch(folder + QLatin1String(n));
    // This event has index 0. Calls with AIdx 0 keep their cycle through it, and its
    // LastRndPlaylist holds the last file's bare name.
    TSchedule &e = addEvent(QStringLiteral("Hour"), QString());
    const QString cmd = QStringLiteral("getrandomplaylist ") + folder;
    QStringList cycle;
    for (int i = 0; i < 3; ++i)
        cycle << QFileInfo(exec(cmd, coOperator, 0).StrRes).fileName();
    EXPECT_EQ(QSet<QString>(cycle.begin(), cycle.end()),
              (QSet<QString>{QStringLiteral("A.m3u"), QStringLiteral("B.m3u8"), QStringLiteral("C.M3U")}));
    // A new cycle does not begin with the last file of the old one.
    const QString fourth = QFileInfo(exec(cmd, coOperator, 0).StrRes).fileName();
    // With A, B and C, a cycle ending in C cannot start the next one with C.
    EXPECT_NE(fourth, cycle.last());
    // A new playlist in the folder starts a new cycle at once; it holds the new file, and not the last file
    // played when that is drawn first.
    touch(folder + QStringLiteral("E.m3u"));
    QStringList fresh;
    for (int i = 0; i < 4; ++i)
        fresh << QFileInfo(exec(cmd, coOperator, 0).StrRes).fileName();
    // Adding E.m3u restarts the cycle at once. Its first draw must still differ from the file
    // played last, fourth.
    EXPECT_NE(fresh.first(), fourth);
    EXPECT_EQ(QSet<QString>(fresh.begin(), fresh.begin() + 3).size(), 3) << fresh.join(u',').toStdString();
    EXPECT_TRUE(fresh.contains(QStringLiteral("E.m3u")));
    // LastRndPlaylist holds only the file name, which matches the fileName() values collected in
    // fresh.
    EXPECT_EQ(e.LastRndPlaylist, fresh.last());
    // Outside an event any playlist may come; an empty folder gives nothing.
    EXPECT_TRUE(exec(cmd).StrRes.startsWith(folder));
    QDir().mkpath(FDir + QStringLiteral("none"));
    EXPECT_TRUE(exec(QStringLiteral("getrandomplaylist ") + FDir + QStringLiteral("none"), coOperator, 0).StrRes.isEmpty());
    // An empty folder gives an empty result and also clears the event's last playlist.
    EXPECT_TRUE(e.LastRndPlaylist.isEmpty());
}

TEST_F(SchedCommands, SerialLinesActOnTheNamedPortOnly)
{
    PtyPair com1;
    FEnv.Player->SerialPorts = {QStringLiteral("COM1=") + com1.Path};
    // A pseudo-terminal has no modem lines: DTR is refused by the system, the break state is not.
    exec(QStringLiteral("set COM1:dtr"));
    // The system error number is logged as given, and the port name appears in lowercase as
    // "com1".
    EXPECT_TRUE(logged(QStringLiteral("3:Cannot write to port \"com1\". Error: 25"))) << FEnv.Log.join(u'|').toStdString();
    FEnv.Log.clear();
    // Setting and clearing txd works on the pseudo-terminal, so neither command logs anything.
    exec(QStringLiteral("set COM1:txd on"));
    exec(QStringLiteral("clr COM1:txd"));
    EXPECT_TRUE(FEnv.Log.isEmpty()) << FEnv.Log.join(u'|').toStdString();
    exec(QStringLiteral("set com1:rts"));
    EXPECT_TRUE(logged(QStringLiteral("3:Cannot write to port \"com1\". Error: 22")));
    // A name missing from SerialPorts fails at opening, and the log names the setting.
    exec(QStringLiteral("set com2:dtr"));
    EXPECT_TRUE(logged(QStringLiteral(
        "3:Cannot open port \"com2\". Error: the port is not listed in the setting SerialPorts")));

    // Each port its own handle, through the port's interface.
    QStringList lines;
    QStringList opened;
    // A second commands object on the same scheduler, with an OpenPort hook that returns recording
    // ports. The expected lists below require the executor's port commands to reach this hook.
    auto cmds = std::make_unique<TSchedulerCommands>(FSched);
    cmds->OpenPort = [&](const QString &APath, int &) -> std::unique_ptr<ISerialPort> {
        opened << APath;
        return std::make_unique<RecordingPort>(lines, APath);
    };
    FEnv.Player->SerialPorts = {QStringLiteral("com1=/dev/port-a"), QStringLiteral("com2=/dev/port-b")};
    // Called on the executor directly, without WaitWorkers or spinning, so the port calls must
    // happen during ExecCmd itself.
    FExec.ExecCmd(QStringLiteral("set com1:dtr"), -1, coOperator);
    FExec.ExecCmd(QStringLiteral("set com2:dtr off"), -1, coOperator);
    FExec.ExecCmd(QStringLiteral("clr com1:txd on"), -1, coOperator);
    FExec.ExecCmd(QStringLiteral("clr com2:txd"), -1, coOperator);
    // Four commands open each path only once, so a port's handle is kept and reused for later
    // lines.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/dev/port-a"), QStringLiteral("/dev/port-b")}));
    // A trailing on or off overrides the verb: "set com2:dtr off" turns DTR off and "clr com1:txd
    // on" turns the break on. txd acts through the break line.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("/dev/port-a dtr on"), QStringLiteral("/dev/port-b dtr off"),
                                  QStringLiteral("/dev/port-a break on"), QStringLiteral("/dev/port-b break off")}));
}

TEST_F(SchedCommands, SetDtmfSourceRestartsTheDecoderOnTheNewSource)
{
    QList<int> lines;
    // The hook records which line a decoder channel is made on and returns 0 as the channel.
    FCmds->Dtmf().CreateLineChannel = [&lines](int ALine) -> std::uint32_t {
        lines << ALine;
        return 0;
    };
    // An event with DTMFOn gives the checker a reason to run after the source changes.
    addEvent(QStringLiteral("Jingle"), QString()).DTMFOn = true;
    exec(QStringLiteral("setdtmfsource 2"));
    EXPECT_EQ(FEnv.Player->DTMFSource, 2);
    EXPECT_EQ(lines, QList<int>{2});
    EXPECT_TRUE(FCmds->Dtmf().IsRunning());
    exec(QStringLiteral("setdtmfsource 1"));
    EXPECT_EQ(FEnv.Player->DTMFSource, 0);
    EXPECT_EQ(lines, (QList<int>{2, 1}));
    FSched.Events().At(0).DTMFOn = false;
    // No event wants DTMF any more, so updating the checker stops the decoder.
    FCmds->UpdateDtmfChecker();
    EXPECT_FALSE(FCmds->Dtmf().IsRunning());
}

TEST_F(SchedCommands, LoadTextFindsTheNotepadTabByZoneAndCaption)
{
    auto addTab = [](TPlaylistTabs *ATabs, const char *ACaption, int AType) {
        TPlaylistTab *t = ATabs->Add();
        t->Caption = QLatin1String(ACaption);
        t->TabType = AType;
    };
    // Zone 2 holds a type 0 "Notes" at index 0 and a type 7 "Notes" at index 1. Zone 3 holds a
    // type 2 "Log" at index 0 and a type 7 "notes" at index 1. Only the type 7 tabs are found
    // below.
    addTab(FEnv.ProfileObj->Zone2Tabs, "Notes", 0); // a playlist tab of that name does not count
    addTab(FEnv.ProfileObj->Zone2Tabs, "Notes", 7);
    addTab(FEnv.ProfileObj->Zone3Tabs, "Log", 2);
    addTab(FEnv.ProfileObj->Zone3Tabs, "notes", 7);
    QStringList shown;
    // The hook records zone/index/text, so a case can check which tab received which text.
    FCmds->ShowNotepadText = [&shown](int AZone, int AIndex, const QString &AText) {
        shown << QStringLiteral("%1/%2/%3").arg(AZone).arg(AIndex).arg(AText);
    };
    const struct
    {
        const char *Cmd;
        const char *Result;
        const char *Shown;
    } cases[] = {
        {"load text Z3 Notes; Hello ", "", "3/1/Hello"},
        {"load text NOTES;/tmp/news.txt", "", "2/1//tmp/news.txt"},
        {"load text Z2 notes;x", "", "2/1/x"},
        {"load text Z4 Notes;Hello", "Specified notepad tab does not exist.", ""},
        {"load text Log;x", "Specified notepad tab does not exist.", ""},
        {"load text Notes Hello", "Invalid command syntax", ""},
        {"load text ", "Invalid command syntax", ""},
    };
    // A zone prefix picks the zone; without one, zone 2 wins, as "NOTES" gives 2/1. Captions
    // ignore case, text around ";" is trimmed, and a line without ";" is a syntax error.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Cmd);
        shown.clear();
        // Called on the commands object directly, not through the executor. An empty return means
        // success.
        EXPECT_EQ(FCmds->ProcessNotepadCommand(QString::fromLatin1(c.Cmd)), QString::fromLatin1(c.Result));
        EXPECT_EQ(shown.join(u'|'), QString::fromLatin1(c.Shown));
    }
}

TEST_F(SchedCommands, AdsToolEventsStartProgramsOnlyForAnAdministrator)
{
    const QString made = FDir + QStringLiteral("ads-made");
    // An event whose task name is [SpotPlanner] and whose file name is a command line. Starting it
    // runs the command as coming from outside, so the administrator check applies.
    TSchedule &e = addEvent(QStringLiteral("[SpotPlanner]"), QString());
    e.EnabledEvent = true;
    e.FileName = QStringLiteral("run touch ") + made;
    orvanta::SetPermissionCheck([](TUserCap ACap, bool) { return ACap != ucAdmin; });
    FSched.StartEvent(0, true);
    EXPECT_TRUE(FEnv.Log.contains(
        QStringLiteral("3:run: refused, starting a program from outside needs the administrator right")))
        << FEnv.Log.join(u'|').toStdString();
    // Waiting for the workers ensures a wrongly started program would have made its file before
    // the check.
    FCmds->WaitWorkers();
    EXPECT_FALSE(QFileInfo::exists(made));
}

// Every kind of command from every origin, under each state of the two settings, through the real executor
// and the scheduler's real commands: what the origin may run runs (a program makes its file, a device and a
// port get their lines, a deletion is booked, a download, power-off and generator run are asked for, the
// playback option switches) and what it may not is refused with nothing done.
TEST_F(SchedCommands, EveryCommandKindFromEveryOrigin)
{
    // What an origin needs before system commands may run: nothing, the playlist setting, or the
    // remote setting.
    enum Needs { Nothing, PlaylistSetting, RemoteSetting };
    const struct
    {
        TCommandOrigin Origin;
        Needs SystemNeeds;
    } origins[] = {{coOperator, Nothing},          {coEvent, Nothing},        {coPlaylist, PlaylistSetting},
                   {coOverlay, PlaylistSetting},   {coCart, PlaylistSetting}, {coRemote, RemoteSetting},
                   {coMessage, RemoteSetting}};

    PtyPair device;
    FEnv.Player->SendDevices = {QStringLiteral("LPT1=") + device.Path};
    QStringList portLines;
    // The hook records port lines instead of opening devices, so every set and clr can be checked
    // without hardware.
    FCmds->OpenPort = [&portLines](const QString &APath, int &) -> std::unique_ptr<ISerialPort> {
        return std::make_unique<RecordingPort>(portLines, APath);
    };
    FEnv.Player->SerialPorts = {QStringLiteral("com1=/dev/port-a")};
    const QString news = FDir + QStringLiteral("news/");
    QDir().mkpath(news);
    touch(news + QStringLiteral("n1.wav"));
    FEnv.Player->GetfileDeleteFolders = {news};
    QStringList asked;
    // The power-off, download and generator hooks only record what was asked; the requests reach
    // no real system.
    FExec.PowerOff = [&asked](bool AReboot, QString *) {
        asked << (AReboot ? QStringLiteral("reboot") : QStringLiteral("poweroff"));
        return true;
    };
    FExec.StartDownload = [&asked](const QString &ACmd) { asked << ACmd; };
    FExec.StartPlaylistGenerator = [&asked](const TPlaylistGeneratorJob &AJob) { asked << AJob.Preset; };
    // An administrator: only the origin rule decides.
    orvanta::SetPermissionCheck([](TUserCap, bool) { return true; });
    playertest::MainOnMixer main;
    // The global main player is swapped for the test's own player, so "set shuffle on" acts on it,
    // and restored at the end.
    TPlayback *const savedMain = MainPlayer;
    MainPlayer = main.Main.get();
    // The relative target news.mp3 is expected to be resolved inside the download folder.
    const QString downloaded = orvanta::resolvedPath(GetDownloadFolder() + QStringLiteral("/news.mp3"));

    // The last entry, taken; empty when there is none.
    const auto take = [](QStringList &AList) { return AList.isEmpty() ? QString() : AList.takeLast(); };

    QStringList shouldRun, mustNotRun;
    // Bit 0 of settings is the playlist setting and bit 1 the remote one. For example, settings 2
    // allows remote and message system commands but not playlist, overlay or cart ones.
    for (int settings = 0; settings < 4; ++settings) {
        FEnv.Player->AllowPlaylistSystemCommands = (settings & 1) != 0;
        FEnv.Player->AllowRemoteSystemCommands = (settings & 2) != 0;
        for (const auto &o : origins) {
            const bool systemAllowed = o.SystemNeeds == Nothing ||
                                       (o.SystemNeeds == PlaylistSetting && FEnv.Player->AllowPlaylistSystemCommands) ||
                                       (o.SystemNeeds == RemoteSetting && FEnv.Player->AllowRemoteSystemCommands);
            // The tag, for example "o5s2", is unique for each origin and settings state, so each
            // program's file and each sent text can be told apart.
            const QString tag = QStringLiteral("o%1s%2").arg(int(o.Origin)).arg(settings);
            const QString made = FDir + QStringLiteral("run-") + tag;
            (systemAllowed ? shouldRun : mustNotRun) << made;
            const struct
            {
                QString Cmd;
                bool System;
                std::function<bool(const TScheduleCmdRes &)> Happened;
            } kinds[] = {
                {QStringLiteral("run touch ") + made, true, [](const TScheduleCmdRes &) { return true; }},
                {QStringLiteral("send lpt1 ") + tag, true,
                 [&](const TScheduleCmdRes &) { return device.read() == tag.toUtf8() + "\r\n"; }},
                {QStringLiteral("getfile %1 /random /delete").arg(news), true,
                 [&](const TScheduleCmdRes &R) {
                     // n1 is never marked played, so it stays, is offered again each time, and its
                     // single booking stays the only entry.
                     return R.StrRes == news + QStringLiteral("n1.wav") && FCmds->GetfileDeleteList().size() == 1;
                 }},
                {QStringLiteral("download http://127.0.0.1:9/news.mp3 news.mp3"), true,
                 [&](const TScheduleCmdRes &) {
                     return take(asked) == QStringLiteral("download http://127.0.0.1:9/news.mp3 ") + downloaded;
                 }},
                {QStringLiteral("poweroff"), true,
                 [&](const TScheduleCmdRes &) { return take(asked) == QStringLiteral("poweroff"); }},
                {QStringLiteral("reboot"), true,
                 [&](const TScheduleCmdRes &) { return take(asked) == QStringLiteral("reboot"); }},
                {QStringLiteral("set com1:dtr"), true,
                 [&](const TScheduleCmdRes &) { return take(portLines) == QStringLiteral("/dev/port-a dtr on"); }},
                {QStringLiteral("clr com1:dtr"), true,
                 [&](const TScheduleCmdRes &) { return take(portLines) == QStringLiteral("/dev/port-a dtr off"); }},
                {QStringLiteral("generate ") + tag, true,
                 [&](const TScheduleCmdRes &) { return take(asked) == tag; }},
                {QStringLiteral("set shuffle on"), false,
                 [&](const TScheduleCmdRes &) {
                     const bool on = MainPlayer->Options().Shuffle();
                     // Switching shuffle back off leaves the player ready for the next line, and
                     // the check below that it is off then also covers refused lines.
                     MainPlayer->Options().SetShuffle(false);
                     return on;
                 }},
            };
            for (const auto &k : kinds) {
                SCOPED_TRACE(QStringLiteral("%1 from %2, settings %3")
                                 .arg(k.Cmd, CommandOriginName(o.Origin))
                                 .arg(settings)
                                 .toStdString());
                // Only the shuffle line is not a system command; it is allowed from every origin
                // under every settings state.
                const bool allowed = !k.System || systemAllowed;
                const TScheduleCmdRes r = exec(k.Cmd, o.Origin);
                // A refusal is recognised by its prefix, and it must occur exactly when the line
                // is not allowed.
                EXPECT_EQ(r.ErrMsg.startsWith(QStringLiteral("Command refused: ")), !allowed) << r.ErrMsg.toStdString();
                if (allowed) {
                    EXPECT_TRUE(r.ErrMsg.isEmpty()) << r.ErrMsg.toStdString();
                    EXPECT_TRUE(k.Happened(r));
                }
                // Nothing is left behind by a refused line.
                EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
                EXPECT_TRUE(portLines.isEmpty()) << portLines.join(u'|').toStdString();
                EXPECT_TRUE(device.read().isEmpty());
                EXPECT_FALSE(MainPlayer->Options().Shuffle());
                if (!allowed) {
                    // A refused line returns no string result.
                    EXPECT_TRUE(r.StrRes.isEmpty());
                }
            }
        }
    }
    // Started programs run on their own: the allowed ones made their files, by now the refused ones would have.
    for (const QString &f : std::as_const(shouldRun))
        EXPECT_TRUE(appears(f)) << f.toStdString();
    for (const QString &f : std::as_const(mustNotRun))
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    // The global is restored only here, after every check has run.
    MainPlayer = savedMain;
}

} // namespace
