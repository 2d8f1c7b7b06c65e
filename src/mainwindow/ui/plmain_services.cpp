// The main window's services for the other parts of the program: its reactions to executed commands, the
// user's rights on its controls, the sibling programs' launchers and the re-read after the track editor.

#include "mainwindow/ui/main_profiles.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "mainwindow/ui/main_status_bar.h"
#include "mainwindow/ui/main_transport.h"

#include "audio/playlist/playlist.h"
#include "services/broadcast/stream_archive.h"
#include "controls/bar.h"
#include "controls/mz_button.h"
#include "controls/mz_track.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/ui/separate_program_action.h"
#include "core/util/mz_text.h"
#include "services/frames/playlist_frame.h"
#include "mainwindow/module_launch.h"
#include "services/mainwindow/after_exec.h"
#include "services/mainwindow/cue_bench.h"
#include "services/mainwindow/playlist_pages.h"
#include "services/mainwindow/sibling_msgs.h"
#include "mainwindow/sibling_requests.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// Builds the launchers for the sibling programs. Each table row yields one menu action with its
// shortcut and one toolbar button that shares that action. The action's address is then stored in
// the form member named by the row, so the greying lambda below can reach all four actions later.
void TForm1::BuildServiceControls()
{
    QMenu *mnTools = ShellMenus->BuildToolsMenu();
    // The Playlist menu holds the editing commands when they are built; the generator's launcher joins it.
    if (!mnPlaylist) {
        // Created only when no Playlist menu exists yet. The object name lets other code find the
        // menu by name.
        mnPlaylist = menuBar()->addMenu(QStringLiteral("Playlist"));
        mnPlaylist->setObjectName(QStringLiteral("mnPlaylist"));
    } else {
        // A separator keeps the launcher apart from the editing commands already in the menu.
        mnPlaylist->addSeparator();
    }
    // Each row holds the module, the menu that receives it, the action's and the button's object
    // names, the shortcut (LogLens has an empty one, so it gets none) and the form member that
    // receives the action.
    const struct
    {
        orvanta::TModule Module;
        QMenu *Menu;
        const char *Name;
        const char *Button;
        QKeySequence Key;
        QAction **Action;
    } modules[] = {
        {orvanta::TModule::Ads, mnTools, "aModuleAds", "btSpotPlanner", QKeySequence(Qt::CTRL | Qt::Key_H), &aModuleAds},
        {orvanta::TModule::TuneVault, mnTools, "aModuleTuneVault", "btTuneVault", QKeySequence(Qt::CTRL | Qt::Key_B),
         &aModuleTuneVault},
        {orvanta::TModule::ListWeaver, mnPlaylist, "aModuleLWeave", "btListWeaver", QKeySequence(Qt::CTRL | Qt::Key_G),
         &aModuleLWeave},
        {orvanta::TModule::LogLens, mnTools, "aModuleLogLens", "btLogLens", QKeySequence(), &aModuleLogLens},
    };
    for (const auto &m : modules) {
        QAction *a = m.Menu->addAction(orvanta::ModuleInfo(m.Module).Caption);
        a->setObjectName(QLatin1String(m.Name));
        a->setShortcut(m.Key);
        // The module is captured by value, so each action launches its own module. The call goes
        // through TForm1::LaunchModule, which can drop the Ads shortcut.
        connect(a, &QAction::triggered, this, [this, module = m.Module] { LaunchModule(module); });
        auto *button = new QToolButton(ToolBar1);
        button->setObjectName(QLatin1String(m.Button));
        // The button takes its text and its trigger from the shared action, so menu and toolbar
        // stay in step.
        button->setDefaultAction(a);
        ToolBar1->addWidget(button);
        *m.Action = a;
    }
    // Separate programs are looked for again whenever their menu opens: one installed meanwhile is offered.
    const auto greyMissingPrograms = [this] {
        // Runs only after the loop above has stored the four actions, so none of the pointers is
        // still unset here. The voice-track recorder's menu item is checked the same way.
        for (const auto &[action, module] : {std::pair{aModuleAds, orvanta::TModule::Ads},
                                             std::pair{aModuleTuneVault, orvanta::TModule::TuneVault},
                                             std::pair{aModuleLWeave, orvanta::TModule::ListWeaver},
                                             std::pair{aModuleLogLens, orvanta::TModule::LogLens}}) {
            const orvanta::TModuleInfo info = orvanta::ModuleInfo(module);
            orvanta::UpdateSeparateProgramAction(action, info.Program, info.Caption);
        }
        orvanta::UpdateSeparateProgramAction(Recordvoicetrack1, QStringLiteral("speakcapture"),
                                             QStringLiteral("The voice-track recorder"));
    };
    // Called once now, so the menus are right before they are first opened.
    greyMissingPrograms();
    mnTools->setToolTipsVisible(true);
    mnPlaylist->setToolTipsVisible(true);
    // Both menus are hooked because the launchers are split between them.
    connect(mnTools, &QMenu::aboutToShow, this, greyMissingPrograms);
    connect(mnPlaylist, &QMenu::aboutToShow, this, greyMissingPrograms);
    tbStreamArchive = new QToolButton(ToolBar1);
    tbStreamArchive->setObjectName(QStringLiteral("tbStreamArchive"));
    tbStreamArchive->setText(QStringLiteral("Archive"));
    tbStreamArchive->setCheckable(true);
    // The archive button starts with 17, the same index UpdateStreamArchiveButton sets when the
    // archive is not recording.
    tbStreamArchive->setProperty("ImageIndex", 17);
    ToolBar1->addWidget(tbStreamArchive);
}

// Turns an executed command into one reaction through AfterExecReaction and applies it to the
// window. AErrMsg is changed only by the kinds that set it. RefreshPlaylistView runs after every
// kind, None included.
void TForm1::AfterExecCmd(const TCommandLine &ACmd, QString &AErrMsg)
{
    using orvanta::TAfterExecKind;
    const orvanta::TAfterExecReaction r = orvanta::AfterExecReaction(ACmd, DataFolder);
    switch (r.Kind) {
    case TAfterExecKind::None:
        break;
    case TAfterExecKind::LoadProfile:
        // LoadProfile writes its own error into AErrMsg.
        LoadProfile(r.Text, &AErrMsg);
        break;
    case TAfterExecKind::Refused:
        AErrMsg = r.Text;
        break;
    case TAfterExecKind::SetVolume:
        // r.Value is the slider position. For the slide below, r.TimeMs is the length of the
        // slide.
        Transport->tbVol->SetPosition(r.Value);
        break;
    case TAfterExecKind::SlideVolume:
        Transport->SlideMainVol(r.Value, r.TimeMs);
        break;
    case TAfterExecKind::ShowOptions:
        Transport->LoadOptionButtons();
        break;
    case TAfterExecKind::AddRecentPlaylist:
        // A handler installed elsewhere takes precedence; without one, the window's own recent
        // list receives the playlist.
        if (OnAddRecentPlaylist)
            OnAddRecentPlaylist(r.Text);
        else
            AddToRecentPlaylists(r.Text);
        break;
    case TAfterExecKind::LoadSchedule:
        if (OnLoadSchedule)
            OnLoadSchedule(r.Text);
        else
            AErrMsg = QStringLiteral("The scheduler is not running: %1 was not loaded").arg(r.Text);
        break;
    case TAfterExecKind::NotepadCommand:
        // AErrMsg is overwritten with the handler's answer even when that answer is empty, so
        // earlier text is cleared.
        AErrMsg = OnNotepadCommand ? OnNotepadCommand(r.Text) : QStringLiteral("No notepad page exists");
        break;
    case TAfterExecKind::BroadcastDown:
        tbBroadcastOn->setChecked(true);
        break;
    case TAfterExecKind::BroadcastUp:
        tbBroadcastOn->setChecked(false);
        break;
    case TAfterExecKind::StreamArchiveButton:
        UpdateStreamArchiveButton();
        break;
    case TAfterExecKind::UpdateCaption:
        UpdateCaption();
        break;
    case TAfterExecKind::ActivatePlaylist:
        // Either path returns false when no page has the caption. For the caption Night, the
        // message reads: no page named "Night".
        if (OnActivatePlaylistByCaption ? !OnActivatePlaylistByCaption(r.Text) : !SetActivePlaylistByCaption(r.Text))
            AErrMsg = QStringLiteral("Playlist pages cannot be switched: no page named \"%1\"").arg(r.Text);
        break;
    case TAfterExecKind::RepaintPlaying:
        // Without a playback control or a current frame, nothing is repainted.
        if (PlaybackControl)
            if (IPlaylistFrame *f = PlaybackControl->CurPlaylistFr())
                f->RepaintTree();
        break;
    }
    RefreshPlaylistView();
}

void TForm1::UpdateRelayTitle(const QString &ANewTitle)
{
    // The relay title is shown as the label's tooltip, not as its text.
    MainStatus->lbRelayStatus->setToolTip(ANewTitle);
}

void TForm1::UpdateStreamArchiveButton()
{
    // A missing archive counts as not recording. The image index (22 or 17) and the checked state
    // both follow the recording flag.
    IStreamArchive *archive = orvanta::StreamArchive();
    const bool recording = archive && archive->GetArchiveState();
    tbStreamArchive->setProperty("ImageIndex", recording ? 22 : 17);
    tbStreamArchive->setChecked(recording);
}

// Maps each right onto its controls. The user-management item may be absent. The volume slider
// locks when playback rights are off, and the four mode buttons then refuse user clicks. The
// scheduler right is passed on only while its hook is set, and the shell menus apply the rights
// last.
void TForm1::ApplyWindowRights(const TWindowRights &ARights)
{
    if (ShellMenus->Manageusers1)
        ShellMenus->Manageusers1->setEnabled(ARights.AdminItems);
    Profiles->mAutoSavePrf->setEnabled(ARights.ProfileItems);
    Transport->tbVol->setLockPos(!ARights.PlaybackControls);
    for (TMzButton *b : {Transport->btRepeat, Transport->btBreak, Transport->btShuffle, Transport->btRepeatList})
        b->setAllowUserClick(ARights.PlaybackControls);
    if (OnSchedulerRight)
        OnSchedulerRight(ARights.Scheduler);
    LeftPanel->Gain->setEnabled(ARights.DSP);
    ShellMenus->ApplyShellRights(ARights);
}

void TForm1::LaunchModule(orvanta::TModule AModule)
{
    // Its shortcut belongs to a rich-text editor that has the focus.
    if (AModule == orvanta::TModule::Ads && qobject_cast<QTextEdit *>(QApplication::focusWidget()))
        return;
    // The sibling window name and the profile file are passed so the module can address this
    // instance.
    orvanta::LaunchModule(AModule, ProgramFolder, SiblingWindowName, ProfileFileName);
}

void TForm1::LaunchCueBench(const QString &AFileName)
{
    // Same folder, window name and profile as the module launcher, plus the window itself.
    orvanta::LaunchCueBench(AFileName, ProgramFolder, SiblingWindowName, ProfileFileName, this);
}

QList<IPlaylistFrame *> TForm1::PlaylistFrames() const
{
    // Gathers the frame of every page in order. The list is empty without a playback control or
    // page control, and pages without a frame are skipped.
    QList<IPlaylistFrame *> frames;
    IPlaylistPages *pages = PlaybackControl ? PlaybackControl->PageControl : nullptr;
    for (int i = 0; pages && i < pages->PageCount(); ++i)
        if (IPlaylistFrame *f = pages->PageFrame(i))
            frames << f;
    return frames;
}

void TForm1::UpdateTrackFromCueBench()
{
    // The files the track editor reports as edited; each playlist frame is reloaded for them
    // below.
    const QStringList files = orvanta::TakeCueBenchEditedFiles();
    orvanta::TEditedTracksReload how;
    how.ReadStoredInfo = ReadStoredTrackInfo;
    how.MainPlayer = MainPlayer;
    // Reloaded tracks may change the main player's marks, so the now-playing bar redraws them.
    how.MainMarksChanged = [this] { OnAir->UpdateNPBarMarkers(); };
    orvanta::ReloadEditedTracks(PlaylistFrames(), files, how);
    // A tag-info refresh the timer still has pending is cancelled.
    LeftPanel->tmrUpdateTagInfo->stop();
    RefreshPlaylistView();
}
