// Voice-track timing and the marks of the playing track, which follow the next item.

#include "audio/playback/audio_playback.h"
#include "audio/playback/audio_playback_debuglog.h"
#include "audio/playback/playbackqueue.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_filetypes.h"
#include "core/items/ov_commands.h"
#include "core/items/ov_specialitems.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace {

bool HasOwnMarks(const TPlaylistItem &AItem)
{
    // -1 means the mark is unset, so any single set mark counts.
    return AItem.FadeIn != -1 || AItem.FadeOut != -1 || AItem.Mix != -1;
}

bool IsVT(const TPlaylistItem &AItem)
{
    // IsVT uses T.Filename when it is set, otherwise FN.
    return IsVoiceTrack(AItem.T.Filename.isEmpty() ? AItem.FN : AItem.T.Filename, &AItem.T);
}

} // namespace

void TPlayback::ApplyVoiceTrackStart(TTrackMarks &AMarks, TPlaybackEngine *AEngine)
{
    // Nothing changes under shuffle, repeat, an active queue, or a current item with its own
    // marks.
    if (FOptions.Shuffle() || FOptions.RepeatTrack() || FPlaybackQueue->ActiveQueue())
        return;
    const TPlaylistItem *cur = FCurrentPlaylist ? FCurrentPlaylist->CurrentTrack() : nullptr;
    if (cur && HasOwnMarks(*cur))
        return;
    const TPlayerSettings &s = Settings();
    // VTBed holds one file per line. Empty lines are skipped, and bounded(n) picks an index from 0
    // to n-1.
    const QStringList beds = s.VTBed.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    if (!beds.isEmpty()) {
        TPlaybackBed &bed = AEngine->Bed();
        bed.FN = beds.at(int(QRandomGenerator::global()->bounded(beds.size())));
        bed.Enabled = true;
        bed.Level = s.VTBedLevel;
        bed.IsVTBed = true;
    }
    AMarks.FadeIn = 150;
    AMarks.Mix = 0;
    AMarks.FadeOut = 0;
    // A delay left by ApplyVoiceTrackMix, when the voice track was shorter than the intro, is used
    // once and cleared. The mix then moves to the track length.
    if (FDelayTrackStart > 0) {
        AEngine->SetStartDelay(FDelayTrackStart);
        FDelayTrackStart = 0;
        AMarks.Mix = AMarks.Len;
    }
}

void TPlayback::ApplyVoiceTrackMix(TTrackMarks &AMarks, const TPlaylistItem &AItem, TPlaybackEngine *)
{
    if (FOptions.Shuffle() || FOptions.RepeatTrack() || HasOwnMarks(AItem) || FPlaybackQueue->ActiveQueue()
        || !FNextTrack || !FCurrentPlaylist || !FCurrentPlaylist->CurrentTrack())
        return;
    const int margin = Settings().VTMargin;
    // When the playing item is a voice track, the mix follows the next item's intro. For example,
    // intro 8000, start position 500 and margin 1000 give 6500, with negatives clamped to 0. The
    // mix is set only when that intro is known (at least 0).
    if (IsVT(AItem)) {
        AMarks.VoiceTrackTiming = true;
        const int intro = std::max(0, FNextTrack->T.Intro - FNextTrack->GetTrackStartPos() - margin);
        if (FNextTrack->T.Intro >= 0)
            AMarks.Mix = intro;
        AMarks.FadeOut = 150;
        AMarks.FadeOutDuration = 150;
        return;
    }
    if (!IsVT(*FNextTrack))
        return;
    const int curIdx = FCurrentPlaylist->CurrentTrackIndex();
    // The item two ahead must exist. With count 5 and current index 3, index 5 is out of range and
    // nothing changes.
    if (curIdx < 0 || curIdx + 2 >= FCurrentPlaylist->Count())
        return;
    const TPlaylistItem &S = *FCurrentPlaylist->GetPlaylistItem(curIdx + 2);
    const TPlaylistItem &cur = *FCurrentPlaylist->CurrentTrack();
    AMarks.VoiceTrackTiming = true;
    const int keep = AMarks.Mix;
    const int intro = std::max(0, S.T.Intro - S.GetTrackStartPos() - margin);
    const int outro = std::max(0, cur.T.Outro);
    std::int64_t vt = FNextTrack->GetDuration();
    // An unknown voice-track length is taken from the preloaded engine when the preload matches
    // both the file name and the item id.
    if (vt <= 0 && FPreloaded.E
        && FPreloaded.Check(ResolveItemFileName(FNextTrack->FN, false, FTrackList), FNextTrack->ItemId)) {
        TPlaylistItem tmp;
        tmp.T = FPreloaded.T;
        tmp.T.Duration = FPreloaded.E->GetPlaybackLen();
        vt = tmp.GetDuration();
    }
    // For example, a voice track of 10000, an intro of 4000, Len 200000 and CueOut 199000 give a
    // mix of 6000 + 1000 = 7000.
    AMarks.Mix = int(vt - intro + (AMarks.Len - AMarks.CueOut));
    // Above the outro, the mix is capped at a known outro or falls back to the computed mark.
    // Below the computed mark, it falls back to that mark when the mark is under the outro or the
    // outro is unknown.
    if (AMarks.Mix > outro) {
        if (cur.T.Outro != -1)
            AMarks.Mix = outro;
        else
            AMarks.Mix = keep;
    } else if (AMarks.Mix < keep) {
        if (keep < outro || cur.T.Outro == -1)
            AMarks.Mix = keep;
    }
    // When the intro is longer than the voice track, the gap becomes FDelayTrackStart for
    // ApplyVoiceTrackStart, and the mix stays at the computed mark.
    if (vt - intro < 0) {
        FDelayTrackStart = int(intro - vt);
        AMarks.Mix = keep;
    }
}

void TPlayback::UpdateCurrentTrackMixFade(bool ARescan)
{
    orvanta::PlaybackDebugLog("MixUpdate");
    TPlaybackEngine *E = MainStream();
    if (!E)
        return;
    TPlaylistItem *item = FCurrentPlaylist ? FCurrentPlaylist->CurrentTrack() : nullptr;
    // Without a playlist item, the last started item is used, but only if its file is the one the
    // engine plays.
    if (!item && FLastStarted.Item && FLastStarted.Item->T.Filename == E->FN())
        item = FLastStarted.Item.get();
    if (!item)
        return;
    if (!FileTypes || FCurrentFileType < 0 || FCurrentFileType >= FileTypes->Count())
        FCurrentFileType = 1;
    if (!FTrackData)
        FTrackData = std::make_unique<TTrackData>();
    if (ARescan && orvanta::IsPlainFile(E->FN())) {
        // A rescan refreshes the scan data but keeps the mix point detected earlier.
        const std::int64_t detected = FTrackData->ScanData.DetectedMixPoint;
        ScanTrackData(E->FN(), *item, -1, Settings(), Profile(), *FTrackData);
        FTrackData->ScanData.DetectedMixPoint = detected;
    }
    TTrackMarks marks;
    CalcTrackMarks(*item, FileType(FCurrentFileType), FTrackData.get(), Profile(), E->GetPlaybackLen(), marks);
    ApplyVoiceTrackMix(marks, *item, E);
    if (!marks.VoiceTrackTiming && FNextTrack) {
        int idx;
        if (FNextPlaylist && FNextTrack == FNextPlaylist->CurrentTrack() && FNextTrack->NextTrackT)
            idx = FileTypeIndexOf(FNextTrack->NextTrackT->Filename, FNextTrack->TrackTitle,
                                  FNextTrack->NextTrackT->Identifier);
        else
            idx = FileTypeIndexOf(FNextTrack->T.Filename.isEmpty() ? FNextTrack->FN : FNextTrack->T.Filename,
                                  FNextTrack->TrackTitle, FNextTrack->T.Identifier);
        const TPlFileType &nft = FileType(idx);
        // A next file type from index 2 up with DoNotMix overrides the mix. For example,
        // OverrideMix 2.5 with a 1000 tail gives 3500. FadeOutAtMix then makes the fade-out 3500
        // with a duration of 2500.
        if (idx >= 2 && nft.DoNotMix) {
            const int tail = E->GetTimeMark(tmLen) - E->GetTimeMark(tmCueOut);
            marks.Mix = int(float(nft.OverrideMix) * 1000.0f) + tail;
            if (marks.FadeOutAtMix) {
                marks.FadeOut = marks.Mix;
                marks.FadeOutDuration = marks.FadeOut - tail;
            }
        }
    }
    if (FNextTrack && IsCommandFile(FNextTrack->FN))
        marks.Mix = 0;
    // The marks take effect only through ProcessTimeMarks after all four are set.
    E->SetTimeMark(tmMix, marks.Mix);
    E->SetTimeMark(tmFadeOut, marks.FadeOut);
    E->SetTimeMark(tmFadeOutDuration, marks.FadeOutDuration);
    E->SetTimeMark(tmCueOut, marks.CueOut);
    E->ProcessTimeMarks();
}
