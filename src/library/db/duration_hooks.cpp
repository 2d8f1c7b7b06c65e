/*
 * Connects the duration hooks to dmSQLite's cache. A lookup reads a cached length and a store
 * writes one, both keyed by filename and by the track id that Param points to, or -1 when Param is
 * null.
 */
#include "library/db/duration_hooks.h"

#include "library/db/dm_sqlite.h"

#include "audio/device/audio_devlists.h"

namespace orvanta::library {

namespace {
qint64 trackIdOf(void *Param) { return Param ? *static_cast<const qint64 *>(Param) : -1; }
} // namespace

bool DurationCacheLookup(const QString &FN, qint64 &ADuration, void *Param)
{
    TdmSQLite *db = dmSQLite;
    if (!db)
        return false;
    TPlaylistEntry entry;
    // A cache hit counts only if the returned flags include crLength.
    if (!(db->CacheGet(FN, trackIdOf(Param), entry) & crLength))
        return false;
    ADuration = entry.Duration;
    return true;
}

void DurationCacheStore(const QString &FN, qint64 &ADuration, void *Param)
{
    TdmSQLite *db = dmSQLite;
    if (!db)
        return;
    TPlaylistEntry entry;
    entry.Duration = ADuration;
    db->CacheSet(FN, trackIdOf(Param), entry, crLength);
}

void InstallDurationCacheHooks() { SetTrackDurationHooks(DurationCacheLookup, DurationCacheStore); }

} // namespace orvanta::library
