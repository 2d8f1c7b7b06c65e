#pragma once

// The played-track history: newest first, at most 10000 entries after an addition, kept for 14 days in
// "Temp/PlayedTracks4.dat" of the data folder. A reader-writer lock guards the list: readers on other
// threads hold the read lock while they look at entries.

#include "services/broadcast/broadcast_services.h"
#include "core/util/mz_datetime.h"

#include <QString>

#include <memory>
#include <shared_mutex>
#include <deque>

class TPlayedHistory
{
public:
    static constexpr int kMaxEntries = 10000;
    static constexpr int kTrimCount = 50;
    static constexpr int kFileEntries = 10001;
    static constexpr double kKeepDays = 14.0;

    // Takes ownership; returns the number of additions so far (the caller saves at every 100th).
    int AddPlayedTrack(std::unique_ptr<TPlayedTrack> ATrack);
    void UpdateNewestTitle(const TPlaylistItem *AItem, const QString &ATitle);

    // Written through a temporary file renamed over the old one; empty on success, else the reason.
    QString Save(const QString &AFileName);
    // Appends the readable entries of at most 14 days before ANow; empty, or what was skipped and why.
    QString Load(const QString &AFileName, TDateTime ANow);

    // Up to ACount + 1 lines "(time) title" of entries with a playlist title.
    QString GetPlayedHistoryText(int ACount);
    // The caller holds the read lock. APlaying: the main player plays or pauses (entry 0 is on air).
    const TPlayedTrack *GetLastPlayedTrack(bool AIncludeCurrent, bool APlaying) const;
    QString GetLastPlayedTitle(bool AIncludeCurrent, bool APlaying);

    std::shared_mutex &Lock() { return FLock; }
    // The caller holds the lock.
    const std::deque<std::unique_ptr<TPlayedTrack>> &List() const { return FList; }
    int Count();

private:
    std::shared_mutex FLock;
    std::deque<std::unique_ptr<TPlayedTrack>> FList; // index 0 the newest
    int FAdditions = 0;
};

QString GetPlayedTracksFileName();
