#pragma once

#include "audio/playlist/trackselector.h"
#include "core/items/basetype.h"
#include "core/util/mz_datetime.h"

#include <QHash>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

// 0 normal; 1 the main thread waits for a source and asks running selections to stop; 2 the final state
// save has run and no selection starts any more (final).
extern std::atomic<int> TrackListSelectState;

enum TTrackListItemSrcState { stOK, stModified };

// One cached track-list source.
class TTrackListItem
{
public:
    TTrackListItem();
    TTrackSelector &Selector() { return *FSelector; }
    const TTrackSelector &Selector() const { return *FSelector; }

    TPlaylistEntryArr Tracks;
    TTrackListItemSrcState SourceState = stModified;
    uint32_t SrcHash = 0;
    bool Loading = false;
    TDateTime LastAccess = 0;
    QString LastSelectedFN;
    bool IsTrackSelected = false;

private:
    std::unique_ptr<TTrackSelector> FSelector;
};

// Cache of track-list sources with one lock per source, shared by the main thread and selection threads.
// Lock order: a source lock before the list lock, never the other way round.
class TTrackListCommon : public TTrackListBase
{
public:
    TTrackListCommon();
    ~TTrackListCommon() override;
    TTrackListCommon(const TTrackListCommon &) = delete;
    TTrackListCommon &operator=(const TTrackListCommon &) = delete;

    void EnterListCS() { FListCS.lock(); }
    void LeaveListCS() { FListCS.unlock(); }
    void EnterTLCS(const QString &FN);
    void LeaveTLCS(const QString &FN);
    bool InsideTLCS(const QString &FN);
    int TLCSLockCount() const { return FTLCSLockCount.load(); }
    bool StateSaveRunning() const { return FThreadCnt.load() > 0; }

    // The files of the source named by the track-list item FN: a folder's playable files (subfolders with
    // flag 4) in natural order, or a playlist file's entries in file order. SL is left alone otherwise.
    static void LoadTrackList(const QString &FN, QStringList &SL);
    static uint32_t GetTrackListSourceHash(const QString &FN);
    static uint32_t HashTrackList(const QStringList &SL);

    // The state cache (each source's remembered file and last access) in TrackListCacheFile(). LoadState
    // runs once before any selection and drops sources unused for 14 days; SaveState(false) is the final
    // save at shutdown, after which no selection starts; SaveState(true) saves on a background thread
    // unless one is still running.
    void LoadState();
    void SaveState(bool Thrd);
    static QString TrackListCacheFile();

    bool TrackSelected(const QString &FN) override;
    void InvalidateTL(const QString &FN) override;

protected:
    // The cache; callers hold the list lock. Keys are the item texts exactly: paths here are case-sensitive,
    // so names differing in letter case are different sources.
    TTrackListItem *FindItem(const QString &FN) const;
    void StoreItem(const QString &FN, std::unique_ptr<TTrackListItem> AItem);
    void RemoveItem(const QString &FN);
    QStringList CachedKeys() const;

    // Scoped source and list locks.
    class SourceLock
    {
    public:
        SourceLock(TTrackListCommon &AOwner, const QString &FN) : FOwner(AOwner), FFN(FN) { FOwner.EnterTLCS(FN); }
        ~SourceLock() { FOwner.LeaveTLCS(FFN); }
        SourceLock(const SourceLock &) = delete;
        SourceLock &operator=(const SourceLock &) = delete;

    private:
        TTrackListCommon &FOwner;
        QString FFN;
    };
    using ListLock = std::lock_guard<std::mutex>;
    std::mutex &ListMutex() { return FListCS; }

private:
    struct TTLCriticalSection
    {
        std::mutex CS;
        bool Locked = false;
    };
    TTLCriticalSection &sourceLockOf(const QString &FN);
    void DoSaveState(bool AFinal);

    std::mutex FListCS;
    std::mutex TLCSLock;
    QHash<QString, std::shared_ptr<TTLCriticalSection>> TLCS;
    QHash<QString, std::shared_ptr<TTrackListItem>> FTLS;
    std::atomic<int> FTLCSLockCount{0};
    std::atomic<int> FThreadCnt{0};
    // What the file last received; only the one running save touches it.
    QByteArray FSavedDigest;
};
