/*
 * Tests the server connection watchdog, on the MySQL backend only. The fixture skips other
 * backends and takes the shared server handle. One test stops the server mid-run: operations must
 * then fail at once, errors are reported once and never with the password, and a restart brings a
 * new connection back. The other test checks that a refused login is reported without the given
 * password, and that a trial connection leaves the live one untouched.
 */
#include "db_fixture.h"

#include "mariadb_server.h"
#include "wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

// Fixture for a server that the tests can stop and start.
class Watchdog : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!MySql())
            GTEST_SKIP() << "the watchdog watches the server only";
        QString err;
        Server = TMariaDbServer::Shared(err);
    }

    // Runs the main thread's event loop (the watchdog's timer) until APred holds.
    TMariaDbServer *Server = nullptr;
};

TEST_P(Watchdog, ServerStoppedAndRestartedMidRun)
{
    ConnectModule();
    ASSERT_TRUE(Db->PingResult()) << Errors.join('\n').toStdString();
    int lib = -1;
    ASSERT_TRUE(Db->LibraryCreate(QStringLiteral("Main"), lib));
    ASSERT_TRUE(Db->LibraryAddTrack(lib, Db->GetTrackId(QStringLiteral("/m/a.mp3"), true), QStringLiteral("/m/a.mp3")));
    const int connects = Db->ConnectId();
    // A 200 ms ping makes a lost server noticed within the waits below.
    Db->SetPingInterval(200);

    Server->Stop();
    // Waits up to 20 seconds while the event loop runs, until a ping fails.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return !Db->PingResult(); }, 20000));
    EXPECT_FALSE(Db->PingLastError().isEmpty());
    // While unusable every operation answers at once with its initial result.
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(Db->GetTrackId(QStringLiteral("/m/a.mp3"), false), -1);
    // With the connection down, the call must not wait on the network: it answers in under a
    // second.
    EXPECT_LT(t.elapsed(), 1000);
    // The predicate is never true, so this only runs the event loop for 1.5 seconds of reconnect
    // attempts.
    orvanta::test::settleUntil([] { return false; }, 1500); // a few more failed reconnects
    const QStringList lost = Errors.filter(QStringLiteral("connection lost"));
    // Repeated failures give one "connection lost" and at most one "Reconnect failed", not one
    // message per attempt.
    EXPECT_EQ(lost.size(), 1) << Errors.join('\n').toStdString();
    EXPECT_LE(Errors.filter(QStringLiteral("Reconnect failed")).size(), 1) << Errors.join('\n').toStdString();
    for (const QString &e : Errors)
        EXPECT_FALSE(e.contains(TMariaDbServer::Password()));

    QString err;
    ASSERT_TRUE(Server->Start(err)) << err.toStdString();
    ReopenRaw();
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return Db->PingResult(); }, 30000)) << Errors.join('\n').toStdString();
    // A higher `ConnectId` shows a new connection was made, not the old one reused.
    EXPECT_GT(Db->ConnectId(), connects);
    TLibraryBuildQueryParams p;
    p.LibraryId = lib;
    // The filter `A.MP3` differs in case and covers only part of `/m/a.mp3`, yet one row must
    // match.
    p.Filename = QStringLiteral("A.MP3");
    QList<TLibraryTrack> rows;
    qint64 total = 0;
    ASSERT_TRUE(Db->LibrarySelect(Db->LibraryBuildQuery(p), rows, p, total)) << Errors.join('\n').toStdString();
    EXPECT_EQ(rows.size(), 1);
}

TEST_P(Watchdog, RefusedLoginAndTrialConnection)
{
    // One error is expected; it must carry the server's refusal but not the password given.
    Db->Connect(Server->Host(), TMariaDbServer::User(), QStringLiteral("wrong-secret"), DbName);
    EXPECT_FALSE(Db->PingResult());
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(QLatin1String("Access denied"))) << Errors[0].toStdString();
    EXPECT_FALSE(Errors[0].contains(QLatin1String("wrong-secret")));

    ConnectModule(); // the right settings apply at the next connect
    ASSERT_TRUE(Db->PingResult()) << Errors.join('\n').toStdString();
    QString message;
    // A failed trial connection reports through `message` and leaves the live connection pinging.
    EXPECT_FALSE(Db->TestConnect(Server->Host(), TMariaDbServer::User(), QStringLiteral("bad"), DbName, message));
    EXPECT_TRUE(message.contains(QLatin1String("Access denied"))) << message.toStdString();
    EXPECT_TRUE(Db->PingResult());
    EXPECT_TRUE(Db->TestConnect(Server->Host(), TMariaDbServer::User(), TMariaDbServer::Password(), DbName, message));
    EXPECT_TRUE(message.isEmpty());
    // The live connection still creates rows after both trials.
    EXPECT_NE(Db->GetTrackId(QStringLiteral("/x.mp3"), true), -1);
}

ORV_BACKENDS(Watchdog);
