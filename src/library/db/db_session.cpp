/*
 * Wraps one named Qt SQL connection. Every statement runs forward-only, and any failure to
 * prepare, execute or manage a transaction becomes an EDatabaseError. Statements that are read
 * often are prepared once and kept in a hash keyed by their text. Close and CloseKeeping empty
 * that hash before closing the connection. Reset drops the connection completely before adding a
 * new one under the same name for another driver.
 */
#include "library/db/db_session.h"

#include "library/db/db_error.h"

#include <QSqlDriver>
#include <QSqlError>

TDbSession::TDbSession(const QString &AConnectionName) : FName(AConnectionName) {}

TDbSession::~TDbSession() { Close(); }

sqlite3 *TDbSession::SqliteHandle() const
{
    // Only an open SQLite connection has a native handle to return.
    if (MySql || !Db.isOpen())
        return nullptr;
    const QVariant h = Db.driver()->handle();
    // The driver hands the handle back inside a QVariant holding a sqlite3 pointer, which is read
    // out of the variant's storage.
    return h.isValid() ? *static_cast<sqlite3 *const *>(h.constData()) : nullptr;
}

void TDbSession::Close()
{
    Connected = false;
    FCached.clear();
    if (Db.isValid()) {
        Db.close();
        // The member copy is released before removeDatabase, so no handle of the named connection
        // is still held when the name is removed.
        Db = QSqlDatabase();
        QSqlDatabase::removeDatabase(FName);
    }
}

void TDbSession::CloseKeeping()
{
    FCached.clear();
    if (Db.isValid())
        Db.close();
    Connected = false;
}

void TDbSession::Reset(const QString &ADriver)
{
    Close();
    Db = QSqlDatabase::addDatabase(ADriver, FName);
    MySql = ADriver == QLatin1String("QMYSQL");
}

QSqlQuery TDbSession::Prepare(const QString &AText)
{
    QSqlQuery q(Db);
    q.setForwardOnly(true);
    if (!q.prepare(AText))
        throw EDatabaseError(q.lastError());
    return q;
}

void TDbSession::ExecPrepared(QSqlQuery &AQuery)
{
    if (!AQuery.exec())
        throw EDatabaseError(AQuery.lastError());
}

QSqlQuery TDbSession::Exec(const QString &AText, std::initializer_list<std::pair<const char *, QVariant>> ABinds)
{
    QSqlQuery q(Db);
    q.setForwardOnly(true);
    // Without bound values the text is executed directly, with no separate prepare step.
    if (ABinds.size() == 0) {
        if (!q.exec(AText))
            throw EDatabaseError(q.lastError());
        return q;
    }
    if (!q.prepare(AText))
        throw EDatabaseError(q.lastError());
    for (const auto &[name, value] : ABinds)
        q.bindValue(QString::fromLatin1(name), value);
    ExecPrepared(q);
    return q;
}

QVariant TDbSession::Scalar(const QString &AText, std::initializer_list<std::pair<const char *, QVariant>> ABinds)
{
    QSqlQuery q = Exec(AText, ABinds);
    return q.next() ? q.value(0) : QVariant();
}

QSqlQuery &TDbSession::Cached(const QString &AText, std::initializer_list<std::pair<const char *, QVariant>> ABinds)
{
    auto it = FCached.find(AText);
    // A failed prepare throws before anything is inserted, so the hash never holds a statement
    // that failed to prepare.
    if (it == FCached.end())
        it = FCached.insert(AText, Prepare(AText));
    QSqlQuery &q = it.value();
    for (const auto &[name, value] : ABinds)
        q.bindValue(QString::fromLatin1(name), value);
    try {
        ExecPrepared(q);
    } catch (...) {
        FCached.erase(it); // prepared afresh next time
        throw;
    }
    return q;
}

QVariant TDbSession::CachedScalar(const QString &AText, std::initializer_list<std::pair<const char *, QVariant>> ABinds)
{
    QSqlQuery &q = Cached(AText, ABinds);
    // The statement is finished right after reading the single value, so its read does not stay
    // open on the connection.
    const QVariant v = q.next() ? q.value(0) : QVariant();
    Done(q);
    return v;
}

void TDbSession::Begin()
{
    if (!Db.transaction())
        throw EDatabaseError(Db.lastError());
}

void TDbSession::Commit()
{
    if (!Db.commit())
        throw EDatabaseError(Db.lastError());
}

void TDbSession::Rollback() noexcept { Db.rollback(); }
