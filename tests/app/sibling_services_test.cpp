// The sibling programs' services in the program: their records applied to a real scheduler, a schedule
// loaded by a "load" command, and the track editor's neighbour request answered, through the window's
// message socket, to a real second process that listens on a socket of its own.

#include "app/events/main_wndproc.h"
#include "app/events/scheduler_reactions.h"
#include "services/mainwindow/sibling_answer.h"
#include "app/events/sibling_target.h"
#include "mainwindow/ui/plmain_stages.h"
#include "app/ui/scheduler_startup.h"
#include "app/ui/window_program_install.h"
#include "audio/playlist/playlist.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/startup_log.h"
#include "services/mainwindow/sibling_records.h"
#include "single_playlist_page.h"
#include "mainwindow/ui/plmain.h"
#include "platform/wndmsg/wnd_record.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"
#include "player/ui/items/tracklist_dialog.h"
#include "qstring_print.h"
#include "scheduler/editor/pending_event_file.h"
#include "scheduler/engine/scheduler.h"
#include "test_env.h"
#include "recording_boxes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {

using namespace orvanta;

// A schedule file with one event per action, written by a scheduler of its own.
QString writeSchedule(const QString &AFile, const QStringList &AActions, const QString &ATaskName = QString())
{
    // Each action becomes one event's FileName, and all of them share ATaskName, so a caller can
    // later tell these events apart by task name.
    scheduler::TScheduler s;
    for (const QString &a : AActions) {
        auto e = std::make_unique<TSchedule>();
        e->FileName = a;
        e->TaskName = ATaskName;
        s.Events().Add(std::move(e));
    }
    QString error;
    // EXPECT rather than ASSERT because gtest's fatal assertions only compile in void functions; a
    // failed save is reported, but the path is still returned.
    EXPECT_TRUE(s.SaveSchedule(AFile, true, &error)) << error.toStdString();
    return AFile;
}

// Builds a settings unit on a scratch folder, a real scheduler driven by a fixed clock, a sibling
// target wrapping that scheduler, and the message decoder that dispatches records to the target.
class SiblingScheduler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prog = test::makeScratchDir(QStringLiteral("sibling_scheduler")) + QLatin1Char('/');
        InitSettingsUnit(Prog);
        Scheduler = std::make_unique<scheduler::TScheduler>();
        // A fixed clock makes start times deterministic: the load test expects held events to
        // start exactly at Now.
        Scheduler->Clock = [this] { return Now; };
        Target = std::make_unique<TSchedulerSiblingTarget>(*Scheduler);
        // Counts how often the target reports that new-event text is waiting, so the tests can
        // check for exactly one notification.
        Target->OnNewEventText = [this] { ++NewEventCalls; };
        Messages = std::make_unique<TSiblingMessages>(Target.get());
    }
    void TearDown() override
    {
        // Teardown runs in reverse order because Messages keeps a raw pointer to Target and Target
        // refers to the Scheduler.
        Messages.reset();
        Target.reset();
        Scheduler.reset();
        FinalizeSettingsUnit();
    }

    QString Prog;
    orvanta::test::RecordingBoxes Boxes{IDOK};
    TDateTime Now = 46000.5;
    std::unique_ptr<scheduler::TScheduler> Scheduler;
    std::unique_ptr<TSchedulerSiblingTarget> Target;
    std::unique_ptr<TSiblingMessages> Messages;
    int NewEventCalls = 0;
};

TEST_F(SiblingScheduler, RecordsReachTheRealEventList)
{
    // A library update: a new event of the list, result 1; the same again adds a second one.
    TLibraryUpdateRecord lib;
    // The padding shows that trimming happens: the stored FileName has no outer spaces, and the
    // task name takes the library name before the '|'.
    lib.Command = QStringLiteral("  makelibrary Jazz|/music/jazz ");
    lib.Days = {'1', '0', '1', '0', '1', '0', '1'};
    lib.Time = 46001.25;
    // The same record sent twice gives two events and not one, so each pass checks the newest
    // event at index n - 1.
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(Messages->CopyData(CopyDataLibraryUpdate, EncodeLibraryUpdateRecord(lib)), 1);
        ASSERT_EQ(Scheduler->Events().Count(), n);
        const TSchedule &e = Scheduler->Events().At(n - 1);
        EXPECT_EQ(e.TaskName, QStringLiteral("LibraryUpdate-Jazz"));
        EXPECT_EQ(e.FileName, QStringLiteral("makelibrary Jazz|/music/jazz"));
        EXPECT_DOUBLE_EQ(e.Time, 46001.25);
        EXPECT_TRUE(e.UseDaysOfWeek);
        // Days are stored as the characters '1' and '0', so the seven bytes are compared as a
        // string.
        EXPECT_EQ(QByteArray(e.Days.data(), 7), QByteArray("1010101"));
    }

    // The advertisement scheduler's events file from the data folder: appended, its old events replaced
    // when the flag asks for it.
    const QString ads = writeSchedule(DataFolder + QStringLiteral("ads.sdl"),
                                      {QStringLiteral("/ads/spot1.mp3"), QStringLiteral("/ads/spot2.mp3")},
                                      QStringLiteral("[SpotPlanner]"));
    // Two advertisement events are appended after the two library events, giving 4; this message
    // answers 0 where the library update answers 1.
    EXPECT_EQ(Messages->CopyData(CopyDataAdsEvents, EncodeFileNameRecord({ads, false})), 0);
    EXPECT_EQ(Scheduler->Events().Count(), 4);
    // With the replace flag, the two earlier advertisement events are removed before the file's
    // two are added, so the count stays 4 and the last event is the second spot.
    EXPECT_EQ(Messages->CopyData(CopyDataAdsEvents, EncodeFileNameRecord({ads, true})), 0);
    EXPECT_EQ(Scheduler->Events().Count(), 4) << "the earlier advertisement events were replaced";
    EXPECT_EQ(Scheduler->Events().At(3).FileName, QStringLiteral("/ads/spot2.mp3"));

    // A new event's text waits for the event editor.
    EXPECT_EQ(Messages->CopyData(CopyDataNewEventText, EncodeFileNameRecord({QStringLiteral("/music/x.mp3"), false})), 0);
    // Taking the pending file hands the text to the editor, and the target's callback fired
    // exactly once for it.
    EXPECT_EQ(scheduler::TakePendingEventFile(), QStringLiteral("/music/x.mp3"));
    EXPECT_EQ(NewEventCalls, 1);
}

// "Create event..." of the track-list dialog outside the scheduler's wizard: the series command becomes the
// pending new-event text, the dialog stays open.
TEST_F(SiblingScheduler, TrackListCreateEventWaitsForTheEventEditor)
{
    TfrmAddTrackList d(QStringLiteral("/m/list.m3u*10"));
    ASSERT_FALSE(d.btnCreateEvent->isHidden());
    d.btnCreateEvent->click();
    EXPECT_EQ(scheduler::TakePendingEventFile(), QStringLiteral("series advance /m/list.m3u*18"));
    EXPECT_EQ(NewEventCalls, 1);
    // The dialog was neither accepted nor closed by the click; only the pending text and the
    // notification changed.
    EXPECT_NE(d.result(), QDialog::Accepted);
    // Random order offers no series command, so the button hides.
    d.rbRandom->setChecked(true);
    EXPECT_TRUE(d.btnCreateEvent->isHidden());
}

TEST_F(SiblingScheduler, LoadCommandReplacesTheListAndHoldsItsLoadEvents)
{
    // An extra blank event proves the list is replaced: appending would give 4 events, not 3.
    Scheduler->Events().Add(std::make_unique<TSchedule>());
    const QString file = writeSchedule(Prog + QStringLiteral("week.sdl"),
                                       {QStringLiteral("load Week2.sdl"), QStringLiteral("/music/a.mp3"),
                                        QStringLiteral("LOAD /pl/show.m3u")});
    ASSERT_TRUE(LoadScheduleByCommand(*Scheduler, file));
    ASSERT_EQ(Scheduler->Events().Count(), 3);
    // Events whose text starts with "load", in any letter case, are held with StartTime set to the
    // clock's Now; a plain file is not held.
    const bool held[] = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Scheduler->Events().At(i).StartFlag, held[i]);
        if (held[i]) {
            EXPECT_DOUBLE_EQ(Scheduler->Events().At(i).StartTime, Now);
        }
    }
    // A file that cannot be read leaves the list alone.
    QFile bad(Prog + QStringLiteral("bad.sdl"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a schedule\x01\x02");
    bad.close();
    // The result is ignored on purpose; only the unchanged count matters here.
    LoadScheduleByCommand(*Scheduler, bad.fileName());
    EXPECT_EQ(Scheduler->Events().Count(), 3);
}

TEST(SiblingAnswerSocket, OnlySocketsOfTheUsersFolderAreAnswered)
{
    // The accepted folder is the directory of the window server's socket path, cleaned so that the
    // comparison does not depend on dots or slashes.
    const QString folder = QDir::cleanPath(QFileInfo(WndServerPath(QString())).absolutePath());
    const struct
    {
        QByteArray Data;
        QString Path;
    } cases[] = {
        {"editor.wnd", folder + QStringLiteral("/editor.wnd")},
        {(folder + QStringLiteral("/editor.wnd")).toUtf8(), folder + QStringLiteral("/editor.wnd")},
        {(folder + QStringLiteral("/x/../editor.wnd")).toUtf8(), folder + QStringLiteral("/editor.wnd")},
        {(folder + QStringLiteral("/../editor.wnd")).toUtf8(), QString()},
        {"../editor.wnd", QString()},
        {"/tmp/editor.wnd", QString()},
        {"sub/editor.wnd", QString()},
        {"..", QString()},
        {"", QString()},
        {QByteArray("edi\0tor", 7), QString()},
        {QByteArray(5000, 'a'), QString()},
    };
    for (const auto &c : cases) {
        // The trace is cut to 80 bytes so the 5000-byte case stays readable.
        SCOPED_TRACE(c.Data.left(80).toStdString());
        EXPECT_EQ(AskerSocketPath(c.Data), c.Path);
    }
}

// The track editor as a second process: it listens on its own socket, asks the window over the window's
// socket and writes the record the window answered with to its pipe.
struct TEditorProcess
{
    pid_t Pid = -1;
    int ReadFd = -1;
};

// Every buffer the child needs is encoded before fork, so the child runs only system calls; the
// request carries the direction and the editor's own socket path.
TEditorProcess StartEditorProcess(const QString &APlayerSocket, const QString &AOwnSocket, qint64 ADirection)
{
    const QByteArray player = QFile::encodeName(APlayerSocket);
    const QByteArray own = QFile::encodeName(AOwnSocket);
    const QByteArray request = EncodeWndRecord(TWndRecord{quint32(WM_NEIGHBOUR_TRACK), ADirection, 0, own});
    ::unlink(own.constData());
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    // Each failing step exits with its own code from 10 to 17; the test expects 0.
    if (pid == 0) {
        // Only async-signal-safe calls from here on; a closed peer gives an exit code, not a signal.
        ::close(fds[0]);
        ::signal(SIGPIPE, SIG_IGN);
        const auto address = [](const QByteArray &APath) {
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            // Copies at most sizeof(sun_path) - 1 bytes, so the zeroed last byte always ends the
            // path; longer paths are cut.
            std::memcpy(a.sun_path, APath.constData(), size_t(qMin<qsizetype>(APath.size(), sizeof(a.sun_path) - 1)));
            return a;
        };
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un ownAddr = address(own);
        // The editor listens before it sends the request, so the window's answer connection cannot
        // arrive while nobody is listening.
        if (server < 0 || ::bind(server, reinterpret_cast<sockaddr *>(&ownAddr), sizeof(ownAddr)) != 0
            || ::listen(server, 4) != 0)
            ::_exit(10);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un playerAddr = address(player);
        if (s < 0 || ::connect(s, reinterpret_cast<sockaddr *>(&playerAddr), sizeof(playerAddr)) != 0)
            ::_exit(11);
        if (::write(s, request.constData(), size_t(request.size())) != request.size())
            ::_exit(12);
        // The reply to the request is exactly 8 bytes; the loop handles short reads, and end of
        // stream or an error before 8 bytes exits with 13.
        char reply[8];
        for (size_t got = 0; got < sizeof(reply);) {
            const ssize_t n = ::read(s, reply + got, sizeof(reply) - got);
            if (n <= 0)
                ::_exit(13);
            got += size_t(n);
        }
        // Waits up to 10 seconds for the window to connect back with its answer.
        pollfd p{server, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1)
            ::_exit(14);
        const int c = ::accept(server, nullptr, nullptr);
        char buf[4096];
        ssize_t total = 0;
        // Header (28 bytes) and its data block; the length sits at offset 24.
        for (;;) {
            // A record larger than the 4096-byte buffer leaves no room, so read returns 0 and the
            // child exits with 15.
            const ssize_t n = ::read(c, buf + total, sizeof(buf) - size_t(total));
            if (n <= 0)
                ::_exit(15);
            total += n;
            if (total >= 28) {
                quint32 len = 0;
                // The length is read in host byte order, as the window wrote it.
                std::memcpy(&len, buf + 24, 4);
                if (total >= 28 + ssize_t(len))
                    break;
            }
        }
        // A posted message's sender does not wait for this.
        const char answer[8] = {};
        [[maybe_unused]] const ssize_t ignored = ::write(c, answer, sizeof(answer));
        ::_exit(::write(fds[1], buf, size_t(total)) == total ? 0 : 17);
    }
    ::close(fds[1]);
    // The parent closes its write end, so reading the pipe ends once the child exits.
    return {pid, fds[0]};
}

// Runs the event loop until the editor ends; its exit code, and the record it was answered with.
int FinishEditorProcess(const TEditorProcess &AEditor, TWndRecord &ARecord)
{
    // The window lives in this process, so events must be pumped while waiting or the request
    // would never be served; a negative code skips reading the pipe.
    const int code = test::waitChildWithEvents(AEditor.Pid, 15000);
    QByteArray wire;
    char buf[4096];
    for (ssize_t n; code >= 0 && (n = ::read(AEditor.ReadFd, buf, sizeof(buf))) > 0;)
        wire.append(buf, n);
    ::close(AEditor.ReadFd);
    bool bad = false;
    // If the piped bytes do not parse, ARecord keeps the caller's value, and the decode error flag
    // is not checked.
    if (const std::optional<TWndRecord> r = TakeWndRecord(wire, bad))
        ARecord = *r;
    return code;
}

class NeighbourRequest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Closing the form in the test must not quit the application.
        QApplication::setQuitOnLastWindowClosed(false);
        Prog = test::makeScratchDir(QStringLiteral("neighbour_request")) + QLatin1Char('/');
        QDir().mkpath(Prog + QStringLiteral("Profile"));
        QDir().mkpath(Prog + QStringLiteral("Log"));
        InitSettingsUnit(Prog);
        resetStartupLog(QString());
        QString error;
        // The server listens before the form exists; the test checks that the form's sibling
        // window name equals this server's name.
        ASSERT_TRUE(WndProc.Listen(Prog, &error)) << error.toStdString();
        Form = std::make_unique<TForm1>();
        auto *stages = new TMainFormStages(Form.get(), &WndProc, {});
        // A no-op replaces the exit watchdog, so closing the form starts nothing that outlives the
        // test.
        stages->StartExitWatchdogProc = [] {};
        Form->show();
        // A few event-loop passes let the show stages run, one of which starts the scheduler.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // Index 1 is a pause entry, which neighbour lookups skip over.
        for (const char *f : {"/m/a.mp3", "pause #5", "/m/b.mp3", "/m/c.mp3"}) {
            auto item = std::make_unique<TPlaylistItem>();
            item->FN = QString::fromUtf8(f);
            Page.Playlist()->AddItem(std::move(item));
        }
        // The global playback control points at this fixture's page; TearDown clears both pointers
        // before the form is destroyed.
        Control.PageControl = &Page;
        PlaybackControl = &Control;
    }
    void TearDown() override
    {
        PlaybackControl = nullptr;
        Control.PageControl = nullptr;
        Form.reset();
        FinalizeSettingsUnit();
    }

    QString Prog;
    orvanta::test::RecordingBoxes Boxes{IDOK};
    TWindowProgramInstall Program;
    TMainWndProc WndProc;
    std::unique_ptr<TForm1> Form;
    TSinglePlaylistPage Page;
    TPlaybackControl Control;
};

TEST_F(NeighbourRequest, TheEditorGetsTheNextFileOrTheNoTrackMessage)
{
    ASSERT_TRUE(Profile);
    ASSERT_EQ(Control.PlaylistFr(), &Page);
    EXPECT_TRUE(RunningScheduler()) << "the show stage created the scheduler";
    EXPECT_EQ(Form->SiblingWindowName, WndProc.ServerName());
    // The editor's socket sits in the server's folder so the window's path check accepts it; the
    // pid keeps parallel runs apart.
    const QString editor = QFileInfo(WndServerPath(QString())).absolutePath()
                           + QStringLiteral("/neighbour-test-%1.wnd").arg(QCoreApplication::applicationPid());
    const struct
    {
        int Selected, Direction;
        quint32 Msg;
        const char *File;
        int SelectedAfter;
    } cases[] = {
        {0, 1, quint32(WM_COPYDATA), "/m/b.mp3", 2},
        {2, -1, quint32(WM_COPYDATA), "/m/a.mp3", 0},
        {3, 1, quint32(WM_NO_NEIGHBOUR_TRACK), "", 3},
        {1, 0, quint32(WM_NO_NEIGHBOUR_TRACK), "", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Selected << " " << c.Direction);
        Page.SelectOnly(c.Selected);
        TWndRecord answer;
        ASSERT_EQ(FinishEditorProcess(StartEditorProcess(WndProc.ServerName(), editor, c.Direction), answer), 0);
        EXPECT_EQ(answer.Msg, c.Msg);
        if (c.Msg == quint32(WM_COPYDATA)) {
            EXPECT_EQ(answer.LParam, CopyDataNeighbourAnswer);
            // The answer's WParam carries this process's pid.
            EXPECT_EQ(answer.WParam, QCoreApplication::applicationPid());
            EXPECT_EQ(DecodeNeighbourAnswer(answer.Data), QString::fromUtf8(c.File));
        }
        EXPECT_EQ(Page.FocusedRow(), c.SelectedAfter);
    }
    ::unlink(QFile::encodeName(editor).constData());

    // The close stops the scheduler it started.
    ExitMode = 1;
    Form->close();
    // ExitMode is restored at once so that nothing after the close sees it set.
    ExitMode = 0;
    EXPECT_FALSE(RunningScheduler());
}

} // namespace
