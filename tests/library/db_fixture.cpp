/*
 * Implements the two-backend database fixture. SetUp pins the locale, picks unique names and opens
 * a raw Qt SQL connection of its own. It also creates an unconnected TdmSQLite module whose errors
 * collect in Errors. ConnectedDbTest connects the module and MainLibraryTest creates "Main", each
 * stopping early when the base SetUp skipped or failed. Raw, RawScalar, RawColumn and Columns use
 * the raw connection, so tests seed and inspect tables apart from the module.
 */
#include "db_fixture.h"

#include "mariadb_server.h"
#include "test_env.h"
#include "require_service.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

std::string BackendName(const ::testing::TestParamInfo<TBackend> &AInfo)
{
    // Readable names for the parameterised instances in test output.
    return AInfo.param == TBackend::SQLite ? "SQLite" : "MySql";
}

void DbTest::SetUp()
{
    // MyNoCase follows the locale; the tests pin one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Errors.clear();
    Dir = orvanta::test::makeScratchDir(QStringLiteral("trackdb"));
    // Twelve characters of a fresh UUID make the raw connection name and the MySQL database name
    // unique per test.
    const QString id = QUuid::createUuid().toString(QUuid::Id128).left(12);
    RawName = QStringLiteral("raw_") + id;
    if (MySql()) {
        QString err;
        // Without a running MariaDB the test goes no further, with the start error as the reason.
        ORVANTA_REQUIRE_SERVICE(TMariaDbServer::Shared(err), "MariaDB could not start: " + err.toStdString());
        DbName = QStringLiteral("orv_") + id;
    } else {
        DbFile = Dir + QStringLiteral("/tracks.db");
    }
    OpenRaw();
    Db = std::make_unique<TdmSQLite>();
    Db->SetUserDir(Dir + QLatin1Char('/'));
    Db->SetOnError([this](QObject *, const QString &e) { Errors << e; });
}

void DbTest::OpenRaw()
{
    QSqlDatabase raw = QSqlDatabase::addDatabase(MySql() ? QStringLiteral("QMYSQL") : QStringLiteral("QSQLITE"), RawName);
    if (MySql()) {
        QString err;
        TMariaDbServer *server = TMariaDbServer::Shared(err);
        const QString host = server->Host();
        // Host() gives "host:port", and the two parts go to the driver separately.
        raw.setHostName(host.section(QLatin1Char(':'), 0, 0));
        raw.setPort(host.section(QLatin1Char(':'), 1).toInt());
        raw.setUserName(TMariaDbServer::User());
        raw.setPassword(TMariaDbServer::Password());
        ASSERT_TRUE(raw.open()) << raw.lastError().text().toStdString();
        QSqlQuery q(raw);
        // The raw connection creates the test's database, so the module later connects to one that
        // exists.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(DbName)));
        ASSERT_TRUE(q.exec(QStringLiteral("USE %1").arg(DbName)));
    } else {
        raw.setDatabaseName(DbFile);
        // Waits up to 10 s on locks held by the module's connection instead of failing at once.
        raw.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        ASSERT_TRUE(raw.open());
    }
}

void DbTest::ReopenRaw()
{
    {
        // The handle lives in its own scope so no QSqlDatabase copy is alive when removeDatabase
        // runs.
        QSqlDatabase raw = QSqlDatabase::database(RawName, false);
        raw.close();
    }
    QSqlDatabase::removeDatabase(RawName);
    OpenRaw();
}

void DbTest::TearDown()
{
    // The module goes first, so its connection is closed before its database is dropped.
    Db.reset();
    if (QSqlDatabase::contains(RawName)) {
        {
            QSqlDatabase raw = QSqlDatabase::database(RawName, false);
            // Only MySQL has a database to drop; the SQLite file stays in the scratch folder.
            if (MySql() && raw.isOpen())
                QSqlQuery(raw).exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(DbName));
            raw.close();
        }
        QSqlDatabase::removeDatabase(RawName);
    }
}

void DbTest::ConnectModule()
{
    if (MySql()) {
        QString err;
        Db->Connect(TMariaDbServer::Shared(err)->Host(), TMariaDbServer::User(), TMariaDbServer::Password(), DbName);
    } else {
        Db->Connect(DbFile);
    }
}

void DbTest::Raw(const QString &ASql)
{
    QSqlQuery q(QSqlDatabase::database(RawName, false));
    ASSERT_TRUE(q.exec(ASql)) << ASql.toStdString() << ": " << q.lastError().text().toStdString();
}

QVariant DbTest::RawScalar(const QString &ASql)
{
    QSqlQuery q(QSqlDatabase::database(RawName, false));
    EXPECT_TRUE(q.exec(ASql)) << ASql.toStdString() << ": " << q.lastError().text().toStdString();
    // The first column of the first row, or an invalid QVariant when there is no row.
    return q.next() ? q.value(0) : QVariant();
}

QStringList DbTest::RawColumn(const QString &ASql)
{
    QSqlQuery q(QSqlDatabase::database(RawName, false));
    EXPECT_TRUE(q.exec(ASql)) << ASql.toStdString() << ": " << q.lastError().text().toStdString();
    QStringList r;
    while (q.next())
        r << q.value(0).toString();
    return r;
}

QStringList DbTest::Columns(const QString &ATable)
{
    // The driver's record for the table; an unknown table gives no names.
    const QSqlRecord rec = QSqlDatabase::database(RawName, false).record(ATable);
    QStringList r;
    for (int i = 0; i < rec.count(); ++i)
        r << rec.fieldName(i);
    return r;
}

void ConnectedDbTest::SetUp()
{
    DbTest::SetUp();
    // Skipped (no server) or failed: no connect is tried on an unusable back end.
    if (IsSkipped() || HasFatalFailure())
        return;
    ConnectModule();
    ASSERT_TRUE(Db->PingResult()) << Errors.join('\n').toStdString();
}

void MainLibraryTest::SetUp()
{
    ConnectedDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    // Lib receives the id of library "Main", which every test then starts with.
    ASSERT_TRUE(Db->LibraryCreate(QStringLiteral("Main"), Lib));
}
