/*
 * Keeps a playlist's start times up to date. When the list is bound to a player, the player
 * recomputes them; otherwise a context built from the profile and the clock does. A fixed start is
 * stored as TempStartTime on one row. UpdateStartTimes clears rows up to and including the first
 * fixed one, then computes onward from it. GLastStartTime remembers the last confirmed time of day
 * so the next proposal reuses it.
 */
#include "frames/playlist/start_times.h"

#include "audio/engine/audio_engine.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/trackmarks.h"
#include "audio/playlist/playlist.h"
#include "core/items/ov_filetypes.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"

#include <cmath>

namespace orvanta::playlistview {

namespace {

TDateTime GLastStartTime = 0;

TPlayback *boundPlayer(TPlaylist &APlaylist)
{
    return dynamic_cast<TPlayback *>(APlaylist.Playback());
}

bool playsThisList(TPlaylist &APlaylist)
{
    TPlayback *player = boundPlayer(APlaylist);
    // Only play or pause of this very list counts; in every other state the times are computed
    // here.
    if (!player || player->CurrentPlaylist() != &APlaylist)
        return false;
    const TPlaybackState s = player->PlaybackState();
    return s == psPlay || s == psPause;
}

// Without a player the list counts from the clock with the profile's file types.
void computeFrom(TPlaylist &APlaylist, int ARow)
{
    if (TPlayback *player = boundPlayer(APlaylist)) {
        player->UpdateStartTime(&APlaylist, ARow, true);
        return;
    }
    TStartTimeContext c;
    c.Profile = Profile;
    c.FileTypeOf = [](const TPlaylistItem &AItem) -> const TPlFileType * {
        // There is no type when the profile has fewer than two. An item's type index out of range
        // falls back to type 1.
        if (!Profile || Profile->FileTypes->Count() < 2)
            return nullptr;
        const int t = AItem.GetFileTypeIndex();
        return Profile->FileTypes->Items(t >= 0 && t < Profile->FileTypes->Count() ? t : 1);
    };
    c.Now = [] { return NowDateTime(); };
    UpdateStartTime(c, &APlaylist, ARow, true);
}

} // namespace

void UpdateStartTimes(TPlaylist &APlaylist)
{
    // While this list plays, the player's own update replaces everything below and no row is
    // touched here.
    if (playsThisList(APlaylist)) {
        boundPlayer(APlaylist)->UpdateStartTime(nullptr, -1, false);
        return;
    }
    int fixed = -1;
    for (int i = 0; i < APlaylist.Count(); ++i) {
        TPlaylistItem *it = APlaylist.GetPlaylistItem(i);
        it->KeepStartTime = false;
        it->StartTime = -1;
        // Rows after the first fixed one keep their values until computeFrom reaches them. With no
        // fixed row, every row ends cleared.
        if (it->TempStartTime != -1) {
            fixed = i;
            break;
        }
    }
    if (fixed >= 0)
        computeFrom(APlaylist, fixed);
}

void ContinuousStartTimes(TPlaylist &APlaylist, int AFromRow)
{
    if (playsThisList(APlaylist) || APlaylist.Count() == 0)
        return;
    ResetStartTime(&APlaylist, true);
    // A row out of range starts the computation at row 0.
    computeFrom(APlaylist, AFromRow >= 0 && AFromRow < APlaylist.Count() ? AFromRow : 0);
}

void FixStartTime(TPlaylist &APlaylist, int ARow, TDateTime ATime)
{
    // Only one fixed start is kept: the mark is cleared from every row, even when ARow is out of
    // range.
    for (int i = 0; i < APlaylist.Count(); ++i)
        APlaylist.GetPlaylistItem(i)->TempStartTime = -1;
    if (ARow < 0 || ARow >= APlaylist.Count())
        return;
    APlaylist.GetPlaylistItem(ARow)->TempStartTime = ATime;
    UpdateStartTimes(APlaylist);
}

TDateTime LastStartTime()
{
    return GLastStartTime;
}

TDateTime ProposedStartTime(TDateTime ANow)
{
    if (GLastStartTime != 0)
        return GLastStartTime;
    const double day = std::floor(ANow);
    // The 1e-9 keeps an exact hour from reading as the hour before. Example: 14:30 gives hour 14
    // and a proposal of 15:00 that day. Any time in hour 23 gives midnight at the start of the
    // same day.
    const int hour = int((ANow - day) * 24.0 + 1e-9);
    return hour >= 23 ? day : day + double(hour + 1) / 24.0;
}

TDateTime ConfirmStartTime(TDateTime APicked)
{
    const double fraction = APicked - std::floor(APicked);
    // Only the time of day is kept. A picked midnight is stored as 1/43200000 of a day (2 ms), so
    // it stays non-zero, which ProposedStartTime reads as set.
    GLastStartTime = fraction == 0 ? 1.0 / 43200000.0 : fraction;
    return GLastStartTime;
}

} // namespace orvanta::playlistview
