/*
 * Lets the repeat rules read TPlayedHistory. BeginRead and EndRead take and release the history's
 * shared lock, and Count and Entry read its list without locking, so they belong between those two
 * calls.
 */
#include "broadcast/reports/played_history_reader.h"

#include "broadcast/reports/played_tracks.h"

void TPlayedHistoryRules::BeginRead() const
{
    FHistory.Lock().lock_shared();
}

void TPlayedHistoryRules::EndRead() const
{
    FHistory.Lock().unlock_shared();
}

int TPlayedHistoryRules::Count() const
{
    return int(FHistory.List().size());
}

void TPlayedHistoryRules::Entry(int AIndex, orvanta::TRepeatTrack &ATrack, TDateTime &ATS) const
{
    const TPlayedTrack &p = *FHistory.List()[std::size_t(AIndex)];
    ATrack.Artist = p.T.Artist;
    ATrack.Title = p.T.Title;
    ATrack.Album = p.T.Album;
    ATrack.Filename = p.T.Filename;
    ATrack.DateLastPlayed = p.T.DateLastPlayed;
    // A start time that is not valid is given as 0.
    ATS = p.TS.isValid() ? DateTimeFromQt(p.TS) : 0;
}
