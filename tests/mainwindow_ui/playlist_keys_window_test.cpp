// The displayed playlist page under the operator's hands, through the real main window and its key filter:
// rows dragged with the mouse and then deleted, the item menu's shortcuts with the menu closed, and the
// duplicate and missing-file marks switched from the Playlist menu and by a profile load.

#include "main_window_fixture.h"
#include "player_env.h"

#include "audio/playback/audio_playback.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "services/frames/playlist_frame.h"
#include "frames/ui/playlist_row_delegate.h"
#include "frames/ui/playlist_tree.h"
#include "mainwindow/ui/playlist_page_view.h"
#include "mainwindow/ui/plmain.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "test_files.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <QLineEdit>

using namespace playertest;

namespace {

class PlaylistKeysWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        OpenWindow(1000, 520);
        Form->show();
        QApplication::setActiveWindow(Form.get());
        spin(50);
    }
    QString Dir(const QString &AName) const { return QDir(FEnv.Dir).filePath(AName); }
    IPlaylistFrame *page() { return PlaybackControl->PlaylistFr(); }
    TPlaylist &playlist() { return *page()->Playlist(); }
    TPlaylistPageView *view() { return Form->lvPlaylist; }
    QTreeView *list() { return view()->FLV; }
    void fill(const QStringList &ANames)
    {
        playlist().ClearPlaylist(cfAll);
        for (const QString &n : ANames)
            playlist().AddTrack(Dir(n), TPlaylistAddParams());
        spin(20);
    }
    QStringList names()
    {
        QStringList out;
        for (int i = 0; i < playlist().Count(); ++i)
            out << QFileInfo(playlist().GetPlaylistItem(i)->FN).completeBaseName();
        return out;
    }
    QPoint rowCentre(int ARow) { return list()->visualRect(list()->model()->index(ARow, 1)).center(); }
    void focusList()
    {
        QApplication::setActiveWindow(Form.get());
        list()->setFocus();
        spin(10);
        ASSERT_EQ(QApplication::focusWidget(), list());
    }
};

} // namespace

// The rows a drag moved are the selection afterwards, so Delete removes exactly them, wherever in the block
// the drag started and also when it started on a row outside the selection; nothing the operator did not
// move goes.
TEST_F(PlaylistKeysWindow, DeleteAfterADragRemovesTheRowsThatMoved)
{
    const struct
    {
        const char *Name;
        QVector<int> Selected;
        int Press;
        QVector<int> Path;
        QStringList Moved;
        QStringList Left;
    } cases[] = {
        {"one selected row two down", {0}, 0, {1, 2}, {"b", "c", "a", "d", "e"}, {"b", "c", "d", "e"}},
        {"a block pulled by its first row", {1, 2}, 1, {2, 3}, {"a", "d", "e", "b", "c"}, {"a", "d", "e"}},
        {"a block pulled by its last row", {3, 4}, 4, {3, 2}, {"a", "d", "e", "b", "c"}, {"a", "b", "c"}},
        {"past the end nothing moves", {3, 4}, 3, {4}, {"a", "b", "c", "d", "e"}, {"a", "b", "c"}},
        // A row pulled from outside the selection is the one that moves, as in any list.
        {"an unselected row with nothing selected", {}, 1, {2, 3}, {"a", "c", "d", "b", "e"}, {"a", "c", "d", "e"}},
        {"an unselected row beside a selected row", {0}, 3, {2, 1}, {"a", "d", "b", "c", "e"}, {"a", "b", "c", "e"}},
        {"an unselected row below a selected block", {1, 2}, 4, {3}, {"a", "b", "c", "e", "d"}, {"a", "b", "c", "d"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        fill({q("a.mp3"), q("b.mp3"), q("c.mp3"), q("d.mp3"), q("e.mp3")});
        page()->SelectOnly(c.Selected.isEmpty() ? -1 : c.Selected.first());
        for (int r : c.Selected.mid(1))
            page()->AddToSelection(r);
        view()->PullSelection();
        focusList();
        QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, rowCentre(c.Press));
        for (int r : c.Path)
            QTest::mouseMove(list()->viewport(), rowCentre(r));
        QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, rowCentre(c.Path.last()));
        spin(20);
        ASSERT_EQ(names(), c.Moved);
        QTest::keyClick(list(), Qt::Key_Delete);
        spin(20);
        EXPECT_EQ(names(), c.Left);
        // Let the next press count as a first click, not as the second of a double click.
        spin(QApplication::doubleClickInterval() + 20);
    }
}

// Every shortcut of the item menu reaches its command while the menu is closed and the list has the focus.
TEST_F(PlaylistKeysWindow, ItemMenuShortcutsWorkWithTheMenuClosed)
{
    // The track-editing tool as a program of its own that notes what it was asked to open.
    const QString oldProgramFolder = ProgramFolder;
    ProgramFolder = Dir(q("prog/"));
    QDir().mkpath(ProgramFolder);
    const QString toolLog = Dir(q("cuebench.log"));
    {
        QFile tool(ProgramFolder + q("CueBench"));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(toolLog).toUtf8());
        tool.close();
        tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner);
    }
    // The blend desk likewise.
    const QString deskLog = Dir(q("xfedit.log"));
    {
        QFile desk(ProgramFolder + q("xfedit"));
        ASSERT_TRUE(desk.open(QIODevice::WriteOnly));
        desk.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(deskLog).toUtf8());
        desk.close();
        desk.setPermissions(desk.permissions() | QFileDevice::ExeOwner);
    }
    for (const char *n : {"a.wav", "b.wav", "c.wav", "d.wav"})
        writeFile(Dir(q(n)), "RIFF");
    fill({q("a.wav"), q("b.wav"), q("c.wav"), q("d.wav")});
    TPlaybackQueue *queue = MainPlayer ? MainPlayer->PlaybackQueue() : nullptr;
    ASSERT_NE(queue, nullptr);

    const struct
    {
        const char *Action;
        int Key;
        Qt::KeyboardModifiers Mods;
        int Row;
    } cases[] = {
        {"Addtoplaybackqueue1", Qt::Key_Q, Qt::NoModifier, 1},
        {"Removefromplaybackqueue1", Qt::Key_Q, Qt::AltModifier, 1},
        {"mPrelisten", Qt::Key_R, Qt::AltModifier, 0},
        {"CueBench1", Qt::Key_1, Qt::AltModifier, 2},
        {"Segueeditor1", Qt::Key_2, Qt::AltModifier, 0},
        {"SegueEditor31", Qt::Key_3, Qt::AltModifier, 0},
        {"mRenameFile", Qt::Key_4, Qt::AltModifier, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Action);
        auto *action = view()->findChild<QAction *>(QLatin1String(c.Action));
        ASSERT_NE(action, nullptr);
        ASSERT_FALSE(view()->PlaylistMenu->isVisible());
        page()->SelectOnly(c.Row);
        view()->PullSelection();
        focusList();
        QSignalSpy triggered(action, &QAction::triggered);
        if (QLatin1String(c.Action) == QLatin1String("mRenameFile"))
            answerNameDialog(Dir(q("d.wav")));
        QTest::keyClick(list(), Qt::Key(c.Key), c.Mods);
        spin(20);
        EXPECT_EQ(triggered.count(), 1);
    }
    // What the commands did: the queue took the row and gave it back, the tool got the third track, the
    // blend desk was started twice, the rename kept the name.
    EXPECT_FALSE(queue->Queued(&playlist(), playlist().GetPlaylistItem(1)));
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return QFile(toolLog).size() > 0; }, 5000));
    QFile log(toolLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).trimmed(), Dir(q("c.wav")));
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return QFile(deskLog).size() > 0; }, 5000));
    EXPECT_EQ(names(), (QStringList{q("a"), q("b"), q("c"), q("d")}));

    // Q adds only while it is the list that has the focus.
    page()->SelectOnly(0);
    view()->PullSelection();
    view()->ShowSearchPane();
    spin(10);
    QTest::keyClick(view()->edSearch, Qt::Key_Q);
    EXPECT_FALSE(queue->Queued(&playlist(), playlist().GetPlaylistItem(0)));
    view()->HideSearchPane();
    focusList();
    QTest::keyClick(list(), Qt::Key_Q);
    EXPECT_TRUE(queue->Queued(&playlist(), playlist().GetPlaylistItem(0)));
    ProgramFolder = oldProgramFolder;
}

// "Show Duplicates" and "Show nonexistent files" change what the rows paint at once, and a profile load
// brings its switches back to the menu and its missing-file marks onto the page.
TEST_F(PlaylistKeysWindow, DuplicateAndMissingMarksFollowTheMenuAndTheProfile)
{
    writeFile(Dir(q("here.mp3")), "x");
    writeFile(Dir(q("other.mp3")), "x");
    fill({q("here.mp3"), q("gone.mp3"), q("here.mp3"), q("other.mp3")});
    TPlaylistRowDelegate *delegate = view()->Delegate();
    const QColor purple(0xD9, 0x13, 0xD3);
    const QColor red(0xFF, 0x00, 0x00);
    const auto frames = [&] {
        QList<QColor> out;
        for (int r = 0; r < playlist().Count(); ++r)
            out << delegate->RowLook(r, 1, false, false, list()->font()).Frame;
        return out;
    };
    Form->ShowDuplicates1->setChecked(false);
    Form->ShowNonexistent->setChecked(false);
    view()->SetShowDuplicates(false);
    view()->SetShowNonExistent(false);
    ASSERT_EQ(frames(), (QList<QColor>{QColor(), QColor(), QColor(), QColor()}));

    Form->ShowNonexistent->trigger();
    EXPECT_EQ(frames(), (QList<QColor>{QColor(), purple, QColor(), QColor()}));
    Form->ShowDuplicates1->trigger();
    EXPECT_EQ(frames(), (QList<QColor>{red, purple, red, QColor()}));
    // Tall enough for every row in the picture.
    Form->resize(1000, 760);
    ASSERT_TRUE(orvanta::test::settleUntil(
        [&] { return list()->visualRect(list()->model()->index(3, 1)).bottom() < list()->viewport()->height(); }, 5000));
    orvanta::test::saveScreenshots(*view(), QStringLiteral("playlist_duplicate_and_missing_marks"));
    Form->ShowNonexistent->trigger();
    EXPECT_EQ(frames(), (QList<QColor>{red, QColor(), red, QColor()}));
    Form->ShowDuplicates1->trigger();
    EXPECT_EQ(frames(), (QList<QColor>{QColor(), QColor(), QColor(), QColor()}));

    // A profile stored with both switches on shows both marks once it is loaded.
    Profile->ShowDuplicates = true;
    Profile->ShowNonexistent = true;
    Form->SaveProfile(ProfileFileName, TScheduleSaveOptions(), true);
    ASSERT_TRUE(Form->LoadProfile(ProfileFileName));
    spin(50);
    ASSERT_EQ(names(), (QStringList{q("here"), q("gone"), q("here"), q("other")}));
    delegate = view()->Delegate();
    EXPECT_TRUE(Form->ShowDuplicates1->isChecked());
    EXPECT_TRUE(Form->ShowNonexistent->isChecked());
    EXPECT_EQ(frames(), (QList<QColor>{red, purple, red, QColor()}));
}
