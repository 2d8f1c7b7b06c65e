#pragma once

// Preparing the next item off the main thread: opening its file, reading its replay gain and tags and
// scanning it, so that a slow disk never delays the start at the mix point.

#include "audio/playback/trackmarks.h"
#include "core/items/basetype.h"

#include <QByteArray>
#include <QString>

#include <atomic>

#include <cstdint>
#include <functional>
#include <memory>

class TPlaybackEngine;
class TPlayerSettings;
class TPlaylistItem;
class TProfileSettings;

namespace orvanta {

// One preload: what the main thread hands over, and what comes back. While the worker holds it, nothing
// else touches it.
struct TPreloadResult
{
    TPreloadResult();
    ~TPreloadResult();
    TPreloadResult(const TPreloadResult &) = delete;
    TPreloadResult &operator=(const TPreloadResult &) = delete;

    std::uint64_t Generation = 0;
    QString FN;
    int ItemId = -1;
    // Made on the main thread; opened on the worker when OpenEngine is set.
    std::unique_ptr<TPlaybackEngine> E;
    bool OpenEngine = false;
    TPlaylistEntry T;
    int TagReadRes = 0;
    // A plain file: replay gain and scan. Item is a copy of the candidate that carries its marks.
    bool Scan = false;
    double MixThreshold = -1;
    std::unique_ptr<TPlaylistItem> Item;
    std::unique_ptr<TPlayerSettings> Settings;
    std::unique_ptr<TProfileSettings> Profile;
    std::unique_ptr<TTrackData> TrackData;
    std::unique_ptr<QByteArray> Artwork;
};

// Runs on the worker: engine open, replay gain, scan, tags.
void PrepareTrack(TPreloadResult &AJob);

// One named thread ("PlaybackPreload") that prepares jobs in order and hands each back to the main thread
// through ADone (queued). After the worker is destroyed no result is handed back: it is freed on the main
// thread instead.
class TPreloadWorker
{
public:
    using TDone = std::function<void(std::unique_ptr<TPreloadResult>)>;

    explicit TPreloadWorker(TDone ADone);
    // Waits for the job in hand; jobs not started are dropped.
    ~TPreloadWorker();
    TPreloadWorker(const TPreloadWorker &) = delete;
    TPreloadWorker &operator=(const TPreloadWorker &) = delete;

    void Submit(std::unique_ptr<TPreloadResult> AJob);
    // Jobs submitted and not yet handed back (changed on the main thread; an offline render's reader
    // thread reads it to wait for them).
    int Pending() const { return FPending.load(); }

private:
    struct TState;
    std::shared_ptr<TState> FState;
    std::shared_ptr<bool> FAlive;
    TDone FDone;
    std::atomic<int> FPending{0};
};

} // namespace orvanta
