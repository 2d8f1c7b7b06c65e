#pragma once

// Fillers ("sweepers"): before an event that asks for them, a worker reads the event's folder, measures
// the audible length of each file and shuffles them into the event's filler data; when the event is near,
// the filler whose length best fits the gap to the event is put after the current track of the main
// playlist. Repeat protection keeps recently played sweepers and artists out; every choice is written to
// "Log/sweeperlog.txt". Main thread, apart from the preload workers.

#include "core/items/basetype.h"
#include "core/util/mz_datetime.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class TLog;
class TSchedule;

namespace orvanta {
class TPlayedHistoryReader;
}

namespace orvanta::scheduler {

class TScheduleList;

// What the fillers need of the main player.
class IFillerPlayer
{
public:
    virtual ~IFillerPlayer() = default;
    virtual bool Playing() const = 0;
    // The main playlist has a current track (a filler goes after it).
    virtual bool HasCurrentTrack() const = 0;
    // Ms from the current position to the current track's mix point.
    virtual int ToMixMs() const = 0;
    // The next track's length in ms; -1 when there is no next track.
    virtual qint64 NextTrackMs() const = 0;
    // The current track's mix mark (ms counted from its end); -1 without a current stream.
    virtual int MixMarkMs() const = 0;
    // Puts AFile after the current track; false when there is no current track.
    virtual bool InsertAfterCurrent(const QString &AFile, bool AScheduled) = 0;
};

// The main player (MainPlayer) as the fillers see it.
std::unique_ptr<IFillerPlayer> MainFillerPlayer();

// The filler's length as it will be heard (cue points, silence at the ends); -1 drops it.
qint64 TrimFillerDuration(TPlaylistEntry &AEntry, TDateTime ANow);

class TFillers : public QObject
{
public:
    // AEvents outlives this object.
    explicit TFillers(TScheduleList &AEvents, QObject *AParent = nullptr);
    ~TFillers() override;

    // CheckFillers: the trigger, on every evaluation of an enabled event.
    void CheckFillers(TSchedule &AEvent, TDateTime ANow);
    // Chooses and inserts one filler for a gap of ATargetMs; the index in the event's fillers or -1.
    int InsertFiller(TSchedule &AEvent, qint64 ATargetMs, TDateTime ANow);
    void StartFillerPreload(TSchedule &AEvent);
    // Asks every preload worker to stop and waits up to 2 s.
    void StopSweeperThreads();
    int PreloadsRunning() const;
    // Closes the sweeper log, writing what is queued (a new choice opens it again).
    void FlushLog();

    // Seams: the main player, the played history (none: the program's installed one, else no repeat
    // protection), the filler measurement
    // (its length, tags and trimming), the clock of the 2 s choice limit and the random pick.
    std::unique_ptr<IFillerPlayer> Player;
    orvanta::TPlayedHistoryReader *History = nullptr;
    std::function<bool(TPlaylistEntry &AEntry, TDateTime ANow)> Measure;
    std::function<qint64()> TickCount;
    std::function<TDateTime()> Clock; // the station clock unless set
    std::function<int(int ACount)> Random;
    // The operator's messages (ReportPlayback), on the main thread.
    std::function<void(const QString &)> Report;

private:
    struct TPreload;
    bool RepeatAllowed(const TPlaylistEntry &AEntry, TDateTime ANow) const;
    int MixOverlapMs(const TPlaylistEntry &AEntry) const;
    TLog &SweeperLog();

    TScheduleList &FEvents;
    std::unique_ptr<TLog> FLog;
    mutable std::mutex FLock;
    std::list<std::unique_ptr<TPreload>> FPreloads;
};

} // namespace orvanta::scheduler
