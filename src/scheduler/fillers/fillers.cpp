/*
 * Holds the scheduler's filler logic: an adapter over the main player, the trimming of a filler's
 * audible length, and TFillers, which preloads and inserts fillers. CheckFillers runs on each
 * evaluation of an event. When the event is near, it starts a background preload. When the event
 * is nearer still and the event's filler list is filled, it works out the gap and calls
 * InsertFiller. The preload worker scans the folder, measures each file through Measure and
 * shuffles the list. It posts the result to the main thread, which stores it in the event's
 * FillerData only if the event is still in FEvents. FLock guards only the FPreloads list; each
 * worker talks to its owner through its TPreload's atomic Stop and Done flags.
 */
#include "scheduler/fillers/fillers.h"

#include "audio/device/audio_devlists.h"
#include "audio/engine/audio_engine.h"
#include "audio/engine/audio_trackscanner.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/trackinfoloader.h"
#include "audio/playlist/tracklist_repeat.h"
#include "core/items/ov_filetypes.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_log.h"
#include "core/util/mz_text.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/core/player_globals.h"
#include "scheduler/events/schedule_list.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRandomGenerator>

#include <pthread.h>

#include <climits>
#include <cmath>

namespace orvanta::scheduler {

namespace {

// TDateTime values count days, so day fractions are multiplied by this to get milliseconds.
constexpr double kMsPerDay = 86400000.0;
// The scan stops once the candidate list holds more than this many entries, that is at 21.
constexpr int kMaxCandidates = 20;
// Wall-clock budget in ms for one choice loop, measured through the TickCount seam.
constexpr qint64 kChoiceLimitMs = 2000;

class TMainFillerPlayer : public IFillerPlayer
{
public:
    // Counts only the psPlay state as playing; there is no player at all before MainPlayer exists.
    bool Playing() const override { return MainPlayer && MainPlayer->PlaybackState() == psPlay; }
    bool HasCurrentTrack() const override
    {
        TPlaylist *pl = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr;
        return pl && pl->CurrentTrackIndex() >= 0;
    }
    // Mix position minus the current playback position of the main stream; 0 when there is no
    // player, and the position counts as 0 without a stream.
    int ToMixMs() const override
    {
        if (!MainPlayer)
            return 0;
        const TPlaybackEngine *s = MainPlayer->MainStream();
        return MainPlayer->PlaybackMixPos() - (s ? s->GetPlaybackPos() : 0);
    }
    qint64 NextTrackMs() const override
    {
        const TPlaylistItem *next = MainPlayer ? MainPlayer->NextTrack() : nullptr;
        return next ? next->T.Duration : -1;
    }
    int MixMarkMs() const override
    {
        const TPlaybackEngine *s = MainPlayer ? MainPlayer->MainStream() : nullptr;
        return s ? s->GetTimeMark(tmMix) : -1;
    }
    // Inserts at CurrentTrackIndex + 1, so the filler plays right after the current track;
    // AScheduled goes into the add parameters unchanged.
    bool InsertAfterCurrent(const QString &AFile, bool AScheduled) override
    {
        TPlaylist *pl = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr;
        const int idx = pl ? pl->CurrentTrackIndex() : -1;
        if (idx < 0)
            return false;
        TPlaylistAddParams p;
        p.Init();
        p.Position = idx + 1;
        p.Scheduled = AScheduled;
        pl->AddTrack(AFile, p);
        return true;
    }
};

// Drops the folder part so the operator's message names only the file.
QString fileNameOnly(const QString &AFile)
{
    return QFileInfo(AFile).fileName();
}

} // namespace

std::unique_ptr<IFillerPlayer> MainFillerPlayer()
{
    return std::make_unique<TMainFillerPlayer>();
}

// A disabled song, or one outside its yearly date range for today, gets Duration -1 and returns
// -1. Otherwise lead and tail silence are cut from Duration. Cue points take precedence over the
// silence scan. Example: Duration 10000, CueIn 500, CueOut 9000 gives lead 0.5 s and tail 1.0 s,
// so Duration becomes 8500.
qint64 TrimFillerDuration(TPlaylistEntry &AEntry, TDateTime ANow)
{
    const QDate today = DateTimeToQt(ANow).date();
    if (AEntry.DisableSong || !IsInYearlyDateRange(AEntry.StartDate, AEntry.EndDate, today.month(), today.day())) {
        AEntry.Duration = -1;
        return -1;
    }
    double lead = 0, tail = 0;
    // The scan runs only when the profile asks to cut silence and at least one cue point is
    // missing; with both cue points set it would be overridden anyway.
    if (Profile && Profile->CutSilence && !(AEntry.CueIn >= 0 && AEntry.CueOut >= 0) && PlayerIni) {
        TTrackScanner scanner(PlayerIni->Threshold, PlayerIni->ThresholdEnd, 0, 0, PlayerIni->PrescanMP3, AEntry.Level);
        const TTrackScanData d = scanner.Scan(AEntry.Filename, stSilence);
        lead = std::max(0.0, d.start_sec);
        // The tail is taken from the scan only when the scan reported a positive length and end;
        // otherwise the tail stays 0.
        if (d.length_sec > 0 && d.end_sec > 0)
            tail = std::max(0.0, d.length_sec - d.end_sec);
    }
    if (AEntry.CueIn >= 0)
        lead = AEntry.CueIn / 1000.0;
    if (AEntry.CueOut >= 0)
        tail = std::max(0.0, AEntry.Duration / 1000.0 - AEntry.CueOut / 1000.0);
    AEntry.Duration -= qint64(std::trunc((lead + tail) * 1000));
    return AEntry.Duration;
}

// One preload worker. The owner sets Stop and the worker polls it. The worker sets Done as its
// very last step, and the owner joins Thread only after that or when shutting down.
struct TFillers::TPreload
{
    std::thread Thread;
    std::atomic<bool> Stop{false};
    std::atomic<bool> Done{false};
};

// Default seams. Measure reads the length and tags, trims the length, and accepts the file only if
// some audible length remains. Report tries ReportPlayback first and falls back to
// ReportPlaybackSafe if that throws std::runtime_error.
TFillers::TFillers(TScheduleList &AEvents, QObject *AParent)
    : QObject(AParent), Player(MainFillerPlayer()),
      Measure([](TPlaylistEntry &AEntry, TDateTime ANow) {
          AEntry.Duration = GetTrackDuration(AEntry.Filename);
          orvanta::readTrackInfo(AEntry.Filename, AEntry);
          return TrimFillerDuration(AEntry, ANow) > 0;
      }),
      TickCount([] { return TickCount64(); }),
      Random([](int ACount) { return int(QRandomGenerator::global()->bounded(ACount)); }),
      Report([](const QString &AText) {
          try {
              ReportPlayback(AText, rtSystem);
          } catch (const std::runtime_error &) {
              ReportPlaybackSafe(AText);
          }
      }),
      FEvents(AEvents)
{
}

// StopSweeperThreads waits only up to 2 s. The list is then taken out under FLock, so the joins
// below block without holding the lock.
TFillers::~TFillers()
{
    StopSweeperThreads();
    // Whatever is still running is told to stop and waited for: its result has nowhere to go.
    std::list<std::unique_ptr<TPreload>> rest;
    {
        std::lock_guard<std::mutex> g(FLock);
        rest.swap(FPreloads);
    }
    for (auto &p : rest) {
        p->Stop.store(true);
        if (p->Thread.joinable())
            p->Thread.join();
    }
}

// Created on first use, which also creates the Log folder; after FlushLog resets FLog, the next
// call opens the file again.
TLog &TFillers::SweeperLog()
{
    if (!FLog) {
        QDir().mkpath(DataFolder + QStringLiteral("Log"));
        FLog = std::make_unique<TLog>(DataFolder + QStringLiteral("Log/sweeperlog.txt"), 3, QStringConverter::Utf8);
    }
    return *FLog;
}

void TFillers::FlushLog()
{
    FLog.reset();
}

// IntTimeToStart is in days, FillerMaxAmount is in seconds and SweeperMinTime is in ms. Example
// with FillerMaxAmount 60: a preload starts once 120 s or less remain, at most once per 20 minutes
// of TS; an insert is tried once 60 s or less remain.
void TFillers::CheckFillers(TSchedule &AEvent, TDateTime ANow)
{
    if (!AEvent.UseFillers || AEvent.Above || AEvent.FillerData.FillerInserted || !Player || !Player->Playing())
        return;
    const double left = AEvent.IntTimeToStart;
    // Events closer than SweeperMinTime get no filler at all.
    if (PlayerIni && left < PlayerIni->SweeperMinTime / kMsPerDay)
        return;
    TFillerData &fd = AEvent.FillerData;
    if (left <= 2.0 * AEvent.FillerMaxAmount / 86400.0 && ANow - fd.TS > 20.0 / 1440.0) {
        fd.TS = ANow;
        StartFillerPreload(AEvent);
    }
    // Starting a preload just set TS to ANow, so the 2 s condition blocks an insert in the same
    // call. The preload result also resets TS, which delays the first insert by more than 2 s
    // after the data arrives.
    if (!(left <= AEvent.FillerMaxAmount / 86400.0 && ANow - fd.TS > 2.0 / 86400.0 && !fd.D.isEmpty()))
        return;
    fd.TS = ANow;
    // gap0 is the time from the current track's mix point to the event. Example: 45 s left and
    // ToMixMs 15000 give 30000.
    const qint64 gap0 = qint64(std::trunc(left * kMsPerDay - Player->ToMixMs()));
    if (gap0 < 0)
        return;
    qint64 gap = gap0;
    // Unless the maximum is allowed, a next track shorter than the gap (20000 < 30000, say)
    // already fits before the event, so no filler is inserted.
    if (!AEvent.FillerAllowMax) {
        const qint64 next = Player->NextTrackMs();
        if (next > 0 && next < gap)
            return;
    }
    const int mix = Player->MixMarkMs();
    if (mix >= 0)
        gap += mix;
    // The target is the gap plus the current mix mark plus a fixed 1900 ms.
    InsertFiller(AEvent, gap + 1900, ANow);
}

// The entry's own MixPoint wins. Otherwise the overlap comes from its file type, converted from
// seconds (1.5 gives 1500 ms). An out-of-range type index falls back to 1, and it is 0 with fewer
// than two file types or a type without mixing.
int TFillers::MixOverlapMs(const TPlaylistEntry &AEntry) const
{
    if (AEntry.MixPoint >= 0)
        return AEntry.MixPoint;
    if (!Profile || Profile->FileTypes->Count() < 2)
        return 0;
    int idx = GetFileTypeIndex(AEntry.Filename, AEntry.Artist + QStringLiteral(" - ") + AEntry.Title, AEntry.Identifier, 1);
    if (idx < 0 || idx >= Profile->FileTypes->Count())
        idx = 1;
    const TPlFileType *t = Profile->FileTypes->Items(idx);
    return t->IsMix ? int(std::trunc(t->Mix * 1000)) : 0;
}

// With no History seam and no installed reader, or without PlayerIni, every filler is allowed.
bool TFillers::RepeatAllowed(const TPlaylistEntry &AEntry, TDateTime ANow) const
{
    const orvanta::TPlayedHistoryReader *history = History ? History : orvanta::PlayedHistoryReader();
    if (!history || !PlayerIni)
        return true;
    // Brackets all history reads with BeginRead/EndRead, including the early returns from the
    // walks below.
    struct TReadGuard
    {
        const orvanta::TPlayedHistoryReader &H;
        explicit TReadGuard(const orvanta::TPlayedHistoryReader &AH) : H(AH) { H.BeginRead(); }
        ~TReadGuard() { H.EndRead(); }
    } guard(*history);
    // Walks the history in index order and stops with "allowed" at the first entry older than
    // AMinutes. A track or artist is therefore blocked only if it appears before that entry, which
    // relies on the history listing the newest entries first.
    auto walk = [&](int AMinutes, const std::function<bool(const orvanta::TRepeatTrack &)> &ASame) {
        orvanta::TRepeatTrack t;
        TDateTime ts = 0;
        for (int i = 0; i < history->Count(); ++i) {
            history->Entry(i, t, ts);
            if ((ANow - ts) * 1440.0 > AMinutes)
                return true;
            if (ASame(t))
                return false;
        }
        return true;
    };
    if (PlayerIni->SwDoNotRepeatTrack && !AEntry.Filename.isEmpty()) {
        const QString fn = AEntry.Filename.toLower();
        if (!walk(PlayerIni->SwDoNotRepeatTrackTime,
                  [&fn](const orvanta::TRepeatTrack &T) { return T.Filename.toLower() == fn; }))
            return false;
    }
    if (PlayerIni->SwDoNotRepeatArtist && !AEntry.Artist.isEmpty()) {
        const QString artist = AEntry.Artist.trimmed();
        if (!walk(PlayerIni->SwDoNotRepeatArtistTime, [&artist](const orvanta::TRepeatTrack &T) {
                return CompareTextIgnoreAccents(T.Artist.trimmed(), artist) == 0;
            }))
            return false;
    }
    return true;
}

// Candidates are fillers that overrun the target by less than SweeperDelta (30000 without
// PlayerIni), and one of them is picked at random. If there is none, the filler with the smallest
// positive overrun is used; if no filler overruns, -1 is returned.
int TFillers::InsertFiller(TSchedule &AEvent, qint64 ATargetMs, TDateTime ANow)
{
    // Without a current track nothing can go after it: no choice is made and nothing is recorded.
    if (!Player || !Player->HasCurrentTrack())
        return -1;
    // Removes the separate sweeper.log on each choice; the choice itself goes to the
    // sweeperlog.txt log.
    QFile::remove(DataFolder + QStringLiteral("Log/sweeper.log"));
    TLog &log = SweeperLog();
    const bool debug = PlayerIni && PlayerIni->SweeperDebugLog;
    const qint64 delta = PlayerIni ? PlayerIni->SweeperDelta : 30000;
    log.Log(QStringLiteral("S----------------------------"), true);
    log.Log(QString::asprintf("F = %.2f", ATargetMs / 1000.0), true);
    int best = -1;
    qint64 bestOver = INT_MAX;
    int skipped = 0;
    std::vector<int> candidates;
    const qint64 start = TickCount ? TickCount() : 0;
    const TPlaylistEntryArr &d = AEvent.FillerData.D;
    for (int n = 0; n < d.size(); ++n) {
        const TPlaylistEntry &e = d.at(n);
        if (debug)
            log.Log(QString::asprintf("%d. %.2fs  ", n, e.Duration / 1000.0) + e.Filename, true);
        if (!RepeatAllowed(e, ANow)) {
            if (debug)
                log.Log(QStringLiteral("Exclude: Repeat protection"), true);
            ++skipped;
            continue;
        }
        // over is how far the filler's audible part, less its mix overlap, runs past the target.
        // Example: target 30000, length 45000, overlap 1000 gives 14000, which is a candidate with
        // delta 30000. A length of 70000 gives 39000, which is only a fallback.
        const qint64 over = e.Duration - ATargetMs - MixOverlapMs(e);
        if (over > 0) {
            if (over < bestOver) {
                best = n;
                bestOver = over;
                if (debug)
                    log.Log(QStringLiteral("+D"), true);
            }
            if (over < delta) {
                candidates.push_back(n);
                if (debug)
                    log.Log(QStringLiteral("+M"), true);
            }
        }
        if (int(candidates.size()) > kMaxCandidates)
            break;
        if (TickCount && TickCount() - start > kChoiceLimitMs) {
            log.Log(QStringLiteral("Timeout"), true);
            break;
        }
    }
    log.Log(QStringLiteral("M = %1, MFc = %2, MT = %3, RptSkip = %4")
                .arg(best)
                .arg(candidates.size())
                .arg(bestOver)
                .arg(skipped),
            true);
    int chosen = -1;
    // bestOver is still INT_MAX in the log line when no filler overran.
    if (!candidates.empty())
        chosen = candidates[std::size_t(Random ? Random(int(candidates.size())) : 0)];
    else
        chosen = best;
    if (chosen >= 0) {
        const QString file = d.at(chosen).Filename;
        // If the insert fails, FillerInserted stays false and -1 is returned, so a later
        // CheckFillers can try again.
        if (Player->InsertAfterCurrent(file, !AEvent.DoNotMarkAsScheduled)) {
            AEvent.FillerData.FillerInserted = true;
            if (Report)
                Report(QStringLiteral("Inserted sweeper: %1").arg(fileNameOnly(file)));
        } else {
            chosen = -1;
        }
    }
    log.Log(QStringLiteral("E----------------------------"), true);
    return chosen;
}

// Everything the worker needs is copied before the lock, so it never reads the event or the
// Measure member later; the event pointer is only compared, together with its Id. Finished workers
// are joined and dropped here.
void TFillers::StartFillerPreload(TSchedule &AEvent)
{
    auto p = std::make_unique<TPreload>();
    TPreload *pp = p.get();
    const QString dir = AEvent.FillersSource;
    const bool recurse = AEvent.FillersRecurse;
    TSchedule *event = &AEvent;
    const QString eventId = AEvent.Id;
    auto measure = Measure;
    std::lock_guard<std::mutex> g(FLock);
    for (auto it = FPreloads.begin(); it != FPreloads.end();) {
        if ((*it)->Done.load()) {
            (*it)->Thread.join();
            it = FPreloads.erase(it);
        } else {
            ++it;
        }
    }
    FPreloads.push_back(std::move(p));
    // pp stays valid for the thread's whole life, because list nodes are erased only after Done is
    // set or after a join.
    pp->Thread = std::thread([this, pp, dir, recurse, event, eventId, measure] {
        pthread_setname_np(pthread_self(), "SweeperPreload");
        const TDateTime now = StationNow();
        TPlaylistEntryArr r;
        // A path that is not a folder is reported on the main thread, and an empty list is still
        // posted, which clears the event's fillers.
        if (!QFileInfo(dir).isDir()) {
            const QString msg = QStringLiteral("Error loading sweepers (Path=%1): %2")
                                    .arg(dir, QStringLiteral("the folder cannot be read"));
            QMetaObject::invokeMethod(this, [this, msg] { ReportPlaybackSafe(msg); }, Qt::QueuedConnection);
        } else {
            QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System,
                            recurse ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
            int count = 0;
            while (it.hasNext() && !pp->Stop.load()) {
                const QString file = it.next();
                const QString ext = QLatin1Char('.') + it.fileInfo().suffix();
                if (!IsPlayableExt(ext))
                    continue;
                TPlaylistEntry e;
                e.Filename = file;
                // A file is kept only when Measure accepts it and its trimmed length is positive.
                if (measure && measure(e, now) && e.Duration > 0)
                    r.push_back(e);
                // Yields for 1 ms every 20 files, so a large folder does not keep a core busy.
                if (++count % 20 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Fisher–Yates shuffle: each position i swaps with a random index from 0 to i.
            for (qsizetype i = r.size() - 1; i >= 1 && !pp->Stop.load(); --i)
                std::swap(r[i], r[qsizetype(QRandomGenerator::global()->bounded(i + 1))]);
        }
        // A stopped worker posts nothing, but Done is still set below so it can be reaped.
        if (!pp->Stop.load())
            QMetaObject::invokeMethod(
                this,
                [this, event, eventId, r] {
                    // An event deleted meanwhile is left alone.
                    for (int i = 0; i < FEvents.Count(); ++i)
                        if (&FEvents.At(i) == event && event->Id == eventId) {
                            event->FillerData.D = r;
                            event->FillerData.TS = Clock ? Clock() : StationNow();
                        }
                },
                Qt::QueuedConnection);
        pp->Done.store(true);
    });
}

// Only signals the workers and polls every 50 ms; it joins nothing, so workers still running after
// 2000 ms are joined later by the destructor or the reaping loop.
void TFillers::StopSweeperThreads()
{
    {
        std::lock_guard<std::mutex> g(FLock);
        for (auto it = FPreloads.rbegin(); it != FPreloads.rend(); ++it)
            (*it)->Stop.store(true);
    }
    const qint64 start = TickCount64();
    while (PreloadsRunning() > 0 && TickCount64() - start <= 2000)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Counts the workers whose Done flag is not yet set, whether or not they have been joined.
int TFillers::PreloadsRunning() const
{
    std::lock_guard<std::mutex> g(FLock);
    int n = 0;
    for (const auto &p : FPreloads)
        n += p->Done.load() ? 0 : 1;
    return n;
}

} // namespace orvanta::scheduler
