// The segue editor from the playlist view's menu: a stand-in editor (a small script) started with the
// argument list sends its record to the view's socket; every run of the files changes and the track on air
// takes its marks, while a record of the wrong size or from another user changes nothing. The commands are
// greyed with a hint while the editor is not installed, and a failed start is reported.

#include "cart_fixture.h"
#include "edit_test_frame.h"
#include "player_env.h"

#include "audio/engine/audio_engine.h"
#include "audio/engine/audio_preamp.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_datafolder.h"
#include "frames/playlist/segue_handoff.h"
#include "frames/ui/fr_playlist.h"
#include "frames/ui/playlist_segue.h"
#include "frames/ui/playlist_tree.h"
#include "core/util/mz_wndmsg.h"
#include "modal_dialogs.h"
#include "platform/wndmsg/wnd_server.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QMenu>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Writes its arguments beside itself, then sends a record built from its file names (upper-cased: the
// view compares without case) to the socket named by -handle; "short" in xfedit.mode cuts one byte off.
const char *const StandInEditor = R"(#!/usr/bin/python3
import os, socket, struct, sys
base = os.path.join(os.path.dirname(os.path.abspath(sys.argv[0])), 'xfedit')
with open(base + '.args', 'w', encoding='utf-8') as f:
    f.write('\n'.join(sys.argv[1:]))
args = dict(a[1:].split('=', 1) for a in sys.argv[1:] if a.startswith('-') and '=' in a)
mode = open(base + '.mode').read().strip()
names = [args.get('fn0', ''), args.get('fn1', ''), args.get('fn2', '')]
def ints(v):
    return struct.pack('<3i', *v)
rec = struct.pack('<i', 3 if names[2] else 2) + ints([-5, 300, 0]) + ints([1000, -1, 0]) + ints([3000, 4000, 0])
rec += ints([45000, 15000, 0]) + ints([5000, 6000, 0]) + struct.pack('<3f', -2.5, 1.5, 0)
for name in names:
    b = name.upper().encode('utf-16-le')[:602]
    rec += b + b'\0' * (602 - len(b))
rec += b'\0\0'
if mode == 'short':
    rec = rec[:-1]
result = 'refused'
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
try:
    s.connect(args['handle'])
    s.sendall(b'OVWM' + struct.pack('<IqqI', 0x4A, 0, 32903, len(rec)) + rec)
    reply = s.recv(8)
    if len(reply) == 8:
        result = str(struct.unpack('<q', reply)[0])
except OSError:
    pass
with open(base + '.done.tmp', 'w') as f:
    f.write(result)
os.rename(base + '.done.tmp', base + '.done')
)";

// Truncates any earlier content, so each case's mode file holds only its own word. The owner
// execute bit lets the script start directly through its #! line.
void writeFile(const QString &AFile, const QByteArray &ABytes, bool AExecutable)
{
    QFile f(AFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ABytes);
    f.close();
    if (AExecutable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// A missing file reads as empty bytes.
QByteArray readFile(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Event filter that records the wParam/lParam pairs of pre-listen messages; returning false lets
// every event carry on to its target.
struct SegueWindowMessages : QObject
{
    QStringList Seen;
    bool eventFilter(QObject *, QEvent *AEvent) override
    {
        // The event type is compared as an int, and the cast then skips any other event class that
        // happens to share the number.
        if (int(AEvent->type()) == orvanta::playlistview::SeguePrelistenMsg)
            if (auto *m = dynamic_cast<orvanta::TWndMessage *>(AEvent))
                Seen << QStringLiteral("%1/%2").arg(m->WParam).arg(m->LParam);
        return false;
    }
};

class PlaylistSegue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The view looks for the editor in ProgramFolder, so the global is pointed at a bin folder
        // in the test environment and restored in TearDown.
        SavedProgramFolder = ProgramFolder;
        ProgramFolder = FEnv.Dir + QStringLiteral("bin/");
        QDir().mkpath(ProgramFolder);
        // The first name contains a space, which shows later that each path reaches the editor as
        // one argument.
        A = playertest::toneFile(QStringLiteral("seg a"), 440, 60);
        B = playertest::toneFile(QStringLiteral("segb"), 660, 30);
        C = playertest::toneFile(QStringLiteral("segc"), 880, 30);
        // A and B appear twice, so one good record must change both copies of each, while C stays
        // unchanged.
        for (const QString &n : {A, B, C, A, B})
            Frame.List.AddTrack(n, TPlaylistAddParams());
        // The list is tied to the mixer-backed player so a track can go on air; TearDown unties it
        // after the view is gone.
        Frame.List.SetPlayback(FMain.Main.get());
        View = std::make_unique<TPlaylistFr>(nullptr, Frame);
        View->OnSelectionPush = [this](const QVector<int> &ARows, int AFocused) {
            Frame.Selected = ARows;
            Frame.Focused = AFocused;
        };
        View->Init(nullptr);
        View->resize(700, 240);
        View->show();
    }
    void TearDown() override
    {
        View.reset();
        Frame.List.SetPlayback(nullptr);
        ProgramFolder = SavedProgramFolder;
    }
    void select(int ARow)
    {
        Frame.Selected = {ARow};
        Frame.Focused = ARow;
        View->PullSelection();
    }
    void openMenu()
    {
        Q_EMIT View->FLV->customContextMenuRequested(QPoint(20, 20));
        orvanta::test::settleUntil([this] { return View->PlaylistMenu->isVisible(); }, 2000);
    }
    // -1 marks and a level of 0 are the state every case starts from and compares against as
    // "unchanged".
    void resetMarks()
    {
        for (int i = 0; i < Frame.List.Count(); ++i) {
            TPlaylistItem &it = *Frame.List.GetPlaylistItem(i);
            it.CueIn = it.CueOut = it.FadeIn = it.FadeOut = it.Mix = -1;
            it.Level = 0;
        }
    }
    // Each item's cue-in, cue-out and level.
    QStringList marks() const
    {
        QStringList out;
        for (int i = 0; i < Frame.List.Count(); ++i) {
            const TPlaylistItem &it = *Frame.List.GetPlaylistItem(i);
            out << QStringLiteral("%1/%2/%3").arg(it.CueIn).arg(it.CueOut).arg(it.Level);
        }
        return out;
    }

    playertest::Env FEnv{QStringLiteral("segue")};
    playertest::MainOnMixer FMain;
    orvanta::test::RecordingBoxes Boxes;
    TEditTestFrame Frame;
    std::unique_ptr<TPlaylistFr> View;
    QString SavedProgramFolder;
    QString A, B, C;
};

} // namespace

TEST_F(PlaylistSegue, TheEditorsRecordChangesEveryRunAndTheTrackOnAir)
{
    // The editor writes xfedit.args, reads xfedit.mode and finishes with xfedit.done next to
    // itself.
    const QString editor = ProgramFolder + QStringLiteral("xfedit");
    writeFile(editor, StandInEditor, true);
    TPlayback &player = *FMain.Main;
    player.SetCurrentPlaylist(&Frame.List);
    Frame.List.SetCurrentTrack(Frame.List.GetPlaylistItem(0));
    // Row 0 (file A) goes on air; rendering live audio gives the player a main stream whose marks
    // the record must also reach.
    player.Play(0, true);
    playertest::renderLive(FMain.Mixer, 300, 20);
    TPlaybackEngine *onAir = player.MainStream();
    ASSERT_NE(onAir, nullptr);
    // Cue-out before any record. Cases that change nothing expect it to stay the same; the good
    // record sets 45000.
    const int length = onAir->GetTimeMark(tmCueOut);
    ASSERT_GT(length, 50000);
    // The view's message server; its path is the -handle argument the editor connects to.
    orvanta::TWndServer *server = View->Segue->Server();
    ASSERT_NE(server, nullptr);

    const QString unchanged = QStringLiteral("-1/-1/0");
    const QStringList none(5, unchanged);
    // What a good record leaves on rows holding A and B respectively, as "cue-in/cue-out/level".
    const QString first = QStringLiteral("-1/45000/-2.5"), second = QStringLiteral("300/15000/1.5");
    struct Case
    {
        const char *Why;
        const char *Mode;
        bool Stranger;
        const char *Answer;
        QStringList Marks;
    } cases[] = {
        {"one byte short", "short", false, "0", none},
        {"from another user", "ok", true, "refused", none},
        {"a good record", "ok", false, "1", {first, second, unchanged, first, second}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Why);
        resetMarks();
        // The old done file is removed so the wait below sees this run's result. The script writes
        // a .tmp file and renames it, so once the file exists its content is complete.
        QFile::remove(editor + QStringLiteral(".done"));
        writeFile(editor + QStringLiteral(".mode"), c.Mode, false);
        // For the stranger case the server is given a uid one above the test's own, so the
        // editor's connection does not count as the same user.
        server->SetPeerUid(c.Stranger ? qint64(getuid()) + 1 : qint64(getuid()));
        select(0);
        View->Segue->Segueeditor1->trigger();
        ASSERT_TRUE(orvanta::test::settleUntil([&] { return QFileInfo::exists(editor + QStringLiteral(".done")); }, 15000));
        // A short extra settle so the view applies the record after the editor has exited.
        orvanta::test::settleUntil([] { return false; }, 100);
        EXPECT_EQ(readFile(editor + QStringLiteral(".done")), QByteArray(c.Answer));
        EXPECT_EQ(marks(), c.Marks);
        // The on-air engine follows only the good record: row 0 is on air and takes cue-out 45000
        // and segue level -2.5.
        EXPECT_EQ(onAir->GetTimeMark(tmCueOut), c.Marks == none ? length : 45000);
        EXPECT_EQ(onAir->Preamp()->GetByIndex(TPreampValues::SegueLevel), c.Marks == none ? 0.0 : -2.5);
    }
    server->SetPeerUid(qint64(getuid()));
    resetMarks();
    // The editor got the rows' values and the view's socket, each as one argument.
    QStringList expected = orvanta::playlistview::SegueEditorCommand(Frame.List, 0, false, ProgramFolder, server->Path());
    expected.removeFirst();
    EXPECT_EQ(QString::fromUtf8(readFile(editor + QStringLiteral(".args"))).split(QLatin1Char('\n')), expected);
    EXPECT_TRUE(expected.contains(QStringLiteral("-fn0=") + A));
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    player.Stop(0);

    // The editor's pre-listen message reaches the view's window unchanged.
    SegueWindowMessages seen;
    View->window()->installEventFilter(&seen);
    // The test connects to the view's server directly, as the editor would, and sends a pre-listen
    // record with 1 and 5.
    QLocalSocket editorSide;
    editorSide.connectToServer(server->Path());
    ASSERT_TRUE(editorSide.waitForConnected(2000));
    editorSide.write(orvanta::EncodeWndRecord(orvanta::TWndRecord{quint32(orvanta::playlistview::SeguePrelistenMsg), 1, 5, {}}));
    editorSide.flush();
    EXPECT_TRUE(orvanta::test::settleUntil([&seen] { return !seen.Seen.isEmpty(); }, 5000));
    EXPECT_EQ(seen.Seen, QStringList{QStringLiteral("1/5")});
}

TEST_F(PlaylistSegue, GreyedWithAHintUntilInstalledAndAFailedStartIsReported)
{
    // CueBench1 is checked below along with the segue commands; this handler does nothing.
    View->OnCueBench = [](const QString &) {};
    // Not installed: greyed on any row, with the reason.
    select(0);
    openMenu();
    // Before any program is installed, all three commands are off and their tooltip gives the
    // reason.
    for (QAction *a : {View->Segue->Segueeditor1, View->Segue->SegueEditor31, View->CueBench1}) {
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_TRUE(a->toolTip().contains(QStringLiteral("separate program"))) << a->toolTip().toStdString();
    }
    View->PlaylistMenu->hide();

    // The cue bench is a shell script that only exits; it just has to exist.
    writeFile(ProgramFolder + QStringLiteral("xfedit"), StandInEditor, true);
    writeFile(ProgramFolder + QStringLiteral("CueBench"), "#!/bin/sh\nexit 0\n", true);
    struct Case
    {
        int Row;
        bool Segue, Segue3;
    } cases[] = {{0, true, true}, {3, true, false}, {4, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Row);
        select(c.Row);
        openMenu();
        EXPECT_EQ(View->Segue->Segueeditor1->isEnabled(), c.Segue);
        EXPECT_EQ(View->Segue->SegueEditor31->isEnabled(), c.Segue3);
        EXPECT_TRUE(View->CueBench1->isEnabled());
        EXPECT_FALSE(View->Segue->Segueeditor1->toolTip().contains(QStringLiteral("separate program")));
        View->PlaylistMenu->hide();
    }

    // Installed, but its interpreter is missing: the system cannot start it.
    writeFile(ProgramFolder + QStringLiteral("xfedit"), "#!/nonexistent/blend-desk-runtime\n", true);
    select(0);
    openMenu();
    View->PlaylistMenu->hide();
    ASSERT_TRUE(View->Segue->Segueeditor1->isEnabled());
    View->Segue->Segueeditor1->trigger();
    // Exactly one box with the fixed start-failure prefix; the record never came, so every row
    // keeps its marks.
    ASSERT_EQ(Boxes.Texts.size(), 1);
    EXPECT_TRUE(Boxes.Texts.first().startsWith(QStringLiteral("Unable to start Blend Desk. Error: ")))
        << Boxes.Texts.first().toStdString();
    EXPECT_EQ(marks(), QStringList(5, QStringLiteral("-1/-1/0")));
}
