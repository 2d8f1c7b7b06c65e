#pragma once

// The connection as the database thread sees it. Lives and is used only on that thread.

#include <QCollator>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3;

class TDbSession
{
public:
    explicit TDbSession(const QString &AConnectionName);
    ~TDbSession();

    // Closes and drops the connection, then makes a new one for the driver ("QSQLITE", "QMYSQL").
    void Reset(const QString &ADriver);
    void Close();
    // Closes the connection and keeps it for a later open.
    void CloseKeeping();

    QSqlDatabase Db;
    // SQLite's own handle of the open connection; nullptr for MySQL or while closed.
    sqlite3 *SqliteHandle() const;
    bool MySql = false;
    bool Connected = false; // opened by us and not closed since
    std::unique_ptr<QCollator> Collator; // MyNoCase, SQLite only

    // Runs one statement with its bound values (by name, ":p0" …); throws EDatabaseError on failure.
    QSqlQuery Exec(const QString &AText, std::initializer_list<std::pair<const char *, QVariant>> ABinds = {});
    // Prepares only (for repeated execution with ExecPrepared).
    QSqlQuery Prepare(const QString &AText);
    static void ExecPrepared(QSqlQuery &AQuery);
    // First column of the first row, or an invalid value without rows.
    QVariant Scalar(const QString &AText, std::initializer_list<std::pair<const char *, QVariant>> ABinds = {});
    // The statements of every track read are parsed once per connection: Cached runs one with its bound
    // values and leaves it open for reading; Done resets it (SQLite keeps a statement's read open until then).
    QSqlQuery &Cached(const QString &AText, std::initializer_list<std::pair<const char *, QVariant>> ABinds);
    static void Done(QSqlQuery &AQuery) { AQuery.finish(); }
    QVariant CachedScalar(const QString &AText, std::initializer_list<std::pair<const char *, QVariant>> ABinds);

    void Begin();
    void Commit();
    void Rollback() noexcept;
    // ABody between Begin and Commit, rolled back when it throws.
    template<class F>
    auto InTransaction(F &&ABody) -> decltype(ABody())
    {
        Begin();
        try {
            auto r = ABody();
            Commit();
            return r;
        } catch (...) {
            Rollback();
            throw;
        }
    }

    QString InsertOrIgnore() const { return MySql ? QStringLiteral("INSERT IGNORE ") : QStringLiteral("INSERT OR IGNORE "); }
    QString AutoIncrement() const { return MySql ? QStringLiteral(" AUTO_INCREMENT") : QString(); }

private:
    QString FName;
    QHash<QString, QSqlQuery> FCached; // closed before the connection

};
