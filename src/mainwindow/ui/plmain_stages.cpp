/*
 * Drives the main window through its life and owns the services tied to it. The constructor wires
 * help, menus, window messages and the window's own notices, then runs FormCreate. The first show
 * runs FormShow once: it starts the scheduler, player, plugins and DSP, loads the profile and
 * queues FinishInit. WMAfterProfileLoad rebuilds the interface when the after-profile-load notice
 * arrives, ahead of the queued FinishInit. The flags Initialized, UIInitialized and FinishInitDone
 * are copied to the form or to ApplicationEvents1, and StopSiblingServices and the destructor undo
 * the hooks.
 */
#include "mainwindow/ui/plmain_stages.h"
#include "mainwindow/ui/search_page_install.h"
#include "mainwindow/ui/work_zones_install.h"

#include "mainwindow/ui/library_pages.h"
#include "services/mainwindow/cue_bench.h"
#include "services/mainwindow/sibling_answer.h"
#include "services/mainwindow/sibling_msgs.h"
#include "services/mainwindow/window_messages.h"
#include "services/mainwindow/window_program.h"
#include "services/frames/main_window_notices.h"
#include "mainwindow/ui/app_events_ui.h"
#include "mainwindow/ui/plmain_notices.h"
#include "audio/device/audio_device.h"
#include "audio/device/audio_devlists.h"
#include "audio/dsp/ov_dspmanager.h"
#include "audio/dsp/ov_plugins.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "audio/prelisten/prelisten.h"
#include "broadcast/reports/main_log.h"
#include "controls/dm_common.h"
#include "controls/mz_progress_bar.h"
#include "controls/mz_track.h"
#include "controls/now_playing_bar.h"
#include "core/items/ov_audiohelpers.h"
#include "core/settings/broadcast_outputs.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_forms.h"
#include "frames/ui/dsp_panel.h"
#include "frames/ui/fr_cartmachine.h"
#include "frames/ui/frm_micdsp.h"
#include "core/util/mz_files.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_utils_process.h"
#include "core/util/mz_notice.h"
#include "core/util/startup_log.h"
#include "library/info/tag_manager.h"
#include "library/library_storage.h"
#include "core/settings/profile_files.h"
#include "services/mainwindow/sibling_records.h"
#include "mainwindow/sibling_requests.h"
#include "mainwindow/status/status_panels.h"
#include "player/backup/settings_backup.h"
#include "player/control/ov_mainplayer.h"
#include "scheduler/commands/sched_commands.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/page/scheduler_pages.h"
#include "scheduler/ui/fr_scheduler.h"
#include "mainwindow/ui/level_meter_feed.h"
#include "mainwindow/ui/playlist_page_view.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "mainwindow/ui/main_profiles.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/main_status_bar.h"
#include "mainwindow/ui/main_transport.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "services/remote/ov_notify.h"
#include "remote/users/uac_session.h"
#include "player/core/ov_wndproc.h"
#include "player/overlay/ov_overlay.h"
#include "player/resume/ov_autoexec.h"
#include "player/ui/overlay/fr_overlay_view.h"
#include "services/broadcast/broadcast_services.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <sys/resource.h>

namespace {

// The priority classes idle, normal and high as nice values; values above 2 count as high.
void SetProcessPriority(int APriority)
{
    // A negative priority leaves the process as it is.
    if (APriority < 0)
        return;
    // Indexed by the clamped priority. For example, 1 gives nice 0 and 5 is clamped to 2, giving
    // nice -10.
    static constexpr int nice[] = {19, 0, -10};
    // Raising the priority needs a privilege; without it the process keeps its priority.
    [[maybe_unused]] const int rc = ::setpriority(PRIO_PROCESS, 0, nice[qMin(APriority, 2)]);
}

} // namespace

// Everything FormCreate uses is wired before it is called on the last line. FProgram comes from
// WindowProgram().
TMainFormStages::TMainFormStages(TForm1 *AForm, orvanta::IWindowMessages *AWndProc, const QStringList &AArgs)
    : QObject(AForm), FForm(AForm), FProgram(orvanta::WindowProgram()), FWndProc(AWndProc), FArgs(AArgs)
{
    setObjectName(QStringLiteral("MainFormStages"));
    // The exit watchdog is given 25000 and the shutdown log under the data folder.
    StartExitWatchdogProc = [] { StartExitWatchdog(25000, DataFolder + QStringLiteral("Log/shutdown.log")); };
    ApplicationEvents1 = new orvanta::TApplicationEvents(FForm);
    ApplicationEvents1->OnConstrainLeftPanel = [this] { FForm->ConstrainLeftPanel(); };
    auto *help = new QShortcut(QKeySequence::HelpContents, FForm);
    connect(help, &QShortcut::activated, this, [this] { ApplicationEvents1->ApplicationEvents1Help(); });
    connect(FForm->ShellMenus->SendBugReports1, &QAction::triggered, this, [this] { FProgram.ShowSendBugReports(FForm); });
    connect(FForm->ShellMenus->About1, &QAction::triggered, this, [this] { FProgram.ShowAboutDialog(FForm); });
    connect(FForm->ShellMenus->N20, &QAction::triggered, this, [this] { N20Click(); });
    connect(FForm->WatchdogTimer, &QTimer::timeout, this, [this] { WatchdogTimerTimer(); });

    // FormShow clears this hook, so its work runs on the first show only.
    FForm->OnShow = [this] { FormShow(); };
    FForm->OnCloseQuery = [this](bool &ACanClose) { FormCloseQuery(ACanClose); };
    FForm->OnClose = [this](bool &AAllow) { FormClose(AAllow); };
    FForm->OnDestroy = [this] { FormDestroy(); };
    // The resize hook is detached during WMAfterProfileLoad's rebuild and set again at its end.
    FForm->OnResize = [this] { FForm->FormResize(); };

    // Without a message port no window message is handled, while the notices below still work.
    if (FWndProc) {
        FWndProc->Attach(FForm);
        FWndProc->SetHandler(orvanta::WM_ACTIVATE_INSTANCE, [this](qint64, qint64) { WMActivateInstance(); });
        FWndProc->SetHandler(orvanta::WM_QUERYENDSESSION, [this](qint64, qint64) { SystemShutdown(); });
        // A sibling tool's playlist: the message names one of two fixed files, which is only read.
        FWndProc->SetHandler(orvanta::WM_ADD_TOOL_PLAYLIST,
                             [this](qint64 AWParam, qint64 ALParam) { FForm->WMAddFiles(AWParam, ALParam); }, true);
        FWndProc->SetHandler(orvanta::WM_PRELISTEN_MUTE, [this](qint64 AWParam, qint64) { FForm->Transport->WMPrelistenMute(AWParam); },
                             true);
        FWndProc->SetRecordHandler(
            orvanta::WM_COPYDATA,
            [this](const orvanta::TWndRecord &R) -> qint64 {
                // Answers 0 until StartSiblingServices has built the sibling messages, and again
                // after StopSiblingServices has dropped them.
                return FSiblingMessages ? FSiblingMessages->CopyData(R.LParam, R.Data) : 0;
            },
            true);
        FWndProc->SetRecordHandler(
            orvanta::WM_NEIGHBOUR_TRACK,
            [this](const orvanta::TWndRecord &R) -> qint64 {
                // Answered after the asking editor has its reply: it may wait for it before it reads ours.
                QMetaObject::invokeMethod(
                    this, [this, R] { NeighbourTrackRequest(R.WParam, R.Data); }, Qt::QueuedConnection);
                // The record is copied into the queued call, so its data lives until
                // NeighbourTrackRequest runs.
                return 0;
            },
            true);
        FWndProc->SetHandler(orvanta::WM_SAVE_FOR_GENERATOR, [this](qint64, qint64) { SaveForGenerator(); }, true);
    }
    // The window's own notices, whether or not other processes reach the window.
    FNotices.On<orvanta::TAfterProfileLoad>([this](const orvanta::TAfterProfileLoad &) { WMAfterProfileLoad(); });
    FNotices.On<orvanta::TUserChanged>([this](const orvanta::TUserChanged &) { FForm->UpdateVisibleControlsUAC(); });
    FNotices.On<orvanta::TCueBenchDone>([this](const orvanta::TCueBenchDone &) { FForm->UpdateTrackFromCueBench(); });
    FNotices.On<orvanta::TRequireLogin>([this](const orvanta::TRequireLogin &) { FForm->ShellMenus->Lock1Click(); });
    FNotices.On<orvanta::TLeftPanelResized>(
        [this](const orvanta::TLeftPanelResized &) { ApplicationEvents1->LeftPanelResized(); });
    FNotices.On<orvanta::TUpdateNPBarMarkers>(
        [this](const orvanta::TUpdateNPBarMarkers &) { FForm->OnAir->UpdateNPBarMarkers(); });
    FNotices.On<orvanta::TUpdateTagInfo>(
        [this](const orvanta::TUpdateTagInfo &) { FForm->LeftPanel->tmrUpdateTagInfo->start(); });
    // The filter is how posted notices reach FNotices.
    FForm->installEventFilter(this);
    if (dmPlayer) {
        // Both hooks are cleared in the destructor, so dmPlayer keeps no lambda that points at
        // this object.
        dmPlayer->OnCloseMainWindow = [this] { FForm->close(); };
        dmPlayer->OnRestoreMainWindow = [this] { WMActivateInstance(); };
    }
    FormCreate();
}

TMainFormStages::~TMainFormStages()
{
    // Undoes the cart walls installed in FormShow and the pre-listen settings opener.
    orvanta::RemoveCartWalls();
    SetPrelistenSettingsOpener({});
    // Runs while the window deletes its children: the window itself is no longer touched here.
    if (dmPlayer) {
        dmPlayer->OnCloseMainWindow = nullptr;
        dmPlayer->OnRestoreMainWindow = nullptr;
    }
}

bool TMainFormStages::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Only the form's events are offered to the notices; an event Dispatch accepts is consumed.
    if (AWatched == FForm && FNotices.Dispatch(AEvent))
        return true;
    return QObject::eventFilter(AWatched, AEvent);
}

void TMainFormStages::FormCreate()
{
    WriteStartupLog(QStringLiteral("Init 1"));
    WriteStartupLog(QStringLiteral("Init 1 style"));
    LoadLastProfileName();
    FForm->LoadWindowStyle();
    FProgram.SetBugReportStyleName(FForm->ActiveStyleName);
    WriteStartupLog(QStringLiteral("Init 1 start"));
    // Cleared here and set only near the end of FormShow.
    Initialized = false;
    ApplicationEvents1->Initialized = false;
    if (SystemIni)
        SetProcessPriority(SystemIni->GetPriority());
    WriteStartupLog(QStringLiteral("Init 1 UAC"));
    // The users' read error is kept and written to the log in FormShow, after the Started line.
    FUsersReadError = orvanta::UsersAtCreate(FForm);
    WriteStartupLog(QStringLiteral("Init 1 finish"));
    if (dmPlayer && dmPlayer->OVWndHandle())
        SetVideoProbeWindow(dmPlayer->OVWndHandle()->Handle());
}

void TMainFormStages::FormShow()
{
    // Cleared first so that any later show skips this setup.
    FForm->OnShow = nullptr;
    SetPlayerForm(FForm);
    WriteStartupLog(QStringLiteral("Init 2 helper wnd"));
    WriteLog(QStringLiteral("Started"), rtSystem);
    if (!FUsersReadError.isEmpty())
        WriteLog(FUsersReadError, rtError);
    // A failed notification's line; notifications themselves stay quiet while it is written.
    orvanta::SetNotifyErrorWriter([](const QString &ALine) {
        if (TMainLog *log = orvanta::MainLog())
            log->PushDoNotNotify();
        WriteLog(ALine, rtError);
    });
    FOverlayManager = std::make_unique<TOverlayManager>(FForm->pcOverlay);
    // The global pointer refers to the manager this object owns.
    OverlayManager = FOverlayManager.get();
    SetPrelistenMuteHandlers({[this] { return FForm->Transport->GetPrelistenMute(); },
                              [this] { return FForm->Transport->GetPrelistenMuteMonitor(); },
                              [this] { FForm->Transport->TogglePrelistenMute(); },
                              [this] { FForm->Transport->TogglePrelistenMuteMonitor(); }});
    // A pre-listen that cannot play offers the sound-card settings, where its device is chosen.
    SetPrelistenSettingsOpener([this] { FForm->OpenSettingsWindow(2, 0); });
    if (dmPlayer)
        dmPlayer->Init();
    // A missing profile is reported except on a first run. Either way, the default profile under
    // the data folder is loaded instead.
    if (!QFileInfo::exists(ProfileFileName)) {
        if (!(SystemIni && SystemIni->FirstRun))
            ReportPlaybackSafe(QStringLiteral("Unable to open profile: ") + ProfileFileName);
        ProfileFileName = DataFolder + QStringLiteral("Profile/Default.prf");
    }
    WriteStartupLog(QStringLiteral("Init Player"));
    WriteStartupLog(QStringLiteral("Init 2 TI"));
    WriteStartupLog(QStringLiteral("Init 2 Scheduler"));
    // Started before ConnectPlayer and the profile load. It also sets the sibling window name that
    // the launchers pass on.
    StartSiblingServices();
    WriteStartupLog(QStringLiteral("Init 2 start"));
    if (dmPlayer)
        dmPlayer->SetTrayIcon();
    // The product name followed by the file version in parentheses.
    BaseCaption = QStringLiteral("%1 (%2)").arg(QStringLiteral("Orvanta"), GetFileVersionStr());
    FForm->Set_Caption(BaseCaption);

    WriteStartupLog(QStringLiteral("Init 2 playback"));
    FForm->ConnectPlayer();
    SetPrelistenEngine(MainPlayer, Audio);

    WriteStartupLog(QStringLiteral("Init 2 plugins"));
    InitPluginSupport(SystemIni, DataFolder, ProgramFolder + QStringLiteral("Plugins/"),
                      [](QObject *AFrm) {
                          // Each plugin form that is a widget gets translated captions and the
                          // auxiliary font; other objects are skipped.
                          if (auto *w = qobject_cast<QWidget *>(AFrm))
                              TranslateCaptions(w, w->objectName(), true);
                      },
                      [](QObject *AFrm) {
                          if (auto *w = qobject_cast<QWidget *>(AFrm))
                              ApplyAuxFont(w);
                      },
                      LangStrings[31], dmPlayer ? dmPlayer->OVWndHandle() : nullptr);
    // The saved geometry is applied only when it is valid.
    if (FForm->WindowPos.isValid())
        FForm->setGeometry(FForm->WindowPos);

    WriteStartupLog(QStringLiteral("Init 2 mic dsp"));
    CreateMicDSPWindow(PlayerIni ? PlayerIni->MicDSPList : nullptr, Audio ? Audio->MicMixer() : 0);
    ConnectMicDSPCommand(FForm);
    WriteStartupLog(QStringLiteral("Init 2 dsp manager"));
    // The list and the work channel are set only when the ini and the audio exist; all DSPs are
    // started either way.
    FMainDSP = std::make_unique<TDSPManager>(QStringLiteral("Main"));
    if (PlayerIni)
        FMainDSP->DSPList = PlayerIni->DSPList;
    if (Audio)
        FMainDSP->WorkChannel = Audio->MainMixerDSPChan();
    FMainDSP->StartAllDSPs();
    InstallMainDSPPanel(FForm->LeftPanel->pnDSP, FMainDSP.get());
    orvanta::InstallCartWalls([this] { FForm->Profiles->RequestProfileAutoSave(); },
                              [this](const QString &AFileName) { FForm->LaunchCueBench(AFileName); });
    // The work zones ask for the scheduler pages when they need them, through the lambda.
    FWorkZones = std::make_unique<TWorkZonesInstall>(*FForm, [this] { return FProgram.RunningSchedulerPages(); });
    FForm->Profiles->FillProfileMenus();

    WriteStartupLog(QStringLiteral("Loading profile"));
    FForm->LoadProfile(ProfileFileName);
    WriteStartupLog(QStringLiteral("Done loading profile"));
    // Backups killed while writing left temporary archives; the folder is the profile's, so after its load.
    orvanta::RemoveBackupLeftovers(orvanta::SettingsBackupFolder());
    const bool delayed = std::any_of(FArgs.begin(), FArgs.end(),
                                     [](const QString &A) { return A.startsWith(QLatin1String("--delay=")); });
    // Starts minimized only when both the ini asks for it and a --delay= argument is present.
    if (PlayerIni && PlayerIni->StartMinimized && delayed)
        FForm->showMinimized();
    CountLaunch();

    WriteStartupLog(QStringLiteral("Translate"));
    FForm->TranslateForm();
    FForm->Transport->tbVolPosChange();
    ApplyProxySettings();
    WriteStartupLog(QStringLiteral("Broadcast reader"));
    if (IBroadcastServices *b = orvanta::BroadcastServices())
        b->ApplyBroadcastSource();
    ReportDeviceInitErrors(-1);
    FForm->UpdateTaskbarTab();
    if (PlayerIni)
        FForm->OnAir->NPBar->SetVisMode(PlayerIni->NowPlayingVis);
    // The ini can keep the level-meter feed off.
    if (SystemIni && SystemIni->DisableVisThread)
        FForm->LevelFeed->Stop();
    else
        FForm->LevelFeed->Start();
    FForm->FillLanguageMenu();
    FForm->OnAir->ScheduleEventFlash->start();
    FForm->MainStatus->tmrRelayStatus->start();
    FForm->Timer6->stop();
    FForm->UpdateCaption();
    FForm->OnAir->pbIntro->SetMax(1);
    FForm->OnAir->maintimer->start();
    ApplyTimeZoneOffset();
    FForm->OnAir->UpdateTimeLabels();
    if (SystemIni)
        SystemIni->FirstRun = false;
    FForm->UpdateStreamArchiveButton();
    FForm->LoadLogo();
    // The first two arguments; a missing one arrives as an empty string.
    FForm->OpenFromCommandLine(FArgs.value(0), FArgs.value(1));
    FForm->UpdateDeviceControls();
    FForm->RightJustifyMenus();
    FForm->tbBroadcastOn->setVisible(true);
    FForm->Panel24->setVisible(true);
    FProgram.StartBroadcastOutputs(dmPlayer ? dmPlayer->OVWndHandle() : nullptr);
    FProgram.StartRemoteControl();

    // Set only now, after the profile, plugins and outputs are up.
    Initialized = true;
    ApplicationEvents1->Initialized = true;
    WriteStartupLog(QStringLiteral("Init 2 finish"));
    if (SystemIni && SystemIni->RequireLogin)
        orvanta::PostNotice(FForm, orvanta::TRequireLogin{});
    // The playlist gets the focus only when a playlist is active and its view is shown.
    if (PlaybackControl && PlaybackControl->PlaylistIdx() != -1 && FForm->lvPlaylist && FForm->lvPlaylist->isVisible())
        FForm->lvPlaylist->setFocus();
    if (Profile && Profile->MutePressed)
        FForm->Transport->btMute->setChecked(true);
    FForm->Transport->UpdateMonitorVolume();
    FForm->FForceUpdateWeather = true;
    if (dmPlayer)
        dmPlayer->UpdateSilenceDetector();
    // Queued behind the after-profile-load message posted above; a close before it runs cancels it.
    FFinishInitPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (FFinishInitPending)
                FinishInit();
        },
        Qt::QueuedConnection);
}

void TMainFormStages::CountLaunch()
{
    QString error;
    // Logged only when the load fails and gives error text.
    if (!LoadRunStatistics(&error) && !error.isEmpty())
        WriteLog(error, rtError);
}

void TMainFormStages::WMAfterProfileLoad()
{
    // The resize hook is detached for the rebuild and reattached at the end.
    FForm->OnResize = nullptr;
    FForm->Transport->UpdatePTTLabels();
    FForm->Transport->UpdateMicButtonDisplay();
    FForm->FLastAutoPanelSizeWidth = -1;
    FForm->AutoPanelSize();
    if (Profile)
        FForm->SetFormBackColor(Profile->WindowColor);
    FForm->LoadButtonStyles(false);
    FForm->UpdateInterfaceFromProfile(false);
    WriteStartupLog(QStringLiteral("Loading AUX playlists"));
    WriteStartupLog(QStringLiteral("Done loading AUX playlists"));
    FForm->UpdateAdditionalWZState();
    InstallMainSearchPage(*FForm);
    FForm->ConstrainLeftPanel();
    FForm->ChangeZonesFont();
    FForm->OnResize = [this] { FForm->FormResize(); };
    FForm->UpdateTabHeights();
    WriteStartupLog(QStringLiteral("Shell objects init"));
    orvanta::InstallLibraryPages(*FForm);
    FForm->MainStatus->lvReport->scrollToBottom();
    FForm->Profiles->tmrProfileSaver->stop();
    orvanta::UsersAfterProfileLoad();
    FForm->UpdateVisibleControlsUAC();
    FForm->ShellMenus->ShellProfileLoaded();
    WriteStartupLog(QStringLiteral("Update UI done"));
    // Set last, once the pages, rights and shell objects are in place.
    UIInitialized = true;
    FForm->UIInitialized = true;
}

void TMainFormStages::CheckSoundDevices()
{
    // Nothing is asked when there is no audio, no output, or the main output started with
    // InitResult 0.
    if (!Audio)
        return;
    const TSplitterArray outs = Audio->Outputs();
    if (outs.isEmpty() || outs.at(osMain).InitResult == 0)
        return;
    const int answer = MyMessageBox(LangStrings[45], QStringLiteral("Audio Device Error"),
                                    orvanta::MB_YESNOCANCEL | orvanta::MB_ICONWARNING);
    // Yes selects the default card and starts the main output again. No opens the settings at the
    // page the pre-listen opener uses. Cancel does nothing.
    if (answer == orvanta::IDYES) {
        WriteLog(QStringLiteral("Main sound card reset to default"), rtSystem);
        FProgram.SelectDefaultMainOutput();
        Audio->InitMainOutputs(osMain);
        ReportDeviceInitErrors(osMain);
    } else if (answer == orvanta::IDNO) {
        FForm->OpenSettingsWindow(2, 0);
    }
}

void TMainFormStages::StartEncoders()
{
    if (!PlayerIni)
        return;
    // Broadcasting resumes after a restart only when the ini keeps that state; otherwise the flag
    // is cleared first.
    if (!PlayerIni->KeepBroadcastStateOnRestart)
        PlayerIni->bEnableBroadcast = false;
    IBroadcastServices *b = orvanta::BroadcastServices();
    if (PlayerIni->bEnableBroadcast && b) {
        {
            // Every output's encoder is started while the lock is held; the lock ends with the
            // inner block, before the button changes.
            orvanta::BroadcastLocker lock;
            for (int i = 0; i < PlayerIni->BOutputs->Count(); ++i)
                b->StartEncoder(i);
        }
        FForm->tbBroadcastOn->setChecked(true);
    }
    // The title timer is set whether or not any encoder started.
    if (dmPlayer)
        dmPlayer->SetEncoderTitleUpdateTimer();
}

void TMainFormStages::RunStartupCommands()
{
    if (!PlayerIni || !PlayerIni->AutostartCommandsEnabled || !dmPlayer)
        return;
    WriteLog(QStringLiteral("Processing startup commands"), rtSystem);
    // A copy of the command list is walked, so the commands run against a fixed list.
    const QStringList commands = PlayerIni->AutostartCommands;
    for (const QString &line : commands) {
        WriteLog(QStringLiteral("Command: %1").arg(line), rtSystem);
        const TScheduleCmdRes res = dmPlayer->Exec(ParseCommand(line, coOperator));
        // Code 0 counts as an invalid command. Otherwise only a non-empty error message is
        // reported.
        if (res.Code == 0)
            ReportPlaybackSafe(QStringLiteral("Invalid command"));
        else if (!res.ErrMsg.isEmpty())
            ReportPlaybackSafe(res.ErrMsg);
    }
}

void TMainFormStages::FinishInit()
{
    // Cleared first, so the queued call from FormShow cannot run this twice.
    FFinishInitPending = false;
    WriteStartupLog(QStringLiteral("Check sound devices"));
    CheckSoundDevices();
    WriteStartupLog(QStringLiteral("Init fullscreen"));
    if (Profile && Profile->FormFullScreen)
        FForm->ShellMenus->Fullscreen1->trigger();
    // Set after the device check and the fullscreen switch, before the watchdog and autorun start.
    FinishInitDone = true;
    ApplicationEvents1->FinishInitDone = true;
    WriteStartupLog(QStringLiteral("Watchdog"));
    StartWatchdog();
    WriteStartupLog(QStringLiteral("Autorun"));
    // The autorun may resume playback through DoResumePlayback.
    RunAutoexec([this] { DoResumePlayback(); });
    WriteStartupLog(QStringLiteral("Encoders"));
    StartEncoders();
    WriteStartupLog(QStringLiteral("All done"));
    CloseStartupLog();
    FForm->pnLoading->setVisible(false);
    const QString dbError = GetLastDatabaseError();
    if (!dbError.isEmpty())
        WriteLog(QStringLiteral("Database error: ") + dbError
                     + QStringLiteral(". See log for details (double click to open log)."),
                 rtError, QStringLiteral("DB_LOG"));
    LoadVolumeSliderImages(*FForm->Transport->tbVol);
    FForm->pnLog->update();
    FForm->LeftPanel->tmrSliders->start();
    FForm->MainStatus->lvReport->scrollToBottom();
    // The report header gets a height of 25 scaled to the screen.
    FForm->MainStatus->lvReport->header()->setFixedHeight(ScaleToDPI(25));
    // The startup commands run last, once the encoders and the interface are ready.
    RunStartupCommands();
}

void TMainFormStages::StartWatchdog()
{
    // The timer's timeouts then call WatchdogTimerTimer, which saves through FProgram; a resume
    // also goes through DoResumePlayback.
    FProgram.StartWatchdog(FArgs, FForm->WatchdogTimer, [this] { DoResumePlayback(); });
}

void TMainFormStages::WatchdogTimerTimer()
{
    FProgram.WatchdogSave(FForm);
}

void TMainFormStages::WMActivateInstance()
{
    // A minimized window is shown minimized first, then restored, raised and activated.
    if (FForm->isMinimized())
        FForm->showMinimized();
    FForm->showNormal();
    FForm->raise();
    FForm->activateWindow();
}

void TMainFormStages::StartSiblingServices()
{
    FProgram.StartScheduler();
    // Taken right after the start and used below without a check.
    orvanta::scheduler::TScheduler *scheduler = FProgram.RunningScheduler();
    FForm->SiblingWindowName = FWndProc ? FWndProc->ServerName() : QString();
    FForm->ProfileScheduler = scheduler;
    scheduler->ProfileScheduleFile = [] { return orvanta::ProfileScheduleFile(DataFolder, ProfileFileName); };
    // Each form hook asks for the running scheduler when it is called, so it finds none once the
    // scheduler has stopped. The schedule's load result is returned to the caller.
    FForm->OnLoadSchedule = [this](const QString &AFileName) {
        orvanta::scheduler::TScheduler *s = FProgram.RunningScheduler();
        return s && FProgram.LoadScheduleByCommand(*s, AFileName);
    };
    FForm->OnNotepadCommand = [this](const QString &ACmd) {
        orvanta::scheduler::TSchedulerCommands *c = FProgram.RunningSchedulerCommands();
        return c ? c->ProcessNotepadCommand(ACmd) : QStringLiteral("The scheduler is not running");
    };
    FForm->OnSchedulerRight = [this](bool AAllowed) {
        if (orvanta::scheduler::TScheduler *s = FProgram.RunningScheduler())
            s->State().SetUACAllowed(AAllowed);
    };
    FForm->OnSchedulerManualVisible = [this](bool AVisible) {
        if (orvanta::scheduler::TScheduler *s = FProgram.RunningScheduler())
            s->State().SetManualVisible(AVisible);
    };
    FForm->MainStatus->DtmfPanelSource = [this] {
        TDtmfPanelInput in;
        if (orvanta::scheduler::TSchedulerCommands *c = FProgram.RunningSchedulerCommands()) {
            in.InUse = c->Dtmf().InUse();
            in.Running = c->Dtmf().IsRunning();
            in.SourceStatus = c->Dtmf().SourceStatus();
        }
        // The source comes from the ini; the other fields stay at their defaults when the
        // scheduler is not running.
        in.Source = PlayerIni ? PlayerIni->DTMFSource : 0;
        return in;
    };
    FForm->ReadStoredTrackInfo = [](const QString &AFileName, TPlaylistEntry &AEntry) {
        // True only when the read result has the bit with value 2 set.
        return (orvanta::library::ReadTrackInfo(AFileName, AEntry, 1) & 2) != 0;
    };
    // The left panel's scheduler page shows the profile's schedule; the caption follows its switches.
    auto *page = new orvanta::scheduler::TSchedulerFr(*FProgram.RunningSchedulerPages(), FForm->LeftPanel->TabSheet4);
    // A layout is created when the tab has none, so the page can be added to it.
    if (!FForm->LeftPanel->TabSheet4->layout())
        new QVBoxLayout(FForm->LeftPanel->TabSheet4);
    FForm->LeftPanel->TabSheet4->layout()->setContentsMargins(2, 2, 2, 2);
    FForm->LeftPanel->TabSheet4->layout()->addWidget(page);
    page->Init();
    FMainSchedulerFr = page;
    // Every status update of the scheduler refreshes the window caption; StopSiblingServices
    // clears this hook.
    scheduler->State().CbUpdateStatus = [this] { FForm->UpdateCaption(); };
    scheduler->State().StatusUpdate();
    // The page opens the event editor with the received text; the window comes to the front first.
    FSiblingTarget = FProgram.MakeSiblingTarget(*scheduler, [this] {
        WMActivateInstance();
        // Queued on the page: a page gone before it runs takes the call with it.
        if (orvanta::scheduler::TSchedulerFr *page = MainSchedulerFr())
            QMetaObject::invokeMethod(page, [page] { page->btsadd->click(); }, Qt::QueuedConnection);
    });
    // The sibling messages work through the target built above; StopSiblingServices drops them
    // before the target.
    FSiblingMessages = std::make_unique<orvanta::TSiblingMessages>(FSiblingTarget.get());
}

orvanta::scheduler::TSchedulerFr *TMainFormStages::MainSchedulerFr() const
{
    // Null once the stored page pointer is null, so callers check the result.
    return static_cast<orvanta::scheduler::TSchedulerFr *>(FMainSchedulerFr.data());
}

void TMainFormStages::StopSiblingServices()
{
    // Released before the target they were built on.
    FSiblingMessages.reset();
    FSiblingTarget.reset();
    // The pages go before the scheduler they show.
    delete FMainSchedulerFr;
    if (FWorkZones)
        FWorkZones->DropSchedulerFrames();
    if (orvanta::scheduler::TScheduler *s = FProgram.RunningScheduler())
        s->State().CbUpdateStatus = nullptr;
    FForm->ProfileScheduler = nullptr;
    FForm->OnLoadSchedule = nullptr;
    FForm->OnNotepadCommand = nullptr;
    FForm->OnSchedulerRight = nullptr;
    FForm->OnSchedulerManualVisible = nullptr;
    FForm->MainStatus->DtmfPanelSource = nullptr;
    // Stopped last, after every hook into it has been removed.
    FProgram.StopScheduler();
}

void TMainFormStages::NeighbourTrackRequest(qint64 ADirection, const QByteArray &AAsker)
{
    // An asker without a socket path gets no answer at all.
    const QString asker = orvanta::AskerSocketPath(AAsker);
    if (asker.isEmpty()) {
        WriteLog(QStringLiteral("Neighbouring track request without a valid answer socket ignored"), rtError);
        return;
    }
    bool answered = false;
    orvanta::AnswerNeighbourTrack(PlaybackControl ? PlaybackControl->PlaylistFr() : nullptr, int(ADirection),
                                  [&](const QString &AFileName) {
                                      orvanta::SendNeighbourAnswer(asker, AFileName);
                                      answered = true;
                                  });
    // When no neighbour was found, an empty name is sent, so the asker still gets a reply.
    if (!answered)
        orvanta::SendNeighbourAnswer(asker, QString());
}

void TMainFormStages::SaveForGenerator()
{
    // The current playlist frame, or null without a playback control, is saved under the playlist
    // window's file name; any error is reported.
    const QString error = orvanta::SaveForGenerator(PlaybackControl ? PlaybackControl->CurPlaylistFr() : nullptr,
                                                    GetPlaylistWindowFileName());
    if (!error.isEmpty())
        ReportPlaybackSafe(error);
}

void TMainFormStages::DoResumePlayback()
{
    // Shared by the autorun and the watchdog: resumes from the last file, then shows the intro bar
    // with 0.
    ResumeFromLastFile();
    FForm->OnAir->ShowIntroBar(0);
}
