/*
 * Keeps one process-wide handler, stored atomically, that opens the track database;
 * InitTrackDatabase passes the storage type and parameters to it and returns false while none is
 * set.
 */
#include "core/settings/com_trackdb.h"

#include <atomic>

namespace {
std::atomic<TTrackDatabaseInitHandler> g_handler{nullptr};
}

void TDatabaseParams::Init()
{
    Host.clear();
    User.clear();
    Pass.clear();
    Database.clear();
    DBPath.clear();
}

void SetTrackDatabaseInitHandler(TTrackDatabaseInitHandler handler) { g_handler = handler; }

bool InitTrackDatabase(TAddInfoStorageType Storage, const TDatabaseParams &Params)
{
    // Loaded once, so the check and the call use the same handler even if another thread installs
    // a new one in between.
    const TTrackDatabaseInitHandler h = g_handler.load();
    if (!h)
        return false;
    h(Storage, Params);
    return true;
}
