/*
 * Holds the parts shared by every playback engine. The constructor creates the engine's auto-amp
 * and preamp and sets up the time marks. Mark reads and writes go through GetTimeMark and
 * SetTimeMark, where tmEndSilence is computed rather than stored. ScanTrack runs a track scanner
 * and turns its findings into cue marks, and GetWnd falls back to the owning player's window. The
 * file also defines the process-wide voice-insert switch and the callback fired when an engine
 * frees its streams.
 */
#include "audio/engine/audio_engine.h"

#include "audio/engine/audio_autoamp.h"
#include "audio/engine/audio_preamp.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_thread.h"
#include "core/items/ov_audiohelpers.h"
#include "core/items/ov_specialitems.h"

#include <stdexcept>

bool VoiceInsertsOn = true;
std::function<void()> OnEngineStreamsFreed;

TPlaybackEngine::TPlaybackEngine(const QString &AFN, std::uint32_t AMixer)
    : FAutoAmp(std::make_unique<TAutoAmp>(this)), FPreamp(std::make_shared<TPreampValues>()), FFN(AFN),
      FPlaybackMixer(AMixer)
{
    FTimeMarks.fill(0);
    // A fade-out mark of -1 marks it as not set, while every other mark starts at 0.
    FTimeMarks[tmFadeOut] = -1;
}

TPlaybackEngine::~TPlaybackEngine() = default;

int TPlaybackEngine::GetTimeMark(TTimeMarkType AIndex) const
{
    // End silence is derived, not stored (the array stops before it): a length of 200000 ms with
    // cue-out at 195000 gives 5000.
    if (AIndex == tmEndSilence)
        return FTimeMarks[tmLen] - FTimeMarks[tmCueOut];
    return FTimeMarks[AIndex];
}

void TPlaybackEngine::SetTimeMark(TTimeMarkType AIndex, int Value)
{
    if (AIndex == tmEndSilence)
        throw std::runtime_error("Assign to a read only property (tmEndSilence)");
    FTimeMarks[AIndex] = Value;
}

orvanta::HWND TPlaybackEngine::GetWnd() const
{
    // The engine's own window wins; otherwise it uses the player's, and 0 when there is neither.
    if (FWnd || !FPlayback)
        return FWnd;
    return FPlayback->Wnd();
}

void TPlaybackEngine::ScanTrack(const TPlaylistEntry &AT, bool ACutSilence)
{
    const TPlayerIni *ini = PlayerIni;
    double g = 0;
    if (ini)
        GetEntryReplayGain(AT, ini->ReplayGainType, ini->ReplayGainPreampRG, ini->ReplayGainPreampNoRG, g);
    // Without PlayerIni, fixed default thresholds are used and the replay gain stays 0.
    TTrackScanner scanner(ini ? ini->Threshold : 0.0177827941, ini ? ini->ThresholdEnd : 0.0070794578, g, 0,
                          ini && ini->PrescanMP3, AT.Level);
    if (AT.CueIn >= 0)
        scanner.StartSec = AT.CueIn / 1000.0;
    if (AT.CueOut >= 0)
        scanner.EndSec = AT.CueOut / 1000.0;
    // A silence scan runs only when cutting is asked for and at least one bound is still -1, that
    // is, not given by the entry.
    const bool scan = ACutSilence && (scanner.StartSec == -1 || scanner.EndSec == -1);
    FScanData = scanner.Scan(FFN, scan ? stSilence : 0);
    if (FScanData.start_sec > 0)
        SetTimeMark(tmCueIn, int(FScanData.start_sec * 1000));
    if (FScanData.end_sec > 0)
        SetTimeMark(tmCueOut, GetPlaybackLen() - int(FScanData.end_sec * 1000));
}

// By default the player's clock is the current date-time.
double orvanta::IEnginePlayer::CurrentTime() const
{
    return NowDateTime();
}
