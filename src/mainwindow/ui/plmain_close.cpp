// The close of the main window: the permission check, the exit mode, minimise-instead and the question,
// then one ordered shutdown that stops every running part, saves the settings and the profile and takes
// the engine down, each wait bounded, under an exit watchdog.

#include "mainwindow/ui/plmain_stages.h"

#include "mainwindow/ui/work_zones_install.h"
#include "audio/dsp/ov_dspmanager.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/tracklistbase.h"
#include "audio/prelisten/prelisten.h"
#include "services/broadcast/broadcast_services.h"
#include "controls/thrd_waveform.h"
#include "core/settings/broadcast_outputs.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/shutdown_flag.h"
#include "frames/ui/frm_micdsp.h"
#include "library/build/library_builders.h"
#include "mainwindow/ui/level_meter_feed.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "mainwindow/ui/main_profiles.h"
#include "player/core/dm_player.h"
#include "player/core/guard_process.h"
#include "player/core/player_globals.h"
#include "player/mic/ov_mic.h"
#include "player/ov_relay.h"
#include "player/overlay/ov_overlay.h"
#include "player/tracklist.h"
#include "services/remote/uac.h"
#include "remote/users/uac_session.h"
#include "services/scheduler/scheduler_services.h"
#include "services/mainwindow/window_program.h"
#include "services/settingsui/settings_windows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

void TMainFormStages::N20Click()
{
    if (!UACHasPerm(ucClose, true))
        return;
    ExitMode = 2;
    FForm->close();
}

void TMainFormStages::FormCloseQuery(bool &ACanClose)
{
    // The system ending the program is no user's choice: it always closes, and so always saves.
    ACanClose = FSystemEnd || UACHasPerm(ucClose, true);
}

void TMainFormStages::SystemShutdown()
{
    FSystemEnd = true;
    ExitMode = 1;
    FForm->close();
}

void TMainFormStages::FormClose(bool &AAllow)
{
    if (Profile) {
        if (Profile->CloseBtn == 0 && ExitMode == 0) {
            AAllow = false;
            FForm->showMinimized();
            return;
        }
        if ((ExitMode == 0 || ExitMode == 2) && PlayerIni && PlayerIni->AskOnExit
            && MyMessageBox(LangStrings[31], QStringLiteral("Close Orvanta"),
                            orvanta::MB_YESNO | orvanta::MB_ICONQUESTION)
                   != orvanta::IDYES) {
            AAllow = false;
            // The operator stays: a later close by the window's button minimises again as set.
            ExitMode = 0;
            return;
        }
        FForm->setEnabled(false);
    }
    FFinishInitPending = false;
    if (FDeinitDone)
        return;
    FDeinitDone = true;
    Shutdown();
}

void TMainFormStages::Shutdown()
{
    FForm->OnResize = nullptr;
    if (StartExitWatchdogProc)
        StartExitWatchdogProc();
    // Readers and builders skip their remaining work from here on; no builder outlives the database.
    MainWindowDeinitialised = true;
    WaitForLibraryUpdates();
    if (Microphone)
        Microphone->Stop();
    StopRelay(true);
    if (dmPlayer) {
        TPlaylist *pl = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr;
        dmPlayer->SetPlaylistResumePoint(!pl || !pl->CurrentTrack());
    }
    if (OverlayManager)
        OverlayManager->CloseAll();
    ClosePrelisten();
    if (FWorkZones)
        FWorkZones->Close();
    IBroadcastServices *broadcast = orvanta::BroadcastServices();
    if (broadcast && PlayerIni) {
        orvanta::BroadcastLocker lock;
        for (int i = 0; i < PlayerIni->BOutputs->Count(); ++i)
            broadcast->StopEncoder(i);
    }
    // Every reconnect timer, the copying DSP and the title thread go with the outputs.
    FProgram.StopBroadcastOutputs();
    FProgram.StopRemoteControl();
    TerminateGuardProcess();
    if (FMainDSP)
        FMainDSP->SaveAllVSTParams();
    FForm->LevelFeed->Stop();
    if (ISettingsWindows *w = orvanta::SettingsWindows())
        w->CloseDebugWindow();
    StopTrackWaveform();
    FForm->OnAir->maintimer->stop();
    FForm->LeftPanel->tmrSliders->stop();
    FForm->OnAir->ScheduleEventFlash->stop();
    if (PlayerIni) {
        orvanta::BroadcastLocker lock;
        PlayerIni->Save();
    }
    orvanta::UsersAtClose();
    if (SystemIni)
        SystemIni->Save();
    if (MainPlayer && PlayerIni && !PlayerIni->StoreScheduledTracks)
        if (TPlaylist *pl = MainPlayer->CurrentPlaylist())
            pl->ClearScheduledTracks(stAll);
    if (FForm->Profiles->mAutoSavePrf->isChecked())
        FForm->SaveProfile(ProfileFileName, TScheduleSaveOptions(), true);
    SaveRunningTime();
    // The player no longer hands commands to the executor.
    if (MainPlayer)
        MainPlayer->ExternalProcs().Init(nullptr, nullptr);
    if (ISchedulerServices *s = orvanta::SchedulerServices())
        s->StopDtmfChecker();
    StopSiblingServices();
    // The chains' effects go while their channels still exist.
    FMainDSP.reset();
    FreeMicDSPWindow();
    if (dmPlayer)
        dmPlayer->Deinit();
    WriteLog(QStringLiteral("Exit"), rtSystem);
    // Selection threads may still hold a track list's lock: let their results arrive, for at most 2 s.
    auto *tl = dynamic_cast<TTrackListCommon *>(MainTrackList);
    QElapsedTimer wait;
    wait.start();
    while (tl && tl->TLCSLockCount() != 0 && wait.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void TMainFormStages::FormDestroy()
{
    // A window destroyed without its close stage leaves no output running on settings about to go.
    FProgram.StopBroadcastOutputs();
    FProgram.StopRemoteControl();
    orvanta::SetNotifyErrorWriter(nullptr);
    StopSiblingServices();
    orvanta::UsersAtExit();
    // The zone frames go while the window and the profile they show still exist.
    FWorkZones.reset();
    FForm->Profiles->FreeProfile();
    if (OverlayManager == FOverlayManager.get())
        OverlayManager = nullptr;
    FOverlayManager.reset();
    FMainDSP.reset();
    FreeMicDSPWindow();
}
