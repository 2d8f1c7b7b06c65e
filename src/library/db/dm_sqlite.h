#pragma once

// The track database: stored playback parameters, the tag and length cache and the libraries, on an SQLite
// file or a MySQL/MariaDB server. One connection, owned by the database thread; callers are serialised by
// the module lock CS and wait for their operation, except the cache calls, which give up when CS is busy.

#include "core/items/basetype.h"
#include "library/db/library_query.h"
#include "library/db/library_rows.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class TDbSession;
class TDbThread;
enum class TIdleResult;
class EDatabaseError;

enum TCacheItemKind { crTag = 0x1, crLength = 0x2 };
Q_DECLARE_FLAGS(TCacheItem, TCacheItemKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCacheItem)

// One file of a read of many (CacheLookupMany, CacheStoreMany).
struct TTrackReadItem
{
    QString FN;
    TPlaylistEntry *Entry = nullptr; // read into by the lookup, stored from by the store
    qint64 TrackId = -1;             // -1 while the file has no row
    TDateTime FileTime = 0;          // the file's modification time (stamp and validity of the cache)
    TCacheItem Cached;               // what the lookup found valid in the cache
    bool WithParams = false;         // the lookup also reads the stored parameters, as GetTrackParams does
    bool ParamsRead = false;         // it did (the database answered)
    TCacheItem Store;                // crTag: the store keeps Entry's tags
};

using TLibrarySelectCallback = std::function<void(const TPlaylistEntry &)>;
using TCleanupCallback = std::function<void(float)>;

class TdmSQLite : public QObject
{
    Q_OBJECT
public:
    explicit TdmSQLite(QObject *AOwner = nullptr);
    ~TdmSQLite() override;

    // --- connection ---
    void Connect(const QString &ADBPath);
    // AHost may carry ":port" (3306 otherwise). The database name must be [A-Za-z0-9_]{1,64}.
    void Connect(const QString &AHost, const QString &AUser, const QString &APass, const QString &ADBName);
    // A trial connection on a thread of its own; never touches a module's connection.
    static bool TestConnect(const QString &AHost, const QString &AUser, const QString &APass, const QString &ADBName,
                            QString &Err);
    void Disconnect();

    bool IsMySql() const { return FMySql.load(); }
    bool PingResult() const { return FPingResult.load(); }
    QString PingLastError() const;
    int ConnectId() const { return FConnectId.load(); }
    QString DBPath() const;
    TErrorNotificationEvent OnError() const;
    void SetOnError(TErrorNotificationEvent AHandler);
    QString UserDir() const;
    void SetUserDir(const QString &ADir);
    bool SkipCacheValidation() const { return FSkipCacheValidation.load(); }
    void SetSkipCacheValidation(bool AValue) { FSkipCacheValidation = AValue; }

    // The watchdog (MySQL only): probes every interval; a failed probe marks the database unusable and
    // reconnects on the database thread. PingDatabase runs one probe and waits for it.
    void SetPingInterval(int AMs);
    void PingDatabase();
    // The module lock, for callers that must keep others out across several operations (and for tests).
    QRecursiveMutex &Lock() { return CS; }

    // --- single tracks ---
    qint64 GetTrackId(const QString &AFN, bool ACreateIfNotExists);
    QString GetTrackFN(qint64 AId);
    bool GetTrackParams(qint64 ATrackId, TPlaylistEntry &T, bool &AValid);
    bool SetTrackParams(qint64 ATrackId, const TPlaylistEntry &T);
    bool DelTrackParams(const QString &FN);
    void RenameTrack(const QString &FN, const QString &NewFN);
    void CopyTrack(const QString &FN, const QString &NewFN);
    TCacheItem CacheGet(const QString &FN, qint64 TrackID, TPlaylistEntry &T);
    void CacheSet(const QString &FN, qint64 TrackId, const TPlaylistEntry &T, TCacheItem Item);
    void CachePurge();
    // Set by CachePurge until a library build finishes whole: searches by tag fields may then miss tracks.
    bool CachePurged() const { return FCachePurged.load(); }
    void SetCachePurged(bool AValue) { FCachePurged = AValue; }
    // A track read's database work in two round trips, one of them writing: CacheLookup finds the track's id
    // (TrackId stays -1 while it has no row) and what the cache holds; after the read, CacheStore makes the
    // row when there is none and keeps the read tags (AItem crTag) in one transaction, and gives the id.
    // While the id is still to be found or made they wait for CS as GetTrackId does, else they give up as
    // CacheGet and CacheSet do.
    TCacheItem CacheLookup(const QString &FN, qint64 &TrackId, TPlaylistEntry &T);
    qint64 CacheStore(const QString &FN, qint64 TrackId, const TPlaylistEntry &T, TCacheItem AItem);
    // The same for many files in one round trip each: the lookup reads, the store makes the missing rows
    // and keeps the tags in one transaction, committed before it returns (an id handed out is never rolled
    // back and given to another file). Both wait for CS. The lookup gives false when the database did not
    // answer; a failed store falls back to CacheStore file by file.
    bool CacheLookupMany(QList<TTrackReadItem> &AItems);
    void CacheStoreMany(QList<TTrackReadItem> &AItems);

    // --- libraries ---
    bool LibraryCreate(const QString &AName, int &AId);
    bool LibraryRename(int AId, const QString &ANewName);
    bool LibraryDelete(int AId);
    bool LibraryClear(int ALibraryId);
    void LibraryGetList(QList<TLibraryListItem> &ALibraryList);
    int LibraryGetIdByName(const QString &AName);
    bool LibraryAddTrack(int ALibraryId, qint64 ATrackId, const QString &AFN);
    bool LibraryDeleteTrack(int ALibraryId, qint64 ATrack);
    bool LibraryDeleteTracks(int ALibraryId, const QList<qint64> &ATracks);
    bool LibrarySelect(int ALibraryId, QList<TLibraryTrack> &AList);
    // Every track of the library with its stored information, in the library's order, handed over in
    // pages: rows added or removed meanwhile may or may not be seen, none is seen twice.
    bool LibrarySelect(int ALibraryId, const TLibrarySelectCallback &ACallback);
    // The same as rows of UTF-8 texts, read through SQLite's own interface on SQLite (the library reply).
    // ARow runs on the database thread for every row, under the module lock: quick, no I/O, no calls into
    // this module. AAfterPage runs on the caller's thread after each page, without the lock.
    bool LibrarySelectRows(int ALibraryId, const TLibraryRowCallback &ARow, const std::function<void()> &AAfterPage);
    // Rows per page of the two above (tests make it small).
    static inline int LibrarySelectPageRows = 2000;
    // Total cached length in ms of the library's tracks; -1 when nothing ran.
    qint64 LibraryGetDuration(int ALibraryId);
    bool LibraryCreateTempTable(const QString &AName);
    bool LibraryTempTableInsert(const QString &ATable, const QList<TLibraryTrack> &AValues);
    qint64 LibraryGetLastModified();
    // Called on the main thread once per burst of library changes.
    void SetLibraryChangedHook(std::function<void()> AHook);

    // --- search ---
    QString LibraryBuildQuery(const TLibraryBuildQueryParams &AParams);
    bool LibrarySelect(const QString &AQuery, QList<TLibraryTrack> &AList, const TLibraryBuildQueryParams &AParams,
                       qint64 &ATotalLen);
    // Brings the search tables up to date with every committed change now (searches do it first; the
    // database thread does it in quiet moments). SQLite only; true also when there was nothing to do.
    bool UpdateSearchIndex();

    // --- maintenance ---
    int TracksCleanup(const TCleanupCallback &CB, int ALibraryId);
    bool DatabaseCheck();
    bool DatabaseBackup(const QString &ADestFilename);
    bool DatabaseRestore(const QString &ASrcFilename);
    QString CheckDBParams();

private:
    // The operation pattern: skipped (AInitial) while unusable or closed; the body runs on the database
    // thread in a transaction under CS; a database error is rolled back, reported and gives AInitial.
    template<class R, class Body>
    R ExecInTransaction(R AInitial, Body ABody);
    // As above without a transaction of its own.
    template<class R, class Body>
    R ExecLocked(R AInitial, Body ABody);
    template<class R, class Body>
    R RunOnDb(R AInitial, Body &ABody, bool ATransaction);

    // A library-changing body through ExecInTransaction, then the change notification.
    template<class Body>
    bool ChangeLibraries(Body ABody);
    void ReportError(const QString &AText);
    void ReportError(const EDatabaseError &E);
    void NotifyLibraryChanged();
    template<class Open, class SetUp>
    void OpenAndSetUp(TDbSession &S, Open AOpen, SetUp ASetUp);
    void OpenSqlite(TDbSession &S, const QString &APath);
    void OpenMySql(TDbSession &S);
    void PingTick();
    TIdleResult UpdateSearchIndexWhenIdle();
    void ProbeOnDbThread();
    void SetPingLastError(const QString &AText);
    void SetPingFailed(const QString &AText);

    std::unique_ptr<TDbThread> FThread;
    std::unique_ptr<TDbSession> FSession; // used on FThread only
    QRecursiveMutex CS;
    mutable QMutex FStateLock; // guards the texts below
    TErrorNotificationEvent FOnError;
    QString FDBName, FDBPath, FUserDir, FPingLastError, FLastReported;
    qint64 FLastReportedAt = 0;
    QString FHost, FUser, FPass;
    std::atomic<bool> FPingResult{false};
    std::atomic<bool> FMySql{false};
    std::atomic<bool> FInPingTimer{false};
    std::atomic<bool> FSkipCacheValidation{false};
    std::atomic<bool> FCachePurged{false};
    std::atomic<int> FConnectId{0};
    QTimer *tmrPing;
    QTimer *tmrLibraryChange;
    std::function<void()> FLibraryChangedHook;
};

// The process's track database; set by InitAdditionalInfoStorage.
extern TdmSQLite *dmSQLite;
