/*
 * Tests the now-playing export. TNowPlayingExport's static builders produce the XML document and
 * four text formats. Full exports through ExportNowPlaying then reach the data-folder file, the
 * artwork, HTTP targets served by a Python test server, and FTP or explicit-TLS FTP uploads.
 * Exports run on worker threads, so each test calls WaitIdle before it reads files or server
 * records. Logged errors are read from the main log through NpEvents. Shared settings such as the
 * cast title and the trusted CA file are set by each test that depends on them.
 */
#include "python_servers.h"
#include "reports_env.h"

#include "broadcast/nowplaying/np_export.h"
#include "broadcast/outputs/bo_titles.h"
#include "broadcast/reports/main_log.h"
#include "core/settings/com_httpreq.h"
#include "core/util/mz_files.h"
#include "test_env.h"
#include "test_files.h"
#include "require_service.h"

#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

using orvanta::test::TPythonServer;
using rptest::ReportsEnv;

namespace {

// A short picture: an 8-byte header followed by text, exported as artwork.png in the tests below.
const QByteArray kNpPicture = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray("picture bytes");

// A duration of 185000 ms shows as 03:05. The identifier becomes the CASTTITLE of a next or
// previous track.
TPlaylistEntry NpEntry(const QString &AArtist, const QString &ATitle, const QString &AIdent = QString())
{
    TPlaylistEntry e;
    e.Artist = AArtist;
    e.Title = ATitle;
    e.Filename = QStringLiteral("/m/") + ATitle + QStringLiteral(".mp3");
    e.Duration = 185000;
    e.Identifier = AIdent;
    return e;
}

// Replaces the start time with *, so the golden string does not depend on the clock.
QString WithoutStarted(QString S)
{
    return S.replace(QRegularExpression(QStringLiteral(" STARTED=\"[^\"]*\"")), QStringLiteral(" STARTED=\"*\""));
}

QStringList NpEvents()
{
    // Stays empty when no main log is installed.
    QStringList out;
    if (TMainLog *l = orvanta::MainLog())
        for (const auto &e : l->Entries())
            out << e->Event;
    return out;
}

THTTPRequest *AddTarget(TPlayerIni &AIni, const QString &AUrl, const QString &AType = QStringLiteral("GET"))
{
    THTTPRequest *r = AIni.HTTPReq->Add();
    r->URL = AUrl;
    r->RequestType = AType;
    return r;
}

TEST(NowPlayingExport, GoldenDocumentAndFormats)
{
    ReportsEnv env(QStringLiteral("np_golden"));
    env.Log();
    const TPlaylistEntry cur = NpEntry(QStringLiteral("Cur & Co"), QStringLiteral("Now"));
    const TPlaylistEntry next = NpEntry(QStringLiteral("N"), QStringLiteral("Next"), QStringLiteral("N - Next"));
    const TPlaylistEntry prev = NpEntry(QStringLiteral("P"), QStringLiteral("Prev"), q("P \xF0\x9F\x8E\xB5"));
    // The current track's CASTTITLE is the title passed in, and only the current track has
    // LISTENERS; next and previous tracks use their identifiers.
    const QString xml = TNowPlayingExport::BuildNowPlayingXml(cur, &next, &prev, q("Cur & Co \xE2\x80\x93 Now"), true);
    const QString track = QStringLiteral(
        "ALBUM=\"\" YEAR=\"\" GENRE=\"\" COMMENT=\"\" FILENAME=\"/m/%1.mp3\" DURATION=\"03:05\"  STARTED=\"*\" PLAYCOUNT=\"0\" "
        "LASTPLAYED=\"\" INTRO=\"-0.00\" OUTRO=\"-0.00\" LANGUAGE=\"\" RATING=\"0\" BPM=\"\" TAGS=\"\" F1=\"\" F2=\"\" F3=\"\" "
        "F4=\"\" F5=\"\"");
    const QString expected =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<PLAYER name=\"Orvanta\" version=\"%1\">\r\n").arg(GetFileVersionStr()) +
        QStringLiteral("<TRACK ARTIST=\"Cur &amp; Co\" TITLE=\"Now\" ") + track.arg(QStringLiteral("Now")) +
        q(" CASTTITLE=\"Cur &amp; Co \xE2\x80\x93 Now\" LISTENERS=\"0\" />\r\n") +
        QStringLiteral("<NEXTTRACK><TRACK ARTIST=\"N\" TITLE=\"Next\" ") + track.arg(QStringLiteral("Next")) +
        QStringLiteral(" CASTTITLE=\"N - Next\" /></NEXTTRACK>\r\n") +
        QStringLiteral("<PREVTRACK><TRACK ARTIST=\"P\" TITLE=\"Prev\" ") + track.arg(QStringLiteral("Prev")) +
        q(" CASTTITLE=\"P \xF0\x9F\x8E\xB5\" /></PREVTRACK>\r\n</PLAYER>");
    EXPECT_EQ(WithoutStarted(xml), expected);
    // With the last argument false, the next track is left out even though one is passed.
    EXPECT_FALSE(TNowPlayingExport::BuildNowPlayingXml(cur, &next, nullptr, QString(), false).contains(QStringLiteral("NEXTTRACK")));

    const QString cast = q("Caf\xC3\xA9 \xE2\x80\x93 \xC3\x9C 1");
    QByteArray file, ftp;
    // Format 0 writes the XML to the file with a UTF-8 byte order mark and to the FTP copy without
    // one.
    TNowPlayingExport::BuildExportText(0, xml, cast, QString(), false, file, ftp);
    EXPECT_EQ(file, QByteArray("\xEF\xBB\xBF") + xml.toUtf8());
    EXPECT_EQ(ftp, xml.toUtf8());
    // Format 1 gives the cast title, CR LF and, because the flag is true, the next title. The file
    // is in the ANSI code page with the en dash turned into a hyphen, and the FTP copy is UTF-8.
    TNowPlayingExport::BuildExportText(1, xml, cast, q("Na\xC3\xAFve"), true, file, ftp);
    EXPECT_EQ(file, QByteArray("Caf\xE9 - \xDC 1\r\nNa\xEFve"));
    EXPECT_EQ(ftp, QByteArray("Caf\xC3\xA9 - \xC3\x9C 1\r\nNa\xC3\xAFve"));
    // Under code page 1251, a character the page lacks becomes a question mark.
    env.Sys.AnsiCodePage = 1251;
    TNowPlayingExport::BuildExportText(1, xml, q("\xD0\x9F\xD1\x80\xD0\xB8 \xE2\x82\xAC \xE4\xB8\xAD"), QString(), false, file, ftp);
    EXPECT_EQ(file, QByteArray("\xCF\xF0\xE8 \x88 ?"));
    // Format 2 is the cast title alone, in UTF-8 with a mark; the flag is false, so x is not
    // appended.
    TNowPlayingExport::BuildExportText(2, xml, cast, QStringLiteral("x"), false, file, ftp);
    EXPECT_EQ(file, QByteArray("\xEF\xBB\xBF" "Caf\xC3\xA9 - \xC3\x9C 1"));

    // Format 3: the template, read as ANSI without a mark, every line ended with CR LF.
    TNowPlayingExport::BuildExportText(3, xml, cast, QStringLiteral("Later"), false, file, ftp);
    // Without a template file the result is just the mark, and a read error is logged.
    EXPECT_EQ(file, QByteArray("\xEF\xBB\xBF"));
    ASSERT_FALSE(NpEvents().isEmpty());
    EXPECT_TRUE(NpEvents().last().startsWith(QStringLiteral("Nowplaying template file read error: ")));
    // Placeholders match in any case: %CurrentTrack becomes the cast title, and both spellings of
    // the next-track placeholder become Later. The last line also gets CR LF although the template
    // has no newline after it.
    writeFile(env.Dir + QStringLiteral("Templates/nowplaying.txt"), QByteArray("On air: %CurrentTrack\nThen: %nexttrack (%NEXTTRACK)\n\xA9"));
    TNowPlayingExport::BuildExportText(3, xml, cast, QStringLiteral("Later"), false, file, ftp);
    EXPECT_EQ(QString::fromUtf8(file), q("\xEF\xBB\xBFOn air: ") + cast + q("\r\nThen: Later (Later)\r\n\xC2\xA9\r\n"));
}

TEST(NowPlayingExport, FileArtworkAndHttpTargets)
{
    ReportsEnv env(QStringLiteral("np_http"));
    env.Log();
    TPythonServer http;
    ORVANTA_REQUIRE_SERVICE(http.startHttp(), http.error());
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(http.port());
    env.Ini.iExportFormat = 0;
    env.Ini.ArtworkExport = true;
    env.Ini.bHTTPOn = true;
    // Seven targets in all. The address without http sends nothing, and the disabled target and
    // the one with NotifyPlayback off are skipped, so four requests reach the server.
    AddTarget(env.Ini, base + QStringLiteral("/get?t=%casttitle&a=%artist&x=%xmldata"));
    AddTarget(env.Ini, base + QStringLiteral("/post?a=1&b=x%20y"), QStringLiteral("POST"));
    AddTarget(env.Ini, QStringLiteral("ops@example.org"));
    AddTarget(env.Ini, base + QStringLiteral("/disabled"))->Enabled = false;
    AddTarget(env.Ini, base + QStringLiteral("/quiet"))->NotifyPlayback = false;
    AddTarget(env.Ini, base + QStringLiteral("/art?p=%artwork"));
    AddTarget(env.Ini, base + QStringLiteral("/fail"));
    // The cast title, not the entry's artist and title, fills %casttitle and CASTTITLE.
    SetCastTitle(q("A&B \xE2\x80\x93 T"), nullptr);

    TNowPlayingExport np;
    np.SetExportArtwork(&kNpPicture);
    np.ExportNowPlaying(NpEntry(QStringLiteral("A&B"), QStringLiteral("T")), nullptr, nullptr, false);
    // Waits for the requests and then for every worker, so the record list is complete.
    ASSERT_GE(http.waitForRecords(4, 20000).size(), 4);
    ASSERT_TRUE(TNowPlayingExport::WaitIdle(20000));
    const QList<QJsonObject> reqs = http.records();
    ASSERT_EQ(reqs.size(), 4);
    const auto field = [&reqs](int AIndex, const char *AName) { return reqs[AIndex].value(QLatin1String(AName)).toString(); };
    EXPECT_EQ(field(0, "method"), QStringLiteral("GET"));
    // Values are percent-encoded in lowercase hex with spaces as +; %xmldata carries the whole
    // document.
    EXPECT_TRUE(field(0, "path").startsWith(QStringLiteral("/get?t=A%26B+%e2%80%93+T&a=A%26B&x=%3c%3fxml+version%3d")))
        << field(0, "path").toStdString();
    EXPECT_EQ(field(1, "method"), QStringLiteral("POST"));
    // A POST moves the query into the body exactly as written.
    EXPECT_EQ(field(1, "path"), QStringLiteral("/post"));
    EXPECT_EQ(field(1, "body").toLatin1(), QByteArray("a=1&b=x%20y"));
    // %artwork becomes the picture in base64, with +, / and = percent-encoded.
    EXPECT_EQ(field(2, "path"), QStringLiteral("/art?p=") + QString::fromLatin1(kNpPicture.toBase64()).replace(QLatin1String("+"), QLatin1String("%2b")).replace(QLatin1String("/"), QLatin1String("%2f")).replace(QLatin1String("="), QLatin1String("%3d")));
    EXPECT_EQ(field(3, "path"), QStringLiteral("/fail"));
    // Targets are numbered from 1 across all seven, so the failing one is #7, and the server's
    // status and reason are logged.
    EXPECT_TRUE(NpEvents().contains(QStringLiteral("HTTP Request (#7) error: HTTP status 404 \"not here\"")));

    // The export file in the data folder (written through a temporary file), the artwork beside it.
    const QByteArray doc = readAll(env.Dir + QStringLiteral("nowplaying.txt"));
    EXPECT_TRUE(doc.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"));
    EXPECT_TRUE(doc.contains("CASTTITLE=\"A&amp;B \xE2\x80\x93 T\""));
    EXPECT_EQ(readAll(env.Dir + QStringLiteral("artwork.png")), kNpPicture);
    // No temporary file with .~ in its name is left behind.
    EXPECT_EQ(QDir(env.Dir).entryList(QDir::Files).filter(QStringLiteral(".~")).size(), 0);

    // Stopped: the empty text; a track without a picture leaves no artwork file.
    env.Ini.StrNowPlayingEmpty = QStringLiteral("(silence)");
    env.Ini.bHTTPOn = false;
    np.SetExportArtwork(nullptr);
    TPlaylistEntry empty;
    empty.Filename = env.Ini.StrNowPlayingEmpty;
    // The last argument true marks playback as stopped. The entry carries the empty text as its
    // filename, and the file's CASTTITLE becomes that text.
    np.ExportNowPlaying(empty, nullptr, nullptr, true);
    ASSERT_TRUE(TNowPlayingExport::WaitIdle(20000));
    EXPECT_TRUE(readAll(env.Dir + QStringLiteral("nowplaying.txt")).contains("CASTTITLE=\"(silence)\""));
    EXPECT_FALSE(QFileInfo::exists(env.Dir + QStringLiteral("artwork.png")));

    // A failed write keeps the old file.
    const QByteArray before = readAll(env.Dir + QStringLiteral("nowplaying.txt"));
    // A file sits where the folder missing/dir would be, so writing np.txt fails and the failure
    // is logged.
    env.Ini.XMLExportFileName = QStringLiteral("\\missing\\dir\\np.txt");
    QDir().mkpath(env.Dir + QStringLiteral("missing"));
    writeFile(env.Dir + QStringLiteral("missing/dir"), "a file, not a folder");
    np.ExportNowPlaying(NpEntry(QStringLiteral("X"), QStringLiteral("Y")), nullptr, nullptr, false);
    ASSERT_TRUE(TNowPlayingExport::WaitIdle(20000));
    EXPECT_TRUE(NpEvents().last().startsWith(QStringLiteral("NowPlaying can not be updated: "))) << NpEvents().last().toStdString();
    EXPECT_EQ(readAll(env.Dir + QStringLiteral("nowplaying.txt")), before);
}

TEST(NowPlayingExport, NeverMoreThanTenSendersOfAKind)
{
    ReportsEnv env(QStringLiteral("np_limit"));
    env.Log();
    TPythonServer http;
    ORVANTA_REQUIRE_SERVICE(http.startHttp(), http.error());
    // With no export file, only the HTTP senders do any work.
    env.Ini.XMLExportFileName.clear();
    env.Ini.bHTTPOn = true;
    // Each answer takes 2 s: the senders stay alive while the next exports come.
    AddTarget(env.Ini, QStringLiteral("http://127.0.0.1:%1/slow").arg(http.port()));
    TNowPlayingExport np;
    int most = 0;
    // Fifteen exports come faster than the 2 s answers, so senders pile up, and their count peaks
    // at ten.
    for (int i = 0; i < 15; ++i) {
        np.ExportNowPlaying(NpEntry(QStringLiteral("A"), QString::number(i)), nullptr, nullptr, false);
        most = std::max(most, TNowPlayingExport::LiveWorkers(TNPWorker::Http));
    }
    EXPECT_EQ(most, 10);
    ASSERT_TRUE(TNowPlayingExport::WaitIdle(30000));
    // The five exports over the limit send nothing: the server gets ten requests, not fifteen.
    EXPECT_EQ(http.records().size(), 10);
}

} // namespace

namespace {

class NowPlayingFtp : public ::testing::Test
{
protected:
    // Shared by the plain and TLS cases. It uploads to a Python FTP server rooted in the scratch
    // folder. It then checks removal of the remote artwork, a wrong password and, for TLS, an
    // untrusted certificate, and that no log line holds a password.
    void Run(bool ATls)
    {
        ReportsEnv env(ATls ? QStringLiteral("np_ftps") : QStringLiteral("np_ftp"));
        env.Log();
        orvanta::test::TTestCertificates certs;
        QString error;
        // Certificates are made only for TLS; the plain run leaves certs empty.
        if (ATls) {
            ASSERT_TRUE(orvanta::test::makeTestCertificates(env.Dir, certs, error)) << error.toStdString();
        }
        const QString root = env.Dir + QStringLiteral("ftproot");
        QDir().mkpath(root + QStringLiteral("/www"));
        TPythonServer ftp;
        ORVANTA_REQUIRE_SERVICE(ftp.startFtp(root, ATls, certs), ftp.error());
        env.Ini.bFTPOn = true;
        env.Ini.sFTPServer = QStringLiteral("127.0.0.1");
        env.Ini.iFTPPort = ftp.port();
        env.Ini.sFTPUser = QString::fromLatin1(TPythonServer::User);
        env.Ini.sFTPPassword = QString::fromLatin1(TPythonServer::Password);
        env.Ini.sFTPDir = QStringLiteral("/www");
        env.Ini.FTPUseTLS = ATls ? 1 : 0;
        env.Ini.iExportFormat = 1; // the file in the code page, the upload in UTF-8
        env.Ini.ArtworkExport = true;
        // The test CA is trusted for this run and cleared again at the end of Run.
        TNowPlayingExport::SetTrustedCaFile(certs.CaFile);
        SetCastTitle(q("Caf\xC3\xA9"), nullptr);
        TNowPlayingExport np;
        np.SetExportArtwork(&kNpPicture);
        np.ExportNowPlaying(NpEntry(QStringLiteral("A"), QStringLiteral("B")), nullptr, nullptr, false);
        ASSERT_TRUE(TNowPlayingExport::WaitIdle(30000));
        // Format 1 uploads UTF-8 and writes the local file in the code page, so the two copies
        // differ in the é.
        EXPECT_EQ(readAll(root + QStringLiteral("/www/nowplaying.txt")), QByteArray("Caf\xC3\xA9"));
        EXPECT_EQ(readAll(env.Dir + QStringLiteral("nowplaying.txt")), QByteArray("Caf\xE9"));
        EXPECT_EQ(readAll(root + QStringLiteral("/www/artwork.png")), kNpPicture);

        // Without a picture the remote artwork goes too.
        np.SetExportArtwork(nullptr);
        env.Ini.bFTPPasv = ATls; // active mode once, on the plain server
        np.ExportNowPlaying(NpEntry(QStringLiteral("A"), QStringLiteral("C")), nullptr, nullptr, false);
        ASSERT_TRUE(TNowPlayingExport::WaitIdle(30000));
        // An export without a picture deletes the artwork on the server, while the document is
        // still replaced.
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/www/artwork.png")));
        EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/www/nowplaying.txt")));

        // A wrong password fails with the server's reason; no line holds a password.
        env.Ini.sFTPPassword = QStringLiteral("wrong secret");
        np.ExportNowPlaying(NpEntry(QStringLiteral("A"), QStringLiteral("D")), nullptr, nullptr, false);
        ASSERT_TRUE(TNowPlayingExport::WaitIdle(30000));
        ASSERT_FALSE(NpEvents().isEmpty());
        EXPECT_TRUE(NpEvents().last().startsWith(QStringLiteral("FTP error: "))) << NpEvents().last().toStdString();
        if (ATls) {
            // An untrusted certificate is refused.
            env.Ini.sFTPPassword = QString::fromLatin1(TPythonServer::Password);
            // Clearing the trusted CA leaves the server's test certificate unverifiable, so the
            // upload must be refused.
            TNowPlayingExport::SetTrustedCaFile(QString());
            const qsizetype before = NpEvents().size();
            np.ExportNowPlaying(NpEntry(QStringLiteral("A"), QStringLiteral("E")), nullptr, nullptr, false);
            ASSERT_TRUE(TNowPlayingExport::WaitIdle(30000));
            // The refused upload logged at least one new event.
            ASSERT_GT(NpEvents().size(), before);
            EXPECT_TRUE(NpEvents().last().startsWith(QStringLiteral("FTP error: "))) << NpEvents().last().toStdString();
            EXPECT_NE(readAll(root + QStringLiteral("/www/nowplaying.txt")), QByteArray("Caf\xC3\xA9 E"));
        }
        // Checks every logged line for both the wrong password and the right one.
        for (const QString &line : NpEvents()) {
            EXPECT_FALSE(line.contains(QStringLiteral("wrong secret")));
            EXPECT_FALSE(line.contains(QString::fromLatin1(TPythonServer::Password)));
        }
        TNowPlayingExport::SetTrustedCaFile(QString());
    }
};

TEST_F(NowPlayingFtp, PlainUploadAndArtworkRemoval)
{
    // Plain FTP, with one upload in active mode.
    Run(false);
}

TEST_F(NowPlayingFtp, ExplicitTlsWithVerification)
{
    // Explicit TLS with the test CA, including a run where the CA is no longer trusted.
    Run(true);
}

} // namespace
