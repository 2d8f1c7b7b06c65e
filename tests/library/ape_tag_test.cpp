/*
 * Tests TAPETag end to end: the exact APEv2 bytes it builds, appending and replacing them at the
 * end of a file, field lookup and editing that ignore case, limits on hostile input, read-only
 * files, an info stream kept as an extended attribute, and reading by outside tools. The helpers
 * le, frame, item and id3v1 spell out the expected bytes by hand. Each test then compares
 * TAPETag::Build and the file contents with that layout. Files go into the scratch folder that
 * SetUp makes.
 */
#include "media_fixture.h"
#include "test_env.h"

#include "library/info/ape_tag.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

using orvanta::library::TAPETag;

namespace {

// Four little-endian bytes of v, the byte order APEv2 uses for every number.
QByteArray le(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

// A 32-byte APEv2 header or footer: preamble, version 2000, size, item count, flags and 8 zero
// bytes. ASize counts the items plus one 32-byte frame. Flag bit 31 means a header exists and bit
// 29 marks the header itself, so headers here use 0xA0000000 and footers 0x80000000. Flags 0 is a
// footer with no header.
QByteArray frame(quint32 ASize, quint32 ACount, quint32 AFlags)
{
    return QByteArray("APETAGEX") + le(2000) + le(ASize) + le(ACount) + le(AFlags) + QByteArray(8, '\0');
}

// One item: value length, zero flags, key, NUL, value. A given ASize replaces the real length so
// hostile cases can lie, and 0xFFFFFFFF means use the real one. Example: item("A", "x") is
// 4+4+1+1+1 = 11 bytes.
QByteArray item(const QByteArray &AKey, const QByteArray &AValue, quint32 ASize = 0xFFFFFFFF)
{
    return le(ASize == 0xFFFFFFFF ? static_cast<quint32>(AValue.size()) : ASize) + le(0) + AKey + QByteArray(1, '\0') + AValue;
}

// A 128-byte ID3v1 tag: "TAG", then the title from offset 3, zero padding, and a genre byte at
// 127.
QByteArray id3v1(const char *ATitle)
{
    QByteArray b(128, '\0');
    b.replace(0, 3, "TAG");
    b.replace(3, static_cast<qsizetype>(qstrlen(ATitle)), ATitle);
    b[127] = char(17);
    return b;
}

class ApeTag : public ::testing::Test
{
protected:
    void SetUp() override { Dir = orvanta::test::makeScratchDir(QStringLiteral("ape")); }
    QString File(const char *AName, const QByteArray &AData)
    {
        const QString fn = Dir + QLatin1Char('/') + QLatin1String(AName);
        WriteAll(fn, AData);
        return fn;
    }
    QString Dir;
};

} // namespace

TEST_F(ApeTag, CueInAloneIsTheExact82Bytes)
{
    TAPETag tag;
    tag.EditField(QStringLiteral("CueIn"), 1500);
    // The item takes 4+4+5+1+4 = 18 bytes. The size 50 is that item plus the footer, and the whole
    // tag is 32+18+32 = 82.
    const QByteArray expected = frame(50, 1, 0xA0000000u) + item("CueIn", "1500") + frame(50, 1, 0x80000000u);
    ASSERT_EQ(expected.size(), 82);
    EXPECT_EQ(tag.Build(), expected);
    const QByteArray audio(1000, 'a');
    const QString fn = File("song.mp3", audio);
    ASSERT_TRUE(tag.WriteToFile(fn));
    EXPECT_EQ(ReadAll(fn), audio + expected);
    TAPETag back;
    ASSERT_TRUE(back.ReadFromFile(fn));
    EXPECT_TRUE(back.Exists());
    EXPECT_EQ(back.SeekField("cuein"), QByteArray("1500"));
}

TEST_F(ApeTag, LayoutCasesAtTheEndOfAFile)
{
    const QByteArray audio(1000, 'a');
    // An ID3v1 tag stays last, once.
    {
        const QString fn = File("with_id3.mp3", audio + id3v1("Old"));
        TAPETag t;
        t.EditField(QByteArray("Rating"), QByteArray("5"));
        ASSERT_TRUE(t.WriteToFile(fn));
        ASSERT_TRUE(t.WriteToFile(fn)); // twice: same size
        // The tag sits between the audio and the ID3v1 tag, so the second write replaced the first
        // instead of stacking.
        EXPECT_EQ(ReadAll(fn), audio + t.Build() + id3v1("Old"));
        ASSERT_TRUE(TAPETag::RemoveTagFromFile(fn));
        EXPECT_EQ(ReadAll(fn), audio + id3v1("Old"));
    }
    // A 128-byte file beginning "TAG" has no ID3v1 tag (the size must be above 128).
    {
        const QString fn = File("tag128.mp3", id3v1("x"));
        TAPETag t;
        t.EditField(QByteArray("A"), QByteArray("1"));
        ASSERT_TRUE(t.WriteToFile(fn));
        // With no ID3v1 tag recognised, the new tag goes after all 128 bytes.
        EXPECT_EQ(ReadAll(fn), id3v1("x") + t.Build());
    }
    // A header-less tag is replaced by one with a header.
    {
        // A footer-only tag with flags 0: the 13-byte item plus the 32-byte footer give size 45.
        const QByteArray old = item("Old", "v") + frame(32 + 13, 1, 0);
        const QString fn = File("noheader.mp3", audio + old);
        TAPETag t;
        ASSERT_TRUE(t.ReadFromFile(fn));
        EXPECT_EQ(t.SeekField("OLD"), QByteArray("v"));
        t.EditField(QByteArray("New"), QByteArray("w"));
        ASSERT_TRUE(t.WriteToFile(fn));
        // Nothing of the footer-only tag remains. The audio is followed by the rebuilt tag, which
        // has a header and holds both the old and the new item.
        EXPECT_EQ(ReadAll(fn), audio + t.Build());
    }
    // A .wma file ending in a zero byte gets one byte of 30 before the tag.
    {
        const QByteArray wma = audio + QByteArray(1, '\0');
        const QString fn = File("a.wma", wma);
        TAPETag t;
        t.EditField(QByteArray("K"), QByteArray("v"));
        ASSERT_TRUE(t.WriteToFile(fn));
        EXPECT_EQ(ReadAll(fn), wma + QByteArray(1, char(30)) + t.Build());
    }
}

TEST_F(ApeTag, FieldsEditAndLookUpIgnoringCase)
{
    TAPETag t;
    const QByteArray items = item("Key", "one") + item("KEY", "two") + item("Lvl", "-3.5");
    const auto size = static_cast<quint32>(items.size() + 32);
    // Three items of 15, 15 and 16 bytes make 46, so the size with the footer is 78.
    ASSERT_TRUE(t.Parse(frame(size, 3, 0xA0000000u) + items + frame(size, 3, 0x80000000u)));
    EXPECT_EQ(t.Fields().size(), 3);
    EXPECT_EQ(t.SeekField("key"), QByteArray("one")); // the first of duplicates
    EXPECT_EQ(t.SeekFieldD("LVL"), -3.5);
    t.EditField(QByteArray("Lvl"), QByteArray("abc"));
    // A value that does not parse as a number reads back as 0.0.
    EXPECT_EQ(t.SeekFieldD("Lvl"), 0.0);
    t.EditField(QStringLiteral("Lvl"), -3.5);
    EXPECT_EQ(t.SeekField("Lvl"), QByteArray("-3.5"));
    t.EditField(QStringLiteral("Lvl"), 0.0);
    // Numbers are written as short text: 0.0 becomes "0".
    EXPECT_EQ(t.SeekField("Lvl"), QByteArray("0"));
    t.DeleteField("key"); // every item of the key
    EXPECT_TRUE(t.SeekField("Key").isEmpty());
    EXPECT_EQ(t.Fields().size(), 1);
    // Setting an empty value removes the field.
    t.EditField(QByteArray("Lvl"), QByteArray());
    EXPECT_TRUE(t.Fields().isEmpty());
}

TEST_F(ApeTag, HostileTagsStopWithoutCrashOrHugeAllocation)
{
    const QByteArray audio(200, 'a');
    // Each case is a tag after 200 bytes of audio, with the item count that must survive and
    // whether the tag counts as present. A and B take 11 bytes each, so 32 + 22 is honest. B's
    // claimed length then runs past the tag, or is negative read as signed, so only A is kept.
    // 0x1400001 is one byte over 20 × 1048576.
    const struct { const char *name; QByteArray tag; int items; bool exists; } cases[] = {
        {"500 items", frame(32, 500, 0), 0, false},
        {"value past the end", item("A", "x") + item("B", "y", 0x7FFFFFF0) + frame(32 + 22, 2, 0), 1, true},
        {"negative size", item("A", "x") + item("B", "y", 0xFFFFFFF0) + frame(32 + 22, 2, 0), 1, true},
        {"over 20 MiB", item("A", "x", 0x1400001) + frame(32 + 11, 1, 0), 0, true},
        {"key past 512 bytes", item(QByteArray(600, 'k'), "x") + frame(32 + 610, 1, 0), 0, true},
        {"size past the file", item("A", "x") + frame(0x7FFFFFFF, 1, 0), 0, true},
        {"count larger than the items", item("A", "x") + frame(32 + 11, 400, 0), 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString fn = File("hostile.mp3", audio + c.tag);
        TAPETag t;
        EXPECT_TRUE(t.ReadFromFile(fn));
        EXPECT_EQ(t.Exists(), c.exists);
        EXPECT_EQ(t.Fields().size(), c.items);
    }
}

TEST_F(ApeTag, ReadOnlyFilesFailAndKeepTheirMode)
{
    const QString fn = File("ro.mp3", QByteArray(300, 'a'));
    ASSERT_TRUE(QFile::setPermissions(fn, QFile::ReadOwner | QFile::ReadGroup));
    TAPETag t;
    t.EditField(QByteArray("A"), QByteArray("1"));
    const auto mode = QFileInfo(fn).permissions();
    if (QFileInfo(fn).isWritable()) {
        // Rights that ignore file modes (root): the write goes through and the mode stays as it was.
        EXPECT_TRUE(t.WriteToFile(fn));
        EXPECT_EQ(ReadAll(fn), QByteArray(300, 'a') + t.Build());
    } else {
        EXPECT_FALSE(t.WriteToFile(fn));
        EXPECT_EQ(ReadAll(fn), QByteArray(300, 'a'));
    }
    // Neither branch may change the file's mode.
    EXPECT_EQ(QFileInfo(fn).permissions(), mode);
}

TEST_F(ApeTag, InfoStreamLivesBesideTheFile)
{
    const QString fn = File("song.wav", QByteArray(300, 'a'));
    // The audio file's name plus InfoStreamSuffix. Reads and writes through it go to an extended
    // attribute of the audio file.
    const QString stream = fn + QLatin1String(orvanta::library::InfoStreamSuffix);
    TAPETag t;
    ASSERT_TRUE(t.ReadFromFile(stream));
    EXPECT_FALSE(t.Exists());
    EXPECT_FALSE(QFile::exists(stream));
    t.EditField(QStringLiteral("CueIn"), 1500);
    ASSERT_TRUE(t.WriteToFile(stream));
    EXPECT_FALSE(QFile::exists(stream)); // never a file with the stream's name
    EXPECT_EQ(ReadAll(fn), QByteArray(300, 'a'));
    // The attribute holds exactly the built tag, as getfattr reads it.
    EXPECT_EQ(AttributeByGetfattr(fn, "user.orvanta.info"), t.Build());
    TAPETag back;
    ASSERT_TRUE(back.ReadFromFile(stream));
    EXPECT_EQ(back.SeekField("CUEIN"), QByteArray("1500"));
}

TEST_F(ApeTag, OutsideReadersSeeOurTags)
{
    // A real MP3 with an ID3v1 tag appended, so the APE tag must go before that tag.
    const QString fn = MakeAudioFile(Dir, QStringLiteral("tone.mp3"), QString(), QString());
    ASSERT_FALSE(fn.isEmpty());
    {
        QFile f(fn);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(id3v1("Id3 Title"));
    }
    TAPETag t;
    t.EditField(QStringLiteral("CueIn"), 1500);
    t.EditField(QByteArray("TagsList"), QByteArray("rock\tpop"));
    ASSERT_TRUE(t.WriteToFile(fn));
    bool ok = false;
    // mutagen's APEv2 reader must see both items, with the tab in TagsList kept.
    const QByteArray items = RunTool(SystemPython(),
                                     {QStringLiteral("-c"), QStringLiteral("import sys, mutagen.apev2 as a\n"
                                                                           "t = a.APEv2(sys.argv[1])\n"
                                                                           "print(t['CueIn'], repr(str(t['TagsList'])))"),
                                      fn},
                                     &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(items.trimmed(), QByteArray("1500 'rock\\tpop'"));
    // ffprobe must still find the ID3v1 title.
    const QByteArray probe = RunTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                                 QStringLiteral("-show_entries"), QStringLiteral("format_tags=title,genre"),
                                                                 QStringLiteral("-of"), QStringLiteral("default=nw=1"), fn},
                                     &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(probe.contains("TAG:title=Id3 Title")) << probe.toStdString();
    EXPECT_TRUE(ReadAll(fn).endsWith(id3v1("Id3 Title")));
}
