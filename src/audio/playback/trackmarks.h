#pragma once

#include "audio/engine/audio_trackscanner.h"

#include <functional>

class TPlaylist;
class TPlaylistItem;
class TPlFileType;
class TPlayerSettings;
class TProfileSettings;
struct TPlaylistEntry;

class TTrackData
{
public:
    TTrackScanData ScanData;
    bool Scanned = false;
    double ReplayGain = 0; // dB
};

// The marks of one track in ms. FadeOut and Mix count back from the end of the source (-1: no fade-out).
struct TTrackMarks
{
    int FadeIn = 0;
    int Mix = 0;
    int FadeOut = -1;
    int FadeOutDuration = 0;
    int CueIn = 0;
    int CueOut = 0;
    int Len = 0;
    bool FadeOutAtMix = false;
    bool VoiceTrackTiming = false;
};

// Where the track starts and ends, its fades and the point where the next track starts over it, from the
// scan, the entry's and the item's marks and the file type. AMainEngineLen (ms, -1 when unknown) is the
// length of a source that is not scanned. Nothing is computed without track data.
void CalcTrackMarks(const TPlaylistItem &AItem, const TPlFileType &AFileType, const TTrackData *ATrackData,
                    const TProfileSettings *AProfile, int AMainEngineLen, TTrackMarks &AMarks);

// Scans AFN into ATrackData (which is then Scanned): silence at both ends when the profile cuts silence and
// the item or its entry leaves a cue point open, the mix point when AMixThreshold is not -1. The entry's
// level plus the item's level and the track data's replay gain scale the samples. No profile: no silence
// scan.
void ScanTrackData(const QString &AFN, const TPlaylistItem &AItem, double AMixThreshold,
                   const TPlayerSettings &ASettings, const TProfileSettings *AProfile, TTrackData &ATrackData);

// Threshold for the mix-point scan of AFN, -1 for no mix scan. AGeneralType is file type 1.
double GetMixScanThreshold(const TPlaylistItem &AItem, const QString &AFN, const TPlFileType &AFileType,
                           const TPlFileType &AGeneralType);

// The entry's replay gain plus its preamp into ATrackData (the "no replay gain" preamp when it has none);
// false, and ATrackData unchanged, when replay gain is off or the file is a video or a line input.
bool ReadReplayGain(const TPlaylistEntry &AT, const TPlayerSettings &ASettings, TTrackData &ATrackData);

// What the start-time estimate reads of the player.
struct TStartTimeContext
{
    TPlaylist *CurrentPlaylist = nullptr;
    bool Shuffle = false;
    int64_t PlaybackPosMs = 0;
    int CountStartTimeFor = 450;
    const TProfileSettings *Profile = nullptr;
    // The file type of an item (file type 1 when it has no other).
    std::function<const TPlFileType *(const TPlaylistItem &)> FileTypeOf;
    // The clock, as a date-time.
    std::function<double()> Now;
};

// Estimated start times of the items from AStartTrack (-1: the current one) on; APlaylist null means the
// current playlist.
void UpdateStartTime(const TStartTimeContext &AContext, TPlaylist *APlaylist, int AStartTrack, bool AUpdateCurrent);
// Clears the estimates (all, or those not kept).
void ResetStartTime(TPlaylist *APlaylist, bool AResetAll);
