// The File menu's playlist commands of the main window: New, Open, Save, Save as and the recent playlists,
// and the request on the program's command line.

#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"

#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/playlist/code_page_check.h"
#include "frames/playlist/playlist_print.h"
#include "services/frames/playlist_frame.h"
#include "mainwindow/files/command_line.h"
#include "mainwindow/files/page_files.h"
#include "player/core/player_globals.h"
#include "services/remote/uac.h"
#include "scheduler/ui/frm_print.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>


namespace {

// Filters use the program's own "caption|patterns" form. In SaveFilter, UTF-8 .m3u8 is listed
// first.
const QString PlaylistFilter = QStringLiteral("M3U Playlist|*.m3u;*.m3u8");
const QString SaveFilter = QStringLiteral("M3U Playlist (UTF-8)|*.m3u8|M3U Playlist|*.m3u");

IPlaylistFrame *pageFrame()
{
    return PlaybackControl ? PlaybackControl->PlaylistFr() : nullptr;
}

// The page's playlist through the print template, shown in the print window; a failure in its error box.
void printPagePlaylist()
{
    using namespace orvanta::playlistview;
    IPlaylistFrame *f = pageFrame();
    if (!f)
        return;
    QString error;
    const QString out = PlaylistPrintOutputFileName();
    // The 24-hour clock flag comes from the Profile. The same template name is used both to write
    // the page and to open the print window.
    if (!WritePlaylistPage(PlaylistPrintTemplateFileName(), out, PlaylistPrintRows(*f->Playlist()),
                           Profile && Profile->ForceClock24h, error)) {
        MyMessageBox(error, QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
        return;
    }
    orvanta::scheduler::ShowPrintForm(out, PlaylistPrintTemplateFileName());
}

// Before an ".m3u" save that would lose characters: Yes saves as ".m3u8" (AFileName changes), No as asked,
// Cancel not at all.
bool confirmCodePage(const TPlaylist &APlaylist, QString &AFileName)
{
    using namespace orvanta::playlistview;
    if (!SavesInCodePage(AFileName))
        return true;
    const QStringList losses = CodePageLosses(APlaylist);
    if (losses.isEmpty())
        return true;
    const int answer = MyMessageBox(CodePageQuestion(losses), QStringLiteral("Save"),
                                    orvanta::MB_YESNOCANCEL | orvanta::MB_ICONWARNING);
    // For example, "show.m3u" becomes "show.m3u8". This happens only when the name saves in a code
    // page and the playlist has characters it would lose.
    if (answer == orvanta::IDYES)
        AFileName += QLatin1Char('8');
    return answer == orvanta::IDYES || answer == orvanta::IDNO;
}

void showLoadFailed()
{
    MyMessageBox(QStringLiteral("Failed to load playlist."), QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
}

} // namespace

// Adds to ShellMenus->mnFile, so ShellMenus must already exist when this runs.
void TForm1::BuildPlaylistFileMenu()
{
    const auto item = [this](const char *AName, const QString &ACaption, const QKeySequence &AKey) {
        QAction *a = ShellMenus->mnFile->addAction(ACaption);
        a->setObjectName(QLatin1String(AName));
        if (!AKey.isEmpty())
            a->setShortcut(AKey);
        return a;
    };
    aNew = item("aNew", QStringLiteral("New playlist"), QKeySequence(Qt::CTRL | Qt::Key_N));
    aOpen = item("aOpen", QStringLiteral("Open playlist..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    aSave = item("aSave", QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    aSaveAs = item("aSaveAs", QStringLiteral("Save as..."), QKeySequence());
    connect(aNew, &QAction::triggered, this, [this] { aNewExecute(); });
    connect(aOpen, &QAction::triggered, this, [this] { aOpenExecute(); });
    connect(aSave, &QAction::triggered, this, [this] { SavePagePlaylist(); });
    connect(aSaveAs, &QAction::triggered, this, [this] { SavePagePlaylistAs(); });
    connect(item("aPrintPlaylist", QStringLiteral("Print playlist..."), QKeySequence()), &QAction::triggered, this,
            [] { printPagePlaylist(); });
    ShellMenus->mnFile->addSeparator();
    // Slots are named h1, h2 and so on, and start hidden; UpdateRecentPlaylistsMenu shows and
    // labels them. Each lambda captures its own i, so every slot opens its own history entry.
    for (int i = 0; i < orvanta::RecentPlaylistsMax; ++i) {
        RecentItems[i] = item(QStringLiteral("h%1").arg(i + 1).toLatin1().constData(), QString::number(i + 1), QKeySequence());
        RecentItems[i]->setVisible(false);
        connect(RecentItems[i], &QAction::triggered, this, [this, i] { RecentPlaylistClick(i); });
    }
    ShellMenus->mnFile->addSeparator();
    ResettoDefault1 = ShellMenus->mnFile->addAction(QStringLiteral("Reset to Default"));
    ResettoDefault1->setObjectName(QStringLiteral("ResettoDefault1"));
    connect(ResettoDefault1, &QAction::triggered, this, [this] { ResettoDefault1Click(); });
    ShellMenus->mnFile->addSeparator();
}

void TForm1::ResettoDefault1Click()
{
    orvanta::ResetToDefaultCommand(ShellMenus->ShellEnv, [this] {
        LoadProfile(QString());
        // Closed by the program: not asked again; the close still saves the profile when auto-save is on.
        ExitMode = 1;
        // Queued, so the window closes only after the reset callback and the current handler have
        // returned.
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    });
}

TPlaylistTab *TForm1::DisplayedPlaylistTab() const
{
    // A non-null result implies that Profile is set, which later code relies on when it uses
    // Profile without a check.
    const int idx = PlaybackControl ? PlaybackControl->PlaylistIdx() : -1;
    return Profile && idx >= 0 && idx < Profile->PlaylistTabs->Count() ? Profile->PlaylistTabs->Items(idx) : nullptr;
}

void TForm1::aNewExecute()
{
    IPlaylistFrame *f = pageFrame();
    TPlaylistTab *tab = DisplayedPlaylistTab();
    if (!f || !tab || !UACHasPerm(ucEditPlaylist, true))
        return;
    const int answer = MyMessageBox(orvanta::NewPlaylistQuestion(LangStrings[1], tab->FileName),
                                    QStringLiteral("Orvanta"), orvanta::MB_YESNOCANCEL | orvanta::MB_ICONQUESTION);
    // Yes saves first; if that save fails or is cancelled, the page is not cleared.
    if (answer == orvanta::IDCANCEL || (answer == orvanta::IDYES && !SavePagePlaylist()))
        return;
    // Any answer other than Yes or No, such as a closed box, also stops here.
    if (answer != orvanta::IDYES && answer != orvanta::IDNO)
        return;
    f->Playlist()->ClearPlaylist(cfAll);
    f->RepaintTree();
    // With the file name cleared, the next Save goes through Save as.
    tab->FileName.clear();
    UpdateCaption();
    LeftPanel->tmrUpdateTagInfo->stop();
}

void TForm1::aOpenExecute()
{
    IPlaylistFrame *f = pageFrame();
    TPlaylistTab *tab = DisplayedPlaylistTab();
    if (!f || !tab || !UACHasPerm(ucEditPlaylist, true))
        return;
    const QStringList files = PlaylistDialogs.OpenFiles(PlaylistFilter, Profile->PlaylistSavePath, false);
    if (!files.isEmpty()) {
        const QString fn = files.first();
        if (orvanta::ReplaceFromPlaylistFile(*f->Playlist(), fn, true) >= 0) {
            AddToRecentPlaylists(fn);
            // The page now holds that file's items: a later Save writes them there, not over another list.
            tab->FileName = fn;
        } else {
            showLoadFailed();
        }
        // After a failed load the tab keeps its old file name, but the tree is still repainted and
        // the save path still moves to the chosen file's folder.
        f->RepaintTree();
        Profile->PlaylistSavePath = QFileInfo(fn).absolutePath();
        LeftPanel->tmrUpdateTagInfo->stop();
    }
    UpdateCaption();
}

bool TForm1::SavePagePlaylist()
{
    IPlaylistFrame *f = pageFrame();
    TPlaylistTab *tab = DisplayedPlaylistTab();
    if (!f || !tab)
        return false;
    bool result;
    if (!tab->FileName.isEmpty()) {
        QString error, fn = tab->FileName;
        // fn may gain an "8" from confirmCodePage, and the tab takes the new name only when the
        // save succeeds. A Cancel in the code-page question leaves error empty, so no box is
        // shown.
        result = confirmCodePage(*f->Playlist(), fn) && orvanta::SavePagePlaylistFile(*f->Playlist(), fn, error);
        if (result)
            tab->FileName = fn;
        else if (!error.isEmpty())
            ShowErrorBox(error);
    } else {
        // An unnamed page is saved through Save as, which asks for a name.
        result = SavePagePlaylistAs();
    }
    UpdateCaption();
    return result;
}

bool TForm1::SavePagePlaylistAs()
{
    IPlaylistFrame *f = pageFrame();
    TPlaylistTab *tab = DisplayedPlaylistTab();
    if (!f || !tab)
        return false;
    const bool named = !tab->FileName.isEmpty();
    const QString folder = named ? QFileInfo(tab->FileName).absolutePath() : Profile->PlaylistSavePath;
    QString fn = orvanta::SaveAsFileName(
        PlaylistDialogs.SaveFile(SaveFilter, folder, named ? QFileInfo(tab->FileName).fileName() : QString()));
    bool result = false;
    // confirmCodePage may turn fn into .m3u8 before the existence check, so the overwrite question
    // is about the final name.
    if (!fn.isEmpty() && confirmCodePage(*f->Playlist(), fn) &&
        (!QFileInfo::exists(fn) ||
         MyMessageBox(QStringLiteral("The file %1 already exists. Replace it?").arg(fn), QStringLiteral("Save as"),
                      orvanta::MB_YESNO | orvanta::MB_ICONQUESTION) == orvanta::IDYES)) {
        QString error;
        if (orvanta::SavePagePlaylistFile(*f->Playlist(), fn, error)) {
            tab->FileName = fn;
            Profile->PlaylistSavePath = QFileInfo(fn).absolutePath();
            result = true;
        } else {
            ShowErrorBox(error);
        }
    }
    UpdateCaption();
    return result;
}

void TForm1::AddToRecentPlaylists(const QString &AFileName)
{
    if (!Profile)
        return;
    orvanta::AddToRecentPlaylists(Profile->PlaylistHistory, AFileName);
    UpdateRecentPlaylistsMenu();
}

// With 3 history entries, the first three slots are shown with their captions and the rest are
// hidden.
void TForm1::UpdateRecentPlaylistsMenu()
{
    const QStringList captions = Profile ? orvanta::RecentPlaylistCaptions(Profile->PlaylistHistory) : QStringList();
    for (int i = 0; i < orvanta::RecentPlaylistsMax; ++i) {
        RecentItems[i]->setVisible(i < captions.size());
        if (i < captions.size())
            RecentItems[i]->setText(captions[i]);
    }
}

void TForm1::RecentPlaylistClick(int AEntry)
{
    IPlaylistFrame *f = pageFrame();
    TPlaylistTab *tab = DisplayedPlaylistTab();
    // Opening a recent playlist needs the playback right, not the edit right.
    if (!f || !tab || !UACHasPerm(ucPlayback, true) || AEntry < 0 || AEntry >= Profile->PlaylistHistory.size())
        return;
    const QString fn = Profile->PlaylistHistory[AEntry];
    // The name is set before loading, so it stays on the tab even when the load fails.
    tab->FileName = fn;
    if (orvanta::ReplaceFromPlaylistFile(*f->Playlist(), fn, true) < 0)
        showLoadFailed();
    f->RepaintTree();
    UpdateCaption();
}

// A parse error is only logged. A profile request loads that profile. A file request appends the
// file to the current playing page and starts playing; any other request replaces that page's
// items from the named playlist.
void TForm1::OpenFromCommandLine(const QString &A1, const QString &A2)
{
    const orvanta::TCommandLineRequest r =
        orvanta::ParseCommandLineRequest(A1, A2, DataFolder + QStringLiteral("Profile"));
    if (!r.Error.isEmpty()) {
        WriteLog(r.Error, rtError);
        return;
    }
    if (r.Kind == orvanta::TCommandLineKind::Profile) {
        QString error;
        if (!LoadProfile(r.Name, &error))
            WriteLog(error, rtError);
        return;
    }
    if (r.Kind == orvanta::TCommandLineKind::None)
        return;
    // Uses the current playing page and its index, not the page shown.
    IPlaylistFrame *f = PlaybackControl ? PlaybackControl->CurPlaylistFr() : nullptr;
    const int idx = PlaybackControl ? PlaybackControl->CurPlaylistIdx() : -1;
    if (!f || !f->Playlist() || !Profile || idx < 0 || idx >= Profile->PlaylistTabs->Count()) {
        WriteLog(QStringLiteral("No playlist can be played for the command line's \"%1\" request.").arg(A1), rtError);
        return;
    }
    TPlaylist *pl = f->Playlist();
    if (r.Kind == orvanta::TCommandLineKind::File) {
        pl->AddTrack(r.Name, TPlaylistAddParams());
        // Count() - 1 is the track just appended, which becomes the current track before Play.
        pl->SetCurrentTrack(pl->GetPlaylistItem(pl->Count() - 1));
        f->RepaintTree();
        if (MainPlayer)
            MainPlayer->Play(-1, false);
        return;
    }
    // The tab takes the name even when the load below fails, which is only logged.
    Profile->PlaylistTabs->Items(idx)->FileName = r.Name;
    if (orvanta::ReplaceFromPlaylistFile(*pl, r.Name, true) < 0)
        WriteLog(QStringLiteral("Failed to load playlist: ") + r.Name, rtError, r.Name);
    f->RepaintTree();
    UpdateCaption();
}
