/*
 * Keeps the chosen additional-information storage and its parameters, and sets up the single
 * track-database module on the first call. Its error callback stores the last error and writes it
 * to a log file that is opened on first use. g_lock guards the storage, the parameters, the last
 * error and the log. Later calls reuse the module and only reconfigure and reconnect it. A post
 * routine shuts the module and the log down at application exit, after library updates have ended.
 */
#include "library/library_storage.h"

#include "core/util/mz_log.h"
#include "library/build/library_builders.h"
#include "library/db/dm_sqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace {
QMutex g_lock;
// aiNotSet until InitAdditionalInfoStorage first runs.
TAddInfoStorageType g_storage = aiNotSet;
TDatabaseParams g_params;
QString g_lastDatabaseError;
std::unique_ptr<TLog> g_databaseLog;
std::unique_ptr<TdmSQLite> g_database;

void databaseError(QObject *, const QString &AError)
{
    QMutexLocker lock(&g_lock);
    g_lastDatabaseError = AError;
    if (!g_databaseLog) {
        // The log is created on the first error, under UsrDir, or under the current folder when no
        // user folder is set.
        const QString dir = g_params.UsrDir.isEmpty() ? QDir::currentPath() : g_params.UsrDir;
        QDir(dir).mkpath(QStringLiteral("Log"));
        g_databaseLog = std::make_unique<TLog>(QDir(dir).filePath(QStringLiteral("Log/databaselog.txt")), 3,
                                               QStringConverter::Utf8);
    }
    g_databaseLog->Log(AError, true);
}
} // namespace

void InitAdditionalInfoStorage(TAddInfoStorageType Storage, const TDatabaseParams &Params)
{
    {
        QMutexLocker lock(&g_lock);
        g_storage = Storage;
        g_params = Params;
    }
    // Created only when no module exists, so repeated calls reuse it and register the post routine
    // once.
    if (!dmSQLite) {
        g_database = std::make_unique<TdmSQLite>();
        dmSQLite = g_database.get();
        // Closed while Qt's SQL layer still exists (static destruction comes too late), and only once no
        // library builder uses it any more.
        qAddPostRoutine([] {
            WaitForLibraryUpdates();
            g_database.reset();
            QMutexLocker lock(&g_lock);
            g_databaseLog.reset();
        });
    }
    dmSQLite->SetOnError(databaseError);
    dmSQLite->SetUserDir(Params.UsrDir);
    dmSQLite->SetSkipCacheValidation(Params.SkipCacheValidation);
    // aiAPE also opens the SQLite file; any other storage value connects nothing but still sets
    // the callback, folder and cache option.
    if (Storage == aiAPE || Storage == aiSQLite)
        dmSQLite->Connect(Params.DBPath);
    else if (Storage == aiMySQL)
        dmSQLite->Connect(Params.Host, Params.User, Params.Pass, Params.Database);
}

QString GetLastDatabaseError()
{
    QMutexLocker lock(&g_lock);
    return g_lastDatabaseError;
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
