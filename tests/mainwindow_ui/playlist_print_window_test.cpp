// "Print playlist..." of the File menu: the page's items through the data folder's template into the print
// window, and the error box when the template is missing. "Cue Bench..." of a page's item menu starts the
// track-editing tool on the selected file; "Blend Desk" starts the segue editor, whose record changes the
// page's list.

#include "main_window_fixture.h"
#include "player_env.h"

#include "audio/playlist/playlist.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "services/frames/playlist_frame.h"
#include "frames/ui/playlist_segue.h"
#include "mainwindow/ui/playlist_page_view.h"
#include "mainwindow/ui/plmain.h"
#include "modal_dialogs.h"
#include "player/core/player_globals.h"
#include "scheduler/ui/frm_print.h"
#include "screenshots.h"
#include "test_files.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace playertest;

namespace {

// Adds three tracks to the page of the current playlist; their titles contain angle brackets, so
// the print output's escaping can be checked.
class PrintWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        OpenWindow(1000, 520);
        TPlaylist &pl = *PlaybackControl->PlaylistFr()->Playlist();
        for (const char *n : {"a.mp3", "b.mp3", "c.mp3"}) {
            pl.AddTrack(QDir(FEnv.Dir).filePath(QString::fromLatin1(n)), TPlaylistAddParams());
            // The track just added is the last one, at Count() - 1.
            pl.GetPlaylistItem(pl.Count() - 1)->TrackTitle = QStringLiteral("T<%1>").arg(QLatin1String(n));
        }
    }
    // Looks the action up by object name on each call.
    QAction *printAction() { return Form->findChild<QAction *>(QStringLiteral("aPrintPlaylist")); }
};

} // namespace

TEST_F(PrintWindow, PrintShowsThePageOrNamesTheMissingTemplate)
{
    ASSERT_NE(printAction(), nullptr);
    EXPECT_EQ(printAction()->text(), QStringLiteral("Print playlist..."));
    // No template has been written yet, so this first trigger ends in the error box.
    printAction()->trigger();
    ASSERT_FALSE(Boxes.Shown.isEmpty());
    EXPECT_TRUE(Boxes.Shown.last().endsWith(QStringLiteral("Template file not found!"))) << Boxes.Shown.last().toStdString();

    // The block between the two markers is repeated once for each item, with %index and
    // %tracktitle filled in; the expected output shows the index counting from 1.
    writeFile(DataFolder + QStringLiteral("Templates/PrintPlaylist.htm"),
              "<html><body><ol><!--PLAYLISTITEMSTART--><li>%index %tracktitle</li><!--PLAYLISTITEMEND--></ol></body></html>");
    QString shown;
    // Registered before the trigger because the print window is modal; the handler keeps its plain
    // text and closes it with reject.
    orvanta::test::whenModal<orvanta::scheduler::TPrintFrm>([&shown](orvanta::scheduler::TPrintFrm &AWindow) {
        shown = AWindow.WB->toPlainText();
        orvanta::test::saveScreenshots(AWindow, QStringLiteral("playlist_print_window"));
        AWindow.reject();
    });
    printAction()->trigger();
    EXPECT_TRUE(shown.contains(QStringLiteral("1 T<a.mp3>"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("3 T<c.mp3>"))) << shown.toStdString();
    // The generated HTML in Temp escapes b's title, while the browser's plain text shows the
    // brackets as they are.
    EXPECT_TRUE(readAll(DataFolder + QStringLiteral("Temp/Playlist.htm")).contains("<li>2 T&lt;b.mp3&gt;</li>"));
}

TEST_F(PrintWindow, CueBenchStartsTheToolOnTheSelectedFile)
{
    const QString saved = ProgramFolder;
    // The tool is looked up in ProgramFolder, so the global is pointed at a bin folder of the test
    // directory and put back at the end.
    ProgramFolder = QDir(FEnv.Dir).filePath(QStringLiteral("bin")) + QLatin1Char('/');
    const QString args = ProgramFolder + QStringLiteral("CueBench.args");
    // The script writes each argument on its own line to a .tmp file and then renames it, so the
    // args file only appears once it is whole and the wait below never reads half of it.
    writeFile(ProgramFolder + QStringLiteral("CueBench"),
              QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1.tmp\"\nmv \"%1.tmp\" \"%1\"\n")
                  .arg(args)
                  .toUtf8());
    // Owner execute permission lets the script be started as a program.
    QFile::setPermissions(ProgramFolder + QStringLiteral("CueBench"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Selects row 1, b.mp3.
    PlaybackControl->PlaylistFr()->SelectOnly(1);
    TPlaylistPageView *view = Form->findChild<TPlaylistPageView *>();
    ASSERT_NE(view, nullptr);
    // Emitting aboutToShow makes the menu set its items' enabled state for the current selection
    // without being opened.
    Q_EMIT view->PlaylistMenu->aboutToShow();
    ASSERT_TRUE(view->CueBench1->isEnabled());
    view->CueBench1->trigger();
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return QFileInfo::exists(args); }, 5000));
    const QStringList got = QString::fromUtf8(readAll(args)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(got.isEmpty());
    // The first argument is the full path of the selected file.
    EXPECT_EQ(got.first(), QDir(FEnv.Dir).filePath(QStringLiteral("b.mp3")));
    ProgramFolder = saved;
}

TEST_F(PrintWindow, BlendDeskRecordChangesThePagesList)
{
    const QString saved = ProgramFolder;
    ProgramFolder = QDir(FEnv.Dir).filePath(QStringLiteral("bin")) + QLatin1Char('/');
    // Sends cue-ins of 1234 and 2345 ms for its two files to the socket it was given.
    writeFile(ProgramFolder + QStringLiteral("xfedit"),
              "#!/usr/bin/python3\n"
              "import socket, struct, sys\n"
              "a = dict(x[1:].split('=', 1) for x in sys.argv[1:] if '=' in x)\n"
              "r = struct.pack('<i3i', 2, 1234, 2345, 0) + struct.pack('<12i', *([-1] * 12)) + struct.pack('<3f', 0, 0, 0)\n"
              "for n in (a['fn0'], a['fn1'], ''):\n"
              "    b = n.encode('utf-16-le')\n"
              "    r += b + bytes(602 - len(b))\n"
              "r += bytes(2)\n"
              "s = socket.socket(socket.AF_UNIX)\n"
              "s.connect(a['handle'])\n"
              "s.sendall(b'OVWM' + struct.pack('<IqqI', 0x4A, 0, 32903, len(r)) + r)\n"
              "s.recv(8)\n");
    QFile::setPermissions(ProgramFolder + QStringLiteral("xfedit"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    TPlaylist &pl = *PlaybackControl->PlaylistFr()->Playlist();
    // With row 1 selected, the record from the editor changes items 1 and 2, while item 0 keeps
    // its cue-in of -1.
    PlaybackControl->PlaylistFr()->SelectOnly(1);
    TPlaylistPageView *view = Form->findChild<TPlaylistPageView *>();
    ASSERT_NE(view, nullptr);
    Q_EMIT view->PlaylistMenu->aboutToShow();
    ASSERT_TRUE(view->Segue->Segueeditor1->isEnabled());
    view->Segue->Segueeditor1->trigger();
    // The record arrives asynchronously over the socket, so the test waits for the last value it
    // sets.
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return pl.GetPlaylistItem(2)->CueIn == 2345; }, 5000));
    EXPECT_EQ(pl.GetPlaylistItem(0)->CueIn, -1);
    EXPECT_EQ(pl.GetPlaylistItem(1)->CueIn, 1234);
    ProgramFolder = saved;
}

TEST_F(PrintWindow, CodePageSaveNamesLossesAndOffersUtf8)
{
    TPlaylist &pl = *PlaybackControl->PlaylistFr()->Playlist();
    // The test expects this name not to fit the code page, so saving asks a question.
    const QString greek = QDir(FEnv.Dir).filePath(QStringLiteral("\u03A9mega.mp3"));
    pl.AddTrack(greek, TPlaylistAddParams());
    TPlaylistTab *tab = Profile->PlaylistTabs->Items(0);
    const QString m3u = QDir(FEnv.Dir).filePath(QStringLiteral("lists/show.m3u"));
    QDir().mkpath(QFileInfo(m3u).absolutePath());
    // Points the page's tab at a .m3u file in a lists folder that has just been created.
    tab->FileName = m3u;

    // Cancel writes nothing.
    Boxes.Answers = {orvanta::IDCANCEL};
    EXPECT_FALSE(Form->SavePagePlaylist());
    ASSERT_FALSE(Boxes.Shown.isEmpty());
    // The question names the file that cannot be held in the code page and leaves out the ones
    // that can, such as a.mp3.
    EXPECT_TRUE(Boxes.Shown.last().contains(greek)) << Boxes.Shown.last().toStdString();
    EXPECT_FALSE(Boxes.Shown.last().contains(QStringLiteral("/a.mp3")));
    EXPECT_FALSE(QFileInfo::exists(m3u));
    // Neither the .m3u file nor the UTF-8 file with an '8' appended is written on Cancel.
    EXPECT_FALSE(QFileInfo::exists(m3u + QLatin1Char('8')));

    // Yes writes UTF-8 beside it and the page follows the new name.
    Boxes.Answers = {orvanta::IDYES};
    EXPECT_TRUE(Form->SavePagePlaylist());
    // With Yes, the list is written to the name with '8' appended and the tab takes that name; the
    // .m3u file is still not created.
    EXPECT_EQ(tab->FileName, m3u + QLatin1Char('8'));
    EXPECT_FALSE(QFileInfo::exists(m3u));
    EXPECT_TRUE(readAll(m3u + QLatin1Char('8')).contains(greek.toUtf8()));

    // A list the code page holds is saved as ".m3u" without a question.
    pl.ClearPlaylist(cfAll);
    // After the list is cleared it holds only this name, which the test expects the code page to
    // hold.
    pl.AddTrack(QDir(FEnv.Dir).filePath(QStringLiteral("caf\u00E9.mp3")), TPlaylistAddParams());
    tab->FileName = m3u;
    const qsizetype asked = Boxes.Shown.size();
    EXPECT_TRUE(Form->SavePagePlaylist());
    EXPECT_EQ(Boxes.Shown.size(), asked);
    // The é is stored as the single byte 0xE9, not as UTF-8.
    EXPECT_TRUE(readAll(m3u).contains("caf\xE9.mp3"));
}
