/*
 * Carries out the transport and playlist commands. RunPlayback first handles the kinds that work
 * without the main player: voice inserts, relay and overlays. The rest need both PlaybackControl
 * and MainPlayer, and these act on the main player's current playlist. LoadPlaylist limits which
 * files an outside origin may load. RelayStart turns a line-input digit into a decode channel for
 * the relay.
 */
#include "player/commands/command_parts.h"

#include "audio/device/audio_device.h"
#include "audio/device/mz_input.h"
#include "audio/engine/audio_engine.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "audio/playlist/item_origin.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/playlist_generation.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "services/frames/playlist_frame.h"
#include "platform/soundlib/sl_types.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"
#include "player/ov_overlay_list.h"
#include "player/ov_relay.h"

#include <QFileInfo>

using orvanta::cmd::StrToIntDef;

namespace {
// Fade length for next, prev and play when the command gives none; 0 without a profile.
int fadeDefault()
{
    return Profile ? Profile->NextTrackFadeOut : 0;
}
} // namespace

// Results of transport commands go to ErrMsg only for a missing player or a failed load.
// Out-of-range tracks and unknown words are ignored.
void TCommandExecutor::RunPlayback(TCmd &X)
{
    const TCommandKind code = X.Kind;
    switch (code) {
    case ckEnableVo:
    case ckDisableVo:
        VoiceInsertsOn = code == ckEnableVo;
        return;
    case ckRelayStart:
        RelayStart(X);
        return;
    case ckRelayStop:
        StopRelay(true);
        return;
    case ckStopOverlays:
        if (OverlayList().OnCloseAll)
            OverlayList().OnCloseAll();
        return;
    default:
        break;
    }
    // The rest act on the main player; it is gone while the program shuts down.
    if (!PlaybackControl || !MainPlayer) {
        X.NoPlayer();
        return;
    }
    TPlaylist *pl = MainPlayer->CurrentPlaylist();
    switch (code) {
    case ckStop:
        PlaybackControl->DoStop(msAlways, -1);
        break;
    case ckNext:
    case ckPrev: {
        // Args are not trimmed here; StrToIntDef skips leading blanks but gives the profile fade
        // for any trailing blank.
        const int fade = StrToIntDef(X.Args(), fadeDefault());
        WriteLog(code == ckNext ? QStringLiteral("Next track") : QStringLiteral("Prev track"), rtPlayback);
        if (code == ckNext)
            MainPlayer->Next(fade);
        else
            MainPlayer->Prev(fade);
        break;
    }
    case ckPlay: {
        // The number is 1-based: "play 3" starts index 2. DoStartPlayback may move on to a later
        // playable item.
        const int n = StrToIntDef(X.Args().trimmed(), 1);
        if (pl && n >= 1 && n <= pl->Count()) {
            WriteLog(QStringLiteral("Play track #%1").arg(n), rtPlayback);
            PlaybackControl->DoStartPlayback(n - 1, fadeDefault());
        }
        break;
    }
    case ckLoad:
        LoadPlaylist(X);
        break;
    case ckClearPlaylist: {
        const QString where = X.Args();
        // Comparison ignores case; any other word, an empty one included, clears the whole
        // playlist.
        const TPlaylistClearFlag flag = where.compare(QLatin1String("up"), Qt::CaseInsensitive) == 0     ? cfAbove
                                        : where.compare(QLatin1String("down"), Qt::CaseInsensitive) == 0 ? cfBelow
                                                                                                         : cfAll;
        if (pl)
            pl->ClearPlaylist(flag);
        break;
    }
    case ckFadeOut:
        // With no argument the fade is 0 rather than -1. Only an explicit "-1" makes DoStop use
        // the profile's stop fade. msNone keeps the selection where it is.
        PlaybackControl->DoStop(msNone, StrToIntDef(X.Args().trimmed(), 0));
        break;
    case ckPause:
        PlaybackControl->DoPause(-1);
        break;
    // The generation counter is bumped even when there is no current playlist.
    case ckResetPlayedState:
        if (pl)
            for (int i = 0; i < pl->Count(); ++i)
                pl->GetPlaylistItem(i)->Played = false;
        // Bumping the generation tells the parts that track it that the played states changed.
        BumpPlaylistGeneration();
        break;
    default:
        break;
    }
}

// Loads a playlist file into the frame of the current playlist, after resolving bare names and
// checking the origin.
void TCommandExecutor::LoadPlaylist(TCmd &X)
{
    QString fn = X.Args();
    const QString ext = QFileInfo(fn).suffix().toLower();
    // Any extension other than m3u or m3u8, compared case-insensitively, returns without an error
    // message.
    if (ext != QLatin1String("m3u") && ext != QLatin1String("m3u8"))
        return;
    // A bare name such as "morning.m3u" becomes DataFolder + "Playlist/morning.m3u". A name with
    // either separator is used as given.
    if (!fn.contains(u'/') && !fn.contains(u'\\'))
        fn = DataFolder + QStringLiteral("Playlist/") + fn;
    // Lines from outside name only files under the allowed folders; the operator's own lines load anything.
    // The caller reports the error, so that one from outside is never answered as done.
    if (!IsOperatorOrigin(X.Origin) && !IsPathAllowed(fn, 0)) {
        X.Res.ErrMsg = QStringLiteral("Playlist refused (outside the allowed folders): ") + fn;
        return;
    }
    // What the remote interface loads runs its command items under the remote rule.
    const orvanta::TRemoteItemsScope remote(X.Origin == coRemote);
    // PlaybackControl is non-null here because RunPlayback checked it before calling.
    IPlaylistFrame *frame = PlaybackControl->CurPlaylistFr();
    // A missing frame and a negative count from LoadFromPlaylist give the same error.
    if (!frame || frame->LoadFromPlaylist(fn, false) < 0)
        X.Res.ErrMsg = QStringLiteral("Unable to load playlist ") + fn;
}

// Only the exact texts "1", "2" and "3" select a line input. Anything else, empty included, goes
// to StartRelay as text with channel 0.
void TCommandExecutor::RelayStart(TCmd &X)
{
    const QString arg = X.Args();
    if (arg != QLatin1String("1") && arg != QLatin1String("2") && arg != QLatin1String("3")) {
        StartRelay(0, arg);
        return;
    }
    // The digit is 1-based: "2" asks for line input index 1.
    TMzInput *input = Audio ? Audio->GetLineInput(arg.toInt() - 1) : nullptr;
    // The channel is created with the decode and float stream flags. A missing engine or input
    // leaves chan at 0.
    const quint32 chan = input ? input->CreateChan(sl::StreamFlag::Decode | sl::StreamFlag::Float) : 0;
    // Without a channel the relay would take the digit for a stream address.
    if (!chan) {
        X.Res.ErrMsg = QStringLiteral("relaystart: line input %1 is not available").arg(arg);
        return;
    }
    StartRelay(chan, QString());
}
