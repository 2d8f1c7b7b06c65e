// The main window's shell commands: the Settings menu with settings and database backup and restore, the
// Help menu with the help, the maker's pages and the update check, the tool windows of the Tools and
// Playlist menus, the User menu, the left panel's views, and the re-application of the settings after the
// settings dialog.

#include "mainwindow/ui/main_shell_menus.h"

#include "mainwindow/ui/level_meter_feed.h"
#include "mainwindow/ui/main_profiles.h"
#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "mainwindow/ui/main_onair_panel.h"

#include "audio/device/audio_device.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "audio/video/audio_enginevideo.h"
#include "audio/video/video_window_hook.h"
#include "audio/video/vlc_library.h"
#include "broadcast/outputs/bo_connect.h"
#include "services/broadcast/broadcast_services.h"
#include "controls/mz_button.h"
#include "controls/mz_level_graph.h"
#include "controls/now_playing_bar.h"
#include "core/items/ov_audiohelpers.h"
#include "core/settings/broadcast_outputs.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "core/settings/help_pages.h"
#include "core/ui/mz_dialogs.h"
#include "core/util/mz_files.h"
#include "core/util/mz_utils_msgbox.h"
#include "services/frames/playlist_frame.h"
#include "mainwindow/shell/settings_reapply.h"
#include "mainwindow/shell/update_notice.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/hooks/track_hooks.h"
#include "player/ov_relay.h"
#include "remote/server/ov_remote.h"
#include "remote/ui/frm_songrequest.h"
#include "services/scheduler/scheduler_services.h"
#include "services/remote/uac.h"
#include "services/settingsui/settings_windows.h"
#include "remote/ui/frm_uacchangeuser.h"
#include "remote/ui/frm_uacmanage.h"

#include <QAction>
#include <QActionGroup>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

namespace {

// Builds the main window's File, Settings, Tools, Help and User menus and connects their commands
// to the settings windows, the settings and database backups, the help pages and the user
// accounts. ShellEnv's file hooks open a modal QFileDialog through runFileDialog. After the
// settings dialog, OpenSettingsCommand hands each reapply step to TWindowReapply, which maps it
// onto the transport, the on-air panel and the audio, broadcast and scheduler services.
// TUpdateNotice drives the update check through hooks onto tmrUpdateChecker, the settings windows
// and the menu-bar notice. BuildShellMenus needs Fullscreen1, About1, SendBugReports1 and mnTools
// to be built first, because it dereferences them.
QString runFileDialog(QWidget *AParent, const orvanta::TShellFileDialog &D, bool ASave)
{
    QFileDialog dlg(AParent);
    dlg.setAcceptMode(ASave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save accepts any name; an open accepts only a file that exists.
    dlg.setFileMode(ASave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setNameFilter(orvanta::QtNameFilter(D.Filter));
    // The default suffix is appended when the typed name has none.
    dlg.setDefaultSuffix(D.DefaultExt);
    // An empty folder or file name leaves the dialog's defaults. Cancelling returns an empty
    // string.
    if (!D.Folder.isEmpty())
        dlg.setDirectory(D.Folder);
    if (!D.FileName.isEmpty())
        dlg.selectFile(D.FileName);
    // The save dialog asks before overwriting (Qt's default).
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

// The window's side of the re-application after the settings dialog.
class TWindowReapply : public orvanta::ISettingsReapply
{
public:
    explicit TWindowReapply(TForm1 *AForm) : F(AForm) {}

    // The getters fall back to 0 or an empty string when the global they read is null.
    bool MicIsOn() override { return F->Transport->MicBtn->Down(); }
    int DtmfSource() override { return PlayerIni ? PlayerIni->DTMFSource : 0; }
    QString ButtonStyle() override { return Profile ? Profile->PlaybackButtonStyle : QString(); }
    bool HasProfileFile() override { return !ProfileFileName.isEmpty(); }

    // Each call applies one step. Cases with a missing service or global do nothing.
    void Run(orvanta::TReapplyStep AStep, const TSettingsDialogRun &C) override
    {
        using S = orvanta::TReapplyStep;
        switch (AStep) {
        case S::MicOff:
        case S::MicOn:
            // As by a click on the button, which switches it over.
            if (F->Transport->MicBtn->Down() != (AStep == S::MicOn))
                F->Transport->MicBtnClick();
            break;
        case S::InitInputs:
            if (Audio)
                Audio->InitInputs();
            break;
        case S::RestartDtmf:
            // The checker is stopped and then updated, so it restarts with the new settings.
            if (ISchedulerServices *s = orvanta::SchedulerServices()) {
                s->StopDtmfChecker();
                s->UpdateDtmfChecker();
            }
            break;
        case S::ResampleQuality:
            // The sound library converts rates at one fixed quality; there is no setting to pass.
            break;
        case S::Proxy:
            ApplyProxySettings();
            break;
        case S::Caption:
            F->UpdateCaption();
            break;
        case S::BackColor:
        case S::ButtonStyles:
            // The window colour and the transport pictures belong to the window's look, which applies them.
            if (F->ShellMenus->OnShellLookStep)
                F->ShellMenus->OnShellLookStep(AStep == S::BackColor);
            break;
        case S::NowPlayingVis:
            if (PlayerIni)
                F->OnAir->NPBar->SetVisMode(PlayerIni->NowPlayingVis);
            break;
        case S::VisThread:
            ApplyVisThread();
            break;
        case S::Filters:
            if (Audio) {
                Audio->AddLPF();
                Audio->AddHPF();
            }
            break;
        case S::PushToTalk:
            // The push-to-talk label shows only when a profile is loaded and push-to-talk is on.
            F->Transport->lbPTT1->setVisible(Profile && Profile->MicPushToTalk);
            F->Transport->UpdateMicButtonDisplay();
            break;
        case S::BroadcastSource:
            if (IBroadcastServices *b = orvanta::BroadcastServices())
                b->ApplyBroadcastSource();
            break;
        case S::Outputs:
            RestartOutputs(C.EncoderSrcChanged);
            break;
        case S::CastTitle:
            // The cast title comes from the current playlist's current track; with no playlist
            // nothing is sent.
            if (TPlaylist *pl = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr)
                UpdateCastTitle(pl->CurrentTrack(), IsRelayActive());
            break;
        case S::RemoteControl:
            SetRemoteControlActive(PlayerIni && PlayerIni->RemoteEnable);
            break;
        case S::SaveSettings:
            SaveSettings();
            break;
        case S::InterfaceFromProfile:
            F->UpdateInterfaceFromProfile(true);
            break;
        case S::SilenceDetector:
            if (dmPlayer)
                dmPlayer->UpdateSilenceDetector();
            break;
        case S::SaveProfile:
            // Saves the current profile file with default options and no menu refresh. With no
            // file name, SaveProfile returns at once.
            F->Profiles->SaveProfile(ProfileFileName, {}, true);
            break;
        case S::TimeZone:
            ApplyTimeZoneOffset();
            break;
        case S::DeviceControls:
            F->UpdateDeviceControls();
            break;
        case S::ReloadPlaylistInfo:
            // Every item is marked as not loaded, so LoadTrackInfo reads all track info again
            // rather than keeping cached values.
            for (IPlaylistFrame *frame : F->PlaylistFrames()) {
                TPlaylist *pl = frame->Playlist();
                for (int i = 0; pl && i < pl->Count(); ++i)
                    pl->GetPlaylistItem(i)->InfoLoaded = false;
                if (pl)
                    pl->LoadTrackInfo();
            }
            break;
        case S::TabHeights:
            F->UpdateTabHeights();
            F->update();
            break;
        case S::EncoderTitleTimer:
            if (dmPlayer)
                dmPlayer->SetEncoderTitleUpdateTimer();
            break;
        case S::Sidechain:
            F->Transport->Sidechaincompressor1->setChecked(SystemIni && SystemIni->MicSidechain);
            break;
        case S::Weather:
            // Only sets the flag; nothing is reloaded here.
            F->FForceUpdateWeather = true;
            break;
        case S::MainVolume:
            F->Transport->tbVolPosChange();
            break;
        }
    }

private:
    void ApplyVisThread()
    {
        // With the vis thread disabled, the level feed stops and the now-playing bar is reset.
        if (SystemIni && SystemIni->DisableVisThread) {
            F->LevelFeed->Stop();
            F->OnAir->NPBar->Reset();
        } else {
            F->LevelFeed->Start();
        }
    }

    void RestartOutputs(bool ASrcChanged)
    {
        if (!PlayerIni)
            return;
        IBroadcastServices *b = orvanta::BroadcastServices();
        // The lock is held for the whole restart: while the running list is taken, the feeds are
        // reset and the encoders are started.
        orvanta::BroadcastLocker lock;
        QList<bool> running;
        for (int i = 0; i < PlayerIni->BOutputs->Count(); ++i)
            running << (PlayerIni->BOutputs->Items(i)->hEncoder != 0);
        // The plan is built from whether broadcasting is enabled, whether the encoder source
        // changed, and which outputs run. The listed feeds are reset before KillReconnectTimer,
        // and the starts come after it.
        const orvanta::TOutputRestart plan = orvanta::PlanOutputRestart(PlayerIni->bEnableBroadcast, ASrcChanged, running);
        if (b)
            for (int i : plan.ResetFeed)
                b->ResetEncoderFeed(i);
        KillReconnectTimer(-1);
        if (b)
            for (int i : plan.Start)
                b->StartEncoder(i);
    }

    void SaveSettings()
    {
        bool ok = true;
        if (PlayerIni) {
            // PlayerIni is saved under the broadcast lock.
            orvanta::BroadcastLocker lock;
            ok = PlayerIni->Save();
        }
        // SystemIni->Save() is evaluated before the && with ok, so it is saved even when the
        // PlayerIni save failed.
        if (SystemIni)
            ok = SystemIni->Save() && ok;
        // A single message covers a failure of either file.
        if (!ok)
            ReportPlaybackText(QStringLiteral("The settings could not be saved"));
    }

    TForm1 *F;
};

} // namespace

TMainShellMenus::TMainShellMenus(TForm1 &AForm) : FForm(AForm)
{
}

TMainShellMenus::~TMainShellMenus() = default;

void TMainShellMenus::BuildFileMenu()
{
    mnFile = FForm.menuBar()->addMenu(QStringLiteral("File"));
}

void TMainShellMenus::AddExit()
{
    // No handler is connected here.
    N20 = mnFile->addAction(QStringLiteral("Exit"));
    N20->setObjectName(QStringLiteral("N20"));
}

void TMainShellMenus::AddFullScreen(QMenu *AView)
{
    // Being added through AView, the action has the View menu as its parent; BuildShellMenus finds
    // that menu through it.
    Fullscreen1 = AView->addAction(QStringLiteral("Full Screen"));
    Fullscreen1->setObjectName(QStringLiteral("Fullscreen1"));
    Fullscreen1->setCheckable(true);
}

void TMainShellMenus::BuildHelpAndUserMenus()
{
    // The Help menu starts with these two items; BuildShellMenus removes them and adds them back
    // around the rest.
    QMenu *help = FForm.menuBar()->addMenu(QStringLiteral("Help"));
    SendBugReports1 = help->addAction(QStringLiteral("Send Bug Reports"));
    SendBugReports1->setObjectName(QStringLiteral("SendBugReports1"));
    About1 = help->addAction(QStringLiteral("About"));
    About1->setObjectName(QStringLiteral("About1"));
    BuildUserMenu();
}

QMenu *TMainShellMenus::BuildToolsMenu()
{
    // Help stays the last menu of the bar (the user menu and the update notice go right of it).
    mnTools = new QMenu(QStringLiteral("Tools"), &FForm);
    mnTools->setObjectName(QStringLiteral("mnTools"));
    // Before About1 exists, insertMenu receives nullptr and appends Tools at the end of the bar.
    auto *help = About1 ? qobject_cast<QMenu *>(About1->parent()) : nullptr;
    FForm.menuBar()->insertMenu(help ? help->menuAction() : nullptr, mnTools);
    return mnTools;
}

QMenu *TMainShellMenus::SettingsMenu()
{
    // The menu is created on the first call, so profile commands and shell commands share it
    // whichever is built first.
    if (!mnSettings) {
        mnSettings = FForm.menuBar()->addMenu(QStringLiteral("Settings"));
        mnSettings->setObjectName(QStringLiteral("mnSettings"));
    }
    return mnSettings;
}

void TMainShellMenus::OpenHelpPage(const QString &AHelp)
{
    QString error;
    const QUrl page = orvanta::HelpPageUrl(AHelp, &error);
    // An empty URL means HelpPageUrl failed; its error text is shown instead.
    if (page.isEmpty())
        MyMessageBox(error, QStringLiteral("Help"), orvanta::MB_OK | orvanta::MB_ICONWARNING);
    else
        OpenWithShell(page);
}

void TMainShellMenus::BuildShellMenus()
{
    // An empty key sets no shortcut. The click runs through a connection whose context is this
    // object, so it stops when this object is destroyed.
    const auto add = [this](QMenu *AMenu, const char *AName, const QString &ACaption, const QKeySequence &AKey,
                            std::function<void()> AClick) {
        QAction *a = AMenu->addAction(ACaption);
        a->setObjectName(QLatin1String(AName));
        if (!AKey.isEmpty())
            a->setShortcut(AKey);
        connect(a, &QAction::triggered, this, [AClick = std::move(AClick)] { AClick(); });
        return a;
    };
    ShellEnv.SaveFile = [this](const orvanta::TShellFileDialog &D) { return runFileDialog(&FForm, D, true); };
    ShellEnv.OpenFile = [this](const orvanta::TShellFileDialog &D) { return runFileDialog(&FForm, D, false); };
    ShellEnv.SetWindowEnabled = [this](bool AOn) { FForm.setEnabled(AOn); };
    OpenWithShell = [](const QUrl &AUrl) { OpenWithDesktop(AUrl); };
    // false reloads the button styles; true applies the profile's window colour, only when a
    // profile is loaded.
    OnShellLookStep = [this](bool ABackColor) {
        if (!ABackColor)
            FForm.LoadButtonStyles(false);
        else if (Profile)
            FForm.SetFormBackColor(Profile->WindowColor);
    };

    // Settings.
    SettingsMenu();
    aSettings = add(mnSettings, "aSettings", QStringLiteral("Settings..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                    [this] { OpenSettingsWindow(0, 0); });
    Crossfades1 = add(mnSettings, "Crossfades1", QStringLiteral("Crossfades"), QKeySequence(Qt::CTRL | Qt::Key_J), [this] {
        if (UACHasPerm(ucSettings, true))
            if (ISettingsWindows *w = orvanta::SettingsWindows())
                w->ShowCrossfades(&FForm);
    });
    Hotkeys1 = add(mnSettings, "Hotkeys1", QStringLiteral("Hot keys..."), QKeySequence(), [this] {
        if (UACHasPerm(ucSettings, true))
            if (ISettingsWindows *w = orvanta::SettingsWindows())
                w->ShowHotKeys(&FForm);
    });
    mnSettings->addSeparator();
    mnBackupRestore = mnSettings->addMenu(QStringLiteral("Settings backup and restore"));
    mnBackupRestore->setObjectName(QStringLiteral("mnBackupRestore"));
    Backupsettings1 = add(mnBackupRestore, "Backupsettings1", QStringLiteral("Backup settings..."), QKeySequence(), [this] {
        // The backup folder comes from the profile, so without a profile the command does nothing.
        if (Profile)
            orvanta::BackupSettingsCommand(ShellEnv, Profile->SettingsBackupPath, StationNow());
    });
    Restoresettings1 = add(mnBackupRestore, "Restoresettings1", QStringLiteral("Restore settings from backup..."),
                           QKeySequence(), [this] {
                               if (Profile)
                                   orvanta::RestoreSettingsCommand(ShellEnv, Profile->SettingsBackupPath);
                           });
    mnBackupRestore->addSeparator();
    Backupdatabase1 = add(mnBackupRestore, "Backupdatabase1", QStringLiteral("Backup database..."), QKeySequence(),
                          [this] { orvanta::BackupDatabaseCommand(ShellEnv); });
    Restoredatabase1 = add(mnBackupRestore, "Restoredatabase1", QStringLiteral("Restore database..."), QKeySequence(),
                           [this] { orvanta::RestoreDatabaseCommand(ShellEnv); });
    // Reset to Default is moved from the menu it was built in to the end of the backup submenu.
    if (FForm.ResettoDefault1) {
        // Built with the File menu's commands; it belongs with the backups.
        if (auto *file = qobject_cast<QMenu *>(FForm.ResettoDefault1->parent()))
            file->removeAction(FForm.ResettoDefault1);
        mnBackupRestore->addSeparator();
        mnBackupRestore->addAction(FForm.ResettoDefault1);
    }
    mnSettings->addSeparator();
    OpenSettingsfolder1 = add(mnSettings, "OpenSettingsfolder1", QStringLiteral("Open Settings folder"), QKeySequence(),
                              [this] { OpenWithShell(QUrl::fromLocalFile(DataFolder)); });
    OpenReportsfolder1 = add(mnSettings, "OpenReportsfolder1", QStringLiteral("Open Reports folder"), QKeySequence(),
                             [this] { OpenWithShell(QUrl::fromLocalFile(GetReportFolder())); });
    if (FForm.Transport->MICPopup) {
        FForm.Transport->MICPopup->addSeparator();
        MicSettings1 = add(FForm.Transport->MICPopup, "MicSettings1", QStringLiteral("Settings..."), QKeySequence(),
                           [this] { OpenSettingsWindow(5, 0); });
    }

    // Tools, Playlist, File and View.
    Cleartagcache1 = add(mnTools, "Cleartagcache1", QStringLiteral("Clear tag cache"), QKeySequence(),
                         [] { orvanta::ClearTagCacheCommand(); });
    Renderplaylist1 = add(mnTools, "Renderplaylist1", QStringLiteral("Render playlist to a file..."), QKeySequence(), [this] {
        if (ISettingsWindows *w = orvanta::SettingsWindows())
            w->ShowMixdown(&FForm);
    });
    AutoIntro1 = add(mnTools, "AutoIntro1", QStringLiteral("Auto Intro"), QKeySequence(), [this] {
        if (UACHasPerm(ucSettings, true))
            if (ISettingsWindows *w = orvanta::SettingsWindows())
                w->ShowAutoIntroRules(&FForm);
    });
    Songrequests1 = add(mnTools, "Songrequests1", QStringLiteral("Song requests..."), QKeySequence(Qt::CTRL | Qt::Key_Y),
                        [] { ShowSongRequests(); });
    add(mnTools, "Playbackqueue1", QStringLiteral("Playback queue..."), QKeySequence(Qt::CTRL | Qt::Key_Q), [this] {
        if (ISettingsWindows *w = orvanta::SettingsWindows())
            w->ShowPlaybackQueueWindow(&FForm);
    });
    Notepad1 = add(FForm.mnPlaylist, "Notepad1", QStringLiteral("Notepad... (T)"), QKeySequence(), [] {
        if (ISettingsWindows *w = orvanta::SettingsWindows())
            w->ToggleNotesWindow();
    });
    // Fullscreen1's parent is the View menu (see AddFullScreen); the left-panel views are added
    // under it.
    QMenu *view = qobject_cast<QMenu *>(Fullscreen1->parent());
    if (view) {
        view->addSeparator();
        const char *names[] = {"FileExplorer1", "Search1", "Schedule1", "FX1"};
        const QString captions[] = {QStringLiteral("File Explorer"), QStringLiteral("Search"), QStringLiteral("Schedule"),
                                    QStringLiteral("FX")};
        const Qt::Key keys[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4};
        // The page shown is checked: choosing it again keeps it and moves the focus into it.
        auto *pages = new QActionGroup(view);
        for (int tag = 0; tag < 4; ++tag) {
            // Tags 0 to 3 map to F1 to F4 and to the left panel's tab indexes.
            LeftPanelViews[tag] = add(view, names[tag], captions[tag], QKeySequence(keys[tag]), [this, tag] { ShowLeftPanelView(tag); });
            LeftPanelViews[tag]->setProperty("Tag", tag);
            LeftPanelViews[tag]->setCheckable(true);
            pages->addAction(LeftPanelViews[tag]);
        }
        // Follows tab changes made anywhere. An index from 4 upwards leaves the previous check in
        // place.
        const auto checkShownPage = [this](int AIndex) {
            if (AIndex >= 0 && AIndex < 4)
                LeftPanelViews[AIndex]->setChecked(true);
        };
        checkShownPage(FForm.LeftPanel->PageControl1->currentIndex());
        connect(FForm.LeftPanel->PageControl1, &QTabWidget::currentChanged, this, checkShownPage);
        ShowVideoWindow1 = add(view, "ShowVideoWindow1", QStringLiteral("Show Video Window"), QKeySequence(), [] {
            if (IVideoWindow *w = GetVideoWindow())
                w->ShowVideo(PlayerIni && PlayerIni->bVideoGoFullscreen, PlayerIni ? PlayerIni->iVideoMonitorNum : 0,
                             PlayerIni && PlayerIni->bVideoWindowAlwaysTop);
        });
        // Only when video output is available: the video library loads (once) when the menu first opens.
        ShowVideoWindow1->setVisible(false);
        // Runs each time the View menu opens. When LibVlc() already returns a library, no load is
        // tried.
        connect(view, &QMenu::aboutToShow, this, [this] {
            ShowVideoWindow1->setVisible(LibVlc() || LoadLibVLC(TPlaybackEngineVideoVLC::LibraryFolder()));
        });
    }

    // Help.
    QMenu *help = qobject_cast<QMenu *>(About1->parent());
    // Both items are removed and added again so that Send Bug Reports sits in the Contact support
    // submenu and About comes last.
    help->removeAction(SendBugReports1);
    help->removeAction(About1);
    aHelpContent = add(help, "aHelpContent", QStringLiteral("Contents"), QKeySequence(Qt::CTRL | Qt::Key_F1),
                       [this] { OpenHelpPage(GetHelpFileName()); });
    Gettingstarted1 = add(help, "Gettingstarted1", QStringLiteral("Getting started"), QKeySequence(),
                          [this] { OpenHelpPage(GetHelpFileName() + orvanta::GettingStartedTopic()); });
    help->addSeparator();
    Website1 = add(help, "Website1", QStringLiteral("Web site"), QKeySequence(),
                   [this] { OpenWithShell(QUrl(orvanta::WebSiteAddress())); });
    CommunityForums1 = add(help, "CommunityForums1", QStringLiteral("Community Forums"), QKeySequence(),
                           [this] { OpenWithShell(QUrl(orvanta::ForumAddress())); });
    QMenu *contact = help->addMenu(QStringLiteral("Contact support"));
    contact->setObjectName(QStringLiteral("Contactsupport1"));
    Supportform1 = add(contact, "Supportform1", QStringLiteral("Support form"), QKeySequence(),
                       [this] { OpenWithShell(QUrl(orvanta::SupportFormAddress())); });
    contact->addAction(SendBugReports1);
    help->addSeparator();
    CheckforUpdates1 = add(help, "CheckforUpdates1", QStringLiteral("Check for Updates"), QKeySequence(),
                           [this] { CheckForUpdatesClick(); });
    // The click does nothing; the work is done in the toggled handler below.
    AutoCheckUpdates1 = add(help, "AutoCheckUpdates1", QStringLiteral("Automatically check for updates"), QKeySequence(), [] {});
    AutoCheckUpdates1->setCheckable(true);
    // Stores the choice in the profile when one is loaded and always tells the notice.
    connect(AutoCheckUpdates1, &QAction::toggled, this, [this](bool AOn) {
        if (Profile)
            Profile->AutoCheckUpdates = AOn;
        FUpdateNotice->AutoCheckChanged(AOn);
    });
    help->addSeparator();
    help->addAction(About1);

    // The menu-bar entry stays hidden until the notice hook shows it.
    UpdateAvailable = new QAction(QStringLiteral("\u2022 A new version is available! \u2022"), &FForm);
    UpdateAvailable->setObjectName(QStringLiteral("UpdateAvailable"));
    connect(UpdateAvailable, &QAction::triggered, this, [this] { CheckForUpdatesClick(); });
    FForm.menuBar()->addAction(UpdateAvailable);
    UpdateAvailable->setVisible(false);

    tmrUpdateChecker = new QTimer(&FForm);
    tmrUpdateChecker->setObjectName(QStringLiteral("tmrUpdateChecker"));
    tmrUpdateChecker->setInterval(orvanta::TUpdateNotice::FirstIntervalMs);
    connect(tmrUpdateChecker, &QTimer::timeout, this, [this] { FUpdateNotice->TimerTick(); });
    orvanta::TUpdateNotice::THooks hooks;
    // The interval is always set, but a timer that is already running is not restarted, so a new
    // interval only takes effect at its next start.
    hooks.SetTimer = [this](bool AOn, int AMs) {
        tmrUpdateChecker->setInterval(AMs);
        if (AOn && !tmrUpdateChecker->isActive())
            tmrUpdateChecker->start();
        else if (!AOn)
            tmrUpdateChecker->stop();
    };
    hooks.StartCheck = [this](std::function<void()> ADone) {
        if (ISettingsWindows *w = orvanta::SettingsWindows()) {
            // If this object is destroyed before the check finishes, the QPointer becomes null and
            // ADone is not called.
            QPointer<TMainShellMenus> self(this);
            w->StartAutoUpdateCheck([self, ADone = std::move(ADone)] {
                if (self)
                    ADone();
            });
        }
    };
    hooks.Result = [] {
        ISettingsWindows *w = orvanta::SettingsWindows();
        // Without the settings windows, a default result is returned.
        return w ? w->GetUpdateCheckResult() : TUpdateCheckResult();
    };
    hooks.SetNotice = [this](bool AOn) {
        UpdateAvailable->setVisible(AOn);
        // Showing or hiding the notice changes the bar's width, so the right-aligned menus are
        // placed again.
        FForm.RightJustifyMenus();
    };
    FUpdateNotice = std::make_unique<orvanta::TUpdateNotice>(std::move(hooks));
}

void TMainShellMenus::OpenSettingsWindow(int ACatIdx, int ACatSubIdx)
{
    // The reapply object exists only for the duration of this call.
    TWindowReapply reapply(&FForm);
    orvanta::OpenSettingsCommand(ShellEnv, ACatIdx, ACatSubIdx, reapply, &FForm);
}

void TMainShellMenus::CheckForUpdatesClick()
{
    if (!UACHasPerm(ucClose, true))
        return;
    if (ISettingsWindows *w = orvanta::SettingsWindows())
        w->ShowCheckForUpdates(&FForm);
}

void TMainShellMenus::UpdateCheckDone()
{
    FUpdateNotice->CheckDone();
}

void TMainShellMenus::ShellProfileLoaded()
{
    // Without an update service built in there is nothing to ask: the entry is grey and the timer off, and
    // the profile keeps the operator's choice for a build that has one.
    ISettingsWindows *windows = orvanta::SettingsWindows();
    const bool service = windows && windows->UpdateCheckAvailable();
    const bool on = service && Profile && Profile->AutoCheckUpdates;
    {
        // Without the blocker, setChecked(false) on a build with no service would fire the toggled
        // handler. That handler would then write false into Profile->AutoCheckUpdates and erase
        // the stored choice.
        const QSignalBlocker block(AutoCheckUpdates1);
        AutoCheckUpdates1->setChecked(on);
    }
    AutoCheckUpdates1->setEnabled(service);
    const QString hint = service ? QString() : QStringLiteral("This build names no update service to ask.");
    AutoCheckUpdates1->setToolTip(hint);
    AutoCheckUpdates1->setStatusTip(hint);
    // The notice gets the effective value, which is off whenever there is no service.
    FUpdateNotice->ProfileLoaded(on);
}

void TMainShellMenus::ShowLeftPanelView(int ATag)
{
    // A tag beyond the tab count leaves the current page, and focus is then tried only on an
    // existing page.
    if (ATag < FForm.LeftPanel->PageControl1->count())
        FForm.LeftPanel->PageControl1->setCurrentIndex(ATag);
    // The fourth view only switches the page and does not move the focus.
    if (ATag == 3)
        return;
    // A control that refuses the focus (hidden, disabled) is left alone.
    if (QWidget *page = FForm.LeftPanel->PageControl1->widget(ATag))
        if (page->isVisible()) {
            // The target is the page's focus proxy or the next widget in the focus chain. It must
            // lie inside the page and be enabled to get the focus.
            QWidget *target = page->focusProxy() ? page->focusProxy() : page->nextInFocusChain();
            if (target && page->isAncestorOf(target) && target->isEnabled())
                target->setFocus(Qt::ShortcutFocusReason);
        }
}

orvanta::TUpdateNotice *TMainShellMenus::UpdateNotice() const
{
    return FUpdateNotice.get();
}

void TMainShellMenus::ApplyShellRights(const TWindowRights &ARights)
{
    // Backup and restore and the two folder commands need the admin rights.
    mnBackupRestore->setEnabled(ARights.AdminItems);
    OpenSettingsfolder1->setEnabled(ARights.AdminItems);
    OpenReportsfolder1->setEnabled(ARights.AdminItems);
}

void TMainShellMenus::BuildUserMenu()
{
    mnUser = FForm.menuBar()->addMenu(QStringLiteral("User"));
    mnUser->setObjectName(QStringLiteral("mnUser"));
    Lock1 = mnUser->addAction(QStringLiteral("Lock"));
    Lock1->setObjectName(QStringLiteral("Lock1"));
    Changeuser1 = mnUser->addAction(QStringLiteral("Switch user..."));
    Changeuser1->setObjectName(QStringLiteral("Changeuser1"));
    mnUser->addSeparator();
    Manageusers1 = mnUser->addAction(QStringLiteral("Manage users..."));
    Manageusers1->setObjectName(QStringLiteral("Manageusers1"));
    connect(Lock1, &QAction::triggered, this, [this] { Lock1Click(); });
    connect(Changeuser1, &QAction::triggered, this, [this] { Changeuser1Click(); });
    connect(Manageusers1, &QAction::triggered, this, [this] { Manageusers1Click(); });
}

void TMainShellMenus::Lock1Click()
{
    ShowLoginDialog(false, &FForm);
}

void TMainShellMenus::Changeuser1Click()
{
    ShowLoginDialog(true, &FForm);
}

void TMainShellMenus::Manageusers1Click()
{
    // Managing users needs the ucAdmin permission.
    if (UACHasPerm(ucAdmin, true))
        ShowUserAccounts(&FForm);
}
