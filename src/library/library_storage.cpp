#include "library/library_storage.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_lock;
TAddInfoStorageType g_storage = aiNotSet;
TDatabaseParams g_params;
} // namespace

void InitAdditionalInfoStorage(TAddInfoStorageType Storage, const TDatabaseParams &Params)
{
    QMutexLocker lock(&g_lock);
    g_storage = Storage;
    g_params = Params;
}

namespace orvanta::library {

void installTrackDatabaseHandler() { SetTrackDatabaseInitHandler(InitAdditionalInfoStorage); }

TAddInfoStorageType configuredStorage()
{
    QMutexLocker lock(&g_lock);
    return g_storage;
}

TDatabaseParams configuredParams()
{
    QMutexLocker lock(&g_lock);
    return g_params;
}

} // namespace orvanta::library
