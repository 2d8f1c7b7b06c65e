// The main window's Edit menu and its Playlist menu (with Extra): editing the focused playlist list or text
// box, inserting files and special items into the displayed playlist page, the playlist-wide commands and
// the view switches kept in the profile; and WM_APP+0x69, by which a sibling tool hands over a playlist.

#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"

#include "audio/device/audio_device.h"
#include "audio/playlist/playlist.h"
#include "controls/frm_myinputquery.h"
#include "core/items/ov_filetypes.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/ui/mz_dialogs.h"
#include "core/util/mz_files.h"
#include "core/util/mz_text.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/edit/drop_names.h"
#include "frames/edit/playlist_clipboard.h"
#include "frames/edit/playlist_editing.h"
#include "services/frames/playlist_frame.h"
#include "frames/ui/frm_progress.h"
#include "mainwindow/files/tool_playlist.h"
#include "mainwindow/ui/greyed_hints.h"
#include "mainwindow/ui/playlist_page_view.h"
#include "player/core/player_globals.h"
#include "player/ui/items/repeat_dialogs.h"
#include "player/ui/items/special_item_dialogs.h"
#include "player/ui/items/teaser_dialog.h"
#include "player/ui/items/tracklist_dialog.h"
#include "services/remote/uac.h"
#include "scheduler/ui/frm_eventactions.h"
#include "scheduler/ui/frm_fillers.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

using orvanta::IDYES;
using orvanta::MB_ICONWARNING;
using orvanta::MB_YESNO;

namespace {

// The frame of the playlist page PlaybackControl shows, or nullptr while PlaybackControl is not
// set, so every caller checks the result before using it.
IPlaylistFrame *displayedFrame()
{
    return PlaybackControl ? PlaybackControl->PlaylistFr() : nullptr;
}

// The displayed playlist page's frame when the user holds the edit right (asked with its message).
IPlaylistFrame *editableFrame()
{
    IPlaylistFrame *f = displayedFrame();
    return f && UACHasPerm(ucEditPlaylist, true) ? f : nullptr;
}

// The shortcut is set only when AKey is not empty; callers that want two keys for one command
// replace it afterwards with setShortcuts, whose first key is the one the menu shows.
QAction *menuItem(QMenu *AMenu, const char *AName, const QString &ACaption, const QKeySequence &AKey = {})
{
    QAction *a = AMenu->addAction(ACaption);
    a->setObjectName(QLatin1String(AName));
    if (!AKey.isEmpty())
        a->setShortcut(AKey);
    return a;
}

// The text box that has the focus, when it is one.
QWidget *focusedTextBox()
{
    // Line edits and plain or rich text edits are returned as they are. An editable combo box
    // gives its inner line edit and a spin box gives its child line edit. A read-only combo box,
    // or any other widget, gives nullptr, so EditActionClick then does nothing.
    QWidget *w = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
        return w;
    if (auto *box = qobject_cast<QComboBox *>(w); box && box->isEditable())
        return box->lineEdit();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        return spin->findChild<QLineEdit *>();
    return nullptr;
}

// Single-file mode returns an empty list on cancel rather than a list holding one empty name, so
// every caller only has to test isEmpty.
QStringList openFilesDialog(QWidget *AParent, const QString &AFilter, const QString &AFolder, bool AMulti)
{
    if (AMulti)
        return QFileDialog::getOpenFileNames(AParent, QString(), AFolder, orvanta::QtNameFilter(AFilter));
    const QString f = QFileDialog::getOpenFileName(AParent, QString(), AFolder, orvanta::QtNameFilter(AFilter));
    return f.isEmpty() ? QStringList() : QStringList{f};
}

} // namespace

// Builds the Edit and Playlist menus and also fills PlaylistDialogs. The File menu commands call
// PlaylistDialogs.OpenFiles and SaveFile without checking them, so this must run before any of
// those commands can be triggered.
void TForm1::BuildEditMenus()
{
    mnEdit = menuBar()->addMenu(QStringLiteral("Edit"));
    mnEdit->setObjectName(QStringLiteral("mnEdit"));
    aEditCut = menuItem(mnEdit, "aEditCut", QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X));
    // menuItem gave Cut only Ctrl+X; the list keeps Ctrl+X first and adds Shift+Delete as a second
    // key.
    aEditCut->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    aEditCopy = menuItem(mnEdit, "aEditCopy", QStringLiteral("Copy"));
    aEditCopy->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    aEditPaste = menuItem(mnEdit, "aEditPaste", QStringLiteral("Paste"));
    aEditPaste->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    aEditUndo = menuItem(mnEdit, "aEditUndo", QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnEdit->addSeparator();
    aEditDel = menuItem(mnEdit, "aEditDel", QStringLiteral("Delete"));
    aEditDelAll = menuItem(mnEdit, "aEditDelAll", QStringLiteral("Delete all"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    aEditCrop = menuItem(mnEdit, "aEditCrop", QStringLiteral("Crop Selected"));
    N37 = menuItem(mnEdit, "N37", QStringLiteral("Select all"), QKeySequence(Qt::CTRL | Qt::Key_A));
    // WindowShortcut lets the keys fire wherever the focus is inside the main window. All eight
    // actions go to EditActionClick, which tells them apart by comparing the action pointer.
    for (QAction *a : {aEditCut, aEditCopy, aEditPaste, aEditUndo, aEditDel, aEditDelAll, aEditCrop, N37}) {
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, a] { EditActionClick(a); });
    }
    // The greying and hints reflect the focus at the moment the menu opens.
    connect(mnEdit, &QMenu::aboutToShow, this, [this] { UpdateEditActions(); });
    // The keys work whatever the menu showed when it last opened: each command looks for its target itself.
    connect(mnEdit, &QMenu::aboutToHide, this, [this] {
        for (QAction *a : mnEdit->actions())
            a->setEnabled(true);
    });
    mnEdit->setToolTipsVisible(true);

    mnPlaylist = menuBar()->addMenu(QStringLiteral("Playlist"));
    mnPlaylist->setObjectName(QStringLiteral("mnPlaylist"));
    N25 = menuItem(mnPlaylist, "N25", QStringLiteral("Add file..."), QKeySequence(Qt::ALT | Qt::Key_F));
    Addfolder1 = menuItem(mnPlaylist, "Addfolder1", QStringLiteral("Add folder..."), QKeySequence(Qt::ALT | Qt::Key_D));
    AddURL1 = menuItem(mnPlaylist, "AddURL1", QStringLiteral("Add URL..."), QKeySequence(Qt::ALT | Qt::Key_U));
    N65 = menuItem(mnPlaylist, "N65", QStringLiteral("Add line input..."));
    Addcommandbeta1 = menuItem(mnPlaylist, "Addcommandbeta1", QStringLiteral("Add command..."), QKeySequence(Qt::ALT | Qt::Key_C));
    Insertsilence1 = menuItem(mnPlaylist, "Insertsilence1", QStringLiteral("Insert timed pause..."));
    Addteaser1 = menuItem(mnPlaylist, "Addteaser1", QStringLiteral("Add teaser..."));
    AddTimeannouncement1 = menuItem(mnPlaylist, "AddTimeannouncement1", QStringLiteral("Add time announcement..."));
    Addcomment1 = menuItem(mnPlaylist, "Addcomment1", QStringLiteral("Add comment..."), QKeySequence(Qt::ALT | Qt::Key_W));
    mnPlaylist->addSeparator();
    Insertvoicetrack1 = menuItem(mnPlaylist, "Insertvoicetrack1", QStringLiteral("Insert voice track..."), QKeySequence(Qt::CTRL | Qt::Key_W));
    Recordvoicetrack1 = menuItem(mnPlaylist, "Recordvoicetrack1", QStringLiteral("Record voice-track..."), QKeySequence(Qt::CTRL | Qt::Key_R));
    mnPlaylist->addSeparator();
    N77 = menuItem(mnPlaylist, "N77", QStringLiteral("Add track list... "));
    N47 = menuItem(mnPlaylist, "N47", QStringLiteral("Insert playlist..."));
    N58 = menuItem(mnPlaylist, "N58", QStringLiteral("Insert tracks from playlist..."));
    QAction *repeat = menuItem(mnPlaylist, "rackListRepeatProtection1", QStringLiteral("Track List Repeat Protection..."));
    connect(repeat, &QAction::triggered, this, [this] {
        // The dialog edits *PlayerIni in place, so it needs both a loaded PlayerIni and the
        // settings right.
        if (PlayerIni && UACHasPerm(ucSettings, true)) {
            TfrmRepeat d(*PlayerIni, this);
            d.exec();
        }
    });
    QAction *sweeperRepeat = menuItem(mnPlaylist, "Sweeperrepeatprotection1", QStringLiteral("Sweeper repeat protection..."));
    connect(sweeperRepeat, &QAction::triggered, this, [this] {
        if (UACHasPerm(ucSettings, true))
            orvanta::scheduler::ShowSweeperRptForm(this);
    });
    // Extra is a submenu nested inside Playlist; its actions are built like the others but are
    // enabled by their own aboutToShow handler below.
    mnExtra = mnPlaylist->addMenu(QStringLiteral("Extra"));
    mnExtra->setObjectName(QStringLiteral("mnExtra"));
    AddTexttoSpeech1 = menuItem(mnExtra, "AddTexttoSpeech1", QStringLiteral("Add Text-to-Speech..."));
    AddDTMFGenerator1 = menuItem(mnExtra, "AddDTMFGenerator1", QStringLiteral("Add DTMF Tone..."));
    mnExtra->addSeparator();
    N64 = menuItem(mnExtra, "N64", QStringLiteral("Copy to folder..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    N63 = menuItem(mnExtra, "N63", QStringLiteral("Remove from disk..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete));
    Randomize1 = menuItem(mnExtra, "Randomize1", QStringLiteral("Randomize"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    Resetplayedstate1 = menuItem(mnExtra, "Resetplayedstate1", QStringLiteral("Reset played state"));
    mnPlaylist->addSeparator();
    ShowDuplicates1 = menuItem(mnPlaylist, "ShowDuplicates1", QStringLiteral("Show Duplicates"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    ShowNonexistent = menuItem(mnPlaylist, "ShowNonexistent", QStringLiteral("Show nonexistent files"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    cbCenterList = menuItem(mnPlaylist, "cbCenterList", QStringLiteral("Playlist centering"));
    // The three view switches pass their new checked state to triggered(bool). Their initial check
    // state is not set here.
    for (QAction *a : {ShowDuplicates1, ShowNonexistent, cbCenterList})
        a->setCheckable(true);

    // These nine commands share InsertSpecialItem, which hands the action to
    // PlaylistDialogs.SpecialItem so that it can pick the dialog.
    for (QAction *a : {AddURL1, N65, Addcommandbeta1, Insertsilence1, Addteaser1, AddTimeannouncement1, N77,
                       AddTexttoSpeech1, AddDTMFGenerator1})
        connect(a, &QAction::triggered, this, [this, a] { InsertSpecialItem(a); });
    connect(N25, &QAction::triggered, this, [this] { AddFileClick(); });
    connect(Addfolder1, &QAction::triggered, this, [this] { AddFolderClick(); });
    connect(Addcomment1, &QAction::triggered, this, [this] { AddCommentClick(); });
    connect(N47, &QAction::triggered, this, [this] { InsertPlaylistClick(false); });
    connect(N58, &QAction::triggered, this, [this] { InsertPlaylistClick(true); });
    connect(Insertvoicetrack1, &QAction::triggered, this, [this] { InsertVoiceTrackClick(); });
    connect(Recordvoicetrack1, &QAction::triggered, this, [this] { RecordVoiceTrackClick(); });
    connect(N64, &QAction::triggered, this, [this] { CopyToFolderClick(); });
    connect(N63, &QAction::triggered, this, [this] { RemoveFromDiskClick(); });
    connect(Randomize1, &QAction::triggered, this, [this] { RandomizeClick(); });
    connect(mnExtra, &QMenu::aboutToShow, this, [this] {
        using orvanta::lang::TGreyedHint;
        // The loop stops at the first played item. For example, with 1 item Randomize is greyed
        // with TooFewToShuffle; with 0 items both commands show EmptyPlaylist; with 3 unplayed
        // items only Reset played state is greyed, with NothingPlayed.
        const IPlaylistFrame *f = displayedFrame();
        const TPlaylist *list = f ? f->Playlist() : nullptr;
        const int n = list ? list->Count() : 0;
        bool played = false;
        for (int i = 0; i < n && !played; ++i)
            played = list->GetPlaylistItem(i)->Played;
        orvanta::lang::SetEnabledOrHint(Randomize1, n >= 2, n ? TGreyedHint::TooFewToShuffle : TGreyedHint::EmptyPlaylist);
        orvanta::lang::SetEnabledOrHint(Resetplayedstate1, played, n ? TGreyedHint::NothingPlayed : TGreyedHint::EmptyPlaylist);
    });
    // Randomize keeps its Ctrl+Shift+S key working after the menu has closed with it greyed; the
    // two commands look up the displayed page themselves when they run.
    connect(mnExtra, &QMenu::aboutToHide, this, [this] {
        Randomize1->setEnabled(true);
        Resetplayedstate1->setEnabled(true);
    });
    mnExtra->setToolTipsVisible(true);
    connect(Resetplayedstate1, &QAction::triggered, this, [this] { ResetPlayedStateClick(); });
    // The Profile keeps the switch so that ApplyMarkSwitches can apply it again later; the list
    // view gets it at once when it exists.
    connect(ShowDuplicates1, &QAction::triggered, this, [this](bool AOn) {
        if (Profile)
            Profile->ShowDuplicates = AOn;
        if (lvPlaylist)
            lvPlaylist->SetShowDuplicates(AOn);
    });
    connect(ShowNonexistent, &QAction::triggered, this, [this](bool AOn) {
        if (Profile)
            Profile->ShowNonexistent = AOn;
        if (lvPlaylist)
            lvPlaylist->SetShowNonExistent(AOn);
    });
    // Centering is only stored in the Profile; nothing here applies it to the list right away.
    connect(cbCenterList, &QAction::triggered, this, [](bool AOn) {
        if (Profile)
            Profile->CenterList = AOn;
    });

    // The playlist commands open their dialogs through these callbacks and never call the dialog
    // functions directly.
    PlaylistDialogs.OpenFiles = [this](const QString &AFilter, const QString &AFolder, bool AMulti) {
        return openFilesDialog(this, AFilter, AFolder, AMulti);
    };
    PlaylistDialogs.SaveFile = [this](const QString &AFilter, const QString &AFolder, const QString &AName) {
        QFileDialog d(this, QString(), AFolder, orvanta::QtNameFilter(AFilter));
        d.setAcceptMode(QFileDialog::AcceptSave);
        // The m3u8 suffix is added only when the typed name has none.
        d.setDefaultSuffix(QStringLiteral("m3u8"));
        // Overwriting is asked by the command itself, in the program's own words.
        d.setOption(QFileDialog::DontConfirmOverwrite);
        if (!AName.isEmpty())
            d.selectFile(AName);
        // Cancelling, or accepting with nothing selected, returns an empty string; callers treat
        // that as "do not save".
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
    };
    // AFolder goes in as the starting folder and comes back as the chosen one.
    PlaylistDialogs.Folder = [this](QString &AFolder) { return SelectFolder(this, AFolder); };
    PlaylistDialogs.Text = [this](const QString &ACaption, QString &AText) {
        return MyInputQuery(ACaption, QString(), AText, this);
    };
    // Each dialog fills AName, and some fill ATitle as well. The result is false when the dialog
    // is cancelled or the action is not in this list. Only the URL dialog is given the Profile's
    // UrlHistory.
    PlaylistDialogs.SpecialItem = [this](QAction *ACommand, QString &AName, QString &ATitle) {
        if (ACommand == AddURL1)
            return ShowAddUrlDialog(AName, ATitle, Profile ? Profile->UrlHistory : QString(), false, QString(), QString());
        if (ACommand == N65)
            return ShowAddLineInDialog(AName, ATitle, false, QString(), QString());
        if (ACommand == Insertsilence1)
            return ShowAddPauseDialog(AName, ATitle, QString(), QString());
        if (ACommand == Addteaser1)
            return ShowTeaserDialog(AName, ATitle, QString(), QString());
        if (ACommand == AddTimeannouncement1)
            return ShowAddSayTimeDialog(AName);
        if (ACommand == AddTexttoSpeech1)
            return ShowAddTtsDialog(AName, QString());
        if (ACommand == AddDTMFGenerator1)
            return ShowDtmfGenDialog(AName, QString());
        if (ACommand == N77)
            return ShowAddTrackListDialog(AName, QString());
        if (ACommand == Addcommandbeta1) {
            orvanta::scheduler::TInsCommandFrm d(this);
            // For the command dialog, an accepted dialog with an empty name counts as cancelled,
            // so nothing is inserted.
            if (d.exec() != QDialog::Accepted)
                return false;
            AName = d.FName;
            return !AName.isEmpty();
        }
        return false;
    };
}

void TForm1::InsertSpecialItem(QAction *ACommand)
{
    // The right is checked before any dialog opens, so a user without it never sees one.
    IPlaylistFrame *f = editableFrame();
    QString name, title;
    if (!f || !PlaylistDialogs.SpecialItem || !PlaylistDialogs.SpecialItem(ACommand, name, title))
        return;
    orvanta::TPlaylistEditing(*f).InsertFileAfterSelected(name, title);
    // Only URLs enter the history, and only after the item has been inserted.
    if (ACommand == AddURL1 && Profile)
        Profile->UrlHistory = AddToRecentList(name, Profile->UrlHistory);
}

void TForm1::AddFileClick()
{
    IPlaylistFrame *f = editableFrame();
    if (!f)
        return;
    // A "line.in" entry is added to the playable-files filter so that a line input can be chosen
    // like a file.
    const QString filter = BuildPlayableFileFilter() + QStringLiteral("|Line Input (line.in)|line.in");
    const QStringList files = PlaylistDialogs.OpenFiles(filter, QString(), true);
    if (files.isEmpty())
        return;
    // The line-input pseudo-file comes back as a path in the dialog's folder.
    QStringList names;
    // For example, typing "LINE.IN" while in /music, where no such file exists, yields
    // "/music/LINE.IN", which is stored as the bare "line.in". A real file of that name keeps its
    // full path.
    for (const QString &n : files)
        names << (QFileInfo(n).fileName().compare(QLatin1String("line.in"), Qt::CaseInsensitive) == 0 && !QFileInfo::exists(n)
                      ? QStringLiteral("line.in")
                      : n);
    orvanta::TPlaylistEditing(*f).InsertAfterSelected(names, QString());
}

void TForm1::AddFolderClick()
{
    // The right is checked before the folder dialog and the scan, so nothing is read for a user
    // who cannot edit.
    if (!editableFrame())
        return;
    QString folder;
    if (!PlaylistDialogs.Folder(folder))
        return;
    QStringList files;
    // A false result from the scan inserts nothing; the callback replaces files with the scanned
    // list.
    if (!orvanta::ScanFolderWithProgress(LangStrings[44], folder, [&files](QStringList AList) { files = std::move(AList); }, this))
        return;
    // Sorting by folder and then by name makes the inserted order independent of the order in
    // which the scan found the files.
    orvanta::SortByFolderThenName(files);
    // The page shown may have changed while the folder was read.
    if (IPlaylistFrame *f = displayedFrame(); f && !files.isEmpty())
        orvanta::TPlaylistEditing(*f).InsertAfterSelected(files, QString());
}

void TForm1::AddCommentClick()
{
    // No right is asked: a comment changes nothing that plays.
    IPlaylistFrame *f = displayedFrame();
    QString text;
    // Cancelling the input leaves the page unchanged.
    if (f && PlaylistDialogs.Text(QStringLiteral("Comment text"), text))
        orvanta::TPlaylistEditing(*f).InsertComment(text);
}

// With ATracks false, the chosen playlist file goes in as one item after the selection; with true,
// its tracks are loaded in and a negative result is reported. The dialog starts in the Profile's
// PlaylistSavePath.
void TForm1::InsertPlaylistClick(bool ATracks)
{
    IPlaylistFrame *f = editableFrame();
    if (!f)
        return;
    const QStringList files = PlaylistDialogs.OpenFiles(QStringLiteral("M3U Playlist|*.m3u;*.m3u8"),
                                                         Profile ? Profile->PlaylistSavePath : QString(), false);
    if (files.isEmpty())
        return;
    orvanta::TPlaylistEditing editor(*f);
    if (!ATracks)
        editor.InsertFileAfterSelected(files.first(), QString());
    else if (editor.InsertPlaylistFile(files.first(), orvanta::TFilePlace::AfterSelected) < 0)
        ShowErrorBox(QStringLiteral("Failed to load playlist."));
}

void TForm1::InsertVoiceTrackClick()
{
    IPlaylistFrame *f = editableFrame();
    if (!f)
        return;
    const QString folder = GetVoiceTracksFolder();
    // The folder is created so the dialog can open in it; mkpath on an existing folder changes
    // nothing.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    const QStringList files = PlaylistDialogs.OpenFiles(
        QStringLiteral("Audio Files|*.wav;*.mp3;*.aac;*.mp4;*.flac;*.ogg"), folder, false);
    if (!files.isEmpty())
        orvanta::TPlaylistEditing(*f).InsertFileAfterSelected(files.first(), QString());
}

void TForm1::RecordVoiceTrackClick()
{
    // When the first configured input uses method 2, microphone 0 is freed before the recorder
    // starts.
    if (SystemIni && Audio && SystemIni->Inputs->Count() > 0 && SystemIni->Inputs->Items(0)->Method == 2)
        Audio->FreeMic(0);
    // No separator is added, so ProgramFolder must already end with one.
    const QString recorder = ProgramFolder + QStringLiteral("speakcapture");
    // The recorder gets the window's id as its only argument and is not waited for.
    if (!QFileInfo(recorder).isExecutable() ||
        !QProcess::startDetached(recorder, {QString::number(qulonglong(winId()))}, ProgramFolder))
        ShowErrorBox(QStringLiteral("The voice-track recorder could not be started."));
}

void TForm1::CopyToFolderClick()
{
    // Starts empty. It is updated only when the folder dialog is confirmed, so a cancelled dialog
    // keeps the earlier choice.
    static QString lastFolder; // remembered while the program runs
    // No edit right is asked, because only the selection's files are copied and the playlist is
    // left as it is.
    IPlaylistFrame *f = displayedFrame();
    if (!f || !f->Playlist())
        return;
    QString folder = lastFolder;
    if (!PlaylistDialogs.Folder(folder))
        return;
    lastFolder = folder;
    const orvanta::TCopySelection sel = orvanta::TPlaylistEditing(*f).CopySelection();
    orvanta::CopyFilesWithProgress(QStringLiteral("Copying..."), sel.Files, folder, sel.AddNumbers, this);
}

void TForm1::RemoveFromDiskClick()
{
    IPlaylistFrame *f = editableFrame();
    // Files leave the disk: a hasty Enter answers No.
    if (!f || MyMessageBox(LangStrings[10], QStringLiteral("Warning"), MB_YESNO | MB_ICONWARNING | orvanta::MB_DEFBUTTON2) != IDYES)
        return;
    const QStringList failed = orvanta::TPlaylistEditing(*f).DeleteSelectedAndFiles();
    // The tag-info timer is stopped after the items go, as aNewExecute and aOpenExecute also do
    // after replacing a page's items.
    LeftPanel->tmrUpdateTagInfo->stop();
    if (!failed.isEmpty())
        ShowErrorBox(QStringLiteral("These files could not be moved to the trash and stay in the playlist:\r\n") +
                     failed.join(QStringLiteral("\r\n")));
}

void TForm1::RandomizeClick()
{
    // The editor asks the edit right itself.
    if (IPlaylistFrame *f = displayedFrame())
        orvanta::TPlaylistEditing(*f).Randomize(
            [](int ACount) { return int(QRandomGenerator::global()->bounded(quint32(ACount))); });
}

void TForm1::ResetPlayedStateClick()
{
    // Resetting the played state asks no right here.
    if (IPlaylistFrame *f = displayedFrame())
        orvanta::TPlaylistEditing(*f).ResetPlayed();
}

// A focused control inside the playlist pages' host is the displayed page's list.
static IPlaylistFrame *focusedPlaylistFrame(const QWidget *AWindow)
{
    const QWidget *pages = AWindow->findChild<QWidget *>(QStringLiteral("pcPlaylist"));
    const QWidget *w = QApplication::focusWidget();
    return w && pages && (w == pages || pages->isAncestorOf(w)) ? displayedFrame() : nullptr;
}

// Used in three cases: a focused playlist, a focused text box, and no target at all. In the last
// case every item is greyed with NoTarget.
void TForm1::UpdateEditActions()
{
    using orvanta::lang::SetEnabledOrHint;
    using orvanta::lang::TGreyedHint;
    if (IPlaylistFrame *f = focusedPlaylistFrame(this)) {
        const TPlaylist *list = f->Playlist();
        const bool rows = list && list->Count() > 0;
        const bool selection = !f->SelectedRows().isEmpty();
        // These four need selected rows; the hint says whether the list is empty or merely has
        // nothing selected.
        for (QAction *a : {aEditCut, aEditCopy, aEditDel, aEditCrop})
            SetEnabledOrHint(a, selection, rows ? TGreyedHint::NoSelection : TGreyedHint::EmptyPlaylist);
        // For a playlist, Paste depends on the program's own playlist clipboard, not on the system
        // clipboard's text.
        SetEnabledOrHint(aEditPaste, !orvanta::PlaylistClipboardEmpty(), TGreyedHint::NothingToPaste);
        SetEnabledOrHint(aEditUndo, list && list->CanUndo(), TGreyedHint::NothingToUndo);
        SetEnabledOrHint(aEditDelAll, rows, TGreyedHint::EmptyPlaylist);
        SetEnabledOrHint(N37, rows, TGreyedHint::EmptyPlaylist);
        return;
    }
    QWidget *box = focusedTextBox();
    if (!box) {
        for (QAction *a : {aEditCut, aEditCopy, aEditPaste, aEditUndo, aEditDel, aEditDelAll, aEditCrop, N37})
            SetEnabledOrHint(a, false, TGreyedHint::NoTarget);
        return;
    }
    bool selection = false, undo = false, empty = true, readOnly = false;
    if (auto *line = qobject_cast<QLineEdit *>(box)) {
        selection = line->hasSelectedText();
        undo = line->isUndoAvailable();
        empty = line->text().isEmpty();
        readOnly = line->isReadOnly();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(box)) {
        selection = plain->textCursor().hasSelection();
        undo = plain->document()->isUndoAvailable();
        empty = plain->document()->isEmpty();
        readOnly = plain->isReadOnly();
    } else if (auto *rich = qobject_cast<QTextEdit *>(box)) {
        selection = rich->textCursor().hasSelection();
        undo = rich->document()->isUndoAvailable();
        empty = rich->document()->isEmpty();
        readOnly = rich->isReadOnly();
    }
    SetEnabledOrHint(aEditCopy, selection, TGreyedHint::NoSelection);
    for (QAction *a : {aEditCut, aEditDel})
        SetEnabledOrHint(a, selection && !readOnly, TGreyedHint::NoSelection);
    // For a text box, Paste checks the system clipboard's text instead, and is greyed in read-only
    // boxes.
    SetEnabledOrHint(aEditPaste, !readOnly && !QGuiApplication::clipboard()->text().isEmpty(), TGreyedHint::NothingToPaste);
    SetEnabledOrHint(aEditUndo, undo && !readOnly, TGreyedHint::NothingToUndo);
    SetEnabledOrHint(N37, !empty, TGreyedHint::NoText);
    // Delete all and Crop are always greyed for text boxes, since EditActionClick never applies
    // them there.
    for (QAction *a : {aEditDelAll, aEditCrop})
        SetEnabledOrHint(a, false, TGreyedHint::PlaylistsOnly);
}

void TForm1::EditActionClick(QAction *AAction)
{
    if (IPlaylistFrame *f = focusedPlaylistFrame(this)) {
        // The editor asks the edit right itself.
        orvanta::TPlaylistEditing editor(*f);
        if (AAction == N37)
            editor.SelectAll();
        else if (AAction == aEditCopy)
            editor.EditCopy();
        else if (AAction == aEditCut)
            editor.Cut();
        else if (AAction == aEditPaste)
            editor.Paste();
        else if (AAction == aEditUndo)
            editor.Undo();
        else if (AAction == aEditDel)
            editor.DeleteSelected();
        else if (AAction == aEditDelAll)
            editor.DeleteAll();
        else if (AAction == aEditCrop)
            editor.CropSelected();
        return;
    }
    QWidget *box = focusedTextBox();
    if (!box)
        return;
    // A line edit without a selection matches none of these branches, so Delete then does nothing.
    // For the text edits, removeSelectedText works on the widget's document and does nothing when
    // there is no selection.
    if (AAction == aEditDel) {
        // The selected text goes, as the Delete key takes it.
        if (auto *line = qobject_cast<QLineEdit *>(box); line && line->hasSelectedText())
            line->del();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
            plain->textCursor().removeSelectedText();
        else if (auto *rich = qobject_cast<QTextEdit *>(box))
            rich->textCursor().removeSelectedText();
        return;
    }
    // cut, copy, paste, undo and selectAll are public slots of QLineEdit, QPlainTextEdit and
    // QTextEdit alike, so invoking them by name serves all three types with one call.
    const char *slot = AAction == aEditCut ? "cut" : AAction == aEditCopy ? "copy" : AAction == aEditPaste ? "paste"
                     : AAction == aEditUndo ? "undo" : AAction == N37 ? "selectAll" : nullptr;
    // Delete all and Crop act on playlists only.
    if (slot)
        QMetaObject::invokeMethod(box, slot);
}

// Needs the edit right. AWParam is turned into the tool playlist's file name, and ALParam is
// passed on unchanged together with DataFolder.
void TForm1::WMAddFiles(qint64 AWParam, qint64 ALParam)
{
    IPlaylistFrame *f = editableFrame();
    if (!f)
        return;
    orvanta::AddToolPlaylist(*f, orvanta::ToolPlaylistFileName(AWParam), ALParam, DataFolder);
}

// Applies the two stored switches to the list view again. Neither the menu's check marks nor the
// centering switch are touched here.
void TForm1::ApplyMarkSwitches()
{
    if (!lvPlaylist || !Profile)
        return;
    lvPlaylist->SetShowNonExistent(Profile->ShowNonexistent);
    lvPlaylist->SetShowDuplicates(Profile->ShowDuplicates);
}
