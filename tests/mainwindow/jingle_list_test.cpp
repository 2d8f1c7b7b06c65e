// The jingle slots and their list file: ten lines in UTF-16LE with a byte-order mark, read back in any of
// the encodings a byte-order mark names or the ANSI code page; short and long files; a failed read.

#include "mainwindow/onair/jingle_list.h"

#include "test_env.h"

#include <QDir>
#include <QFile>

#include <string>

#include <gtest/gtest.h>

using orvanta::TJingleList;

namespace {

// Joins the file name onto the folder that makeScratchDir gives for "jingles", so every case below
// that asks for "in.lst" writes to the same path.
QString scratch(const char *AName)
{
    return orvanta::test::makeScratchDir(QStringLiteral("jingles")) + QLatin1Char('/') + QLatin1String(AName);
}

void writeBytes(const QString &AFile, const QByteArray &ABytes)
{
    QFile f(AFile);
    // ASSERT_TRUE in a helper that returns void ends only this helper on failure; the calling test
    // goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ABytes);
}

// A list given one name is padded to ten slots, and one given twelve is cut to ten. Slot index 0
// is labelled "1" and index 9 "0". SetFile at index 10 lies past the last slot and must leave slot
// 9 as it was set.
TEST(JingleList, SlotsAreNumberedOneToNineAndZero)
{
    TJingleList l({QStringLiteral("/j/a.mp3")});
    EXPECT_EQ(l.Files().size(), 10);
    EXPECT_EQ(TJingleList::SlotNumber(0), QStringLiteral("1"));
    EXPECT_EQ(TJingleList::SlotNumber(9), QStringLiteral("0"));
    EXPECT_EQ(l.ShownName(0), QStringLiteral("a.mp3"));
    EXPECT_EQ(l.ShownName(1), QString());
    l.SetFile(9, QStringLiteral("/j/ten.wav"));
    l.SetFile(10, QStringLiteral("/nowhere"));
    EXPECT_EQ(l.File(9), QStringLiteral("/j/ten.wav"));
    EXPECT_EQ(TJingleList(QStringList(12, QStringLiteral("x"))).Files().size(), 10);
}

TEST(JingleList, SavedAsTenUtf16LinesAndReadBack)
{
    TJingleList l;
    l.SetFile(0, QStringLiteral("/j/Süd.mp3"));
    l.SetFile(9, QStringLiteral("/j/zero.wav"));
    const QString fn = scratch("set.lst");
    QString error;
    ASSERT_TRUE(l.Save(fn, error)) << error.toStdString();
    QFile f(fn);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    // Skips the two mark bytes and reads the rest as 16-bit units, half as many as the remaining
    // bytes.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // Every slot ends with CR LF, the empty ones too, so slot 1 and slot 10 are parted by eight
    // empty lines.
    EXPECT_EQ(text, QStringLiteral("/j/Süd.mp3\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n/j/zero.wav\r\n"));
    TJingleList back;
    ASSERT_TRUE(back.Load(fn, error));
    EXPECT_EQ(back.Files(), l.Files());
}

// Ten empty slots: the mark and ten CR LF pairs, nothing else.
TEST(JingleList, TenEmptySlotsAreFortyTwoBytes)
{
    const QString fn = scratch("empty.lst");
    QString error;
    ASSERT_TRUE(TJingleList().Save(fn, error)) << error.toStdString();
    QFile f(fn);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray expected("\xFF\xFE");
    for (int i = 0; i < 10; ++i)
        expected += QByteArray("\r\0\n\0", 4);
    EXPECT_EQ(f.readAll(), expected);
    // 2 mark bytes plus 10 × 4 bytes for CR LF in UTF-16LE gives 42.
    EXPECT_EQ(expected.size(), 42);
}

TEST(JingleList, ReadsEachEncodingShortAndLongFiles)
{
    // The UTF-16BE bytes are built with an explicit length of 10 because their zero bytes would
    // otherwise end the literal. That case holds one line, "/a", so its third slot is empty.
    const struct {
        const char *Name;
        QByteArray Bytes;
        QString First, Third;
    } cases[] = {
        {"utf-8 with mark, LF", QByteArray("\xEF\xBB\xBF/a/\xC3\xA4.mp3\n\n/c.mp3\n"), QStringLiteral("/a/ä.mp3"), QStringLiteral("/c.mp3")},
        {"ansi", QByteArray("/a/\xE4.mp3\r\n\r\n/c.mp3"), QStringLiteral("/a/ä.mp3"), QStringLiteral("/c.mp3")},
        {"utf-16be", QByteArray("\xFE\xFF\x00/\x00" "a\x00\r\x00\n", 10), QStringLiteral("/a"), QString()},
        {"three lines", QByteArray("/1.mp3\r\n/2.mp3\r\n/3.mp3\r\n"), QStringLiteral("/1.mp3"), QStringLiteral("/3.mp3")},
        {"twelve lines", QByteArray("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n"), QStringLiteral("1"), QStringLiteral("3")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString fn = scratch("in.lst");
        writeBytes(fn, c.Bytes);
        TJingleList l;
        QString error;
        ASSERT_TRUE(l.Load(fn, error));
        EXPECT_EQ(l.File(0), c.First);
        EXPECT_EQ(l.File(2), c.Third);
        EXPECT_EQ(l.Files().size(), 10);
        EXPECT_EQ(l.File(3), QString(c.Name == std::string("twelve lines") ? "4" : ""));
    }
}

// A failed Load clears the list to ten empty slots even though it held a name before. A Save into
// a folder that does not exist fails. Both fill the error text.
TEST(JingleList, AFileThatCannotBeReadLeavesAnEmptyListAndSaysWhy)
{
    TJingleList l({QStringLiteral("/j/a.mp3")});
    QString error;
    EXPECT_FALSE(l.Load(scratch("missing.lst"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(l.Files(), QStringList(10, QString()));
    EXPECT_FALSE(l.Save(scratch("no/such/folder/x.lst"), error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
