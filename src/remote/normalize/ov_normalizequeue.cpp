#include "remote/normalize/ov_normalizequeue.h"

#include "core/items/basetype.h"
#include "core/settings/com_datafolder.h"
#include "core/util/mz_datetime.h"
#include "library/analysis/ov_normalize.h"
#include "library/info/tag_manager.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>

using namespace orvanta::library;

namespace {

// The worker pauses this long after this much work, so that it never holds a core for long stretches.
constexpr qint64 kWorkMs = 300;
constexpr unsigned long kPauseMs = 50;

} // namespace

TNormalizeQueueThrd::TNormalizeQueueThrd()
{
    setObjectName(QStringLiteral("NormalizeQueue"));
}

TNormalizeQueueThrd::~TNormalizeQueueThrd()
{
    Terminate();
    wait();
}

bool TNormalizeQueueThrd::AddToQueue(const QStringList &AList, double ATarget, bool ASkip, bool ARemove, int AMax)
{
    std::lock_guard g(CS);
    if (FList.size() + size_t(AList.size()) > size_t(AMax))
        return false;
    for (const QString &fn : AList)
        FList.push_back({fn, ATarget, ASkip, ARemove});
    return true;
}

void TNormalizeQueueThrd::ClearQueue()
{
    std::lock_guard g(CS);
    FList.clear();
}

int TNormalizeQueueThrd::GetQueueSize() const
{
    std::lock_guard g(CS);
    return int(FList.size());
}

void TNormalizeQueueThrd::SetEvent()
{
    {
        std::lock_guard g(CS);
        FEvent = true;
    }
    FWake.notify_all();
}

void TNormalizeQueueThrd::Terminate()
{
    FTerminating.store(true);
    SetEvent();
}

void TNormalizeQueueThrd::SetOnBlock(std::function<void()> AHook)
{
    std::lock_guard g(CS);
    FOnBlock = std::move(AHook);
}

void TNormalizeQueueThrd::run()
{
    // Linux keeps a nice value per thread: the lowest priority there.
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 19);
    while (!FTerminating.load()) {
        TNormalizeQueueItem item;
        {
            std::unique_lock l(CS);
            FWake.wait(l, [this] { return FEvent; });
            if (FList.empty()) {
                FEvent = false;
                continue;
            }
            item = std::move(FList.front());
            FList.pop_front();
            FWorking.store(true);
        }
        if (!FTerminating.load())
            process(item);
        FWorking.store(false);
    }
}

void TNormalizeQueueThrd::process(const TNormalizeQueueItem &AItem)
{
    // The track-information routines raise when no storage is set up; the file is then skipped like any
    // file whose information cannot be read.
    try {
        TPlaylistEntry e;
        if (!(ReadTrackInfo(AItem.FN, e, rfAddInfoOnly) & trAdd))
            return;
        // A NaN counts as a stored level.
        const bool zero = e.Level == 0.0;
        if (AItem.Remove) {
            if (!zero) {
                e.Level = 0;
                WriteTrackInfo(AItem.FN, e, wfAddInfoOnly);
            }
            return;
        }
        if (AItem.Skip && !zero)
            return;
        double gain = 0;
        if (!GetFileLoudness(AItem.FN, AItem.Target, gain, {&TNormalizeQueueThrd::progress, this}))
            return;
        // Ending during the last block must not store a level either.
        if (FTerminating.load())
            return;
        e.Level = gain;
        WriteTrackInfo(AItem.FN, e, wfAddInfoOnly);
    } catch (const std::exception &) {
    }
}

bool TNormalizeQueueThrd::progress(void *AThis)
{
    auto *t = static_cast<TNormalizeQueueThrd *>(AThis);
    std::function<void()> hook;
    {
        std::lock_guard g(t->CS);
        hook = t->FOnBlock;
    }
    if (hook)
        hook();
    const qint64 now = TickCount64();
    if (now - t->FLastSleep > kWorkMs) {
        t->FLastSleep = now;
        QThread::msleep(kPauseMs);
    }
    return t->FTerminating.load();
}

TNormalizeQueue::TNormalizeQueue(int AMaxQueued) : FMaxQueued(AMaxQueued) {}

TNormalizeQueue::~TNormalizeQueue()
{
    Stop();
}

TNormalizeQueue::TAddResult TNormalizeQueue::AddFolder(const QString &AFolder, double ANormalizeTarget, bool ASkip,
                                                       bool ARemove)
{
    TNormalizeQueueThrd *thrd = nullptr;
    {
        std::lock_guard g(FLock);
        if (!FThrd) {
            FThrd = std::make_unique<TNormalizeQueueThrd>();
            FThrd->SetOnBlock(FOnBlock);
            FThrd->start();
        }
        thrd = FThrd.get();
    }
    // An empty name would list the working folder.
    const QFileInfo dir(AFolder);
    if (AFolder.trimmed().isEmpty() || !dir.isDir() || !dir.isReadable())
        return arNotListed;
    QStringList files;
    QDirIterator it(AFolder, {QStringLiteral("*")}, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QString fn = it.next();
        // A link must not lead the worker to a file outside the folders the interface may touch.
        if (!IsPathAllowed(fn, 0))
            continue;
        // A huge folder is not listed to its end.
        if (files.size() >= FMaxQueued)
            return arFull;
        files << fn;
    }
    if (!thrd->AddToQueue(files, ANormalizeTarget, ASkip, ARemove, FMaxQueued))
        return arFull;
    thrd->SetEvent();
    return arQueued;
}

bool TNormalizeQueue::ClearQueue()
{
    std::lock_guard g(FLock);
    if (FThrd)
        FThrd->ClearQueue();
    return true;
}

int TNormalizeQueue::GetQueueSize() const
{
    std::lock_guard g(FLock);
    return FThrd ? FThrd->GetQueueSize() : 0;
}

bool TNormalizeQueue::Idle() const
{
    std::lock_guard g(FLock);
    return !FThrd || (FThrd->GetQueueSize() == 0 && !FThrd->Working());
}

void TNormalizeQueue::Stop()
{
    std::unique_ptr<TNormalizeQueueThrd> thrd;
    {
        std::lock_guard g(FLock);
        thrd = std::move(FThrd);
    }
    // The destructor asks the worker to end and waits for it.
    thrd.reset();
}

void TNormalizeQueue::SetOnBlock(std::function<void()> AHook)
{
    std::lock_guard g(FLock);
    FOnBlock = AHook;
    if (FThrd)
        FThrd->SetOnBlock(std::move(AHook));
}

TNormalizeQueue &NormalizeQueue()
{
    static TNormalizeQueue q;
    return q;
}
