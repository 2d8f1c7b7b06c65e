/*
 * Holds the player core's globals and the data module's life cycle. The constructor makes the
 * timers and the own command executor, publishes itself as dmPlayer and calls Build, which creates
 * the playback control, the hidden window, the microphone and the audio engine, then loads played
 * tracks and track-list state; a failing Build runs Deinit and Destroy and rethrows. Init wires
 * the report window, relay and error callbacks and starts stats. Deinit stops detached threads and
 * frees control, player and engine in that order. Destroy, allowed only after Deinit, frees the
 * window, tray and microphone.
 */
#include "player/core/dm_player.h"

#include "player/ov_relay.h"

#include "audio/playlist/item_origin.h"
#include "audio/device/audio_device.h"
#include "audio/device/audio_startup.h"
#include "audio/device/mz_input.h"
#include "audio/device/silence_detector.h"
#include "audio/device/stream_read_timer.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/tracklistbase.h"
#include "services/broadcast/broadcast_services.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_log.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/startup_log.h"
#include "services/frames/playlist_frame.h"
#include "audio/playback/eventlog_hook.h"
#include "player/control/ov_mainplayer.h"
#include "player/commands/command_exec.h"
#include "player/core/detached_thread.h"
#include "player/core/ov_wndproc.h"
#include "player/core/player_globals.h"
#include "player/core/tray_host.h"
#include "player/hooks/track_hooks.h"
#include "player/mic/ov_mic.h"
#include "player/tracklist.h"

#include <QTimer>

#include <cfenv>
#include <stdexcept>

// Global pointers set by Build and cleared by Deinit or Destroy; other code tests them for null
// before use.
TdmPlayer *dmPlayer = nullptr;
TPlaybackControl *PlaybackControl = nullptr;
TPlayback *MainPlayer = nullptr;
TAudio *Audio = nullptr;
TOVWndProc *OVWndProc = nullptr;
TMicrophone *Microphone = nullptr;
TSilenceDetector *SilenceDetector = nullptr;
IPlayerForm *PlayerForm = nullptr;
TFXParams AutoAmpParams{};
int ExitMode = 0;
std::uint32_t GuardProcessId = 0;
// Tick of the last reported stats database error; 0 means none has been reported yet.
std::int64_t LastStatsErrorTick = 0;
bool ResumeActive = false;
bool StartOnConnectArmed = true;
std::atomic<int> GuardAliveReply{1};
QString ProductTitle = QStringLiteral("Orvanta");
QString LastCastTitle;
int CastTitleFormatIndex = 0;

void SetPlayerForm(IPlayerForm *AForm)
{
    PlayerForm = AForm;
}

IPlayerForm *GetPlayerForm()
{
    return PlayerForm;
}

// Device and input errors may come before Init sets the report window; they must not be lost.
void ReportPlaybackSafe(const QString &AText)
{
    // Only runtime_error is caught here; any other exception from ReportPlaybackText passes to the
    // caller.
    try {
        ReportPlaybackText(AText);
    } catch (const std::runtime_error &) {
        WriteLog(AText, rtError);
    }
}

namespace {

TTrackListCommon *trackListSource()
{
    // Null when MainTrackList is null or is not a TTrackListCommon; callers then skip loading or
    // saving state.
    return dynamic_cast<TTrackListCommon *>(MainTrackList);
}
} // namespace

TdmPlayer::TdmPlayer(QObject *AOwner) : QObject(AOwner)
{
    setObjectName(QStringLiteral("dmPlayer"));
    // Each timer is parented to the module, so Qt frees it with the object; only tmrDeviceChecker
    // starts at once, the others are started by their Set or Start methods.
    auto timer = [this](const char *AName, int AInterval, bool AEnabled, bool ASingleShot) {
        auto *t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(AName));
        t->setInterval(AInterval);
        t->setSingleShot(ASingleShot);
        if (AEnabled)
            t->start();
        return t;
    };
    tmrDeviceChecker = timer("tmrDeviceChecker", 45000, true, false);
    tmrTZSync = timer("tmrTZSync", 5000, false, false);
    tmrEncoderTitleUpdate = timer("tmrEncoderTitleUpdate", 30000, false, false);
    // The two single-shot timers are restarted by StartEncoderSetTitleTimer and
    // StartUpdateTrackInfoTimer, so a burst of calls gives one run 5 s or 500 ms after the last.
    tmrEncoderSetTitle = timer("tmrEncoderSetTitle", 5000, false, true);
    tmrUpdateTrackInfo = timer("tmrUpdateTrackInfo", 500, false, true);
    connect(tmrDeviceChecker, &QTimer::timeout, this, &TdmPlayer::DeviceCheck);
    connect(tmrEncoderTitleUpdate, &QTimer::timeout, this, &TdmPlayer::EncoderTitleUpdateTimer);
    connect(tmrEncoderSetTitle, &QTimer::timeout, this, &TdmPlayer::EncoderSetTitleTimer);
    connect(tmrUpdateTrackInfo, &QTimer::timeout, this, &TdmPlayer::UpdateTrackInfoTimer);
    FResumePlaylistSaved = true;
    FOwnExecutor = std::make_unique<TCommandExecutor>();
    // FExecutor names the owned executor until SetCommandExecutor replaces it.
    FExecutor = FOwnExecutor.get();
    // Published before Build, so the callbacks and code run during the build can already reach the
    // module.
    dmPlayer = this;
    try {
        Build();
    } catch (...) {
        Deinit();
        Destroy();
        dmPlayer = nullptr;
        throw;
    }
}

void TdmPlayer::Build()
{
    PlaybackControl = new TPlaybackControl;
    OVWndProc = new TOVWndProc;
    // Lines reported while the engine is built reach the event log through the hidden window at once.
    SetReportWindow(OVWndProc);
    // A microphone already set globally is kept and not owned; otherwise one is created and owned
    // through FMicrophone.
    if (!Microphone) {
        FMicrophone = std::make_unique<TMicrophone>();
        Microphone = FMicrophone.get();
    }
    // The callback builds the main player on the engine once its mixers exist, and wires its
    // settings, input manager and command callbacks.
    std::unique_ptr<TAudio> audio =
        CreateAudioEngine(SystemIni, ReportPlaybackSafe, [this](TAudio &AAudio) {
            // Audio is published only once the engine stands: a later step that fails frees it.
            MainPlayer = new TPlayback(AAudio.MusicMixer(), MainTrackList, [] { return StationNow(); });
            MainPlayer->PlayerSettings = PlayerIni;
            MainPlayer->ProfileSettings = Profile;
            MainPlayer->FInputManager = &AAudio;
            PlaybackControl->SetMainPlayback(MainPlayer);
            MainPlayer->ExternalProcs().Init(
                [this](const QString &ACmd, int AIdx) { return Exec(ParseCommand(ACmd, coPlaylist, AIdx)); },
                [this](const QString &AFN) {
                    if (MarkGetfilePlayed)
                        MarkGetfilePlayed(AFN);
                });
            orvanta::SetRemoteItemExecutor(
                [this](const QString &ACmd, int AIdx) { return Exec(ParseCommand(ACmd, coRemote, AIdx)); });
            MainPlayer->FMicrophone = Microphone;
        });
    // Ownership of the engine passes to the Audio global; Deinit deletes it.
    Audio = audio.release();
    WriteStartupLog(QStringLiteral("Loading played tracks"));
    if (IBroadcastServices *b = orvanta::BroadcastServices())
        b->LoadPlayedTracks();
    WriteStartupLog(QStringLiteral("TrackList state"));
    if (TTrackListCommon *tl = trackListSource())
        tl->LoadState();
    // Floating-point faults give infinities and NaNs, whatever loaded libraries set.
    std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__GLIBC__)
    // A glibc extension that masks the traps of every floating-point exception.
    fedisableexcept(FE_ALL_EXCEPT);
#endif
}

TdmPlayer::~TdmPlayer()
{
    // Deinit has to precede Destroy, which throws otherwise.
    if (!FDeinit)
        Deinit();
    Destroy();
    // dmPlayer is cleared only while it still names this object.
    if (dmPlayer == this)
        dmPlayer = nullptr;
    orvanta::SetRemoteItemExecutor(nullptr); // it calls this player

}

void TdmPlayer::Init()
{
    SetReportWindow(OVWndProc);
    SetRelayTitleCallback(RelayTitleChanged);
    SetRelayStateCallback(RelayStateEvent);
    // The relay environment needs both the player and the engine's mixers; without either it is
    // left unset.
    if (MainPlayer && Audio)
        SetRelayEnvironment({MainPlayer, Audio->MainMixer(), Audio->MusicMixer(), nullptr,
                             [](const QString &S) { WriteLog(S, rtSystem); }});
    if (PlayerIni && PlayerIni->PlaybackDebugLog)
        TPlayback::EnableDebugLog(DataFolder + QStringLiteral("Log"));
    TMzInput::SetErrorReportCallback(ReportPlaybackSafe);
    // Settings read failures are only logged; start-up goes on with whatever was read.
    if (PlayerIni && !PlayerIni->ReadSuccessful())
        WriteLog(QStringLiteral("Unable to load player settings: %1. Please restart Orvanta.")
                     .arg(PlayerIni->ReadErrorText()),
                 rtError);
    if (SystemIni && !SystemIni->ReadSuccessful())
        WriteLog(QStringLiteral("Unable to load system settings: %1. Please restart Orvanta.")
                     .arg(SystemIni->ReadErrorText()),
                 rtError);
    if (!DataFolderInitError.isEmpty())
        WriteLog(DataFolderInitError, rtError);
    if (Microphone)
        Microphone->SetWnd(OVWndProc ? OVWndProc->Handle() : 0);
    WriteStartupLog(QStringLiteral("Init stats database"));
    if (IBroadcastServices *b = orvanta::BroadcastServices())
        b->StartStats();
}

void TdmPlayer::Deinit()
{
    // Repeated calls do nothing, so the destructor and the constructor's failure path can both
    // call it.
    if (FDeinit)
        return;
    // Downloads and generator waits still running give up; none of them waits for this thread.
    TDetachedThread::StopAll(2000);
    if (IBroadcastServices *b = orvanta::BroadcastServices())
        b->StopStats();
    if (TTrackListCommon *tl = trackListSource())
        tl->SaveState(false);
    // Stream reading stops before TPlayback::Shutdown and before the player and engine are freed.
    StopStreamReadTimer();
    if (MainPlayer)
        TPlayback::Shutdown();
    if (Microphone)
        Microphone->Stop();
    // The detector is detached from the player before it is freed, so the player keeps no pointer
    // to it.
    if (MainPlayer)
        MainPlayer->SilenceDetector = nullptr;
    SilenceDetector = nullptr;
    FSilenceDetector.reset();
    // Each global is cleared before its object is deleted, so code reached during the delete sees
    // null. The control goes first because it refers to the main playback, then the player, then
    // the engine whose mixers the player uses.
    TPlaybackControl *control = PlaybackControl;
    PlaybackControl = nullptr;
    delete control;
    TPlayback *player = MainPlayer;
    MainPlayer = nullptr;
    delete player;
    TAudio *audio = Audio;
    Audio = nullptr;
    delete audio;
    // Played tracks are saved after the engine has gone.
    if (IBroadcastServices *b = orvanta::BroadcastServices())
        b->SavePlayedTracks();
    // Set last, so Destroy can run only after every step above.
    FDeinit = true;
}

void TdmPlayer::Destroy()
{
    if (!FDeinit)
        throw std::runtime_error("Finalization not performed.");
    TOVWndProc *wnd = OVWndProc;
    OVWndProc = nullptr;
    delete wnd;
    FTray.reset();
    // The global microphone is cleared only when it is the owned one; one set from outside stays.
    if (Microphone == FMicrophone.get())
        Microphone = nullptr;
    FMicrophone.reset();
}

TScheduleCmdRes TdmPlayer::Exec(const TCommand &ACmd)
{
    return FExecutor->Exec(ACmd);
}

TScheduleCmdRes TdmPlayer::ExecCmd(const QString &ACmd, int AEventIdx, TCommandOrigin AOrigin)
{
    return Exec(ParseCommand(ACmd, AOrigin, AEventIdx));
}

void TdmPlayer::SetCommandExecutor(ICommandExecutor *AExecutor)
{
    FExecutor = AExecutor ? AExecutor : FOwnExecutor.get();
}

void TdmPlayer::DoUpdateAutoAmp()
{
    if (!MainPlayer)
        return;
    // The shared AutoAmpParams go to the main player and then to each auxiliary player.
    MainPlayer->UpdateAutoAmp(AutoAmpParams);
    for (IAuxPlayer *aux : orvanta::AuxPlayers())
        aux->UpdateAutoAmp(AutoAmpParams);
}

TOVWndProc *TdmPlayer::OVWndHandle() const
{
    return OVWndProc;
}

void TdmPlayer::ReportStatsDatabaseError(const QString &AMsg)
{
    const qint64 now = TickCount64();
    // An error within 60 s of the last reported one is dropped: after a report at tick 100000, one
    // at 150000 is skipped and one at 160001 is reported.
    if (LastStatsErrorTick != 0 && now - LastStatsErrorTick <= 60000)
        return;
    LastStatsErrorTick = now;
    ReportPlaybackSafe(QStringLiteral("Stats database error: ") + AMsg);
}

void TdmPlayer::ExitProgram()
{
    // ExitMode 1 marks an exit asked for by the program; TrayExit sets 2.
    ExitMode = 1;
    if (OnCloseMainWindow)
        OnCloseMainWindow();
}

void TdmPlayer::RestoreMainWindow()
{
    if (OnRestoreMainWindow)
        OnRestoreMainWindow();
}
