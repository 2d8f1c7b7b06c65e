/*
 * Works out per-track timing marks and estimates the start times of playlist items. ReadReplayGain
 * stores the gain that ScanTrackData passes to the scanner, together with the threshold
 * GetMixScanThreshold picks. CalcTrackMarks then layers the scan, the entry's marks, the item's
 * marks and the file type into TTrackMarks, with later sources overriding earlier ones.
 * UpdateStartTime walks forward from one item, adding each previous item's playing time minus its
 * overlap, and writes start times as fractions of a day.
 */
#include "audio/playback/trackmarks.h"

#include "audio/playlist/playlist.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_filetypes.h"
#include "core/items/ov_audiohelpers.h"
#include "core/items/ov_commands.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_specialitems.h"

#include <algorithm>
#include <cmath>

namespace {

// Seconds, taken in single precision, to whole ms.
int ms(double Seconds)
{
    // The cast truncates toward zero, so a value just under a whole millisecond drops it.
    return int(float(Seconds) * 1000.0f);
}

} // namespace

void CalcTrackMarks(const TPlaylistItem &AItem, const TPlFileType &AFileType, const TTrackData *ATrackData,
                    const TProfileSettings *AProfile, int AMainEngineLen, TTrackMarks &AMarks)
{
    if (!ATrackData)
        return;
    const TPlaylistEntry &E = AItem.T;
    const QString &FN = E.Filename;
    // Sources that are not scanned take their length from the engine; a CD track counts among them.
    if ((IsNonFileItem(FN) || IsVideoFile(FN) || IsCDAudioTrack(FN)) && AMainEngineLen >= 0) {
        AMarks.CueOut = AMainEngineLen;
        AMarks.Len = AMarks.CueOut;
    }
    AMarks.FadeOutAtMix = false;
    AMarks.VoiceTrackTiming = false;
    const TTrackScanData &sd = ATrackData->ScanData;
    if (ATrackData->Scanned)
        AMarks.Len = ms(sd.length_sec);

    // Cue in is taken from the scan, then the entry, then the item, and the last one set wins.
    AMarks.CueIn = sd.start_sec >= 0 ? ms(sd.start_sec) : 0;
    if (E.CueIn >= 0)
        AMarks.CueIn = E.CueIn;
    if (AItem.CueIn >= 0)
        AMarks.CueIn = AItem.CueIn;
    // The scanned end value is taken off the length: with Len 200000 and end_sec 2.5, CueOut is
    // 197500.
    AMarks.CueOut = sd.end_sec >= 0 ? AMarks.Len - ms(sd.end_sec) : AMarks.Len;
    if (E.CueOut >= 0)
        AMarks.CueOut = E.CueOut;
    if (AItem.CueOut >= 0)
        AMarks.CueOut = AItem.CueOut;
    // Fade-out and mix count back from the source end, so the file type's values are shifted by
    // tail. With tail 2500 and a type mix of 3 s, Mix is 5500.
    const int tail = AMarks.Len - AMarks.CueOut;

    AMarks.FadeIn = AFileType.IsFadeIn ? ms(AFileType.FadeIn) : 0;
    AMarks.Mix = AFileType.IsMix ? ms(AFileType.Mix) + tail : -1;
    AMarks.FadeOut = AFileType.IsFadeOut ? ms(AFileType.FadeOut) + tail : -1;

    // A detected mix point counts only when the type has mix enabled, and the larger value wins.
    if (sd.DetectedMixPoint != -1 && AMarks.Mix != -1)
        AMarks.Mix = int(std::max<std::int64_t>(AMarks.Mix, sd.DetectedMixPoint));
    if (AMarks.Mix == -1)
        AMarks.Mix = 0;

    int saved = -1;
    // The type's fade-out is kept in saved so its length can cap FadeOutDuration at the end.
    if (AFileType.StartFadeoutOnMix && AMarks.FadeOut != -1) {
        saved = AMarks.FadeOut;
        AMarks.FadeOut = AMarks.Mix;
        AMarks.FadeOutAtMix = true;
    }
    // Tracks shorter than the profile's ShortTrackDuration (in seconds) get no fades and no mix.
    // Teasers are exempt.
    if (AProfile && AProfile->DoNotCrossfadeShortTracks && E.Duration < ms(AProfile->ShortTrackDuration)
        && !IsTeaserItem(FN)) {
        AMarks.Mix = 0;
        AMarks.FadeOut = 0;
        AMarks.FadeIn = 0;
    }
    if (IsDTMFItem(FN) || IsPauseItem(FN)) {
        AMarks.FadeOut = 0;
        AMarks.FadeIn = 0;
    }
    // An absolute fade-in position becomes relative to cue in. An explicit fade-out cancels the
    // fade at the mix.
    auto applyMarks = [&](int FadeIn, int FadeOut, int Mix) {
        if (FadeIn != -1)
            AMarks.FadeIn = FadeIn - AMarks.CueIn;
        if (FadeOut != -1) {
            AMarks.FadeOut = FadeOut;
            AMarks.FadeOutAtMix = false;
        }
        if (Mix != -1)
            AMarks.Mix = Mix;
    };
    applyMarks(E.FadeIn, E.FadeOut, E.MixPoint);
    applyMarks(AItem.FadeIn, AItem.FadeOut, AItem.Mix);
    if (AItem.FadeInFixed != -1)
        AMarks.FadeIn = AItem.FadeInFixed;
    if (AItem.FadeOutFixed != -1) {
        // FadeOutFixed counts from cue out, so it is shifted by tail.
        AMarks.FadeOut = tail + AItem.FadeOutFixed;
        AMarks.FadeOutAtMix = false;
    }
    if (IsCDAudioTrack(FN) || IsVideoFile(FN) || IsCommandFile(FN) || IsPauseItem(FN))
        AMarks.Mix = 0;
    if (AMarks.FadeOutAtMix && (AItem.Mix != -1 || E.MixPoint != -1))
        AMarks.FadeOut = AMarks.Mix;
    AMarks.FadeOutDuration = AMarks.FadeOut - tail;
    // With the fade at the mix, the shorter length wins. With tail 2500, saved 7500 and FadeOut
    // 10500, the result is min(5000, 8000) = 5000.
    if (AMarks.FadeOutAtMix)
        AMarks.FadeOutDuration = std::min(saved - tail, AMarks.FadeOut - tail);
}

void ScanTrackData(const QString &AFN, const TPlaylistItem &AItem, double AMixThreshold,
                   const TPlayerSettings &ASettings, const TProfileSettings *AProfile, TTrackData &ATrackData)
{
    ATrackData.Scanned = true;
    const TPlaylistEntry &E = AItem.T;
    TTrackScanner scanner(ASettings.Threshold, ASettings.ThresholdEnd, ATrackData.ReplayGain, AMixThreshold,
                          ASettings.PrescanMP3, E.Level + AItem.Level);
    // The entry's own cue points win over the item's here.
    if (AItem.CueIn >= 0)
        scanner.StartSec = AItem.CueIn / 1000.0;
    if (E.CueIn >= 0)
        scanner.StartSec = E.CueIn / 1000.0;
    if (AItem.CueOut >= 0)
        scanner.EndSec = AItem.CueOut / 1000.0;
    if (E.CueOut >= 0)
        scanner.EndSec = E.CueOut / 1000.0;
    TTrackScanType kinds = 0;
    if (AMixThreshold != -1)
        kinds |= stMix;
    // Silence is scanned only when the profile cuts silence and a cue bound is still unset after
    // both sources.
    if (AProfile && AProfile->CutSilence && (scanner.StartSec == -1 || scanner.EndSec == -1))
        kinds |= stSilence;
    ATrackData.ScanData = scanner.Scan(AFN, kinds);
}

double GetMixScanThreshold(const TPlaylistItem &AItem, const QString &AFN, const TPlFileType &AFileType,
                           const TPlFileType &AGeneralType)
{
    if (IsTeaserItem(AFN) || IsLineIn(AFN) || IsM3UFile(AFN) || IsURL(AFN) || IsVideoFile(AFN) || IsPodcastItem(AFN)
        || IsPauseItem(AFN) || IsCDAudioTrack(AFN) || IsDTMFItem(AFN) || IsTTSItem(AFN) || IsSayTimeItem(AFN))
        return -1;
    // The general type's threshold applies unless the file's own type sets mix. A type with mix on
    // but no detection disables the scan. The address test tells whether AFileType is the general
    // type itself. An entry mix point also disables it.
    double r = AGeneralType.IsMix && AGeneralType.MixPointDetect ? AGeneralType.MixPointThreshold : -1;
    if (AFileType.IsMix && AFileType.MixPointDetect)
        r = AFileType.MixPointThreshold;
    else if (AFileType.IsMix && &AFileType != &AGeneralType)
        r = -1;
    if (AItem.T.MixPoint != -1)
        r = -1;
    return r;
}

bool ReadReplayGain(const TPlaylistEntry &AT, const TPlayerSettings &ASettings, TTrackData &ATrackData)
{
    if (ASettings.ReplayGainType <= 0 || IsVideoFile(AT.Filename) || IsLineIn(AT.Filename))
        return false;
    double gain = 0;
    const bool found = GetEntryReplayGain(AT, ASettings.ReplayGainType, ASettings.ReplayGainPreampRG,
                                          ASettings.ReplayGainPreampNoRG, gain);
    // A track without replay gain gets the "no replay gain" preamp, which is what that setting is for.
    ATrackData.ReplayGain = gain;
    return found;
}

void ResetStartTime(TPlaylist *APlaylist, bool AResetAll)
{
    if (!APlaylist)
        return;
    for (int i = 0; i < APlaylist->Count(); ++i) {
        TPlaylistItem *it = APlaylist->GetPlaylistItem(i);
        // Kept times survive a partial reset. The playlist is notified once, after the loop.
        if (AResetAll || !it->KeepStartTime)
            it->StartTime = -1;
    }
    APlaylist->NotifyUpdated();
}

namespace {

double playingSeconds(const TPlaylistItem &It)
{
    // Items whose info is not loaded, other than URLs and pause items, count as 0 s.
    if (It.Playable() && (It.InfoLoaded || IsURL(It.FN) || IsPauseItem(It.FN)))
        return double(It.GetDuration()) / 1000.0;
    return 0;
}

} // namespace

void UpdateStartTime(const TStartTimeContext &AContext, TPlaylist *APlaylist, int AStartTrack, bool AUpdateCurrent)
{
    TPlaylist *pl = APlaylist ? APlaylist : AContext.CurrentPlaylist;
    if (!pl || pl->Count() == 0)
        return;
    const int start = AStartTrack == -1 ? pl->CurrentTrackIndex() : AStartTrack;
    if (start < 0 || start >= pl->Count())
        return;
    const bool isCurrent = pl == AContext.CurrentPlaylist && pl->CurrentTrack();
    // In shuffle the order after the current track is unknown, so no estimate is made.
    if (AContext.Shuffle && isCurrent)
        return;
    // At most CountStartTimeFor items after the start are updated.
    const int last = std::min(start + AContext.CountStartTimeFor, pl->Count() - 1);
    TPlaylistItem *first = pl->GetPlaylistItem(start);
    double t = AContext.Now ? AContext.Now() : 0.0;
    if (first->TempStartTime != -1 && first != pl->CurrentTrack())
        t = first->TempStartTime;
    // Keeps the time of day in seconds: t = 45000.75 gives 64800 s.
    double secs = (t - std::floor(t)) * 86400.0;
    ResetStartTime(pl, false);
    if (AUpdateCurrent) {
        first->StartTime = secs / 86400.0;
        first->KeepStartTime = true;
    }
    double dur = playingSeconds(*first);
    // For the current track, the elapsed position is subtracted, so the next start is now plus the
    // remaining time.
    if (isCurrent)
        secs -= double(AContext.PlaybackPosMs) / 1000.0;
    const TProfileSettings *profile = AContext.Profile;
    for (int i = start + 1; i <= last; ++i) {
        const TPlaylistItem &prev = *pl->GetPlaylistItem(i - 1);
        const TPlFileType *type = AContext.FileTypeOf ? AContext.FileTypeOf(prev) : nullptr;
        // Without a mix point, the type's Mix is subtracted only for tracks long enough to
        // crossfade. With a mix point, the overlap is taken from it and the track end position.
        if (prev.T.MixPoint == -1) {
            const bool longEnough = !profile || !profile->DoNotCrossfadeShortTracks
                                 || prev.T.Duration > int64_t(profile->ShortTrackDuration) * 1000;
            if (longEnough && type && type->IsMix)
                dur -= type->Mix;
        } else {
            dur -= double(prev.T.MixPoint + prev.GetTrackEndPos() - prev.T.Duration) / 1000.0;
        }
        // A negative duration counts as 0, and each step adds a fixed 0.0565 s.
        secs += std::max(dur, 0.0) + 0.0565;
        TPlaylistItem *it = pl->GetPlaylistItem(i);
        it->StartTime = secs / 86400.0;
        // Later items are estimates and are not kept across resets.
        it->KeepStartTime = false;
        dur = playingSeconds(*it);
    }
    pl->NotifyUpdated();
}
