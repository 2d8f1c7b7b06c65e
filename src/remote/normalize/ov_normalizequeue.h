#pragma once

// The loudness-normalisation queue: files of folders named by remote clients wait here for one worker
// thread at the lowest priority, which measures each file's integrated loudness and stores target minus
// loudness as the file's level in its additional information (or, when asked, resets a stored level to 0).
// The queue is bounded; nothing of it is saved.

#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

struct TNormalizeQueueItem
{
    QString FN;
    double Target = -9;
    bool Skip = false;   // leave files with a non-zero stored level alone
    bool Remove = false; // do not measure; reset a non-zero stored level to 0
};

class TNormalizeQueueThrd : public QThread
{
    Q_OBJECT
public:
    TNormalizeQueueThrd();
    ~TNormalizeQueueThrd() override;

    // Appends one item per file, in the order given; false, with nothing added, when the queue would then
    // hold more than AMax items.
    bool AddToQueue(const QStringList &AList, double ATarget, bool ASkip, bool ARemove, int AMax);
    void ClearQueue();
    // Waiting items, not counting the file being worked on.
    int GetQueueSize() const;
    // Wakes the worker (a manual-reset event: it stays set until a pass finds the queue empty).
    void SetEvent();
    // Asks the worker to end: a measurement stops within one block and stores nothing.
    void Terminate();
    bool Terminating() const { return FTerminating.load(); }
    // True while an item is being worked on.
    bool Working() const { return FWorking.load(); }

    // Called on the worker after every decoded block of a measurement (tests hold a measurement here).
    void SetOnBlock(std::function<void()> AHook);

protected:
    void run() override;

private:
    void process(const TNormalizeQueueItem &AItem);
    static bool progress(void *AThis);

    mutable std::mutex CS;
    std::condition_variable FWake;
    bool FEvent = false;
    std::deque<TNormalizeQueueItem> FList;
    std::atomic<bool> FTerminating{false};
    std::atomic<bool> FWorking{false};
    std::function<void()> FOnBlock;
    qint64 FLastSleep = 0;
};

class TNormalizeQueue
{
public:
    enum TAddResult { arQueued, arNotListed, arFull };

    // By default, waiting files beyond this are refused: a folder that does not fit is not queued at all.
    static constexpr int kMaxQueued = 100000;

    explicit TNormalizeQueue(int AMaxQueued = kMaxQueued);
    // Stops the worker (see TNormalizeQueueThrd::Terminate) and waits for it.
    ~TNormalizeQueue();
    TNormalizeQueue(const TNormalizeQueue &) = delete;
    TNormalizeQueue &operator=(const TNormalizeQueue &) = delete;

    // Starts the worker when there is none yet, then queues every file directly in AFolder (no subfolders,
    // no filter) with the target and flags. arNotListed when the folder cannot be listed, arFull when its
    // files would not fit; nothing is queued then.
    TAddResult AddFolder(const QString &AFolder, double ANormalizeTarget, bool ASkip, bool ARemove);
    bool ClearQueue();
    int GetQueueSize() const;
    // True when nothing waits and nothing is being worked on.
    bool Idle() const;
    // Stops the worker; later calls start a new one. Safe to call twice.
    void Stop();

    // See TNormalizeQueueThrd::SetOnBlock; kept for a worker created later.
    void SetOnBlock(std::function<void()> AHook);

private:
    mutable std::mutex FLock; // serialises the check-and-create of the worker
    std::function<void()> FOnBlock;
    const int FMaxQueued;
    std::unique_ptr<TNormalizeQueueThrd> FThrd;
};

// The process-wide queue of the remote interface.
TNormalizeQueue &NormalizeQueue();
