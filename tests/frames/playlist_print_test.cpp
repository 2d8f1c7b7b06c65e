// The playlist's printable page: the template split at its markers, the item block filled per item with
// escaped values, and the page written next to the data folder's templates.

#include "core/util/mz_datetime.h"
#include "frames/playlist/playlist_print.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

using namespace orvanta::playlistview;

namespace {

// Builds one print row whose entry title and track title are the same text, with a constant file
// name. The tests pass -1 as start and 0 as last played for cells that should come out empty.
TPrintRow printRow(const QString &AArtist, const QString &ATitle, TDateTime AStart, TDateTime ALastPlayed)
{
    TPrintRow r;
    r.Entry.Artist = AArtist;
    r.Entry.Title = ATitle;
    r.Entry.Filename = QStringLiteral("/music/x.mp3");
    r.TrackTitle = ATitle;
    r.StartTime = AStart;
    r.LastPlayed = ALastPlayed;
    return r;
}

// Every time falls on one calendar day, so the single locale date computed in the first test
// matches the last-played cell.
TDateTime printAt(int AH, int AM, int AS)
{
    return DateTimeFromQt(NaiveDateTime(QDate(2026, 12, 14), QTime(AH, AM, AS)));
}

// Between the markers the item block is "\r\n<tr>…</tr>\r\n". The expected page repeats it without
// those two edge line breaks, while the break before the start marker stays in the header and the
// one after the end marker stays in the footer.
const QString kPrintTemplate = QStringLiteral(
    "<html><body><table>\r\n<!--PLAYLISTITEMSTART-->\r\n"
    "<tr><td>%index</td><td>%artist</td><td>%tracktitle</td><td>%starttime</td><td>%lastplayed</td></tr>\r\n"
    "<!--PLAYLISTITEMEND-->\r\n</table></body></html>\r\n");

} // namespace

TEST(PlaylistPrint, ThreeItemsGiveTheExpectedPage)
{
    // Row two checks HTML escaping of &, <, > and double quotes. Row three checks that a
    // placeholder inside a value is printed as literal text and is not substituted again.
    const QVector<TPrintRow> rows{printRow("Alpha", "One", printAt(12, 0, 5), 0),
                                  printRow("B & <C>", "Two \"2\"", -1, printAt(8, 9, 10)),
                                  printRow("Gamma", "%index %s", printAt(23, 59, 59), 0)};
    QString page, error;
    ASSERT_TRUE(BuildPlaylistPage(kPrintTemplate, rows, true, page, error)) << error.toStdString();
    // Last played prints as the system locale's short date, escaped like the other values, then a
    // space and hh:mm:ss. The start time prints as a time only.
    const QString date = QLocale::system().toString(QDate(2026, 12, 14), QLocale::ShortFormat);
    const QString expected =
        "<html><body><table>\r\n"
        "<tr><td>1</td><td>Alpha</td><td>One</td><td>12:00:05</td><td></td></tr>"
        "<tr><td>2</td><td>B &amp; &lt;C&gt;</td><td>Two &quot;2&quot;</td><td></td><td>"
        + date.toHtmlEscaped() + " 08:09:10</td></tr>"
        "<tr><td>3</td><td>Gamma</td><td>%index %s</td><td>23:59:59</td><td></td></tr>"
        "\r\n</table></body></html>\r\n";
    EXPECT_EQ(page.toStdString(), expected.toStdString());
}

// Only the first start and end pair forms the block, and later markers are copied as footer text.
// A missing marker, or an end before the start, fails with an error that contains the marker text.
TEST(PlaylistPrint, TemplateShapes)
{
    struct Case
    {
        const char *name;
        QString tmpl;
        bool ok;
        QString page;  // with one item "A"
        QString error; // a part of it
    };
    const Case cases[] = {
        {"two blocks: the second stays in the footer",
         "H<!--PLAYLISTITEMSTART-->[%index]<!--PLAYLISTITEMEND-->M<!--PLAYLISTITEMSTART-->[%index]"
         "<!--PLAYLISTITEMEND-->F",
         true, "H[1]M<!--PLAYLISTITEMSTART-->[%index]<!--PLAYLISTITEMEND-->F", {}},
        {"no start marker", "H[%index]<!--PLAYLISTITEMEND-->F", false, {}, "<!--PLAYLISTITEMSTART-->"},
        {"no end marker", "H<!--PLAYLISTITEMSTART-->[%index]F", false, {}, "<!--PLAYLISTITEMEND-->"},
        {"end before start", "H<!--PLAYLISTITEMEND-->[%index]<!--PLAYLISTITEMSTART-->F", false, {},
         "<!--PLAYLISTITEMEND-->"},
    };
    for (const Case &c : cases) {
        // Seeding the page shows that a failed build leaves the output argument as it was.
        QString page = QStringLiteral("untouched"), error;
        EXPECT_EQ(BuildPlaylistPage(c.tmpl, {printRow("A", "A", -1, 0)}, true, page, error), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(page.toStdString(), c.page.toStdString()) << c.name;
        } else {
            EXPECT_EQ(page, QStringLiteral("untouched")) << c.name;
            EXPECT_TRUE(error.contains(c.error)) << c.name << ": " << error.toStdString();
        }
    }
}

TEST(PlaylistPrint, WritesThePageOrSaysWhy)
{
    QTemporaryDir dir;
    const QString tmpl = dir.filePath("Templates/PrintPlaylist.htm");
    const QString out = dir.filePath("Temp/Playlist.htm");
    QString error;
    // Neither the template nor the Temp folder exists yet. The exact message is checked, and no
    // page file appears.
    EXPECT_FALSE(WritePlaylistPage(tmpl, out, {}, true, error));
    EXPECT_EQ(error, QStringLiteral("Template file not found!"));
    EXPECT_FALSE(QFile::exists(out));

    ASSERT_TRUE(QDir().mkpath(dir.filePath("Templates")));
    QFile f(tmpl);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<p>no markers</p>");
    f.close();
    // A template without markers passes the build error on behind a fixed prefix, and still no
    // file is written.
    EXPECT_FALSE(WritePlaylistPage(tmpl, out, {}, true, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Failed to create HTML file for playlist. Error: "))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(out));

    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The template begins with a UTF-8 byte order mark, and the output must keep it along with the
    // non-ASCII title's UTF-8 bytes unchanged. The test never creates the Temp folder, so the
    // write has to create it.
    f.write("\xEF\xBB\xBF<ol><!--PLAYLISTITEMSTART--><li>%tracktitle</li><!--PLAYLISTITEMEND--></ol>");
    f.close();
    ASSERT_TRUE(WritePlaylistPage(tmpl, out, {printRow("A", "\xC3\xA9t\xC3\xA9", -1, 0)}, true, error)) << error.toStdString();
    QFile o(out);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_EQ(o.readAll(), QByteArray("\xEF\xBB\xBF<ol><li>\xC3\xA9t\xC3\xA9</li></ol>"));
}
