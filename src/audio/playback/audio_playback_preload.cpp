/*
 * Prepares the next item away from the main thread. PrepareTrack does the slow work.
 * TPreloadWorker owns one thread, started on the first Submit, that takes jobs in order from a
 * mutex-guarded queue and posts each result to the main thread for FDone. A shared alive flag lets
 * a posted result that arrives after the worker is gone be dropped instead of delivered. FPending
 * counts jobs between Submit and hand-back.
 */
#include "audio/playback/audio_playback_preload.h"

#include "audio/engine/audio_engine.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/trackinfoloader.h"
#include "core/settings/basetype_settings.h"
#include "core/util/mz_utils_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace orvanta {

TPreloadResult::TPreloadResult() = default;
TPreloadResult::~TPreloadResult() = default;

void PrepareTrack(TPreloadResult &AJob)
{
    // Replay gain is read into the new TrackData before the scan fills the same object. Tags are
    // read for every job, scanned or not.
    if (AJob.E && AJob.OpenEngine)
        AJob.E->InitPlayback();
    if (AJob.Scan && AJob.Item && AJob.Settings) {
        AJob.TrackData = std::make_unique<TTrackData>();
        ReadReplayGain(AJob.T, *AJob.Settings, *AJob.TrackData);
        ScanTrackData(AJob.FN, *AJob.Item, AJob.MixThreshold, *AJob.Settings, AJob.Profile.get(), *AJob.TrackData);
    }
    AJob.TagReadRes = readTrackInfo(AJob.FN, AJob.T);
}

struct TPreloadWorker::TState
{
    std::mutex Lock;
    std::condition_variable Wake;
    std::deque<std::unique_ptr<TPreloadResult>> Jobs;
    bool Stop = false;
    std::thread Thread;
};

TPreloadWorker::TPreloadWorker(TDone ADone)
    : FState(std::make_shared<TState>()), FAlive(std::make_shared<bool>(true)), FDone(std::move(ADone))
{
}

TPreloadWorker::~TPreloadWorker()
{
    *FAlive = false;
    {
        std::lock_guard g(FState->Lock);
        FState->Stop = true;
        FState->Jobs.clear();
    }
    FState->Wake.notify_all();
    // The worker never waits for the main thread, so this join ends once the job in hand is done.
    if (FState->Thread.joinable())
        FState->Thread.join();
}

void TPreloadWorker::Submit(std::unique_ptr<TPreloadResult> AJob)
{
    // The count rises before the job is queued, so Pending never reads 0 while a job exists.
    ++FPending;
    {
        std::lock_guard g(FState->Lock);
        FState->Jobs.push_back(std::move(AJob));
    }
    FState->Wake.notify_one();
    // Only the first Submit starts the thread; later calls just queue and wake it.
    if (FState->Thread.joinable())
        return;
    std::weak_ptr<bool> alive = FAlive;
    // Only the main thread reads FDone, FPending and the alive flag: the hand-back runs there.
    // The worker keeps no reference once the call is queued: the result is freed on the main thread.
    auto handBack = [this, alive](std::shared_ptr<std::unique_ptr<TPreloadResult>> &&AResult) {
        detail::queueInMainThread([this, alive, AResult = std::move(AResult)] {
            auto a = alive.lock();
            if (!a || !*a)
                return;
            --FPending;
            FDone(std::move(*AResult));
        });
    };
    std::shared_ptr<TState> st = FState;
    st->Thread = std::thread([st, handBack] {
        SetCurrentThreadName(QStringLiteral("PlaybackPreload"));
        for (;;) {
            std::unique_ptr<TPreloadResult> job;
            {
                std::unique_lock l(st->Lock);
                // The predicate covers spurious wake-ups and jobs queued before the thread first
                // waits. Stop is checked first, so queued jobs are dropped.
                st->Wake.wait(l, [&] { return st->Stop || !st->Jobs.empty(); });
                if (st->Stop)
                    return;
                job = std::move(st->Jobs.front());
                st->Jobs.pop_front();
            }
            PrepareTrack(*job);
            handBack(std::make_shared<std::unique_ptr<TPreloadResult>>(std::move(job)));
        }
    });
}

} // namespace orvanta
