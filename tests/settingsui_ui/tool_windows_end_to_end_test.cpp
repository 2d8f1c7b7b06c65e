// The tool windows from the main window: Tools, "Playback queue..." opens one window over it; Help, "Check
// for Updates" opens the update window; the event log header's "Columns..." edits the log's columns; and
// the notes window follows the focused and the playing track.

#include "main_window_fixture.h"

#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "broadcast/reports/main_log.h"
#include "controls/mz_virtual_trees.h"
#include "controls/now_playing_bar.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "mainwindow/pages/page_frame.h"
#include "mainwindow/ui/main_status_bar.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "modal_dialogs.h"
#include "screenshots.h"
#include "player/core/player_globals.h"
#include "settingsui/notes/track_notes.h"
#include "settingsui/ui/frm_checkupdates.h"
#include "settingsui/ui/frm_debug.h"
#include "settingsui/ui/frm_notes.h"
#include "settingsui/ui/frm_playbackqueue.h"
#include "settingsui/ui/frm_reportcolumns.h"
#include "settingsui/ui/settings_sub_dialogs.h"
#include "settingsui/updates/update_check.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// An empty subclass of MainWindowFixture, so these tests have their own suite name.
class ToolWindowsEndToEnd : public MainWindowFixture
{
};

// The first visible TNotesFrm among the top-level widgets, or nullptr; a hidden notes window
// counts as none, so the polls below can wait for the window to appear or to go.
TNotesFrm *visibleNotes()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *n = qobject_cast<TNotesFrm *>(w))
            if (n->isVisible())
                return n;
    return nullptr;
}

} // namespace

TEST_F(ToolWindowsEndToEnd, MenusOpenTheToolWindowsAndNotesFollowTheTracks)
{
    openShownWindow({1100, 560});
    // The sub-dialogs forward requests to open a settings page to Form->OpenSettingsWindow with
    // their category and child; an empty update address gives the update check an answer without
    // any network.
    TSettingsSubDialogs windows([this](int ACategory, int AChild) { Form->OpenSettingsWindow(ACategory, AChild); });
    orvanta::SetUpdateCheckAddress(QString());

    auto *queue = Form->findChild<QAction *>(QStringLiteral("Playbackqueue1"));
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    queue->trigger();
    // Triggering the action twice still leaves a single TPlaybackQueueFrm, and its parent is Form.
    queue->trigger();
    ASSERT_NE(PlaybackQueueWindow(), nullptr);
    EXPECT_EQ(PlaybackQueueWindow()->parentWidget(), Form.get());
    EXPECT_EQ(Form->findChildren<TPlaybackQueueFrm *>().size(), 1);
    PlaybackQueueWindow()->close();

    QString said;
    orvanta::test::whenModal<TCheckUpdateFrm>([&](TCheckUpdateFrm &w) {
        said = w.lbRes->text();
        w.close();
    });
    Form->ShellMenus->CheckforUpdates1->trigger();
    EXPECT_TRUE(said.startsWith(QStringLiteral("No update address is configured"))) << said.toStdString();

    // The log is declared before the guard, so the guard is destroyed first and detaches the log
    // from the status bar before the log itself is destroyed.
    TMainLog log;
    Form->MainStatus->AttachEventLog(&log);
    const auto detach = qScopeGuard([&] { Form->MainStatus->AttachEventLog(nullptr); });
    const int columns = Form->MainStatus->lvReport->header()->count();
    ASSERT_GT(columns, 1);
    int listed = -1;
    // The chooser lists one row per header column; unticking the first row and clicking Button1
    // hides column 0.
    orvanta::test::whenModal<TReportColumnsFrm>([&](TReportColumnsFrm &d) {
        listed = d.CL->count();
        d.CL->item(0)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
    });
    Form->MainStatus->Columns1->trigger();
    EXPECT_EQ(listed, columns);
    EXPECT_TRUE(Form->MainStatus->lvReport->isColumnHidden(0));

    // Two tracks, the first with a note.
    TPlaylist &list = *Form->PlaylistPage()->Playlist();
    const QString noted = playertest::toneFile(QStringLiteral("notes_e2e_a.wav"), 440, 3);
    const QString plain = playertest::toneFile(QStringLiteral("notes_e2e_b.wav"), 660, 3);
    for (const QString &f : {noted, plain}) {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = it->T.Filename = f;
        it->T.Duration = 3000;
        list.AddItem(std::move(it));
    }
    {
        // The note is written before any track is selected, with a clock that always returns 0.
        orvanta::TTrackNotes writer(DataFolder, [] { return 0; });
        writer.Load(orvanta::NoteFileName(DataFolder, noted), QString());
        QString error;
        ASSERT_TRUE(writer.Save(QStringLiteral("Station ID after this one"), error));
    }
    // The focused item binds the window (when the profile binds it to the tracks).
    Profile->NotesReadTag = false;
    // Selecting track 1 first makes the selection of track 0 a change to a track with a note,
    // which shows the window once NotesReadTag is false.
    Form->PlaylistPage()->SelectOnly(1);
    Form->PlaylistPage()->SelectOnly(0);
    ASSERT_TRUE(orvanta::test::settleUntil([] { return visibleNotes() != nullptr; }, 5000));
    EXPECT_EQ(visibleNotes()->Memo1->toPlainText(), QStringLiteral("Station ID after this one"));
    // First shown beside the playlist pages, top-right corners together, but kept on the screen.
    const QWidget *pages = Form->findChild<QWidget *>(QStringLiteral("pcPlaylist"));
    ASSERT_NE(pages, nullptr);
    // The top edge must match the pages' top-right corner, and the right edge must be within 8 px
    // of that corner's x, or of the screen's available right edge when that is further left.
    const QPoint corner = pages->mapToGlobal(QPoint(pages->width(), 0));
    const QRect placed = visibleNotes()->frameGeometry();
    EXPECT_EQ(placed.top(), corner.y());
    // (The window settles a few pixels wider once its frame and layout are known.)
    EXPECT_NEAR(placed.right() + 1, std::min(corner.x(), QApplication::primaryScreen()->availableGeometry().right() + 1), 8);
    Form->PlaylistPage()->SelectOnly(1);
    ASSERT_TRUE(orvanta::test::settleUntil([] { return visibleNotes() == nullptr; }, 5000));
    // The playing track binds it too.
    list.SetCurrentTrack(list.GetPlaylistItem(0));
    MainPlayer->Play(0, true);
    ASSERT_TRUE(orvanta::test::settleUntil([] { return visibleNotes() != nullptr; }, 5000));
    EXPECT_EQ(visibleNotes()->Memo1->toPlainText(), QStringLiteral("Station ID after this one"));
    // Ctrl+F4 shows the playing engine in the debug window, and closes it again.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Form->OnAir->NPBar->setFocus();
    // If nothing has focus, the key goes to Form, so the shortcut is sent to a widget either way.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : Form.get();
    QTest::keyClick(target, Qt::Key_F4, Qt::ControlModifier);
    ASSERT_NE(DebugWindow(), nullptr);
    // Timer1Timer is called directly so lbStreams is filled without waiting for the timer; the
    // playing engine appears as "S0: (Play) " followed by the file name.
    DebugWindow()->Timer1Timer();
    const QString engines = DebugWindow()->lbStreams->text();
    EXPECT_TRUE(engines.contains(QStringLiteral("S0: (Play) ") + noted)) << engines.toStdString();
    orvanta::test::saveScreenshots(*DebugWindow(), QStringLiteral("debug_window_playing"));
    QPointer<TfrmDebug> debug(DebugWindow());
    // The second Ctrl+F4 closes the window and deletes it, which the QPointer shows by becoming
    // null.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Form.get(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return debug.isNull(); }, 5000));
    MainPlayer->Stop(0);
}
