// The main window's services without a window: its reaction to every executed command, the enable states
// per user right, the answers to the sibling programs over a real playlist page, and the launchers of the
// sibling programs (real programs started from a scratch program folder, and absent ones).

#include "audio/playlist/m3u.h"
#include "audio/playlist/playlist.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_notice.h"
#include "core/util/mz_wndmsg.h"
#include "mainwindow/module_launch.h"
#include "services/mainwindow/after_exec.h"
#include "services/mainwindow/cue_bench.h"
#include "services/mainwindow/sibling_msgs.h"
#include "services/mainwindow/sibling_records.h"
#include "mainwindow/sibling_requests.h"
#include "single_playlist_page.h"
#include "mainwindow/window_rights.h"
#include "qstring_print.h"
#include "test_env.h"
#include "wait.h"
#include "recording_boxes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace orvanta;

// The data folder passed to AfterExecReaction; profile names resolve under its Profile folder and
// schedule names under Presets/Schedule.
const QString kData = QStringLiteral("/data/");

TEST(AfterExecCommand, EachCodeGivesThePartsReaction)
{
    using K = TAfterExecKind;
    // Each row gives a command line, its parsed code and the expected reaction. A profile name
    // gets ".prf" unless it already ends so in any case, and subfolders are kept, but "..",
    // absolute paths outside the folder and an empty name are refused with a message. setvol
    // stores ten times a numeric value, or 1000 for a non-number, and a second word makes it a
    // slide with that time in milliseconds. load chooses by extension, and "disconnect" with
    // arguments gets no reaction while "connect" with arguments still does.
    const struct
    {
        const char *Cmd;
        int Code;
        K Kind;
        const char *Text;
        int Value, TimeMs;
    } cases[] = {
        {"profile Night", 4, K::LoadProfile, "/data/Profile/Night.prf", 0, 0},
        {"profile Night.PRF", 4, K::LoadProfile, "/data/Profile/Night.PRF", 0, 0},
        {"profile sub/Late", 4, K::LoadProfile, "/data/Profile/sub/Late.prf", 0, 0},
        {"setvol 50", 5, K::SetVolume, "", 500, 0},
        {"setvol  50  ", 5, K::SetVolume, "", 500, 0},
        {"setvol loud", 5, K::SetVolume, "", 1000, 0},
        {"setvol 50 3000", 5, K::SlideVolume, "", 500, 3000},
        {"setvol x soon", 5, K::SlideVolume, "", 1000, 0},
        {"set shuffle", 7, K::ShowOptions, "", 0, 0},
        {"clr repeat", 7, K::ShowOptions, "", 0, 0},
        {"load /pl/Morning.M3U8", 8, K::AddRecentPlaylist, "/pl/Morning.M3U8", 0, 0},
        {"load Show.prf", 8, K::LoadProfile, "/data/Profile/Show.prf", 0, 0},
        {"load /p/Show.PRF", 8, K::Refused, "The profile \"/p/Show.PRF\" is not in the profile folder.", 0, 0},
        {"load /data/Profile/Show.PRF", 8, K::LoadProfile, "/data/Profile/Show.PRF", 0, 0},
        {"load ../Show.prf", 8, K::Refused, "The profile \"../Show.prf\" is not in the profile folder.", 0, 0},
        {"profile ../../etc/x", 4, K::Refused, "The profile \"../../etc/x\" is not in the profile folder.", 0, 0},
        {"profile /tmp/Night", 4, K::Refused, "The profile \"/tmp/Night\" is not in the profile folder.", 0, 0},
        {"profile ", 4, K::Refused, "The profile \"\" is not in the profile folder.", 0, 0},
        {"load Week.sdl", 8, K::LoadSchedule, "/data/Presets/Schedule/Week.sdl", 0, 0},
        {"load /s/Week.SDL", 8, K::Refused, "The schedule \"/s/Week.SDL\" is not in the schedule folder.", 0, 0},
        {"load ../../Profile/x.sdl", 8, K::Refused, "The schedule \"../../Profile/x.sdl\" is not in the schedule folder.", 0, 0},
        {"load /data/Presets/Schedule/sub/Week.sdl", 8, K::LoadSchedule, "/data/Presets/Schedule/sub/Week.sdl", 0, 0},
        {"load TEXT News;hello", 8, K::NotepadCommand, "load TEXT News;hello", 0, 0},
        {"load /music/a.mp3", 8, K::None, "", 0, 0},
        {"connect", 18, K::BroadcastDown, "", 0, 0},
        {"connect 1,2", 18, K::BroadcastDown, "", 0, 0},
        {"disconnect", 19, K::BroadcastUp, "", 0, 0},
        {"disconnect ", 19, K::BroadcastUp, "", 0, 0},
        {"disconnect 1,2", 19, K::None, "", 0, 0},
        {"streamarchive on", 22, K::StreamArchiveButton, "", 0, 0},
        {"silencedetector off", 28, K::UpdateCaption, "", 0, 0},
        {"playlist Night Show", 44, K::ActivatePlaylist, "Night Show", 0, 0},
        {"resetplayedstate", 45, K::RepaintPlaying, "", 0, 0},
        {"stop", 1, K::None, "", 0, 0},
        {"scheduler on", 20, K::None, "", 0, 0},
        {"hello", 0, K::None, "", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Cmd);
        const TCommandLine cmd = ParseCommandLine(QString::fromUtf8(c.Cmd));
        // ASSERT ends the test on a parse mismatch, so a reaction is compared only for commands
        // parsed to the expected code.
        ASSERT_EQ(int(cmd.Kind), c.Code);
        const TAfterExecReaction r = AfterExecReaction(cmd, kData);
        EXPECT_EQ(int(r.Kind), int(c.Kind));
        EXPECT_EQ(r.Text, QString::fromUtf8(c.Text));
        EXPECT_EQ(r.Value, c.Value);
        EXPECT_EQ(r.TimeMs, c.TimeMs);
    }
}

TEST(WindowRightsTable, EachStateFollowsItsRightOnly)
{
    // Each right is paired with the one TWindowRights flag it should enable, reached through a
    // pointer to member.
    const struct
    {
        TUACPerm Right;
        bool TWindowRights::*State;
    } table[] = {
        {ucAdmin, &TWindowRights::AdminItems},        {ucSettings, &TWindowRights::ProfileItems},
        {ucPlayback, &TWindowRights::PlaybackControls}, {ucScheduler, &TWindowRights::Scheduler},
        {ucPlaylistLayout, &TWindowRights::PlaylistLayout}, {ucEditPlaylist, &TWindowRights::DragTracks},
        {ucDSP, &TWindowRights::DSP},                 {ucMoveUI, &TWindowRights::MoveUI},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(int(row.Right));
        // A user with only this right, and one with every right but this one.
        const TWindowRights with = WindowRights([&](TUACPerm P) { return P == row.Right; });
        // The inverse user: every right except this one.
        const TWindowRights without = WindowRights([&](TUACPerm P) { return P != row.Right; });
        EXPECT_TRUE(with.*row.State);
        EXPECT_FALSE(without.*row.State);
        // Each other flag must be off for the single-right user and on for the all-but-one user.
        // This shows that a flag depends on its own right and no other; the comparison of member
        // pointers skips the row itself.
        for (const auto &other : table)
            if (other.State != row.State) {
                EXPECT_FALSE(with.*other.State) << int(other.Right);
                EXPECT_TRUE(without.*other.State) << int(other.Right);
            }
    }
    // The user name is appended in brackets only when it is non-empty.
    EXPECT_EQ(UserMenuCaption(QStringLiteral("User"), QStringLiteral("anna")), QStringLiteral("User [anna]"));
    EXPECT_EQ(UserMenuCaption(QStringLiteral("User"), QString()), QStringLiteral("User"));
}

// A playlist page holding AFiles, ASelected focused.
std::unique_ptr<TSinglePlaylistPage> pageWith(const QStringList &AFiles, int ASelected)
{
    // Items are added with their info already marked loaded, so a reload shows up as InfoLoaded
    // turning false.
    auto page = std::make_unique<TSinglePlaylistPage>();
    for (const QString &f : AFiles) {
        auto item = std::make_unique<TPlaylistItem>();
        item->FN = f;
        item->InfoLoaded = true;
        page->Playlist()->AddItem(std::move(item));
    }
    // Selecting −1 leaves no row focused, which the neighbour-track cases use.
    page->SelectOnly(ASelected);
    return page;
}

TEST(SiblingRequests, NeighbourTrackSkipsNonFileRowsAndMovesTheSelection)
{
    // Rows 1 and 3 are a pause entry and a stream address, not files, so a step from row 2 goes to
    // row 0 or row 4.
    const QStringList files{QStringLiteral("/m/a.mp3"), QStringLiteral("pause #5"), QStringLiteral("/m/b.mp3"),
                            QStringLiteral("http://radio/x"), QStringLiteral("/m/c.mp3")};
    const struct
    {
        int Selected, Direction;
        const char *Answer; // empty: no neighbour
        int SelectedAfter;
    } cases[] = {
        {2, 1, "/m/c.mp3", 4}, {2, -1, "/m/a.mp3", 0}, {4, 1, "", 4}, {0, -1, "", 0}, {2, 0, "", 2}, {-1, 1, "", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Selected << " " << c.Direction);
        // Drains the shared edited-files list so that only this case's additions are compared
        // below.
        TakeCueBenchEditedFiles();
        auto page = pageWith(files, c.Selected);
        QStringList answers;
        const bool found = AnswerNeighbourTrack(page.get(), c.Direction, [&](const QString &F) { answers << F; });
        const QString expected = QString::fromUtf8(c.Answer);
        EXPECT_EQ(found, !expected.isEmpty());
        EXPECT_EQ(answers, expected.isEmpty() ? QStringList() : QStringList{expected});
        EXPECT_EQ(page->FocusedRow(), c.SelectedAfter);
        // Whenever a row is selected and a direction is given, the starting file is recorded, even
        // with no neighbour (from row 4 forwards); the neighbour answered is recorded after it.
        QStringList edited;
        if (c.Selected >= 0 && c.Direction != 0)
            edited << files.at(c.Selected);
        if (!expected.isEmpty())
            edited << expected;
        EXPECT_EQ(TakeCueBenchEditedFiles(), edited);
    }
    // A null page returns false without calling the callback; FAIL inside the lambda catches any
    // call.
    EXPECT_FALSE(AnswerNeighbourTrack(nullptr, 1, [](const QString &) { FAIL(); }));
}

TEST(SiblingRequests, GeneratorCopyHoldsTheItemsAfterTheCurrentTrack)
{
    const QString dir = test::makeScratchDir(QStringLiteral("generator_copy"));
    auto page = pageWith({QStringLiteral("/m/a.mp3"), QStringLiteral("/m/b.mp3"), QStringLiteral("/m/c.mp3")}, 0);
    const QString out = dir + QStringLiteral("/PlaylistWindow.m3u8");
    // Reads the written M3U back and returns its file names, in order.
    const auto savedFiles = [&] {
        QVector<M3UItem> items;
        EXPECT_EQ(readM3UFile(out, items), M3U_OK);
        QStringList names;
        for (const M3UItem &i : items)
            names << i.Filename;
        return names;
    };
    // An empty string means success. Before any track is current, every item is written.
    EXPECT_EQ(SaveForGenerator(page.get(), out), QString());
    EXPECT_EQ(savedFiles(), (QStringList{QStringLiteral("/m/a.mp3"), QStringLiteral("/m/b.mp3"), QStringLiteral("/m/c.mp3")}));
    // With row 1 current, only the items after it are written, so b itself is left out.
    page->Playlist()->SetCurrentTrack(page->Playlist()->GetPlaylistItem(1));
    EXPECT_EQ(SaveForGenerator(page.get(), out), QString());
    EXPECT_EQ(savedFiles(), QStringList{QStringLiteral("/m/c.mp3")});

    // Without a playing playlist nothing is written; a folder that cannot hold the file is reported.
    QFile::remove(out);
    // The old file was removed first, so the check below shows that a null page writes nothing.
    EXPECT_EQ(SaveForGenerator(nullptr, out), QString());
    EXPECT_FALSE(QFileInfo::exists(out));
    const QString bad = dir + QStringLiteral("/missing/PlaylistWindow.m3u8");
    // The second call runs only to put the actual message into the failure output.
    EXPECT_TRUE(SaveForGenerator(page.get(), bad).startsWith(QStringLiteral("Error loading playlist to List Weaver: ")))
        << SaveForGenerator(page.get(), bad).toStdString();
}

TEST(SiblingRequests, EditedTracksReloadInEveryPageWithoutRegardToCase)
{
    auto one = pageWith({QStringLiteral("/m/A.mp3"), QStringLiteral("/m/b.mp3")}, 0);
    auto two = pageWith({QStringLiteral("/m/c.mp3"), QStringLiteral("/m/a.MP3")}, 0);
    int reads = 0;
    TEditedTracksReload how;
    // Counts calls and always reports success, so any read would show in reads.
    how.ReadStoredInfo = [&](const QString &, TPlaylistEntry &) { return ++reads > 0; };
    // File names match without regard to case, so "/m/a.mp3" reloads both "/m/A.mp3" and
    // "/m/a.MP3", and the count returned is 2.
    EXPECT_EQ(ReloadEditedTracks({one.get(), two.get()}, {QStringLiteral("/m/a.mp3")}, how), 2);
    EXPECT_FALSE(one->Playlist()->GetPlaylistItem(0)->InfoLoaded);
    EXPECT_TRUE(one->Playlist()->GetPlaylistItem(1)->InfoLoaded);
    EXPECT_TRUE(two->Playlist()->GetPlaylistItem(0)->InfoLoaded);
    EXPECT_FALSE(two->Playlist()->GetPlaylistItem(1)->InfoLoaded);
    EXPECT_EQ(reads, 0) << "no copy plays, so no stored marks are read";
}

// Receives the launcher's TCueBenchDone notices as a window would, and counts them in Done.
struct TLaunchWindow : QObject
{
    // The handler is registered at construction, so a notice posted any time after that is
    // counted.
    TLaunchWindow() { Notices.On<TCueBenchDone>([this](const TCueBenchDone &) { ++Done; }); }
    int Done = 0;
    TNoticeHandlers Notices;
    // The notice handlers see each event first, and QObject::event runs only when Dispatch doesn't
    // take it.
    bool event(QEvent *AEvent) override { return Notices.Dispatch(AEvent) || QObject::event(AEvent); }
};

// A program in AFolder that writes its arguments, one a line, to AFolder/<name>.args and exits with ACode.
void writeFakeProgram(const QString &AFolder, const QString &AName, int ACode)
{
    // AFolder is concatenated directly, so it must end with a slash; the callers pass prog with
    // one.
    QFile f(AFolder + AName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes into a .tmp file and then renames it, so a poller that sees the .args file
    // sees it complete. %1 is the script's own path, so the file lands next to it.
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1.args.tmp\"\n"
                           "mv \"%1.args.tmp\" \"%1.args\"\nexit %2\n")
                .arg(AFolder + AName)
                .arg(ACode)
                .toUtf8());
    f.close();
    // Without the owner execute bit the launcher could not start the script.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

QStringList readArgs(const QString &AFile)
{
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A missing file gives an empty list. SkipEmptyParts drops the final newline, and also any
    // empty argument.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(ModuleLaunchers, ModulesGetTheirArgumentsAndAnAbsentOneIsReported)
{
    const QString prog = test::makeScratchDir(QStringLiteral("module_launch")) + QLatin1Char('/');
    // Records each message box text in Shown, so the test can check exactly which errors were
    // reported.
    orvanta::test::RecordingBoxes boxes{IDOK};
    const QString wnd = QStringLiteral("/run/user/1/orvanta/abc.wnd");
    const QString prf = QStringLiteral("/data/Profile/Night Show.prf");
    const struct
    {
        TModule Module;
        const char *Program;
        QStringList Args;
    } cases[] = {
        {TModule::Ads, "SpotPlanner", {QStringLiteral("-player=") + wnd}},
        {TModule::TuneVault, "TuneVault", {QStringLiteral("-playerwnd=") + wnd, QStringLiteral("-profile=") + prf}},
        {TModule::ListWeaver, "ListWeaverPro", {QStringLiteral("-plwnd=") + wnd}},
        {TModule::LogLens, "LogLens", {QStringLiteral("-profile=") + prf, QStringLiteral("--handle=") + wnd}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Program);
        const QString program = prog + QString::fromUtf8(c.Program);
        // The command is the program's path in the folder followed by that module's own arguments.
        EXPECT_EQ(ModuleCommand(c.Module, prog, wnd, prf), QStringList{program} + c.Args);
        // Absent: the operator is told which program is missing, and nothing starts.
        const QString missing = LaunchModule(c.Module, prog, wnd, prf);
        // No fake program exists yet in this iteration, so this launch takes the absent path.
        EXPECT_EQ(missing, QStringLiteral("%1 is a separate program and is not installed.").arg(ModuleInfo(c.Module).Caption));
        EXPECT_FALSE(missing.contains(prog)) << "the message names the tool, not a folder of this build";
        ASSERT_FALSE(boxes.Shown.isEmpty());
        EXPECT_EQ(boxes.Shown.takeLast(), QStringLiteral("Error: ") + missing);
        // Installed: started with its arguments, without waiting.
        writeFakeProgram(prog, QString::fromUtf8(c.Program), 0);
        // The empty result only means the start was requested; LaunchModule doesn't wait, so the
        // test polls for the args file.
        EXPECT_EQ(LaunchModule(c.Module, prog, wnd, prf), QString());
        EXPECT_TRUE(orvanta::test::settleUntil([&] { return QFileInfo::exists(program + QStringLiteral(".args")); }, 10000));
        EXPECT_EQ(readArgs(program + QStringLiteral(".args")), c.Args);
    }
    // Every expected box was taken off the list, so anything left is an unexpected error.
    EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.join(QLatin1Char('|')).toStdString();
}

TEST(ModuleLaunchers, TrackEditorExitCodeOneRereadsItsFile)
{
    const QString prog = test::makeScratchDir(QStringLiteral("cuebench_launch")) + QLatin1Char('/');
    orvanta::test::RecordingBoxes boxes{IDOK};
    TLaunchWindow window;
    const QString wnd = QStringLiteral("/run/user/1/orvanta/abc.wnd");
    const QString track = QStringLiteral("/music/My Song.mp3");
    TakeCueBenchEditedFiles();

    // Absent: the error box with the system's code (2, no such file).
    LaunchCueBench(track, prog, wnd, QStringLiteral("/p.prf"), &window);
    // The error box comes back asynchronously, after the start fails, so the test waits for it.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return !boxes.Shown.isEmpty(); }, 10000));
    EXPECT_EQ(boxes.Shown, QStringList{QStringLiteral("Error: Unable to start CueBench. Error code: 2")});

    // Exit code 0 changes nothing; exit code 1 adds the file and posts the re-read to the window.
    const QString args = prog + QStringLiteral("CueBench.args");
    // Exit code 0 runs first, so the single notice expected for code 1 can't be left over from an
    // earlier run.
    for (const int code : {0, 1}) {
        SCOPED_TRACE(code);
        // The args file is removed first, so the wait below sees only this run's file.
        QFile::remove(args);
        writeFakeProgram(prog, QStringLiteral("CueBench"), code);
        LaunchCueBench(track, prog, wnd, QStringLiteral("/p.prf"), &window);
        ASSERT_TRUE(orvanta::test::settleUntil([&] { return QFileInfo::exists(args); }, 10000));
        // For code 0, nothing should arrive; the short wait only gives a wrongly posted notice
        // time to land before the count is checked.
        orvanta::test::settleUntil([&] { return window.Done > 0; }, code == 1 ? 10000 : 500);
        EXPECT_EQ(readArgs(args), (QStringList{track, QStringLiteral("--profile=/p.prf"), QStringLiteral("--handle=") + wnd}));
        EXPECT_EQ(window.Done, code == 1 ? 1 : 0);
        EXPECT_EQ(TakeCueBenchEditedFiles(), code == 1 ? QStringList{track} : QStringList());
    }
    // Only the box for the absent program was shown; neither exit code adds one.
    EXPECT_EQ(boxes.Shown.size(), 1);
}

TEST(ModuleLaunchers, TrackEditorTwiceGivesTwoNoticesAndTheListOnce)
{
    const QString prog = test::makeScratchDir(QStringLiteral("cuebench_twice")) + QLatin1Char('/');
    const QString args = prog + QStringLiteral("CueBench.args");
    writeFakeProgram(prog, QStringLiteral("CueBench"), 1);
    TLaunchWindow window;
    const QString track = QStringLiteral("/music/Same Song.mp3");
    TakeCueBenchEditedFiles();

    // Both launches are started before either finishes, so each exit is handled on its own.
    LaunchCueBench(track, prog, QStringLiteral("/run/user/1/orvanta/w.wnd"), QStringLiteral("/p.prf"), &window);
    LaunchCueBench(track, prog, QStringLiteral("/run/user/1/orvanta/w.wnd"), QStringLiteral("/p.prf"), &window);
    // Each exit with code 1 posts its own notice, and the list holds the track once per exit.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return window.Done == 2; }, 10000));
    EXPECT_EQ(TakeCueBenchEditedFiles(), (QStringList{track, track}));
    // Taking the list empties it.
    EXPECT_EQ(TakeCueBenchEditedFiles(), QStringList());

    // Without a window the tool hears 0, and its exit code 1 records and tells nothing.
    QFile::remove(args);
    // With no window handle, the tool receives "--handle=0", and there is nowhere to post a
    // notice.
    LaunchCueBench(track, prog, QString(), QStringLiteral("/p.prf"), nullptr);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return QFileInfo::exists(args); }, 10000));
    // The condition is never true, so this waits the full 500 ms; that gives a late record or
    // notice time to appear.
    orvanta::test::settleUntil([] { return false; }, 500);
    EXPECT_EQ(readArgs(args), (QStringList{track, QStringLiteral("--profile=/p.prf"), QStringLiteral("--handle=0")}));
    EXPECT_EQ(TakeCueBenchEditedFiles(), QStringList());
    // Done stays at 2, so the windowless run posted nothing to this window.
    EXPECT_EQ(window.Done, 2);
}

} // namespace
