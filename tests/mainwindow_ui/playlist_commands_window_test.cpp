// The main window's Playlist and File commands offscreen, on a ":decode" main player: special items after
// the selection, the rights each command asks, Open, Save, Save as and the recent files, the command line,
// the tools' playlist message, and grabs of the window and its Playlist menu.

#include "main_window_fixture.h"
#include "player_env.h"

#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/mz_msgbox_ui.h"
#include "core/util/mz_utils_msgbox.h"
#include "services/frames/playlist_frame.h"
#include "services/frames/playlist_editor.h"
#include "frames/ui/playlist_tree.h"
#include "mainwindow/ui/playlist_page_view.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "qstring_print.h"
#include "services/remote/uac.h"
#include "modal_dialogs.h"
#include "screenshots.h"
#include "test_files.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QDropEvent>
#include <QUrl>
#include <QTest>
#include <QMimeData>
#include <QHeaderView>

#include <gtest/gtest.h>

using namespace playertest;

namespace {

using orvanta::IDCANCEL;
using orvanta::IDNO;
using orvanta::IDYES;

// Fixture for the window's Playlist and File command tests: it opens the window at 1000 by 520,
// routes every playlist dialog to a lambda that answers from the fields below, and starts each
// test with five tracks on the page. A test sets ChosenFiles, SaveName, TypedText, ItemName,
// ItemTitle or FolderChoice before triggering a command, then reads OpenedIn and Asked to see
// which dialogs ran and with what folder.
class EditWindow : public MainWindowFixture
{
protected:
    // The base SetUp has to run first, and OpenWindow has to create Form before its
    // PlaylistDialogs hooks can be assigned.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        OpenWindow(1000, 520);
        // Records the starting folder and returns whatever ChosenFiles holds when the command
        // fires, so one list can serve Add files, Open and Add folder's file choice alike.
        Form->PlaylistDialogs.OpenFiles = [this](const QString &, const QString &AFolder, bool) {
            OpenedIn << AFolder;
            return ChosenFiles;
        };
        // Records "folder|name" so a test can check where Save as started and which name it
        // proposed. For example, after opening lists/Morning.m3u8 the entry is that folder
        // followed by "|Morning.m3u8". An empty SaveName is how tests cancel Save as.
        Form->PlaylistDialogs.SaveFile = [this](const QString &, const QString &AFolder, const QString &AName) {
            OpenedIn << AFolder + QStringLiteral("|") + AName;
            return SaveName;
        };
        // An empty FolderChoice makes the hook report a cancelled folder dialog, leaving AFolder
        // empty.
        Form->PlaylistDialogs.Folder = [this](QString &AFolder) {
            AFolder = FolderChoice;
            return !FolderChoice.isEmpty();
        };
        // Only a null TypedText counts as cancel: a default QString is null, so the text dialog is
        // refused until a test sets it, while an empty but non-null string would still be
        // accepted.
        Form->PlaylistDialogs.Text = [this](const QString &, QString &AText) {
            AText = TypedText;
            return !TypedText.isNull();
        };
        // Each call appends the command's objectName to Asked, which lets a test prove that no
        // item dialog opened. An empty ItemName reports Cancel, so nothing is inserted.
        Form->PlaylistDialogs.SpecialItem = [this](QAction *ACommand, QString &AName, QString &ATitle) {
            Asked << ACommand->objectName();
            AName = ItemName;
            ATitle = ItemTitle;
            return !ItemName.isEmpty();
        };
        // The tracks need not exist on disk; tests that must touch files write them later.
        // Afterwards names() gives a.mp3 to e.mp3 on rows 0 to 4.
        for (const char *n : {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"})
            playlist().AddTrack(Dir(q(n)), TPlaylistAddParams());
    }
    // Joins AName onto the test's folder FEnv.Dir, so every written and expected path stays inside
    // it.
    QString Dir(const QString &AName) const { return QDir(FEnv.Dir).filePath(AName); }
    // The displayed playlist page.
    IPlaylistFrame *page() { return PlaybackControl->PlaylistFr(); }
    // Dereferences the page's playlist pointer, so it relies on the page having one.
    TPlaylist &playlist() { return *page()->Playlist(); }
    // The profile's first playlist tab; its FileName is where Open records the file and where Save
    // writes.
    TPlaylistTab *tab() { return Profile->PlaylistTabs->Items(0); }
    // Keeps file names only, so expectations ignore folders; an item whose FN is plain "line.in"
    // shows as "line.in".
    QStringList names()
    {
        QStringList out;
        for (int i = 0; i < playlist().Count(); ++i)
            out << QFileInfo(playlist().GetPlaylistItem(i)->FN).fileName();
        return out;
    }
    // The installed check denies only ARight and grants every other right, ignoring its bool
    // argument. It replaces any earlier check, so after refuse(ucPlayback) editing is allowed
    // again; SetPermissionCheck(nullptr) removes it.
    void refuse(TUACPerm ARight)
    {
        orvanta::SetPermissionCheck([ARight](TUACPerm P, bool) { return P != ARight; });
    }
    // Writes an M3U header and one UTF-8 line per item, with CRLF endings, and returns the full
    // path. For example, writeList("show.m3u8", {X}) writes "#EXTM3U\r\nX\r\n" to
    // Dir("show.m3u8").
    QString writeList(const QString &AName, const QStringList &AItems)
    {
        QByteArray bytes("#EXTM3U\r\n");
        for (const QString &i : AItems)
            bytes += i.toUtf8() + "\r\n";
        const QString file = Dir(AName);
        writeFile(file, bytes);
        return file;
    }

    // OpenedIn collects open-dialog folders and save "folder|name" entries in call order; Asked
    // collects the commands whose special-item dialog ran.
    QStringList ChosenFiles, OpenedIn, Asked;
    QString SaveName, TypedText, ItemName, ItemTitle, FolderChoice;
};

TEST_F(EditWindow, SpecialItemsGoAfterTheSelectionWithTheirTitles)
{
    // Each row pairs a command with the name and title its dialog will return; a null title checks
    // that the item gets an empty BroadcastTitle.
    const struct
    {
        QAction *Command;
        QString Name, Title;
    } cases[] = {
        {Form->AddURL1, QStringLiteral("http://radio.example/live podcast #3600"), QStringLiteral("Live")},
        {Form->N65, QStringLiteral("line2.in #120"), QStringLiteral("Studio 2")},
        {Form->Insertsilence1, QStringLiteral("pause #5"), QStringLiteral("Breath")},
        {Form->Addteaser1, QStringLiteral("TEASER=/m/a.mp3|0|1|/m/b.mp3|0|1|3000|1|2000"), QStringLiteral("Soon")},
        {Form->AddTimeannouncement1, QStringLiteral("saytime=/voices/en"), QString()},
        {Form->AddTexttoSpeech1, QStringLiteral("TTS=Good morning"), QString()},
        {Form->AddDTMFGenerator1, QStringLiteral("DTMF=123#"), QString()},
        {Form->N77, QStringLiteral("/m/jazz*5"), QString()},
        {Form->Addcommandbeta1, QStringLiteral("stop.command"), QString()},
    };
    // Selecting row 1 means the new item must land on row 2. The Undo after each case brings the
    // count back to five, which also shows each insertion is a single undo step, so every case
    // starts from the same page.
    for (const auto &c : cases) {
        page()->SelectOnly(1);
        ItemName = c.Name;
        ItemTitle = c.Title;
        c.Command->trigger();
        // Guards the reads of row 2 below, which would go out of range if the command added
        // nothing.
        ASSERT_GE(playlist().Count(), 3);
        // Streaming the objectName makes a failure name the command that broke.
        EXPECT_EQ(playlist().GetPlaylistItem(2)->FN, c.Name) << c.Command->objectName().toStdString();
        EXPECT_EQ(playlist().GetPlaylistItem(2)->BroadcastTitle, c.Title) << c.Command->objectName().toStdString();
        playlist().Undo();
        EXPECT_EQ(playlist().Count(), 5);
    }
    // The URL history keeps one line per item, newest first; a cancelled dialog changes nothing.
    ItemName = QStringLiteral("http://b.example/x");
    // Two URLs added in this order, with neither undone; the history is then expected newest
    // first, one line each.
    Form->AddURL1->trigger();
    ItemName = QStringLiteral("http://radio.example/live podcast #3600");
    Form->AddURL1->trigger();
    EXPECT_EQ(Profile->UrlHistory.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("http://radio.example/live podcast #3600"), QStringLiteral("http://b.example/x")}));
    // Kept to show that the cancelled add below leaves the history text untouched.
    const QString history = Profile->UrlHistory;
    // With an empty name the hook returns false, so the dialog counts as cancelled.
    ItemName.clear();
    Form->AddURL1->trigger();
    EXPECT_EQ(Profile->UrlHistory, history);
    // Five tracks plus the two URLs kept above make seven; the cancelled third add contributes
    // nothing.
    EXPECT_EQ(playlist().Count(), 7);
}

TEST_F(EditWindow, FilesFoldersAndLineInputGoAfterTheSelection)
{
    // With row 2 (c.mp3) selected, the chosen files go in at rows 3 and 4 in the order the dialog
    // returned them, x2 before x1, not sorted.
    page()->SelectOnly(2);
    ChosenFiles = {Dir(q("x2.mp3")), Dir(q("x1.mp3"))};
    Form->N25->trigger();
    EXPECT_EQ(names(), (QStringList{q("a.mp3"), q("b.mp3"), q("c.mp3"), q("x2.mp3"), q("x1.mp3"), q("d.mp3"), q("e.mp3")}));
    // The dialog's line-input choice is the pseudo-file itself.
    ChosenFiles = {Dir(q("line.in"))};
    // The dialog returns a full path, yet the item inserted after row 0 keeps just "line.in".
    page()->SelectOnly(0);
    Form->N25->trigger();
    EXPECT_EQ(playlist().GetPlaylistItem(1)->FN, q("line.in"));
    // Two media files, one of them in a subfolder, plus a text file that the folder command has to
    // leave out.
    const QString folder = Dir(q("folder"));
    for (const char *f : {"b/2.mp3", "1.wav", "b/notes.txt"})
        writeFile(QDir(folder).filePath(q(f)), "x");
    FolderChoice = folder;
    // Row 7 is the last of the eight items, so the folder's files are appended from row 8 on: the
    // top-level 1.wav, then b/2.mp3.
    page()->SelectOnly(7);
    Form->Addfolder1->trigger();
    EXPECT_EQ(names().mid(8), (QStringList{q("1.wav"), q("2.mp3")}));
    // A single Undo removes both folder items, leaving eight.
    playlist().Undo();
    EXPECT_EQ(names().size(), 8);
    // Randomize keeps the count; the Undo after it restores the order, which line.in being back on
    // row 1 shows.
    Form->Randomize1->trigger();
    EXPECT_EQ(names().size(), 8);
    playlist().Undo();
    EXPECT_EQ(names().at(1), q("line.in"));
}

TEST_F(EditWindow, EachCommandAsksItsRight)
{
    // With only the edit right refused, none of the five commands below may change the page, open
    // an item dialog or leave an undo point.
    refuse(ucEditPlaylist);
    ItemName = QStringLiteral("pause #5");
    Form->Insertsilence1->trigger();
    Form->Randomize1->trigger();
    ChosenFiles = {Dir(QStringLiteral("x.mp3"))};
    Form->N25->trigger();
    Form->aOpen->trigger();
    Form->aNew->trigger();
    EXPECT_EQ(names(), (QStringList{q("a.mp3"), q("b.mp3"), q("c.mp3"), q("d.mp3"), q("e.mp3")}));
    // Asked stays empty, so the right is checked before the special-item dialog would open.
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_FALSE(playlist().CanUndo());
    // A comment needs no right.
    TypedText = QStringLiteral("News");
    // Row 0 selected, so the comment made from the typed text lands on row 1 as "News.comment".
    page()->SelectOnly(0);
    Form->Addcomment1->trigger();
    EXPECT_EQ(playlist().GetPlaylistItem(1)->FN, QStringLiteral("News.comment"));
    // A recent entry needs the playback right only.
    const QString list = writeList(QStringLiteral("recent.m3u8"), {Dir(QStringLiteral("r.mp3"))});
    Profile->PlaylistHistory = QStringList{list};
    Form->UpdateRecentPlaylistsMenu();
    Form->RecentItems[0]->trigger();
    EXPECT_EQ(names(), QStringList{q("r.mp3")});
    EXPECT_EQ(tab()->FileName, list);
    // This replaces the edit refusal, so only playback is denied now and the recent entry must do
    // nothing.
    refuse(ucPlayback);
    Form->RecentItems[0]->trigger();
    // The second recent load changed nothing, so Undo returns to the page before the first load:
    // five tracks plus the comment, six.
    playlist().Undo();
    EXPECT_EQ(names().size(), 6);
}

TEST_F(EditWindow, OpenRenamesTheTabSaveWritesThereAndSaveAsAsks)
{
    const QString morning = writeList(QStringLiteral("lists/Morning.m3u8"), {Dir(QStringLiteral("m1.mp3")), Dir(QStringLiteral("m2.mp3"))});
    // The tab names a file that is never written, so the check at the end can show Save went to
    // the opened file instead.
    tab()->FileName = Dir(QStringLiteral("lists/Other.m3u8"));
    // Even with this setting off, the tab takes the opened file's name, as the next checks show.
    PlayerIni->OpenPlaylistChangeTabFilename = false;
    ChosenFiles = {morning};
    Form->aOpen->trigger();
    EXPECT_EQ(names(), (QStringList{q("m1.mp3"), q("m2.mp3")}));
    EXPECT_EQ(tab()->FileName, morning);
    // Opening moves the save folder to the opened file's folder and puts the file in the history;
    // the first recent entry is labelled "1. " plus its path, and the second stays hidden.
    EXPECT_EQ(Profile->PlaylistSavePath, QFileInfo(morning).absolutePath());
    EXPECT_EQ(Profile->PlaylistHistory, QStringList{morning});
    EXPECT_TRUE(Form->RecentItems[0]->isVisible());
    EXPECT_EQ(Form->RecentItems[0]->text(), QStringLiteral("1. ") + morning);
    EXPECT_FALSE(Form->RecentItems[1]->isVisible());
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("1:Open playlist: ") + morning));
    // Undo brings back what the page held before.
    playlist().Undo();
    EXPECT_EQ(names().size(), 5);
    // Opening the same file again leaves a single history entry, not two.
    Form->aOpen->trigger();
    EXPECT_EQ(Profile->PlaylistHistory, QStringList{morning});
    playlist().AddTrack(Dir(QStringLiteral("m3.mp3")), TPlaylistAddParams());
    // The page now holds m1, m2 and m3; Save writes them to the tab's file, Morning.m3u8, and
    // never creates Other.m3u8.
    EXPECT_TRUE(Form->SavePagePlaylist());
    EXPECT_TRUE(readAll(morning).contains("m3.mp3"));
    EXPECT_FALSE(QFileInfo::exists(Dir(QStringLiteral("lists/Other.m3u8"))));

    // A file that cannot be read changes nothing and says so.
    ChosenFiles = {Dir(QStringLiteral("lists/missing.m3u8"))};
    Form->aOpen->trigger();
    // The three items from before are still there, and the last message box ends with the failure
    // text.
    EXPECT_EQ(names().size(), 3);
    EXPECT_TRUE(Boxes.Shown.last().endsWith(QStringLiteral("Failed to load playlist.")));

    // Save as over an existing file asks; No keeps the file, Yes replaces it.
    const QString evening = writeList(QStringLiteral("lists/Evening.m3u"), {QStringLiteral("/keep.mp3")});
    SaveName = evening;
    // The recorded box answers No to the overwrite question, so Save as returns false, keeps the
    // file and keeps the tab's name.
    Boxes.Answers = {IDNO};
    EXPECT_FALSE(Form->SavePagePlaylistAs());
    EXPECT_TRUE(readAll(evening).contains("/keep.mp3"));
    EXPECT_EQ(tab()->FileName, morning);
    // Save as started in Morning's folder and proposed the tab's current file name.
    EXPECT_EQ(OpenedIn.last(), QFileInfo(morning).absolutePath() + QStringLiteral("|Morning.m3u8"));
    Boxes.Answers = {IDYES};
    // With Yes the old content goes and the tab takes the new name; a ".m3u" file is written
    // without the prefix that ".m3u8" gets below.
    EXPECT_TRUE(Form->SavePagePlaylistAs());
    EXPECT_FALSE(readAll(evening).contains("/keep.mp3"));
    EXPECT_FALSE(readAll(evening).startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(tab()->FileName, evening);
    // Save as with a plain name adds the UTF-8 extension.
    SaveName = Dir(QStringLiteral("lists/Night"));
    // A name with no extension gets ".m3u8", and that file starts with the prefix followed by the
    // header.
    EXPECT_TRUE(Form->SavePagePlaylistAs());
    EXPECT_TRUE(readAll(Dir(QStringLiteral("lists/Night.m3u8"))).startsWith("\xEF\xBB\xBF#EXTM3U"));
}

TEST_F(EditWindow, NewAsksAndCancelKeepsThePage)
{
    // With an unnamed page, New asks first; Cancel keeps all five tracks.
    tab()->FileName.clear();
    Boxes.Answers = {IDCANCEL};
    Form->aNew->trigger();
    EXPECT_EQ(names().size(), 5);
    // Yes on an unnamed page opens Save as; cancelling it keeps the page.
    Boxes.Answers = {IDYES};
    // Yes on an unnamed page runs Save as, and an empty SaveName cancels it, so the page stays.
    SaveName.clear();
    Form->aNew->trigger();
    EXPECT_EQ(names().size(), 5);
    tab()->FileName = Dir(QStringLiteral("Morning.m3u8"));
    Boxes.Answers = {IDYES};
    // On a named page Yes saves to that file before clearing: the question names the file in
    // brackets, the page empties, its tab loses the name, and the file holds the old tracks.
    Form->aNew->trigger();
    EXPECT_TRUE(Boxes.Shown.last().endsWith(QStringLiteral(" (") + Dir(QStringLiteral("Morning.m3u8")) + QStringLiteral(")")));
    EXPECT_EQ(playlist().Count(), 0);
    EXPECT_TRUE(tab()->FileName.isEmpty());
    EXPECT_TRUE(readAll(Dir(QStringLiteral("Morning.m3u8"))).contains("e.mp3"));
}

TEST_F(EditWindow, CommandLineRequests)
{
    const QString tone = toneFile(QStringLiteral("cmdline.wav"), 440, 4);
    // The "file" request appends the tone as the sixth item on row 5, makes it the current track
    // and starts it.
    Form->OpenFromCommandLine(QStringLiteral("file"), tone);
    ASSERT_EQ(playlist().Count(), 6);
    EXPECT_EQ(playlist().CurrentTrack(), playlist().GetPlaylistItem(5));
    // Polls for up to 200 rounds of 10 ms for the main player to reach play.
    for (int i = 0; i < 200 && MainPlayer->PlaybackState() != psPlay; ++i)
        spin(10);
    EXPECT_EQ(MainPlayer->PlaybackState(), psPlay);
    // Stopped so the requests below run on an idle player.
    PlaybackControl->DoStop(msNone, 0);

    const QString list = writeList(QStringLiteral("show.m3u8"), {Dir(QStringLiteral("s1.mp3"))});
    // The "list" request replaces the page with the file's items and names the tab after it.
    Form->OpenFromCommandLine(QStringLiteral("list"), list);
    EXPECT_EQ(names(), QStringList{q("s1.mp3")});
    EXPECT_EQ(tab()->FileName, list);

    TProfileStd *before = Profile;
    // A path leaving the profile folder is refused and logged once; the upper-case key produces
    // neither of the log lines checked here and leaves the profile alone.
    Form->OpenFromCommandLine(QStringLiteral("profile"), QStringLiteral("../outside"));
    Form->OpenFromCommandLine(QStringLiteral("PROFILE"), QStringLiteral("Evening"));
    EXPECT_EQ(Profile, before);
    EXPECT_TRUE(FEnv.Log.filter(QStringLiteral("not in the profile folder")).size() == 1);
    // A profile that does not exist is refused; the current one stays.
    Form->OpenFromCommandLine(QStringLiteral("profile"), QStringLiteral("Evening"));
    EXPECT_EQ(Profile, before);
    EXPECT_EQ(FEnv.Log.filter(QStringLiteral("does not exist")).size(), 1);
    // A default profile saved under the data folder's Profile folder lets the same request load
    // it, giving a new Profile object.
    TProfileStd().Save(DataFolder + QStringLiteral("Profile/Evening.prf"), true);
    Form->OpenFromCommandLine(QStringLiteral("profile"), QStringLiteral("Evening"));
    EXPECT_NE(Profile, before);
}

TEST_F(EditWindow, ToolPlaylistMessageReplacesThePageWithAnUndoPoint)
{
    // The tool's list file holds two tracks that the messages below read.
    writeFile(GetLibraryToolPlaylistFileName(), "#EXTM3U\r\n/m/t1.mp3\r\n/m/t2.mp3\r\n");
    // This call replaces the page with the two tool tracks as one undoable step; Undo restores all
    // five.
    Form->WMAddFiles(1, 4);
    EXPECT_EQ(names(), (QStringList{q("t1.mp3"), q("t2.mp3")}));
    playlist().Undo();
    EXPECT_EQ(names().size(), 5);
    page()->SelectOnly(0);
    // This call inserts them after the selected row 0 and moves the focus to row 2, the last one
    // inserted.
    Form->WMAddFiles(1, 3);
    EXPECT_EQ(names(), (QStringList{q("a.mp3"), q("t1.mp3"), q("t2.mp3"), q("b.mp3"), q("c.mp3"), q("d.mp3"), q("e.mp3")}));
    EXPECT_EQ(page()->FocusedRow(), 2);
    // Without the edit right this message leaves the seven items as they are.
    refuse(ucEditPlaylist);
    Form->WMAddFiles(1, 5);
    EXPECT_EQ(names().size(), 7);
}

TEST_F(EditWindow, EditActionsFollowTheFocus)
{
    // A text box parented to the left panel, used later to move focus away from the list.
    auto *edit = new QLineEdit(Form->LeftPanel->pnLeft);
    edit->setText(QStringLiteral("Morning show"));
    // The window is shown and activated so setFocus takes effect; spin lets the focus events
    // arrive.
    Form->show();
    QApplication::setActiveWindow(Form.get());
    Form->lvPlaylist->setFocus();
    spin(20);
    page()->SelectOnly(1);
    // Copying row 1 and pasting after it duplicates b.mp3 on row 2.
    Form->aEditCopy->trigger();
    Form->aEditPaste->trigger();
    EXPECT_EQ(names(), (QStringList{q("a.mp3"), q("b.mp3"), q("b.mp3"), q("c.mp3"), q("d.mp3"), q("e.mp3")}));
    // The Edit actions are refreshed for the focused list before Undo is checked; the Undo then
    // removes the paste.
    Form->UpdateEditActions();
    EXPECT_TRUE(Form->aEditUndo->isEnabled());
    Form->aEditUndo->trigger();
    EXPECT_EQ(names().size(), 5);
    page()->SelectOnly(1);
    // Delete needs the edit right: refused, it leaves five items; with the check removed it takes
    // b.mp3 away.
    refuse(ucEditPlaylist);
    Form->aEditDel->trigger();
    EXPECT_EQ(names().size(), 5);
    orvanta::SetPermissionCheck(nullptr);
    Form->aEditDel->trigger();
    EXPECT_EQ(names(), (QStringList{q("a.mp3"), q("c.mp3"), q("d.mp3"), q("e.mp3")}));

    // In a text box the text commands act on its text; the playlist-only ones do nothing.
    edit->setFocus();
    spin(20);
    Form->UpdateEditActions();
    // Passes when at least one of these two is disabled, since the text box has focus.
    EXPECT_FALSE(Form->aEditUndo->isEnabled() && Form->aEditDelAll->isEnabled());
    // N37 selects the whole text, and the two playlist-only commands change neither the four items
    // nor the text.
    Form->N37->trigger();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("Morning show"));
    Form->aEditDelAll->trigger();
    Form->aEditCrop->trigger();
    EXPECT_EQ(names().size(), 4);
    EXPECT_EQ(edit->text(), QStringLiteral("Morning show"));
}

TEST_F(EditWindow, EditMenuGreysWhatCannotActAndSaysWhy)
{
    auto *edit = new QLineEdit(Form->LeftPanel->pnLeft);
    Form->show();
    QApplication::setActiveWindow(Form.get());
    // What each entry shows when the menu opens: "on", or the hint of its grey. Paste follows the clipboard.
    const auto opened = [this] {
        Q_EMIT Form->mnEdit->aboutToShow();
        QStringList out;
        for (QAction *a : {Form->aEditCut, Form->aEditCopy, Form->aEditDel, Form->aEditDelAll, Form->aEditCrop, Form->N37})
            out << (a->isEnabled() ? QStringLiteral("on") : a->statusTip());
        return out;
    };
    const QString on = QStringLiteral("on");
    const QString none = QStringLiteral("Nothing is selected.");
    const QString lists = QStringLiteral("This acts on playlists only.");

    // With no widget focused, every one of the six entries shows the same hint.
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    spin(20);
    EXPECT_EQ(opened(), QStringList(6, QStringLiteral("Click a playlist or a text box first.")));
    // Closing the menu enables the entries again, so shortcuts keep working between openings.
    Q_EMIT Form->mnEdit->aboutToHide();
    EXPECT_TRUE(Form->aEditCopy->isEnabled()) << "the keys work again once the menu closes";

    Form->lvPlaylist->setFocus();
    spin(20);
    page()->SelectOnly(1);
    EXPECT_EQ(opened(), QStringList(6, on));
    // After a Copy, Paste is enabled at the next opening.
    Form->aEditCopy->trigger();
    Q_EMIT Form->mnEdit->aboutToShow();
    EXPECT_TRUE(Form->aEditPaste->isEnabled());
    auto *view = Form->lvPlaylist->findChild<QAbstractItemView *>();
    ASSERT_NE(view, nullptr);
    // Clearing the selection through the view greys Cut, Copy, Delete and Crop, while Delete all
    // and N37 stay on.
    view->selectionModel()->clearSelection();
    EXPECT_EQ(opened(), (QStringList{none, none, none, on, none, on}));

    edit->setText(QStringLiteral("Morning show"));
    edit->setFocus();
    spin(20);
    // In a text box with no selection the first three grey with the selection hint, and Delete all
    // and Crop say they act on playlists only.
    EXPECT_EQ(opened(), (QStringList{none, none, none, lists, lists, on}));
    edit->selectAll();
    EXPECT_EQ(opened(), (QStringList{on, on, on, lists, lists, on}));
    // Delete acts on the selected text and empties the box, after which N37 is greyed with its own
    // hint.
    Form->aEditDel->trigger();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(opened().last(), QStringLiteral("The text box is empty."));
}

TEST_F(EditWindow, RemoveFromDiskTrashesFilesAndCopyToFolderOverwritesNothing)
{
    // d.mp3 is deliberately left unwritten.
    for (const char *n : {"a.mp3", "b.mp3", "c.mp3", "e.mp3"})
        writeFile(Dir(q(n)), n);
    // Rows 0, 2 and 3 are a, c and d.
    page()->SelectOnly(0);
    page()->AddToSelection(2);
    page()->AddToSelection(3);
    Boxes.Answers = {IDYES};
    Form->N63->trigger();
    // a.mp3 and c.mp3 go to the trash folder under XDG_DATA_HOME with their items; the missing
    // d.mp3 keeps its item and is named in the last box.
    EXPECT_EQ(names(), (QStringList{q("b.mp3"), q("d.mp3"), q("e.mp3")})) << "d.mp3 is not on disk, so it stays";
    EXPECT_EQ(readAll(qEnvironmentVariable("XDG_DATA_HOME") + q("/Trash/files/c.mp3")), QByteArray("c.mp3"));
    EXPECT_FALSE(QFileInfo::exists(Dir(q("a.mp3"))));
    EXPECT_TRUE(Boxes.Shown.last().contains(Dir(q("d.mp3"))));

    const QString target = Dir(q("target"));
    // The target already holds a b.mp3 with other content.
    writeFile(QDir(target).filePath(q("b.mp3")), "mine");
    FolderChoice = target;
    // After the removal the page is b, d, e, so rows 2 and 0 pick e.mp3 and b.mp3.
    page()->SelectOnly(2);
    page()->AddToSelection(0);
    const auto boxes = Boxes.Shown.size();
    Form->N64->trigger();
    // The existing b.mp3 keeps its content, e.mp3 is copied, and exactly one new box reports the
    // clash.
    EXPECT_EQ(readAll(QDir(target).filePath(q("b.mp3"))), QByteArray("mine"));
    EXPECT_EQ(readAll(QDir(target).filePath(q("e.mp3"))), QByteArray("e.mp3"));
    ASSERT_EQ(Boxes.Shown.size(), boxes + 1);
    EXPECT_TRUE(Boxes.Shown.last().contains(q("Copy error. File: ") + Dir(q("b.mp3"))));
}

TEST_F(EditWindow, RemoveFromDiskAnswersNoToAHastyEnter)
{
    for (const char *n : {"a.mp3", "b.mp3"})
        writeFile(Dir(q(n)), n);
    page()->SelectOnly(0);
    const QStringList before = names();
    // The real box: Enter presses its default button.
    orvanta::TWidgetMessageBoxUi real;
    orvanta::SetMessageBoxUi(&real);
    QString shown;
    // When the box goes modal, its text is kept and Return presses its default button.
    orvanta::test::whenModal<QMessageBox>([&](QMessageBox &ABox) {
        shown = ABox.text();
        QTest::keyClick(&ABox, Qt::Key_Return);
    });
    Form->N63->trigger();
    // The recording boxes are put back right after the command, before any check can fail.
    orvanta::SetMessageBoxUi(&Boxes);
    EXPECT_FALSE(shown.isEmpty()) << "no box asked";
    // Nothing was removed and a.mp3 still holds its content, so the default answer is No.
    EXPECT_EQ(names(), before);
    EXPECT_EQ(readAll(Dir(q("a.mp3"))), QByteArray("a.mp3"));
}

TEST_F(EditWindow, GrabsOfThePageAndThePlaylistMenu)
{
    ItemName = QStringLiteral("pause #5");
    ItemTitle = QStringLiteral("Breath");
    // Adds a titled silence after row 2 so the grab shows a special item.
    page()->SelectOnly(2);
    Form->Insertsilence1->trigger();
    Form->show();
    // The wait lets the shown window paint before it is grabbed.
    spin(100);
    const QList<QImage> shots = orvanta::test::saveScreenshots(*Form, QStringLiteral("main_window_playlist_edit"));
    ASSERT_EQ(shots.size(), 2);
    // The second grab is twice the first in each dimension.
    EXPECT_EQ(shots[1].size(), shots[0].size() * 2);
    // The Playlist menu is popped up near the window's corner, then grabbed and closed.
    Form->mnPlaylist->popup(Form->mapToGlobal(QPoint(10, 10)));
    spin(100);
    const QList<QImage> menu = orvanta::test::saveScreenshots(*Form->mnPlaylist, QStringLiteral("main_window_playlist_menu"));
    ASSERT_EQ(menu.size(), 2);
    EXPECT_FALSE(menu[0].isNull());
    Form->mnPlaylist->hide();
}

// The window's own file dialogs, not stand-ins: each lists files by patterns Qt understands.
class FileDialogWindow : public MainWindowFixture
{
protected:
    // No dialog hooks are set here, so the commands open real QFileDialogs.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        OpenWindow(1000, 520);
    }
    // Triggers ACommand and returns the name filters of the file dialog it opens (closed unanswered).
    QStringList filtersOf(QAction *ACommand)
    {
        // The single shot is queued before the trigger and fires inside the dialog's modal loop,
        // while trigger() is still running; it reads the active modal dialog's filters and rejects
        // it. If no file dialog is modal by then, seen stays false and the test fails naming the
        // command.
        QStringList filters;
        bool seen = false;
        QTimer::singleShot(0, qApp, [&] {
            auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            seen = true;
            filters = dlg->nameFilters();
            dlg->reject();
        });
        ACommand->trigger();
        EXPECT_TRUE(seen) << ACommand->objectName().toStdString();
        return filters;
    }
};

TEST_F(FileDialogWindow, AddFileOpenAndSaveAsOfferQtPatterns)
{
    // Add files offers two filters: one listing "*." patterns separated by spaces, with no '|' or
    // ';', and a line-input entry.
    const QStringList add = filtersOf(Form->N25);
    ASSERT_EQ(add.size(), 2) << add.join(QLatin1String(" ;; ")).toStdString();
    EXPECT_TRUE(add.at(0).contains(QLatin1String("(*.")) && add.at(0).contains(QLatin1String(" *.mp3")))
        << add.at(0).toStdString();
    EXPECT_FALSE(add.at(0).contains(u'|'));
    EXPECT_FALSE(add.at(0).contains(u';'));
    EXPECT_EQ(add.at(1), QStringLiteral("Line Input (line.in)"));
    // Open offers one M3U filter; Save as offers the UTF-8 form first.
    EXPECT_EQ(filtersOf(Form->aOpen), QStringList{QStringLiteral("M3U Playlist (*.m3u *.m3u8)")});
    EXPECT_EQ(filtersOf(Form->aSaveAs),
              (QStringList{QStringLiteral("M3U Playlist (UTF-8) (*.m3u8)"), QStringLiteral("M3U Playlist (*.m3u)")}));
}

} // namespace

namespace {

// An operator's session on an empty page, all through the window: a folder tree dropped from the desktop,
// a header sort, a search, two rows dragged, one removed from disk and brought back, three copied to a
// folder that already holds one of them.
TEST_F(EditWindow, AFolderDroppedSortedSearchedDraggedTrashedAndCopied)
{
    // Starts from an empty page; music holds three tracks in a, one in b and a text file that must
    // not be added.
    playlist().ClearPlaylist(cfAll);
    const QString music = Dir(q("music"));
    for (const char *n : {"a/charlie.mp3", "a/alpha.mp3", "a/bravo.mp3", "b/delta.mp3", "b/notes.txt"})
        writeFile(QDir(music).filePath(q(n)), n);
    Form->show();
    QApplication::setActiveWindow(Form.get());
    TPlaylistPageView *view = Form->lvPlaylist;
    // FLV is the tree view inside the page view; clicks, drops and grabs go to its viewport.
    QTreeView *list = view->FLV;
    spin(50);

    const auto titles = [&] {
        QStringList out;
        for (int i = 0; i < playlist().Count(); ++i)
            out << QFileInfo(playlist().GetPlaylistItem(i)->FN).completeBaseName();
        return out;
    };
    // Centre of a row's column 1 cell, where the drag below presses and releases.
    const auto rowCentre = [&](int ARow) { return list->visualRect(list->model()->index(ARow, 1)).center(); };

    // The desktop drops the folder on the empty list: its files by folder, then by name; no text file.
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(music)});
        // A point near the bottom of the empty viewport; the enter, move and drop events are sent
        // straight to it.
        const QPoint at(20, list->viewport()->height() - 5);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        ASSERT_NE(view->Editor(), nullptr);
        EXPECT_TRUE(view->Editor()->CanDrop(data, nullptr));
        QApplication::sendEvent(list->viewport(), &drop);
        EXPECT_TRUE(drop.isAccepted());
    }
    // The wait lets the dropped folder load before the order is checked.
    spin(200);
    // Ordered by folder, then name: a's three tracks, then delta; notes.txt is left out.
    ASSERT_EQ(titles(), (QStringList{q("alpha"), q("bravo"), q("charlie"), q("delta")}));

    // Two clicks on the title column's header: ascending, then descending.
    Profile->AllowSort = true;
    QHeaderView *header = list->header();
    // Ten pixels into section 1's header, at mid height.
    const QPoint titleHeader(header->sectionViewportPosition(1) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, titleHeader);
    spin(QApplication::doubleClickInterval() + 100); // two clicks, not a double click
    // The first click sorts ascending, which leaves this order unchanged but sets the sort column
    // to 1.
    EXPECT_EQ(titles(), (QStringList{q("alpha"), q("bravo"), q("charlie"), q("delta")}));
    EXPECT_EQ(view->SortColumn(), 1);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, titleHeader);
    spin(20);
    ASSERT_EQ(titles(), (QStringList{q("delta"), q("charlie"), q("bravo"), q("alpha")}));

    // The View menu's search finds "bra" on the third row.
    list->setFocus();
    Form->findChild<QAction *>(QStringLiteral("N27"))->trigger();
    spin(20);
    ASSERT_TRUE(view->pnSearch->isVisible());
    // In the descending order delta, charlie, bravo, alpha, "bra" matches row 2.
    QTest::keyClicks(view->edSearch, q("bra"));
    spin(20);
    EXPECT_EQ(page()->FocusedRow(), 2);
    view->HideSearchPane();

    // The first two rows dragged down by one row.
    page()->SelectOnly(0);
    page()->AddToSelection(1);
    // Rows 0 and 1 (delta and charlie) are selected; pressing on row 0 and releasing on row 1
    // moves them below bravo.
    view->PullSelection();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rowCentre(0));
    QTest::mouseMove(list->viewport(), rowCentre(1));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rowCentre(1));
    spin(20);
    ASSERT_EQ(titles(), (QStringList{q("bravo"), q("delta"), q("charlie"), q("alpha")}));

    // "alpha" goes to the trash with its item; Undo brings the item back.
    page()->SelectOnly(3);
    // Row 3 is alpha; Yes removes its item and sends the file to the trash, where it keeps the
    // content it was written with.
    Boxes.Answers = {IDYES};
    Form->N63->trigger();
    EXPECT_EQ(titles(), (QStringList{q("bravo"), q("delta"), q("charlie")}));
    EXPECT_EQ(readAll(qEnvironmentVariable("XDG_DATA_HOME") + q("/Trash/files/alpha.mp3")), QByteArray("a/alpha.mp3"));
    // Focus goes back to the list so the Edit actions refresh for the playlist and Undo is
    // enabled.
    QApplication::setActiveWindow(Form.get());
    list->setFocus();
    spin(20);
    ASSERT_TRUE(playlist().CanUndo());
    Form->UpdateEditActions();
    ASSERT_TRUE(Form->aEditUndo->isEnabled());
    Form->aEditUndo->trigger();
    EXPECT_EQ(titles(), (QStringList{q("bravo"), q("delta"), q("charlie"), q("alpha")}));

    // Three rows copied to a folder that holds "delta.mp3" already: that one is kept, the others arrive.
    const QString target = Dir(q("target"));
    writeFile(QDir(target).filePath(q("delta.mp3")), "mine");
    FolderChoice = target;
    // Rows 0 to 2 are bravo, delta and charlie; delta clashes with the file already in the target.
    page()->SelectOnly(0);
    page()->AddToSelection(1);
    page()->AddToSelection(2);
    ASSERT_TRUE(Form->N64->isEnabled());
    Form->N64->trigger();
    // The existing delta.mp3 keeps its content, the other two arrive with theirs, and the box
    // names delta's source under b.
    EXPECT_EQ(readAll(QDir(target).filePath(q("delta.mp3"))), QByteArray("mine"));
    EXPECT_EQ(readAll(QDir(target).filePath(q("bravo.mp3"))), QByteArray("a/bravo.mp3"));
    EXPECT_EQ(readAll(QDir(target).filePath(q("charlie.mp3"))), QByteArray("a/charlie.mp3"));
    EXPECT_TRUE(Boxes.Shown.last().contains(q("Copy error. File: ") + QDir(music).filePath(q("b/delta.mp3"))));

    // What the list shows agrees with the playlist.
    view->RefreshView(true);
    spin(50);
    ASSERT_EQ(list->model()->rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(list->model()->index(row, 1).data().toString().contains(titles().at(row), Qt::CaseInsensitive))
            << row;
    const QList<QImage> shots = orvanta::test::saveScreenshots(*view, QStringLiteral("playlist_view_session"));
    ASSERT_EQ(shots.size(), 2);
}

} // namespace
