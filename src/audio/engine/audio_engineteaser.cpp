/*
 * Plays a teaser stream built from the item and the file names of the upcoming playlist tracks.
 * Its length is unknown at first, so a 150 ms timer polls GetTeaserState until the builder reports
 * its state. The end sync is then set, and a 100 ms timer compares the time left with the mix and
 * fade-out marks, calling DoMix and posting the fade-out notice once. GetUpcomingTracks collects
 * those names from the player's current playlist.
 */
#include "audio/engine/audio_engineteaser.h"

#include "audio/engine/audio_teaser.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/items/ov_specialitems.h"
#include "platform/soundlib/sl_types.h"

#include <QStringList>
#include <QTimer>

#include <algorithm>

TPlaybackEngineTeaser::TPlaybackEngineTeaser(const QString &AFN, std::uint32_t AMixer)
    : TPlaybackEngineBass(AFN, AMixer)
    , FReadyTimer(std::make_unique<QTimer>())
{
    FReadyTimer->setInterval(150);
    QObject::connect(FReadyTimer.get(), &QTimer::timeout, [this] { ReadyTimerTick(); });
}

TPlaybackEngineTeaser::~TPlaybackEngineTeaser()
{
    FPlaybackTimer.reset();
    FReadyTimer.reset();
}

void TPlaybackEngineTeaser::DoCreate()
{
    // An unreadable item goes through the builder too, so that its error (901) is the one reported.
    TTeaser q;
    const QString upcoming = ParseTeaserString(FFN, q) ? GetUpcomingTracks(FPlayback, q.TrackAhead) : QString();
    FStream = CreateTeaserStream(FFN, sl::StreamFlag::Decode | sl::StreamFlag::Float, upcoming);
    if (FStream) {
        FLength = 0;
        // The length is open until the builder's last element has started: no marks are armed yet.
        FNoDuration = true;
        FReadyTimer->start();
    }
}

int TPlaybackEngineTeaser::GetLastError() const
{
    return GetLastTeaserError();
}

void TPlaybackEngineTeaser::ReadyTimerTick()
{
    if (!FStream) {
        FReadyTimer->stop();
        return;
    }
    std::int64_t pos = 0, len = 0;
    // False means the builder is not ready yet, so polling goes on.
    if (!GetTeaserState(FStream, pos, len))
        return;
    FReadyTimer->stop();
    FNoDuration = false;
    // The end sync is set only now that the length is known.
    SetEndSync();
    FPlaybackTimer = std::make_unique<QTimer>();
    FPlaybackTimer->setInterval(100);
    QObject::connect(FPlaybackTimer.get(), &QTimer::timeout, [this] { PlaybackTimerTick(); });
    FPlaybackTimer->start();
}

void TPlaybackEngineTeaser::PlaybackTimerTick()
{
    if (FPlaybackState == psEnd || !FStream) {
        FPlaybackTimer->stop();
        return;
    }
    std::int64_t pos = 0, len = 0;
    if (!GetTeaserState(FStream, pos, len))
        return;
    const std::int64_t left = len - pos;
    if (left < GetTimeMark(tmMix))
        DoMix();
    // FFadeOutPosted keeps the notice to a single post per engine.
    if (left < GetTimeMark(tmFadeOut) && !FFadeOutPosted) {
        FFadeOutPosted = true;
        orvanta::PostEngineNotice(IntWnd(), orvanta::engine::TNotice(orvanta::engine::TFadeOutDue{}));
    }
}

QString GetUpcomingTracks(const orvanta::IEnginePlayer *APlayer, int ACount)
{
    const TPlaylist *pl = APlayer ? APlayer->CurrentPlaylist() : nullptr;
    if (!pl || pl->Count() == 0)
        return {};
    const TPlaylistItem *current = pl->CurrentTrack();
    // Without a current track, the list starts at the last started index.
    int first = current ? pl->IndexOf(current) + 1 : APlayer->LastStartedIndex();
    int last = first + ACount;
    // The range is inclusive, so up to ACount+1 items: a current track at 2 with ACount 3 gives
    // 3..6; both ends are clamped into the list.
    first = std::clamp(first, 0, pl->Count() - 1);
    last = std::clamp(last, 0, pl->Count() - 1);
    const bool musicOnly = PlayerIni && PlayerIni->VOExFileTypes;
    const int minRating = PlayerIni ? PlayerIni->VOMinTrackRating : 0;
    QStringList lines;
    for (int i = first; i <= last; ++i) {
        const TPlaylistItem *item = pl->GetPlaylistItem(i);
        // In music-only mode, only file type index 1 is kept; non-file items and tracks rated
        // below the minimum are always skipped.
        if ((musicOnly && item->GetFileTypeIndex() != 1) || IsNonFileItem(item->FN) || item->T.Rating < minRating)
            continue;
        lines << item->FN;
    }
    // One file name per line.
    return lines.join(u'\n');
}
