/*
 * Tests the M3U reader and writer in orvanta and the helpers around them. On reading, text is
 * decoded (byte order mark, ".m3u8" extension or the global UTF-8 switch choose the encoding) and
 * split into lines. Each "#EXTINF" line takes the next line as its item, and relative names are
 * resolved against the playlist's folder; items without a title get an artist from their file
 * name. Writing goes the other way and can store names relative to the playlist. Each test works
 * in a scratch folder named after the test, and TearDown switches UTF-8 off so that no test leaves
 * the global flag on.
 */
#include "audio/playlist/m3u.h"

#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using orvanta::M3UItem;
using orvanta::M3UWriteItem;

namespace {

// Parent folders are created first. An ASSERT here only leaves this helper, but it still marks the
// test as failed.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// EXPECT rather than ASSERT because the function returns a value. If the open fails, readAll gives
// an empty array.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// duration is in milliseconds, e.g. "#EXTINF:215" gives 215000.
struct Expect
{
    QString filename;
    QString title;
    QString artist;
    int64_t duration;
};

void expectItems(const QVector<M3UItem> &got, const std::vector<Expect> &want, const char *what)
{
    // The size is checked with ASSERT first so that the loop below never indexes past got.
    ASSERT_EQ(size_t(got.size()), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        const M3UItem &g = got[qsizetype(i)];
        EXPECT_EQ(g.Filename, want[i].filename) << what << " #" << i;
        EXPECT_EQ(g.Title, want[i].title) << what << " #" << i;
        EXPECT_EQ(g.Artist, want[i].artist) << what << " #" << i;
        EXPECT_EQ(g.Duration, want[i].duration) << what << " #" << i;
    }
}

class M3U : public ::testing::Test
{
protected:
    // A folder per test name keeps files from different tests apart.
    void SetUp() override { dir = orvanta::test::makeScratchDir(QString::fromUtf8(
                                ::testing::UnitTest::GetInstance()->current_test_info()->name())); }
    void TearDown() override { DisableM3UUtf8(); }
    QString dir;
};

} // namespace

TEST_F(M3U, ReadsItemsAndResolvesRelativeNames)
{
    const QString pl = dir + "/lists/show.m3u";
    const QString lists = dir + "/lists/";
    writeBytes(pl, "#EXTM3U\r\n"
                   "#EXTINF:215,Artist - Song\r\n"
                   "music\\song.mp3\r\n"
                   "\\jingles\\id.mp3\r\n"
                   "http://host/stream\r\n"
                   "C:\\a.mp3\r\n"
                   "/abs/Some_Band_-_Fine_Day!.mp3\r\n"
                   "pause 10\r\n"
                   "notes.comment\r\n"
                   "run.command\r\n"
                   "line.in\r\n"
                   "tts=Hello\r\n"
                   "\r\n"
                   "#EXTM3U\r\n"
                   "#EXTINF:-1, Stream title \r\n"
                   "https://radio/x\r\n"
                   "#EXTINF:notanumber\r\n"
                   "b.mp3\r\n"
                   "#EXTINF:7,\r\n"
                   "#EXTINF:9,tail");
    QVector<M3UItem> items;
    ASSERT_EQ(orvanta::readM3UFile(pl, items), M3U_OK);
    // Without "#EXTINF", the artist comes from the file name's stem: "id", "a", "notes". URLs and
    // pseudo items keep the whole text. "Some_Band_-_Fine_Day!" turns underscores into spaces and
    // splits at " - ". Relative names get backslashes turned into slashes and the list folder in
    // front, while ".comment" and ".command" names stay as written. "-1" gives -1000. A value with
    // no comma becomes the title with duration 0. The blank line gives an empty item, and the
    // second "#EXTM3U" gives none.
    expectItems(items,
                {{lists + "music/song.mp3", "Artist - Song", "", 215000},
                 {"/jingles/id.mp3", "", "id", 0}, // split from the line as written
                 {"http://host/stream", "", "http://host/stream", 0},
                 {"C:\\a.mp3", "", "a", 0},
                 {"/abs/Some_Band_-_Fine_Day!.mp3", "Fine Day!", "Some Band", 0},
                 {"pause 10", "", "pause 10", 0},
                 {"notes.comment", "", "notes", 0},
                 {"run.command", "", "run", 0},
                 {lists + "line.in", "", "line", 0},
                 {"tts=Hello", "", "tts=Hello", 0},
                 {"", "", "", 0},
                 {"https://radio/x", " Stream title ", "", -1000},
                 {lists + "b.mp3", "notanumber", "", 0},
                 {lists + "#EXTINF:9,tail", "", "", 7000}, // the item line of the "#EXTINF" before it
                 },
                "show.m3u");
}

TEST_F(M3U, RelativePathRules)
{
    struct Case
    {
        QString s;
        bool relative;
    };
    // Backslash-rooted and empty names count as relative. Drive letters, "\\" or "//" share paths
    // and schemes in any case count as absolute.
    for (const Case &c : {Case{"a", true}, Case{"", true}, Case{"music\\a.mp3", true}, Case{"\\a.mp3", true},
                          Case{"C:\\a.mp3", false}, Case{"\\\\srv\\share\\a.mp3", false},
                          Case{"//srv/share/a.mp3", false}, Case{"HTTP://x/y", false}, Case{"mms://x", false}})
        EXPECT_EQ(IsRelativeTrackPath(c.s), c.relative) << c.s.toStdString();

    QString s = "x";
    ResolveRelativeTrackPath(s, "/lists/show.m3u");
    EXPECT_EQ(s, "x"); // one character: left alone
    s = "/a/b.mp3";
    ResolveRelativeTrackPath(s, "//srv/share/lists/show.m3u");
    // A name rooted with "/" takes the root of the playlist's share. For "/lists/show.m3u" that
    // root is empty, which is why "\jingles\id.mp3" above became "/jingles/id.mp3".
    EXPECT_EQ(s, "//srv/share/a/b.mp3");
    s = "sub/../b.mp3";
    ResolveRelativeTrackPath(s, "/lists/show.m3u");
    EXPECT_EQ(s, "/lists/sub/../b.mp3"); // no folding

    // The prefixes match in any case, and "pause" matches on its own, but a shortened word such as
    // "paus" does not.
    for (const char *p : {"TTS=x", "saytime=1", "Dtmf=1", "teaser=x", "PAUSE 5", "pause"})
        EXPECT_TRUE(IsPseudoItemPrefix(p)) << p;
    EXPECT_FALSE(IsPseudoItemPrefix("paus"));
}

TEST_F(M3U, DirectTextKeepsRelativeNames)
{
    // With an empty playlist path, relative names stay as written, and the title still comes from
    // the "#EXTINF" before them.
    const auto items = orvanta::parseM3ULines({"#EXTINF:3,T", "music/a.mp3", "b.mp3"}, QString());
    expectItems(items, {{"music/a.mp3", "T", "", 3000}, {"b.mp3", "", "b", 0}}, "direct");
}

TEST_F(M3U, EncodingsByteOrderMarksAndLineEnds)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool utf8Flag;
        QStringList lines;
    };
    const QString eAcute = QString(QChar(0xE9));
    // Without a mark or the flag, bytes are read as ANSI. The flag, a UTF-8 mark or an ".M3U8"
    // name in any case selects UTF-8, and UTF-16 marks select that encoding in either byte order.
    // Invalid UTF-8 or an odd UTF-16 length still returns M3U_OK but gives no lines. CR, LF and
    // CRLF each end a line, one trailing CRLF adds no extra line, and an embedded NUL does not end
    // a line but comes back as shown.
    const Case cases[] = {
        {"ansi.m3u", "caf\xE9\r\n\x80uro\r\n", false, {"caf" + eAcute, QString(QChar(0x20AC)) + "uro"}},
        {"flagon.m3u", "caf\xC3\xA9\n", true, {"caf" + eAcute}},
        {"bom8.m3u", "\xEF\xBB\xBF" "caf\xC3\xA9\r\n", false, {"caf" + eAcute}},
        {"plain.M3U8", "caf\xC3\xA9\r\n", false, {"caf" + eAcute}},
        {"le.m3u", QByteArray("\xFF\xFE" "a\0\r\0\n\0\xE9\0", 10), false, {"a", eAcute}},
        {"be.m3u", QByteArray("\xFE\xFF\0a\0\n\0\xE9", 8), false, {"a", eAcute}},
        {"bad.m3u8", "ok\r\n\xC3(\r\n", false, {}},
        {"oddle.m3u", QByteArray("\xFF\xFE" "a", 3), false, {}},
        {"ends.m3u", "a\rb\nc\r\n\r\nd", false, {"a", "b", "c", "", "d"}},
        {"trail.m3u", "a\r\n\r\n", false, {"a", ""}},
        {"empty.m3u", "", false, {}},
        {"nul.m3u", QByteArray("a\0b", 3), false, {"a\x14" "b"}},
    };
    for (const Case &c : cases) {
        const QString path = dir + "/" + c.name;
        writeBytes(path, c.bytes);
        c.utf8Flag ? EnableM3UUtf8() : DisableM3UUtf8();
        // The list is pre-filled so the check proves ReadPlaylistText replaces it, even when it
        // returns no lines.
        QStringList lines{"stale"};
        EXPECT_EQ(ReadPlaylistText(path, IsM3UUtf8Enabled() ? TM3UEncoding::Utf8 : TM3UEncoding::Ansi, lines), M3U_OK)
            << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST_F(M3U, SizeLimitAndReadErrorsLeaveEntriesUnchanged)
{
    const QByteArray head = "#EXTM3U\r\n#EXTINF:1,", tail = "\r\nmusic/track.mp3\r\n";
    // head + filler + tail is exactly M3U_MAX_FILE_SIZE bytes, which is still accepted; the "over"
    // copy is one byte longer.
    const QByteArray big = head + QByteArray(M3U_MAX_FILE_SIZE - head.size() - tail.size(), 'x') + tail;
    writeBytes(dir + "/exact.m3u", big);
    writeBytes(dir + "/over.m3u", big + "x");
    // A folder named like a playlist exists but cannot be read as a file, which gives
    // M3U_READ_ERROR rather than M3U_NOT_FOUND.
    QDir().mkpath(dir + "/folder.m3u");

    QVector<M3UItem> items;
    ASSERT_EQ(orvanta::readM3UFile(dir + "/exact.m3u", items), M3U_OK);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].Filename, dir + "/music/track.mp3");

    const QVector<M3UItem> before = {{"kept", "t", "a", 1}};
    struct Case
    {
        QString file;
        int rc;
    };
    for (const Case &c : {Case{dir + "/over.m3u", M3U_TOO_LARGE}, Case{dir + "/missing.m3u", M3U_NOT_FOUND},
                          Case{dir + "/folder.m3u", M3U_READ_ERROR}}) {
        // items is reset to one known entry before each failing read, so the check shows that a
        // failure leaves it untouched.
        items = before;
        EXPECT_EQ(orvanta::readM3UFile(c.file, items), c.rc) << c.file.toStdString();
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].Filename, "kept");
    }
}

TEST_F(M3U, TotalSeconds)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int64_t seconds;
    };
    const Case cases[] = {
        {"sum.m3u", "#EXTM3U\r\n#EXTINF:10,a\r\n#EXTINF:99,skipped item line\r\n#EXTINF:5,b\r\nb.mp3\r\n", 15},
        {"noheader.m3u", "#EXTINF:10,a\r\na.mp3\r\n", 0},
        {"nocomma.m3u", " #EXTM3U \r\n#EXTINF:10\r\na.mp3\r\n#EXTINF:x,y\r\nb\r\n#EXTINF:-3,c\r\nc\r\n", -3},
        {"long.m3u", "#EXTM3U\n#EXTINF:2000000000,a\na\n#EXTINF:2000000000,b\nb\n", 4000000000LL},
    };
    for (const Case &c : cases) {
        writeBytes(dir + "/" + c.name, c.bytes);
        EXPECT_EQ(M3UTotalSeconds(dir + "/" + c.name), c.seconds) << c.name;
    }
    EXPECT_EQ(M3UTotalSeconds(dir + "/none.m3u"), 0);
}

TEST_F(M3U, WritesExactBytes)
{
    const QString pl = dir + "/pl/show.m3u";
    const QString sub = dir + "/pl/";
    QDir().mkpath(sub);
    // Names are trimmed. 215999 ms is written as 215 s, 1000 ms as 1 and -1 as 0, and each CR or
    // LF in a title becomes a space, giving "Line  break".
    const QVector<M3UWriteItem> local = {{"  " + sub + "a.mp3 ", "Alpha - One", 215999},
                                         {sub + "music/b.mp3", "B", 1000},
                                         {sub + "c.mp3", "Line\r\nbreak", -1}};
    struct Case
    {
        const char *what;
        QVector<M3UWriteItem> items;
        bool relative;
        QByteArray body; // after the header
    };
    const QByteArray absBody = ("#EXTINF:215,Alpha - One\r\n" + sub + "a.mp3\r\n"
                                "#EXTINF:1,B\r\n" + sub + "music/b.mp3\r\n"
                                "#EXTINF:0,Line  break\r\n" + sub + "c.mp3\r\n").toUtf8();
    QVector<M3UWriteItem> withUrl = local;
    withUrl.push_back({"http://host/s", "", 0});
    // Files under the playlist's folder, including its subfolders, are written relative. A URL
    // anywhere in the list makes every name absolute, and an empty list still writes the header.
    const Case cases[] = {
        {"relative", local, true,
         "#EXTINF:215,Alpha - One\r\na.mp3\r\n#EXTINF:1,B\r\nmusic/b.mp3\r\n#EXTINF:0,Line  break\r\nc.mp3\r\n"},
        {"absolute", local, false, absBody},
        {"url makes all absolute", withUrl, true, absBody + "#EXTINF:0,\r\nhttp://host/s\r\n"},
        {"empty", {}, true, ""},
    };
    for (const Case &c : cases) {
        QString err;
        ASSERT_TRUE(orvanta::saveM3UFile(pl, c.items, c.relative, true, err)) << err.toStdString();
        // With the fourth argument true, even a ".m3u" file is written as UTF-8 with a byte order
        // mark.
        EXPECT_EQ(readBytes(pl), "\xEF\xBB\xBF#EXTM3U\r\n" + c.body) << c.what;
    }

    // A sibling sharing the folder name's beginning is outside the folder.
    const QString a = dir + "/a/";
    const QVector<M3UWriteItem> sibling = {{a + "x.mp3", "x", 0}, {dir + "/ab.mp3", "y", 0}};
    // Without the trailing slash, "ab.mp3" would look like it sits under "a/". The prefix test is
    // on whole folder names and is case-sensitive, so both files stay absolute.
    EXPECT_EQ(orvanta::buildM3UText(sibling, a + "list.m3u", true),
              "#EXTM3U\r\n#EXTINF:0,x\r\n" + a + "x.mp3\r\n#EXTINF:0,y\r\n" + dir + "/ab.mp3\r\n");
    // Folder names differing only in case are different folders.
    EXPECT_EQ(orvanta::buildM3UText({{dir + "/A/x.mp3", "x", 0}}, a + "list.m3u", true),
              "#EXTM3U\r\n#EXTINF:0,x\r\n" + dir + "/A/x.mp3\r\n");
}

TEST_F(M3U, EncodingOfSavedFiles)
{
    const QVector<M3UWriteItem> items = {{"/m/caf\u00e9 \u20ac \u4e2d.mp3", "\u00e9", 0}};
    QString err;
    ASSERT_TRUE(orvanta::saveM3UFile(dir + "/x.m3u", items, false, false, err));
    // With the fourth argument false, ".m3u" is written as ANSI without a mark, and a character it
    // cannot hold becomes "?", while ".M3U8" is written as UTF-8 with a mark.
    EXPECT_EQ(readBytes(dir + "/x.m3u"), QByteArray("#EXTM3U\r\n#EXTINF:0,\xE9\r\n/m/caf\xE9 \x80 ?.mp3\r\n"));
    ASSERT_TRUE(orvanta::saveM3UFile(dir + "/y.M3U8", items, false, false, err));
    EXPECT_EQ(readBytes(dir + "/y.M3U8"),
              QByteArray("\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:0,\xC3\xA9\r\n/m/caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD.mp3\r\n"));

    // What was written reads back as the same items.
    QVector<M3UItem> back;
    ASSERT_EQ(orvanta::readM3UFile(dir + "/y.M3U8", back), M3U_OK);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].Filename, items[0].FN);
    EXPECT_EQ(back[0].Title, items[0].Title);

    // A save that cannot be written reports it and leaves the old file in place.
    writeBytes(dir + "/ro/keep.m3u", "old");
    QFile::setPermissions(dir + "/ro", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The failure path is only checked when the folder really refuses writes.
    const bool canWrite = QFileInfo(dir + "/ro").isWritable(); // root ignores permissions
    if (!canWrite) {
        EXPECT_FALSE(orvanta::saveM3UFile(dir + "/ro/keep.m3u", items, false, true, err));
        EXPECT_FALSE(err.isEmpty());
        EXPECT_EQ(readBytes(dir + "/ro/keep.m3u"), "old");
    }
    QFile::setPermissions(dir + "/ro", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A missing target folder is not created, so the save fails.
    EXPECT_FALSE(orvanta::saveM3UFile(dir + "/missing/folder/x.m3u", items, false, true, err));
}

TEST_F(M3U, PlaylistEntriesAndFolderListing)
{
    TPlaylistEntryArr entries;
    ASSERT_EQ(ParseM3UPlaylist("#EXTM3U\r\n#EXTINF:3,T\r\nmusic/a.mp3\r\nArt - Song.mp3", entries, true), M3U_OK);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].Filename, "music/a.mp3");
    EXPECT_EQ(entries[0].Duration, 3000);
    // Entries parsed from text get TrackId -1 and zero CueIn and MixPoint, and their relative
    // names are kept as written.
    EXPECT_EQ(entries[0].TrackId, -1);
    EXPECT_EQ(entries[0].CueIn, 0);
    EXPECT_EQ(entries[0].MixPoint, 0);
    EXPECT_EQ(entries[1].Artist, "Art");
    EXPECT_EQ(entries[1].Title, "Song");

    writeBytes(dir + "/l.m3u8", "x.mp3\n");
    ASSERT_EQ(LoadM3UPlaylist(dir + "/l.m3u8", entries), M3U_OK);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].Filename, dir + "/x.mp3");
    // A failed load returns M3U_NOT_FOUND and leaves the earlier entry in place.
    EXPECT_EQ(LoadM3UPlaylist(dir + "/none.m3u", entries), M3U_NOT_FOUND);
    EXPECT_EQ(entries.size(), 1);

    const QString f = dir + "/folder";
    for (const char *n : {"a.mp3", "B.FLAC", "c.txt", "noext", "sub/d.mp3"})
        writeBytes(f + "/" + n, "x");
    // Only audio extensions count, in any case. The text file, the name without an extension and
    // files in subfolders are left out. The names are sorted before comparing so the check does
    // not depend on listing order.
    ASSERT_EQ(ListFolderEntries(f + "/", entries), 2);
    QStringList names;
    for (const auto &e : entries)
        names << e.Filename;
    names.sort();
    EXPECT_EQ(names, (QStringList{f + "/B.FLAC", f + "/a.mp3"}));
    // A missing folder returns 0 and still clears the entries.
    EXPECT_EQ(ListFolderEntries(dir + "/missing", entries), 0);
    EXPECT_TRUE(entries.isEmpty());
}
