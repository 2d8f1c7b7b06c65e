/*
 * Keeps a cache of track-list items keyed by source name, a lock for each source, and listings of
 * a source's tracks read from a folder or an M3U playlist. FTLS is guarded by FListCS and the
 * source-lock registry TLCS by TLCSLock. GetTrackListSourceHash loads a listing and fingerprints
 * it, so an unchanged listing gives the same number.
 */
#include "audio/tracklistbase.h"

#include "audio/lookup3.h"
#include "audio/m3u.h"
#include "core/mz_text.h"
#include "core/ov_filetypes.h"
#include "core/ov_specialitems.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

std::atomic<int> TrackListSelectState{0};

TTrackListItem::TTrackListItem()
    : FSelector(std::make_unique<TTrackSelector>(stWeighted))
{
}

TTrackListCommon::TTrackListCommon() = default;

TTrackListCommon::~TTrackListCommon()
{
    {
        ListLock g(FListCS);
        FTLS.clear();
    }
    std::lock_guard<std::mutex> g(TLCSLock);
    TLCS.clear();
}

// Creates the source lock on first use; both of its callers hold TLCSLock around the call.
TTrackListCommon::TTLCriticalSection &TTrackListCommon::sourceLockOf(const QString &FN)
{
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
        // Locked is set before the wait on CS, so InsideTLCS already reports the source while this
        // thread is still waiting for it.
        cs->Locked = true;
    }
    // Source locks live until the object is destroyed, so the pointer stays valid outside TLCSLock.
    cs->CS.lock();
}

// The calling thread must hold this source's CS from EnterTLCS, since a std::mutex may only be
// unlocked by its owner.
void TTrackListCommon::LeaveTLCS(const QString &FN)
{
    --FTLCSLockCount;
    std::lock_guard<std::mutex> g(TLCSLock);
    TTLCriticalSection &cs = sourceLockOf(FN);
    cs.Locked = false;
    cs.CS.unlock();
}

bool TTrackListCommon::InsideTLCS(const QString &FN)
{
    std::unique_lock<std::mutex> g(TLCSLock, std::try_to_lock);
    // Answers true, without waiting, when the registry lock is busy.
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
    // Trailing separators are stripped, but one character is kept, so a lone "/" stays.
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
            if (IsPlayableExt(orvanta::itemExtension(it.fileName())))
                SL << it.filePath();
        }
        // Files are appended to whatever SL already holds, and then the whole list is sorted with
        // CompareStrLogical.
        std::stable_sort(SL.begin(), SL.end(),
                         [](const QString &a, const QString &b) { return CompareStrLogical(a, b) < 0; });
    } else if (IsM3UFile(path)) {
        // Only this branch clears SL; a path that is neither a folder nor an M3U file leaves SL
        // unchanged.
        SL.clear();
        TPlaylistEntryArr entries;
        LoadM3UPlaylist(path, entries);
        for (const TPlaylistEntry &e : std::as_const(entries))
            SL << e.Filename;
    }
}

uint32_t TTrackListCommon::HashTrackList(const QStringList &SL)
{
    // Each entry ends with CR LF before hashing with seed 0, so ["A"] hashes the six bytes 41 00
    // 0D 00 0A 00.
    QString text;
    for (const QString &s : SL)
        text += s + QStringLiteral("\r\n");
    // UTF-16 code units, little-endian as the fingerprint has always been taken.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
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
    if (TTrackListItem *e = FindItem(FN))
        e->IsTrackSelected = false;
}

// Takes no lock itself; TrackSelected and InvalidateTL call it with FListCS held. The pointer is
// valid only while the item stays in FTLS.
TTrackListItem *TTrackListCommon::FindItem(const QString &FN) const
{
    const auto it = FTLS.constFind(FN);
    return it == FTLS.constEnd() ? nullptr : it->get();
}

// An item already stored under FN is replaced.
void TTrackListCommon::StoreItem(const QString &FN, std::unique_ptr<TTrackListItem> AItem)
{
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
