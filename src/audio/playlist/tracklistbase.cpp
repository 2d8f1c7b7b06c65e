/*
 * Holds the shared parts of track-list sources. These are the per-source item cache under FListCS,
 * per-source locks kept in TLCS, listing a folder or M3U file, and the listing's fingerprint hash.
 * It also keeps each source's last access and remembered file in a cache file. LoadState restores
 * entries younger than 14 days without their tracks. SaveState writes either on one background
 * thread, guarded by FThreadCnt, or finally on the caller's thread after waiting for it. The
 * global TrackListSelectState coordinates running selections with main-thread takes and the final
 * save.
 */
#include "audio/playlist/tracklistbase.h"

#include "core/util/lookup3.h"
#include "audio/playlist/m3u.h"
#include "audio/playlist/tracklist_state.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_stationtime.h"
#include "core/components/component_stream.h"
#include "core/util/mz_utils_thread.h"
#include "core/util/mz_text.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_specialitems.h"

#include <QDirIterator>
#include <QFileInfo>

#include <QCryptographicHash>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <thread>

// 0: selections run normally. 1: a main-thread take asks running selections to stop. 2: set by the
// final save, after which GetNextTrack and GetAnyTrack give up.
std::atomic<int> TrackListSelectState{0};

TTrackListItem::TTrackListItem()
    : FSelector(std::make_unique<TTrackSelector>(stWeighted))
{
}

TTrackListCommon::TTrackListCommon() = default;

TTrackListCommon::~TTrackListCommon()
{
    // The periodic save thread captures this, so it must end first.
    while (FThreadCnt.load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    {
        ListLock g(FListCS);
        FTLS.clear();
    }
    std::lock_guard<std::mutex> g(TLCSLock);
    TLCS.clear();
}

TTrackListCommon::TTLCriticalSection &TTrackListCommon::sourceLockOf(const QString &FN)
{
    // operator[] inserts an empty slot that is filled on first use. The shared_ptr keeps each lock
    // at a fixed address when the hash grows.
    auto &slot = TLCS[FN];
    if (!slot)
        slot = std::make_shared<TTLCriticalSection>();
    return *slot;
}

void TTrackListCommon::EnterTLCS(const QString &FN)
{
    ++FTLCSLockCount;
    TTLCriticalSection *cs;
    {
        std::lock_guard<std::mutex> g(TLCSLock);
        cs = &sourceLockOf(FN);
        // Locked is set before the mutex is taken, so InsideTLCS already reports a source whose
        // lock is only being waited for.
        cs->Locked = true;
    }
    // Source locks live until the object is destroyed, so the pointer stays valid outside TLCSLock.
    cs->CS.lock();
}

void TTrackListCommon::LeaveTLCS(const QString &FN)
{
    --FTLCSLockCount;
    // The mutex must be unlocked by the thread that locked it in EnterTLCS.
    std::lock_guard<std::mutex> g(TLCSLock);
    TTLCriticalSection &cs = sourceLockOf(FN);
    cs.Locked = false;
    cs.CS.unlock();
}

bool TTrackListCommon::InsideTLCS(const QString &FN)
{
    std::unique_lock<std::mutex> g(TLCSLock, std::try_to_lock);
    // If the map guard is busy the source counts as locked, so callers skip their change instead
    // of blocking.
    if (!g.owns_lock())
        return true;
    const auto it = TLCS.constFind(FN);
    return it != TLCS.constEnd() && (*it)->Locked;
}

void TTrackListCommon::LoadTrackList(const QString &FN, QStringList &SL)
{
    if (FN.isEmpty())
        return;
    QString path = GetTrackListPath(FN);
    const int flags = GetTrackListFlags(FN);
    // Trailing separators are stripped, but a path of one character such as "/" is kept.
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (info.isDir()) {
        // Symbolic links to folders are not followed, so a link loop cannot make the listing endless.
        QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System,
                        (flags & 4) ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        while (it.hasNext()) {
            it.next();
            // Folder listings append to SL; an M3U list replaces it. Any other path leaves SL
            // unchanged.
            if (IsPlayableExt(orvanta::itemExtension(it.fileName())))
                SL << it.filePath();
        }
        // Logical order puts "track2" before "track10"; the stable sort keeps ties in listing
        // order.
        std::stable_sort(SL.begin(), SL.end(),
                         [](const QString &a, const QString &b) { return CompareStrLogical(a, b) < 0; });
    } else if (IsM3UFile(path)) {
        SL.clear();
        TPlaylistEntryArr entries;
        LoadM3UPlaylist(path, entries);
        for (const TPlaylistEntry &e : std::as_const(entries))
            SL << e.Filename;
    }
}

uint32_t TTrackListCommon::HashTrackList(const QStringList &SL)
{
    QString text;
    for (const QString &s : SL)
        text += s + QStringLiteral("\r\n");
    // UTF-16 code units, little-endian as the fingerprint has always been taken.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Bytes are laid out explicitly, so the hash does not depend on the host's byte order.
        bytes[2 * i] = char(text[i].unicode() & 0xFF);
        bytes[2 * i + 1] = char(text[i].unicode() >> 8);
    }
    return orvanta::hashLittle(bytes.constData(), size_t(bytes.size()), 0);
}

uint32_t TTrackListCommon::GetTrackListSourceHash(const QString &FN)
{
    QStringList sl;
    LoadTrackList(FN, sl);
    return HashTrackList(sl);
}

bool TTrackListCommon::TrackSelected(const QString &FN)
{
    ListLock g(FListCS);
    const TTrackListItem *e = FindItem(FN);
    return e && e->IsTrackSelected;
}

void TTrackListCommon::InvalidateTL(const QString &FN)
{
    ListLock g(FListCS);
    // The next peek then returns the item name, and the next take selects anew.
    if (TTrackListItem *e = FindItem(FN))
        e->IsTrackSelected = false;
}

TTrackListItem *TTrackListCommon::FindItem(const QString &FN) const
{
    // Does not lock. Callers must hold FListCS and use the pointer only while holding it, because
    // StoreItem may replace the item.
    const auto it = FTLS.constFind(FN);
    return it == FTLS.constEnd() ? nullptr : it->get();
}

void TTrackListCommon::StoreItem(const QString &FN, std::unique_ptr<TTrackListItem> AItem)
{
    // An existing entry under FN is replaced.
    FTLS.insert(FN, std::shared_ptr<TTrackListItem>(std::move(AItem)));
}

void TTrackListCommon::RemoveItem(const QString &FN)
{
    FTLS.remove(FN);
}

QStringList TTrackListCommon::CachedKeys() const
{
    return FTLS.keys();
}

QString TTrackListCommon::TrackListCacheFile()
{
    return DataFolder + QStringLiteral("Temp/TrackList_v2.cache");
}

void TTrackListCommon::LoadState()
{
    // TDateTime differences are in days.
    constexpr double KeepDays = 14;
    ListLock g(FListCS);
    FTLS.clear();
    TTrackListState state;
    const orvanta::TStreamResult r = LoadSettingsFile(&state, TrackListCacheFile());
    // A state restored from the backup is accepted like a normal load.
    if (!r.ok() && r.Status != orvanta::TStreamResult::RestoredFromBackup) {
        // A damaged cache only costs the remembered positions.
        qWarning("Track-list state not loaded: %s", qUtf8Printable(r.Error));
        return;
    }
    const TDateTime now = StationNow();
    for (int i = 0; i < state.C()->Count(); ++i) {
        const TTrackListStateItem *it = state.C()->Items(i);
        // An entry last used 15 days ago is dropped.
        if (now - it->D > KeepDays)
            continue;
        auto item = std::make_unique<TTrackListItem>();
        item->LastAccess = it->D;
        item->LastSelectedFN = it->LastFN;
        // Restored items have no tracks, so the first ScanTrackList rebuilds them and keeps
        // LastSelectedFN.
        StoreItem(it->Src, std::move(item));
    }
}

void TTrackListCommon::SaveState(bool Thrd)
{
    if (!Thrd) {
        // A periodic save still running would otherwise write its older picture over the final one.
        while (FThreadCnt.load() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        DoSaveState(true);
        return;
    }
    int idle = 0;
    // Moving FThreadCnt from 0 to 1 lets at most one periodic save run at a time.
    if (!FThreadCnt.compare_exchange_strong(idle, 1))
        return; // a save is still running
    std::thread([this] {
        orvanta::SetCurrentThreadName(QStringLiteral("TLStateSave"));
        DoSaveState(false);
        --FThreadCnt;
    }).detach();
}

void TTrackListCommon::DoSaveState(bool AFinal)
{
    // Stops further selections so the saved positions are the last ones.
    if (AFinal)
        TrackListSelectState = 2;
    QStringList keys;
    {
        ListLock g(FListCS);
        for (auto it = FTLS.cbegin(); it != FTLS.cend(); ++it)
            if (!it.key().trimmed().isEmpty())
                keys << it.key();
    }
    TTrackListState state;
    for (const QString &key : std::as_const(keys)) {
        // Waits for a running selection of this source, so a half-written item is not saved.
        SourceLock source(*this, key);
        ListLock g(FListCS);
        if (const TTrackListItem *e = FindItem(key)) {
            TTrackListStateItem *it = state.C()->Add();
            it->Src = key;
            it->D = e->LastAccess;
            it->LastFN = e->LastSelectedFN;
        }
    }
    const QString file = TrackListCacheFile();
    // The main timer asks every half second; the file is rewritten only when the state changed.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(file.toUtf8());
    for (int i = 0; i < state.C()->Count(); ++i) {
        const TTrackListStateItem *it = state.C()->Items(i);
        // With 17 significant digits any change of D changes the digest. The NUL and newline
        // separators keep neighbouring fields from running together.
        hash.addData(it->Src.toUtf8() + '\0' + QByteArray::number(it->D, 'g', 17) + '\0' + it->LastFN.toUtf8() + '\n');
    }
    const QByteArray digest = hash.result();
    // The final save always writes, and a missing file is always rewritten.
    if (!AFinal && digest == FSavedDigest && QFileInfo::exists(file))
        return;
    QDir().mkpath(QFileInfo(file).path());
    const orvanta::TStreamResult r = SaveSettingsFile(&state, file);
    // A failed save clears the digest, so the next periodic call tries again.
    FSavedDigest = r.ok() ? digest : QByteArray();
    if (!r.ok())
        qWarning("Track-list state not saved: %s", qUtf8Printable(r.Error));
}
