/*
 * Copies the MySQL and SQLite settings between the system ini and plain value structs, and runs a
 * trial MySQL connection on a worker thread. Start first checks the database name. It then gives a
 * copy of the values to a new QThread, which writes its result into two shared pointers. The
 * thread's finished signal is queued back to this object's thread, which emits Finished with the
 * text from ResultText. A new trial waits for the previous thread before replacing it.
 */
#include "settingsui/database/database_values.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/com_systemini.h"
#include "library/db/db_schema.h"
#include "library/db/dm_sqlite.h"

#include <QThread>

TMySqlValues TMySqlValues::Load(const TSystemIni &AIni)
{
    return {AIni.MySqlHost, AIni.MySqlUser, AIni.MySqlPass, AIni.MySqlDatabase};
}

void TMySqlValues::Store(TSystemIni &AIni) const
{
    AIni.MySqlHost = Host;
    AIni.MySqlUser = User;
    AIni.MySqlPass = Pass;
    AIni.MySqlDatabase = Database;
}

QString TMySqlValues::CheckDatabaseName() const
{
    if (orvanta::library::IsPlainIdentifier(Database))
        return {};
    return QStringLiteral("Invalid database name \"%1\": use 1 to 64 letters, digits or _").arg(Database);
}

TSQLiteValues TSQLiteValues::Load(const TSystemIni &AIni)
{
    return {AIni.SQLitePathDedicated, GetTrackDatabaseFileName(true), GetTrackDatabaseFileName(false)};
}

// Only the flag goes back to the ini; the two paths are worked out again by
// GetTrackDatabaseFileName on each Load.
void TSQLiteValues::Store(TSystemIni &AIni) const { AIni.SQLitePathDedicated = Dedicated; }

TMySqlTrial::TMySqlTrial(QObject *AParent) : QObject(AParent) {}

TMySqlTrial::~TMySqlTrial()
{
    // Destroying a QThread that is still running aborts the program, so the unique_ptr must not
    // delete it before the worker returns.
    if (FThread)
        FThread->wait();
}

bool TMySqlTrial::Running() const { return FThread && !FThread->isFinished(); }

bool TMySqlTrial::Start(const TMySqlValues &AValues)
{
    if (Running())
        return false;
    // The previous thread may report finished while its run is still returning; waiting lets reset
    // delete it safely.
    if (FThread)
        FThread->wait();
    const QString nameError = AValues.CheckDatabaseName();
    // A bad name starts no thread, but the result is still posted through the event queue.
    // Finished therefore arrives after Start returns, as it does for a real trial, and Start
    // returns true because a result will come.
    if (!nameError.isEmpty()) {
        FThread.reset();
        QMetaObject::invokeMethod(
            this, [this, nameError] { Q_EMIT Finished(false, ResultText(false, nameError)); }, Qt::QueuedConnection);
        return true;
    }
    // Shared pointers let the worker lambda and the finished handler hold the same result; the
    // worker writes both before finished fires.
    auto ok = std::make_shared<bool>(false);
    auto error = std::make_shared<QString>();
    FThread.reset(QThread::create([AValues, ok, error] {
        *ok = TdmSQLite::TestConnect(AValues.Host, AValues.User, AValues.Pass, AValues.Database, *error);
    }));
    FThread->setObjectName(QStringLiteral("MySqlTrialDialog"));
    // Passing this as the context with a queued connection runs the handler, and so Finished, on
    // this object's thread rather than the worker's.
    connect(FThread.get(), &QThread::finished, this,
            [this, ok, error] { Q_EMIT Finished(*ok, ResultText(*ok, *error)); }, Qt::QueuedConnection);
    FThread->start();
    return true;
}

QString TMySqlTrial::ResultText(bool AOk, const QString &AError)
{
    return AOk ? QStringLiteral("Connection successful.") : QStringLiteral("Error: ") + AError;
}
