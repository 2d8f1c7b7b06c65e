// The "download" command's worker against real servers on 127.0.0.1: our HTTP test server and pyftpdlib.

#include "player_env.h"
#include "test_files.h"
#include "python_test_server.h"
#include "stream_test_server.h"
#include "test_env.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "player/commands/command_exec.h"
#include "player/core/detached_thread.h"
#include "player/download/download_transfer.h"
#include "player/download/thrd_download.h"
#include "require_service.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using playertest::Env;

QByteArray readOrMissing(const QString &AFileName)
{
    QFile f(AFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// 100,000 bytes that do not repeat in a short period.
QByteArray payload()
{
    QByteArray b(100000, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char((i * 7919) % 251);
    return b;
}

// Runs the command's thread to its end; the event log of the test environment then holds its line.
void download(const QString &ACmd)
{
    TDownloadThrd::Start(ACmd);
    ASSERT_TRUE(TDetachedThread::WaitAll(60000));
}

TEST(DownloadCommand, SplitsPodcastUrlAndTarget)
{
    struct Case
    {
        const char *Cmd;
        bool Podcast;
        const char *Url;
        const char *File;
    } cases[] = {
        {"download http://a/b.mp3", false, "http://a/b.mp3", ""},
        {"download http://a/b.mp3 /news/My News.mp3", false, "http://a/b.mp3", "/news/My News.mp3"},
        {"download podcast http://a/feed.xml /news/latest.mp3", true, "http://a/feed.xml", "/news/latest.mp3"},
        {"download Podcast http://a/feed.xml", false, "Podcast", "http://a/feed.xml"},
        {"download http://a/b c.mp3 /x", false, "http://a/b", "c.mp3 /x"},
    };
    for (const Case &c : cases) {
        const orvanta::TDownloadRequest r = orvanta::ParseDownloadCommand(QString::fromUtf8(c.Cmd));
        EXPECT_EQ(r.Podcast, c.Podcast) << c.Cmd;
        EXPECT_EQ(r.Url, QString::fromUtf8(c.Url)) << c.Cmd;
        EXPECT_EQ(r.FileName, QString::fromUtf8(c.File)) << c.Cmd;
    }
}

TEST(DownloadCommand, CompleteLineRoundsKilobytesWithGroupsAndHidesCredentials)
{
    EXPECT_EQ(orvanta::DownloadCompleteText(QStringLiteral("http://u:pw@h/a.mp3"), 1536LL * 1024 * 1024 + 700, QStringLiteral("/x")),
              QStringLiteral("Download complete [http://h/a.mp3] (1,572,865 Kbytes saved to /x)"));
    EXPECT_EQ(orvanta::DownloadCompleteText(QStringLiteral("ftp://h/a"), 0, QStringLiteral("NUL")),
              QStringLiteral("Download complete [ftp://h/a] (0 Kbytes saved to NUL)"));
}

TEST(DownloadCommand, FtpAddressParts)
{
    orvanta::TFtpAddress a;
    ASSERT_TRUE(orvanta::ParseFtpAddress(QStringLiteral("ftp://me:p%40ss@host:2121/in/My%20Show.mp3"), a));
    EXPECT_EQ(a.Host, QStringLiteral("host"));
    EXPECT_EQ(a.Port, 2121);
    EXPECT_EQ(a.User, QStringLiteral("me"));
    EXPECT_EQ(a.Password, QStringLiteral("p@ss"));
    EXPECT_TRUE(a.HasPassword);
    EXPECT_EQ(a.Path, QStringLiteral("/in/"));
    EXPECT_EQ(a.Document, QStringLiteral("My Show.mp3"));
    ASSERT_TRUE(orvanta::ParseFtpAddress(QStringLiteral("ftp://host:abc/f"), a));
    EXPECT_EQ(a.Port, 21);
    EXPECT_EQ(a.User, QStringLiteral("anonymous"));
    EXPECT_FALSE(a.HasPassword);
    EXPECT_FALSE(orvanta::ParseFtpAddress(QStringLiteral("ftp://host/"), a));
}

streamtest::Route route(const QByteArray &ABody)
{
    return streamtest::documentRoute(ABody, "audio/mpeg");
}

class DownloadHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Server.setRoute("/news.mp3", route(payload()));
        Server.setRoute("/episode.mp3", route("episode audio"));
        streamtest::Route feed;
        feed.contentType = "application/rss+xml";
        ASSERT_TRUE(Server.start());
        feed.body = QStringLiteral("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Feed</title>"
                                   "<item><title>Old</title><pubDate>Mon, 01 May 2023 10:00:00 +0000</pubDate>"
                                   "<enclosure url=\"%1\" type=\"audio/mpeg\"/></item>"
                                   "<item><title>New</title><pubDate>Wed, 03 May 2023 10:00:00 +0000</pubDate>"
                                   "<enclosure url=\"%2\" type=\"audio/mpeg\"/></item></channel></rss>")
                        .arg(Server.url("/news.mp3"), Server.url("/episode.mp3"))
                        .toUtf8();
        Server.setRoute("/feed.xml", feed);
    }

    Env FEnv{QStringLiteral("download_http")};
    streamtest::HttpTestServer Server;
};

TEST_F(DownloadHttp, FetchesIntoTheTargetAndLogsTheSize)
{
    const QString target = FEnv.Dir + QStringLiteral("News Folder/latest news.mp3");
    QDir().mkpath(FEnv.Dir + QStringLiteral("News Folder"));
    writeFile(target, "old bulletin");
    download(QStringLiteral("download ") + Server.url("/news.mp3") + QLatin1Char(' ') + target);
    EXPECT_EQ(readOrMissing(target), payload());
    EXPECT_EQ(FEnv.Log, QStringList{QStringLiteral("0:Download complete [%1] (98 Kbytes saved to %2)")
                                        .arg(Server.url("/news.mp3"), target)});
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(FEnv.Dir + QStringLiteral("News Folder")).entryList(QDir::Files), QStringList{QStringLiteral("latest news.mp3")});
}

TEST_F(DownloadHttp, WithoutTargetTheDataIsCountedAndDropped)
{
    download(QStringLiteral("download ") + Server.url("/news.mp3"));
    EXPECT_EQ(FEnv.Log, QStringList{QStringLiteral("0:Download complete [%1] (98 Kbytes saved to NUL)")
                                        .arg(Server.url("/news.mp3"))});
}

TEST_F(DownloadHttp, FailuresKeepTheOldTarget)
{
    const QString target = FEnv.Dir + QStringLiteral("keep.mp3");
    struct Case
    {
        QString Url;
        QString Error;
    } cases[] = {
        {Server.url("/missing.mp3"), QStringLiteral("HTTP status 404")},
        {QStringLiteral("/home/news.mp3"), QStringLiteral("unsupported address /home/news.mp3 (only http, https and ftp)")},
        {QStringLiteral("http://127.0.0.1:1/x.mp3"), QStringLiteral("Failed to connect")},
    };
    for (const Case &c : cases) {
        writeFile(target, "good old file");
        FEnv.Log.clear();
        download(QStringLiteral("download ") + c.Url + QLatin1Char(' ') + target);
        EXPECT_EQ(readOrMissing(target), QByteArray("good old file")) << c.Url.toStdString();
        ASSERT_EQ(FEnv.Log.size(), 1) << c.Url.toStdString();
        EXPECT_TRUE(FEnv.Log.first().startsWith(QStringLiteral("3:Download file error: ") + c.Error))
            << FEnv.Log.first().toStdString();
        EXPECT_EQ(QDir(FEnv.Dir).entryList({QStringLiteral("keep*")}, QDir::Files), QStringList{QStringLiteral("keep.mp3")});
    }
}

// An endless stream is stopped at the size limit: the error is logged and nothing of it is kept, neither a
// new file nor a partial one, and an old file of that name stays as it was.
TEST_F(DownloadHttp, AnEndlessStreamStopsAtTheLimitWithNothingKept)
{
    streamtest::Route endless = route(payload());
    endless.live = true;
    endless.byteRate = 8 << 20;
    Server.setRoute("/endless.mp3", endless);
    FEnv.Player->setProperty("DownloadMaxMB", 1);
    const QString folder = FEnv.Dir + QStringLiteral("limit/");
    QDir().mkpath(folder);
    struct Case
    {
        const char *Name;
        const char *Old; // nullptr: no file before
    };
    const Case cases[] = {{"new.mp3", nullptr}, {"old.mp3", "old content"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString target = folder + QLatin1String(c.Name);
        if (c.Old)
            writeFile(target, c.Old);
        FEnv.Log.clear();
        download(QStringLiteral("download ") + Server.url("/endless.mp3") + QLatin1Char(' ') + target);
        EXPECT_EQ(readOrMissing(target), QByteArray(c.Old ? c.Old : "<missing>"));
        ASSERT_EQ(FEnv.Log.size(), 1);
        EXPECT_EQ(FEnv.Log.first(), QStringLiteral("3:Download file error: %1 is larger than 1048576 bytes "
                                                   "(DownloadMaxMB); nothing was kept")
                                        .arg(Server.url("/endless.mp3")));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), c.Old ? QStringList{QLatin1String(c.Name)} : QStringList{});
    }
    FEnv.Player->setProperty("DownloadMaxMB", QVariant());
}

TEST_F(DownloadHttp, CredentialsNeverReachTheLog)
{
    QString url = Server.url("/missing.mp3");
    url.replace(QLatin1String("http://"), QLatin1String("http://station:topsecret@"));
    download(QStringLiteral("download ") + url + QLatin1Char(' ') + FEnv.Dir + QStringLiteral("x.mp3"));
    url = Server.url("/news.mp3");
    url.replace(QLatin1String("http://"), QLatin1String("http://station:topsecret@"));
    download(QStringLiteral("download ") + url);
    ASSERT_EQ(FEnv.Log.size(), 2);
    for (const QString &line : FEnv.Log)
        EXPECT_FALSE(line.contains(QLatin1String("topsecret"))) << line.toStdString();
    EXPECT_TRUE(FEnv.Log.at(1).startsWith(QStringLiteral("0:Download complete [") + Server.url("/news.mp3")));
}

TEST_F(DownloadHttp, PodcastFetchesTheNewestEpisodeAndLogsItsAddress)
{
    const QString target = FEnv.Dir + QStringLiteral("latest.mp3");
    download(QStringLiteral("download podcast ") + Server.url("/feed.xml") + QLatin1Char(' ') + target);
    EXPECT_EQ(readOrMissing(target), QByteArray("episode audio"));
    EXPECT_EQ(FEnv.Log, QStringList{QStringLiteral("0:Download complete [%1] (0 Kbytes saved to %2)")
                                        .arg(Server.url("/episode.mp3"), target)});
}

TEST_F(DownloadHttp, TheExecutorStartsTheThread)
{
    TCommandExecutor exec;
    const QString target = GetDownloadFolder() + QStringLiteral("/cmd.mp3");
    EXPECT_TRUE(exec.ExecCmd(QStringLiteral("download ") + Server.url("/news.mp3") + QLatin1Char(' ') + target, -1,
                             coOperator)
                    .ErrMsg.isEmpty());
    ASSERT_TRUE(TDetachedThread::WaitAll(60000));
    EXPECT_EQ(readOrMissing(target), payload());
    // A bare name is a file of the download folder.
    EXPECT_TRUE(exec.ExecCmd(QStringLiteral("download ") + Server.url("/episode.mp3") + QStringLiteral(" bare.mp3"), -1,
                             coOperator)
                    .ErrMsg.isEmpty());
    ASSERT_TRUE(TDetachedThread::WaitAll(60000));
    EXPECT_EQ(readOrMissing(GetDownloadFolder() + QStringLiteral("/bare.mp3")), QByteArray("episode audio"));
}

// The executor writes only into the download folder, whoever asks and whatever the settings allow: a target
// outside it, one that climbs out by "..", one that goes out through a link and one in a folder whose name
// only begins like it keep their content; from outside the command also needs the remote setting.
TEST_F(DownloadHttp, TargetsOutsideTheDownloadFolderStayUnchanged)
{
    TCommandExecutor exec;
    const QString folder = GetDownloadFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString outside = FEnv.Dir + QStringLiteral("precious.txt");
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/link.mp3")));
    QDir().mkpath(folder + QStringLiteral("2"));
    const QString targets[] = {outside, folder + QStringLiteral("/../../precious.txt"), QStringLiteral("link.mp3"),
                               folder + QStringLiteral("2/x.mp3"), folder};
    FEnv.Player->AllowRemoteSystemCommands = true;
    for (const TCommandOrigin origin : {coOperator, coRemote}) {
        for (const QString &target : targets) {
            SCOPED_TRACE(target.toStdString() + " from " + CommandOriginName(origin).toStdString());
            writeFile(outside, "precious");
            const QString cmd = QStringLiteral("download ") + Server.url("/news.mp3") + QLatin1Char(' ') + target;
            const TScheduleCmdRes r = exec.ExecCmd(cmd, -1, origin);
            ASSERT_TRUE(TDetachedThread::WaitAll(60000));
            const QString refused = QStringLiteral("download: refused, \"%1\" lies outside the download folder ");
            EXPECT_TRUE(r.ErrMsg.startsWith(refused.arg(target)))
                << r.ErrMsg.toStdString();
            EXPECT_EQ(readOrMissing(outside), QByteArray("precious"));
            EXPECT_EQ(readOrMissing(folder + QStringLiteral("2/x.mp3")), QByteArray("<missing>"));
        }
    }
    FEnv.Player->AllowRemoteSystemCommands = false;
    const QString cmd = QStringLiteral("download ") + Server.url("/news.mp3") + QStringLiteral(" in.mp3");
    const TScheduleCmdRes r = exec.ExecCmd(cmd, -1, coRemote);
    ASSERT_TRUE(TDetachedThread::WaitAll(60000));
    EXPECT_TRUE(r.ErrMsg.startsWith(QStringLiteral("Command refused: "))) << r.ErrMsg.toStdString();
    EXPECT_EQ(readOrMissing(folder + QStringLiteral("/in.mp3")), QByteArray("<missing>"));
}

class DownloadFtp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Root = orvanta::test::makeScratchDir(QStringLiteral("ftp_root"));
        QDir().mkpath(Root + QStringLiteral("/in"));
        writeFile(Root + QStringLiteral("/in/My Show.mp3"), payload());
        ORVANTA_REQUIRE_SERVICE(Server.startFtp(Root), "the FTP server cannot start: " + Server.error().toStdString());
    }

    QString url(bool ACredentials, const QString &APath) const
    {
        QString password = QString::fromLatin1(playertest::PythonTestServer::Password);
        password.replace(QLatin1String(" "), QLatin1String("%20"));
        const QString user = QString::fromLatin1(playertest::PythonTestServer::User);
        return QStringLiteral("ftp://") + (ACredentials ? user + u':' + password + u'@' : QString()) +
               QStringLiteral("127.0.0.1:%1").arg(Server.port()) + APath;
    }

    Env FEnv{QStringLiteral("download_ftp")};
    QString Root;
    playertest::PythonTestServer Server;
};

TEST_F(DownloadFtp, AnonymousIsActiveAndAPasswordMeansPassive)
{
    struct Case
    {
        bool Credentials;
        const char *Mode;
    } cases[] = {{false, "active"}, {true, "passive"}};
    for (const Case &c : cases) {
        const QString target = FEnv.Dir + QStringLiteral("show %1.mp3").arg(c.Mode);
        writeFile(target, "old");
        FEnv.Log.clear();
        download(QStringLiteral("download ") + url(c.Credentials, QStringLiteral("/in/My%20Show.mp3")) +
                 QLatin1Char(' ') + target);
        EXPECT_EQ(readOrMissing(target), payload()) << c.Mode;
        ASSERT_EQ(FEnv.Log.size(), 1);
        EXPECT_TRUE(FEnv.Log.first().startsWith(QStringLiteral("0:Download complete [ftp://127.0.0.1:")))
            << FEnv.Log.first().toStdString();
        EXPECT_TRUE(FEnv.Log.first().endsWith(QStringLiteral("(98 Kbytes saved to %1)").arg(target)));
        EXPECT_FALSE(FEnv.Log.first().contains(QLatin1String("s3cret")));
        EXPECT_EQ(Server.modes().value(Server.modes().size() - 1), QString::fromLatin1(c.Mode));
    }
}

TEST_F(DownloadFtp, AMissingFileOrWrongPasswordKeepsTheOldTarget)
{
    const QString target = FEnv.Dir + QStringLiteral("keep.mp3");
    const QString wrong = QStringLiteral("ftp://%1:wrong@127.0.0.1:%2/in/My%20Show.mp3")
                              .arg(QString::fromLatin1(playertest::PythonTestServer::User))
                              .arg(Server.port());
    for (const QString &u : {url(false, QStringLiteral("/in/none.mp3")), wrong}) {
        writeFile(target, "good old file");
        FEnv.Log.clear();
        download(QStringLiteral("download ") + u + QLatin1Char(' ') + target);
        EXPECT_EQ(readOrMissing(target), QByteArray("good old file"));
        ASSERT_EQ(FEnv.Log.size(), 1);
        EXPECT_TRUE(FEnv.Log.first().startsWith(QStringLiteral("3:Download file error: "))) << FEnv.Log.first().toStdString();
        EXPECT_FALSE(FEnv.Log.first().contains(QLatin1String("wrong@")));
    }
}

} // namespace

namespace {

// Certificates are verified: a server whose certificate no authority signed is refused.
TEST(DownloadHttps, AnUntrustedCertificateIsRefused)
{
    Env env(QStringLiteral("download_https"));
    const QString root = orvanta::test::makeScratchDir(QStringLiteral("https_root"));
    writeFile(root + QStringLiteral("/news.mp3"), payload());
    playertest::PythonTestServer server;
    ORVANTA_REQUIRE_SERVICE(server.startHttps(root), "the HTTPS server cannot start: " + server.error().toStdString());
    const QString target = env.Dir + QStringLiteral("keep.mp3");
    writeFile(target, "good old file");
    download(QStringLiteral("download https://127.0.0.1:%1/news.mp3 ").arg(server.port()) + target);
    EXPECT_EQ(readOrMissing(target), QByteArray("good old file"));
    ASSERT_EQ(env.Log.size(), 1);
    EXPECT_TRUE(env.Log.first().startsWith(QStringLiteral("3:Download file error: SSL certificate problem")))
        << env.Log.first().toStdString();
}

} // namespace
