/*
 * Runs the track database module. A dedicated database thread owns the only session, and public
 * calls hand closures to it through Call or Post while holding the recursive module lock CS.
 * Connecting opens either an SQLite file, with WAL and extra registered functions, or a MySQL
 * server, trying TLS first and going plain on refusal. It then checks and upgrades the schema, and
 * each successful open increments FConnectId. Settings, ping text and the error handler sit behind
 * FStateLock so any thread can read them. A ping timer on the owner's thread posts probes that
 * reopen a lost connection, and an identical error text is reported at most once a minute.
 */
#include "library/db/dm_sqlite.h"

#include "library/db/db_schema.h"
#include "library/db/dm_sqlite_exec.h"
#include "library/db/sqlite_functions.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

#include <sqlite3.h>


using namespace orvanta::library;

// Stays null until it is set elsewhere; the destructor clears it only when it points at this
// module.
TdmSQLite *dmSQLite = nullptr;

namespace {

// Numbers connection names so each module and each trial connection gets a distinct Qt connection
// name; for example, the first module made is OV_AdditionalTagInfo_1.
std::atomic<int> g_instances{0};

// Five-second limits for connecting, reading and writing, shared by real and trial connections.
const char MySqlTimeouts[] = "MYSQL_OPT_CONNECT_TIMEOUT=5;MYSQL_OPT_READ_TIMEOUT=5;MYSQL_OPT_WRITE_TIMEOUT=5";
// Asking for TLS with the system's authorities; a server without TLS is then tried again in the clear.
const char MySqlTls[] = ";SSL_CAPATH=/etc/ssl/certs";

// A port is split off only when the text has exactly one colon with something before it, so "::1"
// stays whole. "db:3307" gives db and 3307, while "db:0" or "db:x" keep the whole text as the
// host, with port 3306.
void splitHost(const QString &AHost, QString &AName, int &APort)
{
    AName = AHost;
    APort = 3306;
    const qsizetype colon = AHost.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && AHost.count(QLatin1Char(':')) == 1) {
        bool ok = false;
        const int port = AHost.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            AName = AHost.left(colon);
            APort = port;
        }
    }
}

// An empty host counts as local; the answer only decides whether an unencrypted link gets a
// warning.
bool isLocalHost(const QString &AHost)
{
    return AHost.isEmpty() || AHost == QLatin1String("localhost") || AHost.startsWith(QLatin1String("127."))
           || AHost == QLatin1String("::1");
}

// A guess from the text alone: any mention of SSL or TLS, in any case, in either the server's or
// the driver's message.
bool looksLikeTlsRefusal(const QSqlError &E)
{
    const QString t = E.databaseText() + E.driverText();
    return t.contains(QLatin1String("SSL"), Qt::CaseInsensitive) || t.contains(QLatin1String("TLS"), Qt::CaseInsensitive);
}

// Opens a MySQL connection that is already configured: with TLS first, in the clear when the server has none.
bool openMySql(QSqlDatabase &ADb)
{
    ADb.setConnectOptions(QLatin1String(MySqlTimeouts) + QLatin1String(MySqlTls));
    if (ADb.open())
        return true;
    // Failures unrelated to TLS, such as a wrong password, are not retried in the clear.
    if (!looksLikeTlsRefusal(ADb.lastError()))
        return false;
    // The retry keeps the time-outs but drops the certificate path, so the connection is attempted
    // without TLS.
    ADb.setConnectOptions(QLatin1String(MySqlTimeouts));
    return ADb.open();
}

} // namespace

TdmSQLite::TdmSQLite(QObject *AOwner)
    : QObject(AOwner)
{
    const int n = ++g_instances;
    // The thread starts in its constructor, so the session can be made on it at once, tying the
    // connection to that thread.
    FThread = std::make_unique<TDbThread>(QStringLiteral("TrackDatabase"));
    const QString name = QStringLiteral("OV_AdditionalTagInfo_%1").arg(n);
    FThread->Call([&] { FSession = std::make_unique<TDbSession>(name); });
    // Writers only note what the search tables must learn; they learn it after half a second without
    // database work, and every 5 s during longer work (a library scan).
    FThread->SetIdleTask([this] { return UpdateSearchIndexWhenIdle(); }, std::chrono::milliseconds(500),
                         std::chrono::milliseconds(5000));
    // The watchdog timer is created here but started only by the MySQL Connect.
    tmrPing = new QTimer(this);
    tmrPing->setInterval(30000);
    connect(tmrPing, &QTimer::timeout, this, &TdmSQLite::PingTick);
    tmrLibraryChange = new QTimer(this);
    // A single-shot 100 ms window that gathers library change notifications into one hook call.
    tmrLibraryChange->setInterval(100);
    tmrLibraryChange->setSingleShot(true);
    connect(tmrLibraryChange, &QTimer::timeout, this, [this] {
        if (FLibraryChangedHook)
            FLibraryChangedHook();
    });
}

TdmSQLite::~TdmSQLite()
{
    tmrPing->stop();
    // The idle task is removed first so it cannot run against a session that is being destroyed.
    FThread->SetIdleTask({}, {}, {});
    // The connection must be closed on the thread that opened it.
    FThread->Call([&] { FSession.reset(); });
    // Destroying the thread runs whatever is still queued and then joins it.
    FThread.reset();
    if (dmSQLite == this)
        dmSQLite = nullptr;
}

// --- state ---

QString TdmSQLite::PingLastError() const
{
    QMutexLocker lock(&FStateLock);
    return FPingLastError;
}

QString TdmSQLite::DBPath() const
{
    QMutexLocker lock(&FStateLock);
    return FDBPath;
}

TErrorNotificationEvent TdmSQLite::OnError() const
{
    QMutexLocker lock(&FStateLock);
    return FOnError;
}

void TdmSQLite::SetOnError(TErrorNotificationEvent AHandler)
{
    QMutexLocker lock(&FStateLock);
    FOnError = std::move(AHandler);
}

QString TdmSQLite::UserDir() const
{
    QMutexLocker lock(&FStateLock);
    return FUserDir;
}

void TdmSQLite::SetUserDir(const QString &ADir)
{
    QMutexLocker lock(&FStateLock);
    FUserDir = ADir;
}

void TdmSQLite::SetPingLastError(const QString &AText)
{
    QMutexLocker lock(&FStateLock);
    FPingLastError = AText;
}

// --- errors ---

void TdmSQLite::ReportError(const EDatabaseError &E) { ReportError(E.Text()); }

void TdmSQLite::ReportError(const QString &AText)
{
    TErrorNotificationEvent handler;
    {
        // One lost server fails every operation alike: the same text is passed on once a minute at most.
        QMutexLocker lock(&FStateLock);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Example: the same text at 0 s and again at 30 s is reported once, and at 61 s it is
        // reported again. A different text always passes and becomes the text compared against.
        if (AText == FLastReported && now - FLastReportedAt < 60000)
            return;
        FLastReported = AText;
        FLastReportedAt = now;
        // The handler is copied under the lock and called outside it, so it can use this module's
        // state accessors without deadlocking.
        handler = FOnError;
    }
    if (handler)
        handler(this, AText);
}

// --- connecting ---

// Opens the configured connection and runs ASetUp on it; a failure of either leaves it closed.
template<class Open, class SetUp>
void TdmSQLite::OpenAndSetUp(TDbSession &S, Open AOpen, SetUp ASetUp)
{
    // The error is copied before Close, because closing drops the connection whose lastError holds
    // it.
    if (!AOpen(S.Db)) {
        const EDatabaseError e(S.Db.lastError());
        S.Close();
        throw e;
    }
    // Marked connected before set-up so that Close after a set-up failure resets the flag.
    // FConnectId also counts opens whose set-up then fails.
    S.Connected = true;
    ++FConnectId;
    try {
        ASetUp();
    } catch (...) {
        S.Close();
        throw;
    }
}

void TdmSQLite::OpenSqlite(TDbSession &S, const QString &APath)
{
    S.Reset(QStringLiteral("QSQLITE"));
    S.Db.setDatabaseName(APath);
    // Waits up to 10 s on a locked file before failing.
    S.Db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    OpenAndSetUp(S, [](QSqlDatabase &ADb) { return ADb.open(); }, [&] {
        S.Exec(QStringLiteral("PRAGMA page_size=4096"));
        S.Exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        S.Exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        S.Exec(QStringLiteral("PRAGMA locking_mode=NORMAL"));
        // Searches scan whole libraries: keep the pages mapped and cached instead of read per query.
        S.Exec(QStringLiteral("PRAGMA cache_size=-32768"));
        S.Exec(QStringLiteral("PRAGMA mmap_size=268435456"));
        // The native handle is needed to register the collation and functions directly with
        // SQLite.
        sqlite3 *db = S.SqliteHandle();
        if (!db)
            throw EDatabaseError(QStringLiteral("No SQLite handle"), 0);
        // The collator is owned by the session and handed to SQLite only as a raw pointer.
        S.Collator = std::make_unique<QCollator>(MakeNoCaseCollator());
        QString err;
        if (!RegisterSqliteExtras(db, S.Collator.get(), err))
            throw EDatabaseError(err, 0);
    });
}

void TdmSQLite::OpenMySql(TDbSession &S)
{
    QString host, user, pass, dbName;
    {
        // The settings are copied under the lock, so the connection is made without holding it.
        QMutexLocker lock(&FStateLock);
        host = FHost;
        user = FUser;
        pass = FPass;
        dbName = FDBName;
    }
    // Checked before anything is opened, so a bad name fails without contacting the server.
    if (!IsPlainIdentifier(dbName))
        throw EDatabaseError(QStringLiteral("Invalid database name \"%1\": use 1 to 64 letters, digits or _").arg(dbName), 0);
    QString name;
    int port = 3306;
    splitHost(host, name, port);
    S.Reset(QStringLiteral("QMYSQL"));
    S.Db.setHostName(name);
    S.Db.setPort(port);
    S.Db.setUserName(user);
    S.Db.setPassword(pass);
    OpenAndSetUp(S, openMySql, [&] {
        S.Exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"));
        CreateMySqlDatabase(S, dbName);
        // Remote hosts only: an empty Ssl_cipher means TLS was not negotiated, which produces a
        // warning through the throttled report rather than a failure.
        if (!isLocalHost(name)) {
            QSqlQuery q = S.Exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"));
            if (!q.next() || q.value(1).toString().isEmpty())
                ReportError(QStringLiteral("Warning: the connection to the database server %1 is not encrypted").arg(name));
        }
    });
}

void TdmSQLite::SetPingFailed(const QString &AText)
{
    FPingResult = false;
    SetPingLastError(AText);
    ReportError(AText);
}

void TdmSQLite::Connect(const QString &ADBPath)
{
    // The timer belongs to the owner's thread, so from another thread its stop is queued there; an
    // SQLite connect needs no watchdog.
    if (QThread::currentThread() == thread())
        tmrPing->stop();
    else
        QMetaObject::invokeMethod(tmrPing, &QTimer::stop, Qt::QueuedConnection);
    {
        QMutexLocker lock(&FStateLock);
        FDBPath = ADBPath;
    }
    // CS keeps other operations out while the session is reopened and its schema checked.
    QMutexLocker<QRecursiveMutex> lock(&CS);
    try {
        FThread->Call([&] {
            TDbSession &S = *FSession;
            // Changed settings apply at this connect: another file is opened, not merely remembered.
            if (!S.Connected || S.MySql || S.Db.databaseName() != ADBPath)
                OpenSqlite(S, ADBPath);
            // The schema is checked on every connect, including when the open file is kept.
            CheckSchema(S);
        });
        // FMySql and the ping state change only on success; after a failure FMySql keeps its
        // earlier value.
        FMySql = false;
        SetPingLastError(QString());
        FPingResult = true;
    } catch (const EDatabaseError &e) {
        SetPingFailed(e.Text());
    }
}

void TdmSQLite::Connect(const QString &AHost, const QString &AUser, const QString &APass, const QString &ADBName)
{
    if (QThread::currentThread() == thread())
        tmrPing->start();
    else
        QMetaObject::invokeMethod(tmrPing, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    bool changed;
    {
        QMutexLocker lock(&FStateLock);
        // A change in any setting forces a fresh open; with unchanged settings, a live MySQL
        // session only reruns the database creation and selection.
        changed = FHost != AHost || FUser != AUser || FPass != APass || FDBName != ADBName;
        FHost = AHost;
        FUser = AUser;
        FPass = APass;
        FDBName = ADBName;
        // Clearing the path means a later SQLite-side probe sees no file to reopen.
        FDBPath.clear();
    }
    QMutexLocker<QRecursiveMutex> lock(&CS);
    try {
        FThread->Call([&] {
            TDbSession &S = *FSession;
            if (!S.Connected || !S.MySql || changed)
                OpenMySql(S);
            else
                CreateMySqlDatabase(S, ADBName);
            CheckSchema(S);
        });
        FMySql = true;
        SetPingLastError(QString());
        FPingResult = true;
    } catch (const EDatabaseError &e) {
        // FMySql is set even on failure, so the probe does not skip and keeps trying to reconnect
        // to the server.
        FMySql = true;
        SetPingFailed(e.Text());
    }
}

bool TdmSQLite::TestConnect(const QString &AHost, const QString &AUser, const QString &APass, const QString &ADBName,
                            QString &Err)
{
    Q_UNUSED(ADBName);
    Err.clear();
    bool ok = false;
    QString err;
    // The trial runs on a thread of its own, with the same time-outs as the real connection.
    std::unique_ptr<QThread> trial(QThread::create([&] {
        const QString name = QStringLiteral("OV_MySql_Test_%1").arg(++g_instances);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
            QString host;
            int port = 3306;
            splitHost(AHost, host, port);
            db.setHostName(host);
            db.setPort(port);
            db.setUserName(AUser);
            db.setPassword(APass);
            ok = openMySql(db);
            if (!ok)
                err = EDatabaseError(db.lastError()).Items().first().Message;
            db.close();
        }
        // The QSqlDatabase object has gone out of scope by now, so the name is no longer in use
        // when it is removed.
        QSqlDatabase::removeDatabase(name);
    }));
    trial->setObjectName(QStringLiteral("TrackDbTrialConnect"));
    trial->start();
    trial->wait();
    Err = err;
    return ok;
}

void TdmSQLite::Disconnect()
{
    QMutexLocker<QRecursiveMutex> lock(&CS);
    // Connected becomes false, so the next Connect or probe opens the connection again.
    FThread->Call([&] { FSession->CloseKeeping(); });
}

// --- watchdog ---

void TdmSQLite::SetPingInterval(int AMs) { tmrPing->setInterval(AMs); }

void TdmSQLite::PingTick()
{
    // Only one probe is pending at a time; a tick while one is queued or running does nothing.
    if (FInPingTimer.exchange(true))
        return;
    // The probe waits for the server (up to its time-outs) on the database thread, never here.
    FThread->Post([this] {
        ProbeOnDbThread();
        FInPingTimer = false;
    });
}

void TdmSQLite::PingDatabase()
{
    FThread->Call([this] { ProbeOnDbThread(); });
}

void TdmSQLite::ProbeOnDbThread()
{
    // Busy means the connection is in use right now; the next tick probes.
    if (!CS.tryLock())
        return;
    TDbSession &S = *FSession;
    bool ok = false;
    QString why;
    if (S.Connected) {
        try {
            // Any read of the version table serves as the probe; the value itself is unused.
            S.Scalar(QStringLiteral("SELECT ver FROM version")).toInt();
            ok = true;
        } catch (const EDatabaseError &e) {
            why = e.Text();
        }
    } else {
        why = QStringLiteral("Not connected");
    }
    // A working connection, or an SQLite module with no file configured, needs no reconnect.
    if (ok || (!FMySql.load() && DBPath().isEmpty())) {
        FPingResult = ok;
        CS.unlock();
        return;
    }
    SetPingLastError(why);
    // The loss is reported only on the change from healthy to failed, so repeated failed probes
    // report it once.
    if (FPingResult.exchange(false))
        ReportError(QStringLiteral("Database connection lost: %1").arg(why));
    try {
        // An SQLite connection that is still open is kept and only its schema rechecked; a MySQL
        // session is always reopened.
        if (S.MySql || !S.Connected) {
            if (FMySql.load())
                OpenMySql(S);
            else
                OpenSqlite(S, DBPath());
        }
        CheckSchema(S);
        SetPingLastError(QString());
        FPingResult = true;
    } catch (const EDatabaseError &e) {
        SetPingLastError(e.Text());
        ReportError(QStringLiteral("Reconnect failed: %1").arg(e.Text()));
    } catch (...) {
        SetPingLastError(QStringLiteral("Reconnect failed"));
    }
    CS.unlock();
}

// --- library change notification ---

void TdmSQLite::SetLibraryChangedHook(std::function<void()> AHook) { FLibraryChangedHook = std::move(AHook); }

void TdmSQLite::NotifyLibraryChanged()
{
    // Queued to this object's thread, because the timer may only be started there and callers can
    // be on the database thread.
    QMetaObject::invokeMethod(
        this, [this] {
            // An active timer is not restarted, so the hook fires 100 ms after the first change of
            // a burst, not after the last.
            if (!tmrLibraryChange->isActive())
                tmrLibraryChange->start();
        },
        Qt::QueuedConnection);
}
