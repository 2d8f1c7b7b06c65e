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
#include "player/core/player_messages.h"

using namespace orvanta;

TOVWndProc::TOVWndProc() : TMsgWindow([this](TWndMessage &AMsg) { PlayerWndProc(AMsg); })
{
    setObjectName(QStringLiteral("OVWndProc"));
}

TOVWndProc::~TOVWndProc()
{
    SetReportWindow(nullptr);
}

bool TOVWndProc::PlayerWndProc(const TWndMessage &AMsg)
{
    switch (AMsg.Msg()) {
    case WM_OUTPUT_CONNECTED:
        OutputConnectResult(int(AMsg.WParam), AMsg.LParam != 0);
        return true;
    case WM_REPORT_PLAYBACK: {
        static constexpr TReportType kTypes[] = {rtError, rtPlayback, rtSystem, rtNone};
        if (AMsg.WParam >= 0 && AMsg.WParam <= 3)
            WriteLog(AMsg.Text, kTypes[AMsg.WParam]);
        return true;
    }
    case WM_SAVE_PLAYED_TRACKS:
        if (IBroadcastServices *b = BroadcastServices())
            b->SavePlayedTracks();
        return true;
    case WM_RELAY_NEXT_TRACK:
        if (PlaybackControl)
            PlaybackControl->DoNextTrack();
        return true;
    case WM_MIC_VOICE:
        MicVoice(AMsg.WParam != 0);
        return true;
    case WM_SET_RESUME_POINT:
        if (dmPlayer)
            dmPlayer->SetPlaylistResumePoint(false);
        return true;
    case WM_UPDATE_OVERLAY_TABS:
        if (OnUpdateOverlayTabs)
            OnUpdateOverlayTabs();
        return true;
    default:
        return false;
    }
}

void TOVWndProc::OutputConnectResult(int AOutput, bool AFailed)
{
    if (AFailed) {
        // The connection thread has logged its own error text.
        if (IBroadcastServices *b = BroadcastServices())
            b->StopEncoder(AOutput);
        return;
    }
    WriteLog(QStringLiteral("Connected to server! (output %1) ").arg(AOutput + 1), rtBroadcast);
    if (dmPlayer)
        dmPlayer->StartEncoderSetTitleTimer();
    if (PlayerIni && PlayerIni->StartPlaybackOnConnect && StartOnConnectArmed && MainPlayer && PlaybackControl) {
        const TPlaybackState state = MainPlayer->PlaybackState();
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
    if (!form || !form->GetMicButtonState() || !MainPlayer || !SystemIni)
        return;
    if (AVoice)
        MainPlayer->VolSliderMic()->StartSlider(MainPlayer->StreamMicAtt(), SystemIni->MicMusicVol,
                                                SystemIni->MicMusicFadeOut);
    else
        MainPlayer->VolSliderMic()->StartSlider(MainPlayer->StreamMicAtt(), 0, SystemIni->MicMusicFade);
}
