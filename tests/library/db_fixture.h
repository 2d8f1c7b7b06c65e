#pragma once

// One fixture for the track database on both back ends: a fresh SQLite file, or a fresh database on the
// test's MariaDB server. A raw connection of the test's own writes fixtures and reads what was stored.

#include "library/db/dm_sqlite.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

enum class TBackend { SQLite, MySql };

std::string BackendName(const ::testing::TestParamInfo<TBackend> &AInfo);

class DbTest : public ::testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override;
    void TearDown() override;

    bool MySql() const { return GetParam() == TBackend::MySql; }
    // Connects FDb (a new module) to this test's database; false when the back end is unusable.
    void ConnectModule();
    // A raw statement on the test's own connection; fails the test on an error.
    void Raw(const QString &ASql);
    QVariant RawScalar(const QString &ASql);
    QStringList RawColumn(const QString &ASql);
    // Column names of a table in order.
    QStringList Columns(const QString &ATable);
    // Brings the raw connection back after the module's server was restarted.
    void ReopenRaw();

    std::unique_ptr<TdmSQLite> Db;
    QStringList Errors; // every text given to OnError
    QString Dir;        // a scratch folder of this test
    QString DbFile;     // SQLite only
    QString DbName;     // MySQL only
    QString RawName;

private:
    void OpenRaw();
};

// The same, with the module connected before each test.
class ConnectedDbTest : public DbTest
{
protected:
    void SetUp() override;
};

// The same, with one library "Main" (Lib) made before each test.
class MainLibraryTest : public ConnectedDbTest
{
protected:
    void SetUp() override;

    int Lib = -1;
};

#define ORV_BACKENDS(Suite) \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::Values(TBackend::SQLite, TBackend::MySql), BackendName)
