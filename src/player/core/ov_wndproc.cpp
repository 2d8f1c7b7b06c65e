/*
 * Handles the player core's notices on the main thread. The constructor registers one handler per
 * notice type. Each handler forwards to a global object (broadcast services, playback control, the
 * data module, the overlay callback) only when that object exists, so a notice that arrives while
 * one is missing does nothing. Output connection results and microphone voice changes go to the
 * two private methods. The destructor passes nullptr to SetReportWindow.
 */
#include "player/core/ov_wndproc.h"

#include "audio/engine/audio_preamp.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "services/broadcast/broadcast_services.h"
#include "core/items/basetype.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/core/player_notices.h"

using namespace orvanta;

TOVWndProc::TOVWndProc()
{
    setObjectName(QStringLiteral("OVWndProc"));
    using namespace orvanta::player;
    On<TOutputConnected>([this](const TOutputConnected &n) { OutputConnectResult(n.Output, n.Failed); });
    On<TReportNotice>([](const TReportNotice &n) {
        // Maps Kind 0 to 3 onto error, playback, system and none, so Kind 2 is written as
        // rtSystem; any other Kind is dropped without a line.
        static constexpr TReportType kTypes[] = {rtError, rtPlayback, rtSystem, rtNone};
        if (n.Kind >= 0 && n.Kind <= 3)
            WriteLog(n.Text, kTypes[n.Kind]);
    });
    On<TSavePlayedTracks>([](const TSavePlayedTracks &) {
        if (IBroadcastServices *b = BroadcastServices())
            b->SavePlayedTracks();
    });
    On<TRelayNextTrack>([](const TRelayNextTrack &) {
        if (PlaybackControl)
            PlaybackControl->DoNextTrack();
    });
    On<TMicVoice>([this](const TMicVoice &n) { MicVoice(n.Voice); });
    On<TSetResumePoint>([](const TSetResumePoint &) {
        if (dmPlayer)
            dmPlayer->SetPlaylistResumePoint(false);
    });
    On<TUpdateOverlayTabs>([this](const TUpdateOverlayTabs &) {
        if (OnUpdateOverlayTabs)
            OnUpdateOverlayTabs();
    });
}

TOVWndProc::~TOVWndProc()
{
    SetReportWindow(nullptr);
}

void TOVWndProc::OutputConnectResult(int AOutput, bool AFailed)
{
    if (AFailed) {
        // The connection thread has logged its own error text.
        if (IBroadcastServices *b = BroadcastServices())
            b->StopEncoder(AOutput);
        return;
    }
    // AOutput is 0-based, so output 0 is logged as "output 1".
    WriteLog(QStringLiteral("Connected to server! (output %1) ").arg(AOutput + 1), rtBroadcast);
    if (dmPlayer)
        dmPlayer->StartEncoderSetTitleTimer();
    // Playback starts only while StartOnConnectArmed is set. Every successful connection clears it
    // below, so only the first one can start playback. A failed attempt returns earlier and leaves
    // it armed.
    if (PlayerIni && PlayerIni->StartPlaybackOnConnect && StartOnConnectArmed && MainPlayer && PlaybackControl) {
        const TPlaybackState state = MainPlayer->PlaybackState();
        // A paused player is unpaused and a stopped one is started; a player already playing is
        // left alone.
        if (state == psPause)
            MainPlayer->Unpause(0);
        else if (state != psPlay)
            PlaybackControl->DoStartPlayback(0, 0);
    }
    StartOnConnectArmed = false;
}

void TOVWndProc::MicVoice(bool AVoice)
{
    IPlayerForm *form = GetPlayerForm();
    // Nothing happens unless the form's mic button is on and the player and system settings exist.
    if (!form || !form->GetMicButtonState() || !MainPlayer || !SystemIni)
        return;
    // When voice starts, the slider starts with MicMusicVol and MicMusicFadeOut; when it stops,
    // with 0 and MicMusicFade.
    if (AVoice)
        MainPlayer->VolSliderMic()->StartSlider(MainPlayer->StreamMicAtt(), SystemIni->MicMusicVol,
                                                SystemIni->MicMusicFadeOut);
    else
        MainPlayer->VolSliderMic()->StartSlider(MainPlayer->StreamMicAtt(), 0, SystemIni->MicMusicFade);
}
