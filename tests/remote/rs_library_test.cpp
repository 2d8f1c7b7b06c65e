#include "remote_test_util.h"

#include "player_env.h"

#include "library/db/dm_sqlite.h"
#include "library/info/tag_manager.h"
#include "library/info/tagger.h"
#include "library/library_storage.h"
#include "remote/server/ov_remote.h"
#include "remote/server/rs_actions.h"
#include "remote/server/rs_server.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

using namespace remotetest;

namespace {

class RemoteLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(FServer.Port(), 0);
        QDir().mkpath(DataFolder + QStringLiteral("Playlist"));
        FDb = std::make_unique<TdmSQLite>();
        FDb->SetUserDir(DataFolder);
        FDb->Connect(DataFolder + QStringLiteral("tracks.db"));
        FOldDb = dmSQLite;
        dmSQLite = FDb.get();
    }
    void TearDown() override
    {
        dmSQLite = FOldDb;
        FDb.reset();
    }
    QByteArray ask(const QByteArray &AQuery) { return FServer.Ask(AQuery); }
    QString libFile(int AIndex) const { return DataFolder + QStringLiteral("Playlist/t%1.mp3").arg(AIndex); }
    // A library of ACount tracks; track i has the title "A & B i xxx..." (long, so few tracks fill 1 MiB).
    int makeLibrary(const QString &AName, int ACount)
    {
        int lib = -1;
        EXPECT_TRUE(FDb->LibraryCreate(AName, lib));
        for (int i = 0; i < ACount; ++i) {
            const qint64 t = FDb->GetTrackId(libFile(i), true);
            TPlaylistEntry e;
            e.Title = QStringLiteral("A & B %1 ").arg(i) + QString(700, QLatin1Char('x'));
            e.Duration = 1000 + i;
            FDb->CacheSet(libFile(i), t, e, crTag);
            FDb->CacheSet(libFile(i), t, e, crLength);
            TPlaylistEntry p;
            p.BPM = QStringLiteral("120\"><x");
            p.Language = QStringLiteral("de&en");
            p.DateAdded = QStringLiteral("2026-01-02");
            p.CueIn = 100;
            EXPECT_TRUE(FDb->SetTrackParams(t, p));
            EXPECT_TRUE(FDb->LibraryAddTrack(lib, t, libFile(i)));
        }
        return lib;
    }

    TSettingsScope FScope{QStringLiteral("remote_library")};
    TRemoteServerScope FServer;
    std::unique_ptr<TdmSQLite> FDb;
    TdmSQLite *FOldDb = nullptr;
};

TEST_F(RemoteLibraryTest, LibraryIsStreamed)
{
    const int kTracks = 1000; // more than one 1 MiB piece
    makeLibrary(QStringLiteral("Rock"), kTracks);
    const CurlReply r = get(FServer.Port(), "pass=pw&action=library&filename=rOCK");
    EXPECT_EQ(r.Status, 200);
    EXPECT_TRUE(r.HasHeader("Transfer-Encoding: chunked")) << r.Headers.toStdString();
    EXPECT_TRUE(r.HasHeader("Content-Type: text/xml; charset=UTF-8")) << r.Headers.toStdString();
    ASSERT_GT(r.Body.size(), 1048576);
    EXPECT_TRUE(r.Body.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TracksList>\r\n"
                                  "<Version version=\"1\"/>\r\n<Track "));
    EXPECT_TRUE(r.Body.endsWith(" />\r\n</TracksList>\r\n"));
    const QStringList lines = QString::fromUtf8(r.Body).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kTracks + 4);
    const QString first = lines[3];
    EXPECT_TRUE(first.startsWith(QStringLiteral("<Track title=\"A &amp; B 0 xxx")))
        << first.left(200).toStdString();
    for (const char *part : {"filename=\"%1\" duration=\"1000\" DateAdded=\"2026-01-02\" BPM=\"120&quot;&gt;&lt;x\" Rating=\"0\" "
                             "Language=\"de&amp;en\" Gender=\"0\" PlayCount=\"0\" DateLastPlayed=\"\" Identifier=\"\" "
                             "StartDate=\"\" EndDate=\"\" TagsList=\"\" CueIn=\"100\" CueOut=\"-1\" OVField1=\"\" OVField2=\"\" "
                             "OVField3=\"\" OVField4=\"\" OVField5=\"\" />"})
        EXPECT_TRUE(first.endsWith(QString::fromLatin1(part).arg(libFile(0)))) << first.right(400).toStdString();

    // An unknown library: the empty reply.
    EXPECT_EQ(ask("action=library&filename=Jazz"), QByteArray("<HTML><BODY><B>200 OK</B></BODY></HTML>"));
    // An empty library: the frame alone.
    int empty = -1;
    ASSERT_TRUE(FDb->LibraryCreate(QStringLiteral("Empty"), empty));
    EXPECT_EQ(ask("action=library&filename=Empty"),
              QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TracksList>\r\n<Version version=\"1\"/>\r\n"
                         "</TracksList>\r\n"));
}

TEST_F(RemoteLibraryTest, LibraryEditAndTagCache)
{
    const int lib = makeLibrary(QStringLiteral("Pop"), 3);
    struct Case
    {
        QString Library;
        QString Type;
        QString File;
        QByteArray Reply;
    };
    const Case cases[] = {
        {QStringLiteral("Pop"), QStringLiteral("Delete"), libFile(0), "Invalid action"},
        {QStringLiteral("Pop"), QString(), libFile(0), "Invalid action"},
        {QStringLiteral("Nope"), QStringLiteral("delete"), libFile(0), "Library or track does not exist"},
        {QStringLiteral("Pop"), QStringLiteral("delete"), libFile(7), "Library or track does not exist"},
        {QStringLiteral("Pop"), QStringLiteral("delete"), QStringLiteral("/etc/passwd"), "Library or track does not exist"},
        {QStringLiteral("pop"), QStringLiteral("delete"), libFile(1), "OK"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ask("action=library_edit&library=" + QUrl::toPercentEncoding(c.Library) + "&type=" +
                      QUrl::toPercentEncoding(c.Type) + "&fn=" + QUrl::toPercentEncoding(c.File)),
                  c.Reply)
            << c.Type.toStdString() << " " << c.File.toStdString();
    QList<TLibraryTrack> rows;
    ASSERT_TRUE(FDb->LibrarySelect(lib, rows));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].FN, libFile(0));
    EXPECT_EQ(rows[1].FN, libFile(2));
    // The track stays in the database.
    EXPECT_NE(FDb->GetTrackId(libFile(1), false), -1);

    // The library reply reads titles from the tag cache: gone after clearing it.
    EXPECT_TRUE(ask("action=library&filename=Pop").contains("title=\"A &amp; B 0 "));
    EXPECT_EQ(ask("action=cleartagcache"), QByteArray("OK"));
    const QByteArray after = ask("action=library&filename=Pop");
    EXPECT_TRUE(after.contains("<Track title=\"\" ")) << after.left(300).toStdString();
    EXPECT_FALSE(after.contains("A &amp; B"));
}

} // namespace

namespace {

class RemoteTagTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(FServer.Port(), 0);
        orvanta::library::SetUseTagReadHelper(false);
        orvanta::library::InitTagLibLoader();
        orvanta::library::SetTagEditorParams(orvanta::library::TTagEditorParams::Create(QString(), false, false));
        TDatabaseParams p;
        p.DBPath = DataFolder + QStringLiteral("tags.db");
        p.UsrDir = DataFolder;
        InitAdditionalInfoStorage(aiSQLite, p);
        ASSERT_TRUE(dmSQLite && dmSQLite->PingResult()) << GetLastDatabaseError().toStdString();
        QDir().mkpath(DataFolder + QStringLiteral("Playlist"));
        FFile = DataFolder + QStringLiteral("Playlist/tagged.wav");
        ASSERT_TRUE(QFile::copy(playertest::toneFile(QStringLiteral("remote_tag"), 440, 1.0), FFile));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    QByteArray tagAsk(const QByteArray &AQuery) { return FServer.Ask(AQuery); }
    QByteArray write(const QString &AData)
    {
        return tagAsk("action=writetag&fn=" + QUrl::toPercentEncoding(FFile) + "&data=" + QUrl::toPercentEncoding(AData));
    }
    QString read() { return QString::fromUtf8(tagAsk("action=readtag&fn=" + QUrl::toPercentEncoding(FFile))); }

    TSettingsScope FScope{QStringLiteral("remote_tags")};
    TRemoteServerScope FServer;
    QString FFile;
};

TEST_F(RemoteTagTest, ReadAndWriteTags)
{
    // A locale with a decimal comma must not change the level's form.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const QByteArray &action : {QByteArray("readtag"), QByteArray("writetag")}) {
        EXPECT_EQ(tagAsk("action=" + action + "&fn=%2Fetc%2Fpasswd&data=%3CFile%20Title%3D%22x%22%2F%3E"),
                  QByteArray("E102: incorrect parameter"));
        EXPECT_EQ(tagAsk("action=" + action + "&fn=" + QUrl::toPercentEncoding(DataFolder + QStringLiteral("Playlist/../x.wav"))),
                  QByteArray("E102: incorrect parameter"));
    }
    EXPECT_EQ(write(QStringLiteral("<T><File Artist=\"Old\" Title=\"T &amp; U\" Level=\"-3.5\" Rating=\"4\" Intro=\"250\" />"
                                   "<File Title=\"second\" /></T>")),
              QByteArray("OK"));
    const QString first = read();
    const QByteArray raw = tagAsk("action=readtag&fn=" + QUrl::toPercentEncoding(FFile));
    EXPECT_TRUE(raw.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TagInfo>\r\n<File FN=\"" +
                               FFile.toUtf8() + "\" Duration=\""))
        << raw.toStdString();
    for (const char *part : {" Artist=\"Old\" Title=\"T &amp; U\" ", " Rating=\"4\" ", " Intro=\"250\" ", " Level=\"-3.5\" ",
                             " Artwork_Base64=\"\" ", " Outro=\"-1\" "})
        EXPECT_TRUE(first.contains(QLatin1String(part))) << part << "\n" << first.toStdString();
    EXPECT_TRUE(first.endsWith(QStringLiteral(" />\r\n</TagInfo>\r\n")));
    const QRegularExpression duration(QStringLiteral("Duration=\"(\\d+)\""));
    EXPECT_NEAR(duration.match(first).captured(1).toInt(), 1000, 30);

    // A missing attribute clears its field; data without a File element writes nothing.
    EXPECT_EQ(write(QStringLiteral("<File Title=\"Only\"/>")), QByteArray("OK"));
    EXPECT_EQ(write(QStringLiteral("<Other Title=\"No\"/>")), QByteArray("OK"));
    const QString second = read();
    for (const char *part : {" Artist=\"\" Title=\"Only\" ", " Rating=\"0\" ", " Intro=\"-1\" ", " Level=\"0.0\" "})
        EXPECT_TRUE(second.contains(QLatin1String(part))) << part << "\n" << second.toStdString();
    // Broken data and a file that cannot be read answer an error text.
    EXPECT_TRUE(write(QStringLiteral("<File Title=\"x")).startsWith("Error: "));
    const QString missing = DataFolder + QStringLiteral("Playlist/missing.wav");
    EXPECT_TRUE(tagAsk("action=writetag&fn=" + QUrl::toPercentEncoding(missing) + "&data=%3CFile%2F%3E").startsWith("Error: "));
}

} // namespace
