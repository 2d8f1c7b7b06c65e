// The update check against a real HTTPS server with a test authority: what each reply (or none) makes of
// the newest version, its date and the window's verdict; the worker's hand-over to a context that lives or
// has gone.

#include "audio/stream/http_fetch.h"
#include "core/util/version_compare.h"
#include "python_servers.h"
#include "qstring_print.h"
#include "settingsui/updates/update_check.h"
#include "test_env.h"
#include "wait.h"
#include "require_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orvanta;

namespace {

// Starts a local HTTPS test server whose certificate comes from a test authority, and makes that
// authority the trusted one for fetches. TearDown clears the trusted file again so that no later
// test inherits the trust.
class UpdateCheckServer : public testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        const QString dir = test::makeScratchDir(QStringLiteral("updates"));
        // Either making the certificates or starting the server can fail; the message joins the
        // certificate error with the server's own error.
        ORVANTA_REQUIRE_SERVICE(test::makeTestCertificates(dir, FCerts, error) && FServer.startHttp(FCerts, true),
                                "no HTTPS test server: " + error + FServer.error());
        SetTrustedCaFile(FCerts.CaFile);
    }
    void TearDown() override { SetTrustedCaFile(QString()); }

    QString url(const QString &AReply, const char *APath = "/check") const
    {
        return QStringLiteral("https://127.0.0.1:%1%2?r=%3")
            .arg(FServer.port())
            .arg(QLatin1String(APath), QString::fromLatin1(QUrl::toPercentEncoding(AReply)));
    }

    test::TTestCertificates FCerts;
    test::TPythonServer FServer;
};

TEST_F(UpdateCheckServer, RepliesGiveVersionDateAndVerdict)
{
    const struct
    {
        const char *Name;
        const char *Reply;     // nullptr: nothing listens
        const char *Installed;
        const char *Latest;
        const char *Date;
        TUpdateVerdict Verdict;
        // Whether RunUpdateCheck fills its error string. Only the failed connection does this; a
        // bad reply is only a verdict of Error.
        bool Error;
    } cases[] = {
        {"newer", "6.3.1.0\n2026-05-01\nnotes\n", "6.3.0.1", "6.3.1.0", "2026-05-01", TUpdateVerdict::Newer, false},
        // By the numbers: the tenth build is newer than the ninth, whatever the text's order says.
        {"newer by numbers", "6.3.0.10\r\n2026-05-01 12:00\r\n\r\n", "6.3.0.9", "6.3.0.10", "2026-05-01 12:00",
         TUpdateVerdict::Newer, false},
        {"equal", "6.3.0.9\n2026-01-01\nx", "6.3.0.9", "6.3.0.9", "2026-01-01", TUpdateVerdict::Latest, false},
        {"older", "6.2.9.9\n2025-01-01\nx", "6.3.0.9", "6.2.9.9", "2025-01-01", TUpdateVerdict::Latest, false},
        {"six characters", "6.3.10\n2026-05-01\nx", "6.3.0.9", "6.3.10", "2026-05-01", TUpdateVerdict::Error, false},
        {"nine characters", "6.3.0.100\n2026-05-01\nx", "6.3.0.9", "6.3.0.100", "2026-05-01", TUpdateVerdict::Error, false},
        {"bad date", "6.3.1.0\n2026-13-45\nx", "6.3.0.9", "6.3.1.0", "2026-13-45", TUpdateVerdict::Error, false},
        {"under three lines", "6.3.1.0\n2026-05-01\n", "6.3.0.9", "n/a", "", TUpdateVerdict::Error, false},
        {"empty", "", "6.3.0.9", "n/a", "", TUpdateVerdict::Error, false},
        {"no connection", nullptr, "6.3.0.9", UpdateHttpErrorText, "", TUpdateVerdict::Error, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Port 1 on the loopback address has no listener, so the connection is refused.
        const QString address = c.Reply ? url(QString::fromUtf8(c.Reply))
                                        : QStringLiteral("https://127.0.0.1:1/check"); // nothing listens
        QString error;
        const TUpdateCheckResult r = RunUpdateCheck(address, QString::fromLatin1(c.Installed), error);
        EXPECT_EQ(r.InstalledVer, QString::fromLatin1(c.Installed));
        EXPECT_EQ(r.LatestVer, QString::fromLatin1(c.Latest));
        EXPECT_EQ(r.LatestDate, QString::fromLatin1(c.Date));
        EXPECT_EQ(JudgeUpdate(r), c.Verdict);
        EXPECT_EQ(!error.isEmpty(), c.Error) << error.toStdString();
    }
    // The server records each request. The first one belongs to the "newer" case, so its body
    // carries that case's installed version 6.3.0.1.
    const QList<QJsonObject> sent = FServer.records();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.first().value(QStringLiteral("body")).toString(), QStringLiteral("version=6.3.0.1&os=linux"));
    EXPECT_EQ(sent.first().value(QStringLiteral("agent")).toString(), QStringLiteral("Orvanta/player"));
}

TEST_F(UpdateCheckServer, CertificateOfNoTrustedAuthorityIsAnError)
{
    // With no trusted authority the handshake fails before any request is sent, so the server
    // records nothing and LatestVer holds the HTTP error text.
    SetTrustedCaFile(QString());
    QString error;
    const TUpdateCheckResult r = RunUpdateCheck(url(QStringLiteral("9.9.9.9\n2026-01-01\nx")), QStringLiteral("1.0.0.0"), error);
    EXPECT_EQ(r.LatestVer, QLatin1String(UpdateHttpErrorText));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(FServer.records().isEmpty());
}

TEST_F(UpdateCheckServer, AnswerReachesALivingContextOnlyButIsAlwaysKept)
{
    TUpdateChecker checker;
    // An empty address is refused at once, and Start returns false.
    EXPECT_FALSE(checker.Start(QString(), QCoreApplication::instance(), [](const QString &) {}));

    int calls = 0;
    QString lastError = QStringLiteral("unset");
    auto context = std::make_unique<QObject>();
    ASSERT_TRUE(checker.Start(url(QStringLiteral("7.0.0.0\n2026-02-02\nx")), context.get(), [&](const QString &AError) {
        ++calls;
        lastError = AError;
    }));
    // The answer comes back asynchronously, so the event loop is run until the callback has fired,
    // for up to 10 s.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return calls == 1; }, 10000));
    EXPECT_TRUE(lastError.isEmpty());
    EXPECT_EQ(checker.Result().LatestVer, QStringLiteral("7.0.0.0"));
    EXPECT_EQ(checker.Result().LatestDate, QStringLiteral("2026-02-02"));

    // The window closes while the server holds the answer: nothing is called, the result is still kept.
    ASSERT_TRUE(checker.Start(url(QStringLiteral("7.0.0.1\n2026-03-03\nx"), "/hold"), context.get(),
                              [&](const QString &) { ++calls; }));
    // The context is destroyed while the "/hold" reply is still held back. This is what must stop
    // the callback from being called.
    context.reset();
    // Creating the empty file at the path the server gives lets the held reply go out.
    QFile release(FServer.released());
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return checker.Result().LatestVer == QStringLiteral("7.0.0.1"); }, 10000));
    // The result was updated, but calls is still 1 from the first check, so the second callback
    // never ran.
    EXPECT_EQ(calls, 1);
}

// Versions of 7 or 8 characters made of numbers are offered. Other lengths, a letter, a trailing
// space and the error text are not offered.
TEST(UpdateCheckVersions, OfferedVersionsHaveSevenOrEightCharactersAndAreVersions)
{
    const struct
    {
        const char *Text;
        bool Offered;
    } cases[] = {{"6.3.1.0", true},  {"6.3.0.10", true}, {"6.3.10", false},   {"6.3.0.100", false},
                 {"n/a", false},     {"6.3.x.0", false}, {"6.3.1.0 ", false}, {UpdateHttpErrorText, false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsOfferedVersion(QString::fromLatin1(c.Text)), c.Offered) << c.Text;
}

} // namespace
