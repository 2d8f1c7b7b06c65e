/*
 * Tests the remote library, library_edit, cleartagcache, readtag and writetag actions against a
 * real SQLite store. RemoteLibraryTest puts a fresh TdmSQLite in place of the global dmSQLite for
 * each test and puts the old pointer back afterwards. makeLibrary fills a library through the
 * store's own calls. writeOddLibrary instead writes rows through a separate raw connection,
 * reaching content and storage classes the store's calls never write; kOddLibraryReply is the
 * exact reply expected for them. A standalone test holds the UTF-8 track writer to EscapeXml, and
 * RemoteTagTest checks reading and writing tags and the refusal of paths outside the data folder.
 */
#include "remote_test_util.h"

#include "page_rows_scope.h"
#include "player_env.h"

#include "core/util/mz_text.h"
#include "library/db/dm_sqlite.h"
#include "library/info/tag_manager.h"
#include "library/info/tagger.h"
#include "library/library_storage.h"
#include "remote/server/ov_remote.h"
#include "remote/server/rs_actions.h"
#include "remote/server/rs_library_xml.h"
#include "remote/server/rs_server.h"

#include <QFile>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QUrl>

#include <iterator>
#include <string>

#include <gtest/gtest.h>

using namespace remotetest;

namespace {

// Each test gets its own tracks.db in DataFolder, reached by the server through the global
// dmSQLite.
class RemoteLibraryTest : public ::testing::Test
{
protected:
    // The old global is saved before being replaced, so TearDown can put it back.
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
    // The global is restored before the store is destroyed, so dmSQLite never points at a freed
    // object.
    void TearDown() override
    {
        dmSQLite = FOldDb;
        FDb.reset();
    }
    QByteArray ask(const QByteArray &AQuery) { return FServer.Ask(AQuery); }
    // Example: libFile(3) is DataFolder + "Playlist/t3.mp3". No file is created at these paths;
    // only database rows name them.
    QString libFile(int AIndex) const { return DataFolder + QStringLiteral("Playlist/t%1.mp3").arg(AIndex); }
    // A library of ACount tracks; track i has the title "A & B i xxx..." (long, so few tracks fill 1 MiB).
    int makeLibrary(const QString &AName, int ACount)
    {
        int lib = -1;
        EXPECT_TRUE(FDb->LibraryCreate(AName, lib));
        for (int i = 0; i < ACount; ++i) {
            // One track id ties together the two cache entries, the params and the library row
            // written below.
            const qint64 t = FDb->GetTrackId(libFile(i), true);
            TPlaylistEntry e;
            // Each title holds about 0.7 KB of x's, so 1000 tracks push the streamed reply past 1
            // MiB.
            e.Title = QStringLiteral("A & B %1 ").arg(i) + QString(700, QLatin1Char('x'));
            // Track 0 gets duration 1000, the value checked in its reply line.
            e.Duration = 1000 + i;
            FDb->CacheSet(libFile(i), t, e, crTag);
            FDb->CacheSet(libFile(i), t, e, crLength);
            TPlaylistEntry p;
            // BPM and Language carry XML special characters, so the reply must escape them
            // (BPM="120&quot;&gt;&lt;x", Language="de&amp;en").
            p.BPM = QStringLiteral("120\"><x");
            p.Language = QStringLiteral("de&en");
            p.DateAdded = QStringLiteral("2026-01-02");
            // Only CueIn is set, so the reply shows CueIn="100" and the default CueOut="-1".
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
    // The name "rOCK" still finds the library "Rock": lookup by name ignores case, as "pop" does
    // in library_edit below.
    const CurlReply r = get(FServer.Port(), "pass=pw&action=library&filename=rOCK");
    EXPECT_EQ(r.Status, 200);
    // A reply this large is sent with chunked transfer encoding rather than a Content-Length.
    EXPECT_TRUE(r.HasHeader("Transfer-Encoding: chunked")) << r.Headers.toStdString();
    EXPECT_TRUE(r.HasHeader("Content-Type: text/xml; charset=UTF-8")) << r.Headers.toStdString();
    ASSERT_GT(r.Body.size(), 1048576);
    EXPECT_TRUE(r.Body.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TracksList>\r\n"
                                  "<Version version=\"1\"/>\r\n<Track "));
    EXPECT_TRUE(r.Body.endsWith(" />\r\n</TracksList>\r\n"));
    const QStringList lines = QString::fromUtf8(r.Body).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The lines are the declaration, the TracksList opening, the Version line, one line per track
    // and the closing tag, so 1000 + 4.
    ASSERT_EQ(lines.size(), kTracks + 4);
    // Index 3 is the first Track line, just after the three header lines.
    const QString first = lines[3];
    EXPECT_TRUE(first.startsWith(QStringLiteral("<Track title=\"A &amp; B 0 xxx")))
        << first.left(200).toStdString();
    // The single-element loop lets the long expected ending be split over lines. %1 becomes
    // libFile(0).
    for (const char *part : {"filename=\"%1\" duration=\"1000\" DateAdded=\"2026-01-02\" BPM=\"120&quot;&gt;&lt;x\" Rating=\"0\" "
                             "Language=\"de&amp;en\" Gender=\"0\" PlayCount=\"0\" DateLastPlayed=\"\" Identifier=\"\" "
                             "StartDate=\"\" EndDate=\"\" TagsList=\"\" CueIn=\"100\" CueOut=\"-1\" OVField1=\"\" OVField2=\"\" "
                             "OVField3=\"\" OVField4=\"\" OVField5=\"\" />"})
        EXPECT_TRUE(first.endsWith(QString::fromLatin1(part).arg(libFile(0)))) << first.right(400).toStdString();

    // An unknown library: the empty reply.
    EXPECT_EQ(ask("action=library&filename=Jazz"), QByteArray("<HTML><BODY><B>200 OK</B></BODY></HTML>"));
    // An empty library: the frame alone.
    int empty = -1;
    // A library that exists but has no rows still gets the full XML frame with no Track lines.
    ASSERT_TRUE(FDb->LibraryCreate(QStringLiteral("Empty"), empty));
    EXPECT_EQ(ask("action=library&filename=Empty"),
              QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TracksList>\r\n<Version version=\"1\"/>\r\n"
                         "</TracksList>\r\n"));
}

// Rows written straight into the database file through a connection of the test's own: every stored byte
// and storage class is chosen here, also those no tag reader gives (bytes that are not UTF-8, numbers where
// text belongs, text and blobs where numbers belong).
void writeOddLibrary(const QString &ADbFile, int ALibrary)
{
    // A named connection keeps the raw writer apart from any other Qt SQL connection open in the
    // process.
    const QString name = QStringLiteral("remote_library_odd");
    {
        // The inner block ends the QSqlDatabase object's life before removeDatabase is called,
        // since Qt expects no object to be using a connection when it is removed.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        raw.setDatabaseName(ADbFile);
        ASSERT_TRUE(raw.open()) << raw.lastError().text().toStdString();
        // Rows go straight into the tracks2 and taginfo tables. Each statement leaves some columns
        // out or sets NULL, and those cases show up as defaults in the reply.
        const QString tracks = QStringLiteral(
            "INSERT INTO tracks2 (track_id, fn, bpm, rating, gender, language, lastplayed, playcount, cuein, cueout, "
            "identifier, startdate, enddate, dateadded, tagslist) VALUES ");
        const QString tags =
            QStringLiteral("INSERT INTO taginfo (track_id, title, artist, album, year, comment, genre, length) VALUES ");
        // The library table name carries the id returned by LibraryCreate. A track_id in this
        // table need not have a tracks2 or taginfo row.
        const QString lib = QStringLiteral("INSERT INTO library_%1 (id, track_id, fn) VALUES ").arg(ALibrary);
        const QStringList statements = {
            // XML's special characters, non-ASCII text, characters outside the BMP, line ends and controls.
            tracks + QStringLiteral("(1, '/m/Tom & \"Jerry\" <''s> \u00dcn\u00efc\u00f6d\u00e9.mp3', '120.5', 5, 2, 'de&en', "
                                    "'2026-03-04 05:06:07', 7, 100, 900, 'Music', '2026-01-01', '2026-12-31', "
                                    "'2026-01-02 10:00:00', 'pop,\"rock\"')"),
            tags + QStringLiteral("(1, 'Tom & \"Jerry\" <''s>', 'Sigur R\u00f3s \u2014 \u00c1g\u00e6tis', "
                                  "'\U0001F600 Smile \U0001D11E', '1999', 'one' || char(13, 10) || 'two' || char(9) || "
                                  "'tab' || char(1) || char(31) || char(127) || 'end', 'Pop/Rock', 183456)"),
            lib + QStringLiteral("(1, 1, '/m/Tom & \"Jerry\" <''s> \u00dcn\u00efc\u00f6d\u00e9.mp3')"),
            // Empty texts and zeros.
            tracks + QStringLiteral("(2, '', '', 0, 0, '', '', 0, 0, 0, '', '', '', '', '')"),
            tags + QStringLiteral("(2, '', '', '', '', '', '', 0)"),
            lib + QStringLiteral("(2, 2, '')"),
            // A library row whose track has no stored row at all.
            lib + QStringLiteral("(3, 3, '/m/ghost.mp3')"),
            // A track row with nothing but its name, no tags.
            QStringLiteral("INSERT INTO tracks2 (track_id, fn) VALUES (4, '/m/bare.mp3')"),
            lib + QStringLiteral("(4, 4, '/m/bare.mp3')"),
            // Tags without a track row.
            tags + QStringLiteral("(5, 'Only tags', NULL, 'A', NULL, NULL, 'G', NULL)"),
            lib + QStringLiteral("(5, 5, NULL)"),
            // Bytes that are not UTF-8 or name characters XML does not allow: a cut sequence, a stray byte, an
            // overlong form, surrogates in UTF-8 form, U+FFFE and U+FFFF, a NUL, a byte-order mark, a value
            // beyond U+10FFFF; beside them valid neighbours (U+00A0, U+FFFD, U+10000).
            tracks + QStringLiteral("(6, CAST(X'8078' AS TEXT), CAST(X'F4908080' AS TEXT), 1, 1, CAST(X'EDB080' AS TEXT), "
                                    "CAST(X'41E282' AS TEXT), 1, 1, 1, CAST(X'F09F98' AS TEXT), CAST(X'C2A0' AS TEXT), "
                                    "CAST(X'EFBFBD' AS TEXT), char(65279) || 'bom', CAST(X'F0908080' AS TEXT))"),
            tags + QStringLiteral("(6, CAST(X'41C3' AS TEXT), CAST(X'FF41' AS TEXT), CAST(X'C0AF' AS TEXT), "
                                  "CAST(X'EDA080' AS TEXT), CAST(X'EFBFBE2EEFBFBF' AS TEXT), 'a' || char(0) || 'b', 1)"),
            lib + QStringLiteral("(6, 6, CAST(X'8078' AS TEXT))"),
            // Storage classes the columns were not made for: blobs in text columns, reals, large numbers and
            // text in number columns.
            tracks + QStringLiteral("(7, '/m/classes.mp3', X'313230', 9999999999, -5, X'FF00', 1.5, 'x12', 2.5, '77', "
                                    "NULL, NULL, NULL, NULL, X'')"),
            tags + QStringLiteral("(7, X'414243', X'FF41', 'al', '2001', NULL, NULL, 1234.7)"),
            lib + QStringLiteral("(7, 7, '/m/classes.mp3')"),
            tracks + QStringLiteral("(8, '/m/classes2.mp3', NULL, 3.7e10, '12abc', NULL, NULL, X'3132', 'abc', -2.5, "
                                    "NULL, NULL, NULL, NULL, NULL)"),
            tags + QStringLiteral("(8, NULL, NULL, NULL, NULL, NULL, NULL, '99abc')"),
            lib + QStringLiteral("(8, 8, '/m/classes2.mp3')"),
        };
        // A failing statement stops the test here, with the SQL and the driver's error text in the
        // message.
        for (const QString &sql : statements) {
            QSqlQuery q(raw);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        }
        raw.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The reply to the library above, byte for byte (as the reply built through Qt SQL and QString gave it).
// Stored bytes that are not UTF-8 reach it as SQLite turns them into UTF-16; numbers that are not integers
// as Qt converts them (2.5 rounds to 3; 9999999999 wraps).
const char kOddLibraryReply[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<TracksList>\r\n"
    "<Version version=\"1\"/>\r\n"
    "<Track title=\"Tom &amp; &quot;Jerry&quot; &lt;&#39;s&gt;\" artist=\"Sigur R\xC3\xB3s \xE2\x80\x94 \xC3\x81g\xC3\xA6tis\" album=\"\xF0\x9F\x98\x80 Smile \xF0\x9D\x84\x9E\" year=\"1999\" comment=\"one&#13;&#10;two&#09;tab\x7F""end\" genre=\"Pop/Rock\" filename=\"/m/Tom &amp; &quot;Jerry&quot; &lt;&#39;s&gt; \xC3\x9Cn\xC3\xAF""c\xC3\xB6""d\xC3\xA9.mp3\" duration=\"183456\" DateAdded=\"2026-01-02 10:00:00\" BPM=\"120.5\" Rating=\"5\" Language=\"de&amp;en\" Gender=\"2\" PlayCount=\"7\" DateLastPlayed=\"2026-03-04 05:06:07\" Identifier=\"Music\" StartDate=\"2026-01-01\" EndDate=\"2026-12-31\" TagsList=\"pop,&quot;rock&quot;\" CueIn=\"100\" CueOut=\"900\" OVField1=\"\" OVField2=\"\" OVField3=\"\" OVField4=\"\" OVField5=\"\" />\r\n"
    "<Track title=\"\" artist=\"\" album=\"\" year=\"\" comment=\"\" genre=\"\" filename=\"\" duration=\"0\" DateAdded=\"\" BPM=\"\" Rating=\"0\" Language=\"\" Gender=\"0\" PlayCount=\"0\" DateLastPlayed=\"\" Identifier=\"\" StartDate=\"\" EndDate=\"\" TagsList=\"\" CueIn=\"0\" CueOut=\"0\" OVField1=\"\" OVField2=\"\" OVField3=\"\" OVField4=\"\" OVField5=\"\" />\r\n"
    "<Track title=\"\" artist=\"\" album=\"\" year=\"\" comment=\"\" genre=\"\" filename=\"/m/ghost.mp3\" duration=\"0\" DateAdded=\"\" BPM=\"\" Rating=\"0\" Language=\"\" Gender=\"0\" PlayCount=\"0\" DateLastPlayed=\"\" Identifier=\"\" StartDate=\"\" EndDate=\"\" TagsList=\"\" CueIn=\"-1\" CueOut=\"-1\" OVField1=\"\" OVField2=\"\" OVField3=\"\" OVField4=\"\" OVField5=\"\" />\r\n"
    "<Track title=\"\" artist=\"\" album=\"\" year=\"\" comment=\"\" genre=\"\" filename=\"/m/bare.mp3\" duration=\"0\" DateAdded=\"\" BPM=\"\" Rating=\"0\" Language=\"\" Gender=\"0\" PlayCount=\"0\" DateLastPlayed=\"\" Identifier=\"\" StartDate=\"\" EndDate=\"\" TagsList=\"\" CueIn=\"-1\" CueOut=\"-1\" OVField1=\"\" OVField2=\"\" OVField3=\"\" OVField4=\"\" OVField5=\"\" />\r\n"
    "<Track title=\"Only tags\" artist=\"\" album=\"A\" year=\"\" comment=\"\" genre=\"G\" filename=\"\" duration=\"0\" DateAdded=\"\" BPM=\"\" Rating=\"0\" Language=\"\" Gender=\"0\" PlayCount=\"0\" DateLastPlayed=\"\" Identifier=\"\" StartDate=\"\" EndDate=\"\" TagsList=\"\" CueIn=\"-1\" CueOut=\"-1\" OVField1=\"\" OVField2=\"\" OVField3=\"\" OVField4=\"\" OVField5=\"\" />\r\n"
    "<Track title=\"A\xEF\xBF\xBD\" artist=\"\xEF\xBF\xBD""A\" album=\"\xEF\xBF\xBD\" year=\"\xEF\xBF\xBD\" comment=\"\xEF\xBF\xBD.\xEF\xBF\xBD\" genre=\"ab\" filename=\"\xC2\x80x\" duration=\"1\" DateAdded=\"\xEF\xBB\xBF""bom\" BPM=\"\xF0\x90\x80\x80\" Rating=\"1\" Language=\"\xEF\xBF\xBD\" Gender=\"1\" PlayCount=\"1\" DateLastPlayed=\"A\xC2\x82\" Identifier=\"\xDF\x98\" StartDate=\"\xC2\xA0\" EndDate=\"\xEF\xBF\xBD\" TagsList=\"\xF0\x90\x80\x80\" CueIn=\"1\" CueOut=\"1\" OVField1=\"\" OVField2=\"\" OVField3=\"\" OVField4=\"\" OVField5=\"\" />\r\n"
    "<Track title=\"ABC\" artist=\"\xEF\xBF\xBD""A\" album=\"al\" year=\"2001\" comment=\"\" genre=\"\" filename=\"/m/classes.mp3\" duration=\"1235\" DateAdded=\"\" BPM=\"120\" Rating=\"1410065407\" Language=\"\xEF\xBF\xBD\" Gender=\"-5\" PlayCount=\"0\" DateLastPlayed=\"1.5\" Identifier=\"\" StartDate=\"\" EndDate=\"\" TagsList=\"\" CueIn=\"3\" CueOut=\"77\" OVField1=\"\" OVField2=\"\" OVField3=\"\" OVField4=\"\" OVField5=\"\" />\r\n"
    "<Track title=\"\" artist=\"\" album=\"\" year=\"\" comment=\"\" genre=\"\" filename=\"/m/classes2.mp3\" duration=\"0\" DateAdded=\"\" BPM=\"\" Rating=\"-1654705664\" Language=\"\" Gender=\"0\" PlayCount=\"12\" DateLastPlayed=\"\" Identifier=\"\" StartDate=\"\" EndDate=\"\" TagsList=\"\" CueIn=\"0\" CueOut=\"-3\" OVField1=\"\" OVField2=\"\" OVField3=\"\" OVField4=\"\" OVField5=\"\" />\r\n"
    "</TracksList>\r\n";

TEST_F(RemoteLibraryTest, LibraryReplyBytes)
{
    int lib = -1;
    ASSERT_TRUE(FDb->LibraryCreate(QStringLiteral("Odd"), lib));
    writeOddLibrary(DataFolder + QStringLiteral("tracks.db"), lib);
    // The scope object is held for the whole loop that changes the static LibrarySelectPageRows.
    const TPageRowsScope scope;
    // Pages of 1, 3, 8 and 2000 rows: every row at a page's start, middle and end.
    for (const int rows : {1, 3, 8, 2000}) {
        // With 8 stored rows, a page size of 3 gives pages of 3, 3 and 2, and 2000 gives one page.
        // Every size must produce the same bytes.
        TdmSQLite::LibrarySelectPageRows = rows;
        const QByteArray reply = ask("action=library&filename=Odd");
        // sizeof counts the terminating NUL of the literal, so one byte is taken off.
        EXPECT_EQ(reply, QByteArray(kOddLibraryReply, sizeof kOddLibraryReply - 1)) << rows;
    }
}

// The UTF-8 writer escapes as EscapeXml does on the UTF-16 text, for every kind of character, also unpaired
// surrogates (which a text read through Qt SQL can hold) and U+FFFE, U+FFFF.
TEST(RemoteLibraryXml, EscapesAsEscapeXml)
{
    // The UTF-16 units include lone high and low surrogates, one valid pair (0xDBFF 0xDFFF), a
    // reversed pair, NUL and controls, BMP boundary values, and a high surrogate left open at the
    // end.
    const char16_t odd[] = {u'a', 0xD800, u'b', 0xDC00, 0xDBFF, 0xDFFF, 0xDFFF, 0xD800, 0xFFFE, 0xFFFF, 0xFFFD,
                            0xD7FF, 0xE000, 0x0000, 0x0001, 0x001F, 0x007F, 0x0080, 0x07FF, 0x0800, 0xD83D};
    // The texts are empty, plain, XML specials with line ends, non-BMP and a BOM, the odd units
    // above, and 700 ampersands. The last one stresses the bound: each & becomes 5 bytes, so 3500
    // in all per field.
    const QString texts[] = {
        QString(),
        QStringLiteral("plain text 123"),
        QStringLiteral("& < > \" ' \r \n \t"),
        QStringLiteral("\u00e9\u4e2d\U0001F600\U0010FFFF\uFEFF"),
        QString(reinterpret_cast<const QChar *>(odd), qsizetype(std::size(odd))),
        QString(700, QLatin1Char('&')),
    };
    for (const QString &t : texts) {
        TPlaylistEntry e;
        e.Title = t;
        e.TagsList = t;
        e.Filename = t;
        // The holder builds the row from the entry. Only Title, TagsList and Filename are set;
        // everything else stays at its default.
        TLibraryRowHolder holder;
        holder.SetEntry(e);
        const TLibraryRow &r = holder.Row;
        // The buffer is sized to the writer's bound, and the writer returns the end of what it
        // wrote. The string is cut to that length, and the check at the end confirms it never went
        // past the bound.
        std::string line(orvanta::remote::LibraryTrackXmlBound(r), '\0');
        line.resize(std::size_t(orvanta::remote::WriteLibraryTrackXml(line.data(), r) - line.data()));
        // The expected form is EscapeXml applied to the UTF-16 text, then converted to UTF-8. The
        // direct UTF-8 writer must match it byte for byte.
        const QByteArray want = EscapeXml(t).toUtf8();
        const QByteArray got = QByteArray::fromStdString(line);
        for (const char *name : {"<Track title=\"", " filename=\"", " TagsList=\""})
            EXPECT_TRUE(got.contains(name + want + "\" ")) << name << "\n" << got.toStdString();
        // No cue points are set, so the fixed tail of every line reads -1 for both.
        EXPECT_TRUE(got.endsWith(" CueIn=\"-1\" CueOut=\"-1\" OVField1=\"\" OVField2=\"\" OVField3=\"\" OVField4=\"\" OVField5=\"\" />"));
        EXPECT_LE(line.size(), orvanta::remote::LibraryTrackXmlBound(r));
    }
}

// library_edit takes a library, a type and a file name. Of the cases below, only the last one
// succeeds.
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
    // "Delete" and an empty type are refused as invalid, because the type's case matters while the
    // library name's does not ("pop" works). An unknown library, a file that is not in the
    // library, and an outside path all report that nothing exists.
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
    // Only t1 was deleted, so t0 and t2 remain, in their order.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].FN, libFile(0));
    EXPECT_EQ(rows[1].FN, libFile(2));
    // The track stays in the database.
    EXPECT_NE(FDb->GetTrackId(libFile(1), false), -1);

    // The library reply reads titles from the tag cache: gone after clearing it.
    EXPECT_TRUE(ask("action=library&filename=Pop").contains("title=\"A &amp; B 0 "));
    EXPECT_EQ(ask("action=cleartagcache"), QByteArray("OK"));
    const QByteArray after = ask("action=library&filename=Pop");
    // After the clear, each Track line still appears but with an empty title.
    EXPECT_TRUE(after.contains("<Track title=\"\" ")) << after.left(300).toStdString();
    EXPECT_FALSE(after.contains("A &amp; B"));
}

} // namespace

namespace {

// Sets up tag reading without the helper, and tag storage in tags.db. Each test works on a 1 s,
// 440 Hz WAV copied into DataFolder/Playlist.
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
        // InitAdditionalInfoStorage must leave a live dmSQLite; otherwise the stored database
        // error is shown.
        ASSERT_TRUE(dmSQLite && dmSQLite->PingResult()) << GetLastDatabaseError().toStdString();
        QDir().mkpath(DataFolder + QStringLiteral("Playlist"));
        FFile = DataFolder + QStringLiteral("Playlist/tagged.wav");
        ASSERT_TRUE(QFile::copy(playertest::toneFile(QStringLiteral("remote_tag"), 440, 1.0), FFile));
    }
    // The test changes the default locale, so it is reset to C here to keep it out of later tests.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    QByteArray tagAsk(const QByteArray &AQuery) { return FServer.Ask(AQuery); }
    // Both the path and the XML data are percent-encoded, since either can hold '&', '=' or
    // spaces.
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
    // Both actions refuse a path outside the data folder, and also one that leaves Playlist
    // through "..", even though DataFolder/x.wav is inside the data folder.
    for (const QByteArray &action : {QByteArray("readtag"), QByteArray("writetag")}) {
        EXPECT_EQ(tagAsk("action=" + action + "&fn=%2Fetc%2Fpasswd&data=%3CFile%20Title%3D%22x%22%2F%3E"),
                  QByteArray("E102: incorrect parameter"));
        EXPECT_EQ(tagAsk("action=" + action + "&fn=" + QUrl::toPercentEncoding(DataFolder + QStringLiteral("Playlist/../x.wav"))),
                  QByteArray("E102: incorrect parameter"));
    }
    // Of the two File elements, only the first one's values show up in the read reply below.
    EXPECT_EQ(write(QStringLiteral("<T><File Artist=\"Old\" Title=\"T &amp; U\" Level=\"-3.5\" Rating=\"4\" Intro=\"250\" />"
                                   "<File Title=\"second\" /></T>")),
              QByteArray("OK"));
    const QString first = read();
    // The raw bytes are fetched because read() decodes to a QString, which would hide whether the
    // UTF-8 BOM is there.
    const QByteArray raw = tagAsk("action=readtag&fn=" + QUrl::toPercentEncoding(FFile));
    EXPECT_TRUE(raw.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TagInfo>\r\n<File FN=\"" +
                               FFile.toUtf8() + "\" Duration=\""))
        << raw.toStdString();
    for (const char *part : {" Artist=\"Old\" Title=\"T &amp; U\" ", " Rating=\"4\" ", " Intro=\"250\" ", " Level=\"-3.5\" ",
                             " Artwork_Base64=\"\" ", " Outro=\"-1\" "})
        EXPECT_TRUE(first.contains(QLatin1String(part))) << part << "\n" << first.toStdString();
    EXPECT_TRUE(first.endsWith(QStringLiteral(" />\r\n</TagInfo>\r\n")));
    // The file is a 1 s tone, so the duration must be 1000 ms within 30.
    const QRegularExpression duration(QStringLiteral("Duration=\"(\\d+)\""));
    EXPECT_NEAR(duration.match(first).captured(1).toInt(), 1000, 30);

    // A missing attribute clears its field; data without a File element writes nothing.
    EXPECT_EQ(write(QStringLiteral("<File Title=\"Only\"/>")), QByteArray("OK"));
    EXPECT_EQ(write(QStringLiteral("<Other Title=\"No\"/>")), QByteArray("OK"));
    const QString second = read();
    // Level reads "0.0" with a dot even under the German locale. Rating 0 and Intro -1 are the
    // cleared values.
    for (const char *part : {" Artist=\"\" Title=\"Only\" ", " Rating=\"0\" ", " Intro=\"-1\" ", " Level=\"0.0\" "})
        EXPECT_TRUE(second.contains(QLatin1String(part))) << part << "\n" << second.toStdString();
    // Broken data and a file that cannot be read answer an error text.
    EXPECT_TRUE(write(QStringLiteral("<File Title=\"x")).startsWith("Error: "));
    const QString missing = DataFolder + QStringLiteral("Playlist/missing.wav");
    // Writing tags to a path with no file also answers an error text.
    EXPECT_TRUE(tagAsk("action=writetag&fn=" + QUrl::toPercentEncoding(missing) + "&data=%3CFile%2F%3E").startsWith("Error: "));
}

} // namespace
