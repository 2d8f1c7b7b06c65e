/*
 * Tests the ID3v1 helpers. MakeID3v1Record builds the 128-byte block from a TPlaylistEntry, and
 * ID3v1ToEntry reads a block back into one. ReadID3v1Tag and SaveID3v1Tag find, append, replace or
 * strip the block at a file's end. The checks cover the exact byte layout, the code page
 * conversion, genre lookup by name, file sizes, error texts, and ffprobe reading the tag as an
 * outside reader.
 */
#include "media_fixture.h"
#include "test_env.h"

#include "library/info/id3v1.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace orvanta::library;

namespace {

// Copies the block's fixed 128 bytes for byte-wise comparison.
QByteArray block(const TID3v1Block &B) { return QByteArray(B.data(), 128); }

} // namespace

TEST(ID3v1, RecordWithGenre17IsByteForByte)
{
    TPlaylistEntry t;
    t.Title = QStringLiteral("Title");
    t.Artist = QStringLiteral("Artist");
    t.Album = QStringLiteral("Album");
    t.Year = QStringLiteral("1999");
    t.Comment = QStringLiteral("Comment");
    // Padding and case differ from the list entry "Rock", yet the record must carry index 17.
    t.Genre = QStringLiteral("  rOcK ");
    // The expected layout is "TAG" at 0, then title 3-32, artist 33-62, album 63-92, year 93-96,
    // comment 97-126 and genre 127. Unused bytes are zero.
    QByteArray expected(128, '\0');
    expected.replace(0, 3, "TAG");
    expected.replace(3, 5, "Title");
    expected.replace(33, 6, "Artist");
    expected.replace(63, 5, "Album");
    expected.replace(93, 4, "1999");
    expected.replace(97, 7, "Comment");
    expected[127] = char(17);
    EXPECT_EQ(block(MakeID3v1Record(t)), expected);
    EXPECT_EQ(ID3v1Genres().size(), 148);
    EXPECT_EQ(ID3v1Genres()[17], QStringLiteral("Rock"));
    // The list's own spelling is pinned here.
    EXPECT_EQ(ID3v1Genres()[92], QStringLiteral("Progessive Rock"));
    EXPECT_EQ(ID3v1Genres()[147], QStringLiteral("Synthpop"));
    t.Genre = QStringLiteral("Nu Disco");
    // A genre name missing from the 148 entries is written as 255.
    EXPECT_EQ(static_cast<unsigned char>(MakeID3v1Record(t)[127]), 255);
}

TEST(ID3v1, FieldsConvertBothWays)
{
    const struct { const char *title; const char *readBack; } cases[] = {
        {"Straße Café", "Straße Café"},                                // code page 1252
        {"1234567890123456789012345678901", "123456789012345678901234567890"}, // 31 characters: 30, no terminator
        {"  padded\t", "padded"},
        {"日本", "??"}, // not in the code page
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        TPlaylistEntry t;
        t.Title = QString::fromUtf8(c.title);
        TID3v1Block b = MakeID3v1Record(t);
        TPlaylistEntry back;
        back.Genre = QStringLiteral("kept");
        // Genre byte 255 must leave the entry's genre as it was, which is checked at 338.
        b[127] = static_cast<char>(255);
        ID3v1ToEntry(b, back);
        EXPECT_EQ(back.Title, QString::fromUtf8(c.readBack));
        EXPECT_EQ(back.Genre, QStringLiteral("kept")); // 255 leaves the genre
    }
    // ID3v1.1: a zero at comment byte 28 and a track number after it.
    TID3v1Block b{};
    std::memcpy(b.data(), "TAG", 3);
    std::memcpy(b.data() + 97, "Note", 4);
    b[97 + 29] = 7;
    TPlaylistEntry back;
    ID3v1ToEntry(b, back);
    EXPECT_EQ(back.Comment, QStringLiteral("Note"));
    // Garbage does not crash and yields text or nothing.
    TID3v1Block junk;
    // Arbitrary bytes; the test only requires that reading them returns.
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<char>(i * 37 + 200);
    ID3v1ToEntry(junk, back);
    SUCCEED();
}

TEST(ID3v1, FilesGainReplaceAndLoseTheTag)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("id3v1"));
    const QString small = dir + QStringLiteral("/line2.in");
    // At 127 bytes the file is one short of a block, so no tag is found.
    WriteAll(small, QByteArray(127, 'x'));
    TID3v1Block read;
    EXPECT_FALSE(ReadID3v1Tag(small, read));
    TPlaylistEntry t;
    t.Title = QStringLiteral("Morning show");
    ASSERT_TRUE(SaveID3v1Tag(small, MakeID3v1Record(t)));
    // Saving appends a block: 127 + 128 = 255 bytes.
    EXPECT_EQ(QFileInfo(small).size(), 255);
    // A real MP3 (no other tag), so that ffprobe reads the block too.
    const QString mp3 = MakeAudioFile(dir, QStringLiteral("tone.mp3"), QString(), QString());
    ASSERT_FALSE(mp3.isEmpty());
    const QString fn = dir + QStringLiteral("/line.in");
    // The ".in" suffix does not name the format, so ffprobe is given "-f mp3" below.
    ASSERT_TRUE(QFile::rename(mp3, fn));
    const qint64 size = QFileInfo(fn).size();
    ASSERT_TRUE(SaveID3v1Tag(fn, MakeID3v1Record(t)));
    EXPECT_EQ(QFileInfo(fn).size(), size + 128);
    t.Title = QStringLiteral("Evening show");
    t.Genre = QStringLiteral("Rock");
    ASSERT_TRUE(SaveID3v1Tag(fn, MakeID3v1Record(t)));
    // A second save replaces the block, and the size stays at original + 128.
    EXPECT_EQ(QFileInfo(fn).size(), size + 128);
    ASSERT_TRUE(ReadID3v1Tag(fn, read));
    TPlaylistEntry back;
    ID3v1ToEntry(read, back);
    EXPECT_EQ(back.Title, QStringLiteral("Evening show"));
    bool ok = false;
    const QByteArray probe = RunTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                                                 QStringLiteral("mp3"), QStringLiteral("-show_entries"),
                                                                 QStringLiteral("format_tags=title,genre"), QStringLiteral("-of"),
                                                                 QStringLiteral("default=nw=1"), fn},
                                     &ok);
    EXPECT_TRUE(probe.contains("title=Evening show")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("genre=Rock")) << probe.toStdString();
    TID3v1Block none{};
    ASSERT_TRUE(SaveID3v1Tag(fn, none)); // a block without "TAG" removes the tag
    // Stripping the tag restores the original size exactly.
    EXPECT_EQ(QFileInfo(fn).size(), size);
    QString err;
    EXPECT_FALSE(SaveID3v1Tag(dir + QStringLiteral("/missing.in"), MakeID3v1Record(t), &err));
    EXPECT_EQ(err, QStringLiteral("Error: file %1 not found!").arg(dir + QStringLiteral("/missing.in")));
    ASSERT_TRUE(QFile::setPermissions(fn, QFile::ReadOwner));
    // The check is skipped when the file stays writable despite the owner-read-only mode, as it
    // does for the superuser.
    if (!QFileInfo(fn).isWritable()) {
        EXPECT_FALSE(SaveID3v1Tag(fn, MakeID3v1Record(t), &err));
        EXPECT_EQ(err, QStringLiteral("Access denied: %1").arg(fn));
        // The failed save must not have added write permission.
        EXPECT_EQ(QFileInfo(fn).permissions() & QFile::WriteOwner, QFile::Permissions());
    }
}
