/*
 * Checks IniFile across four byte encodings, case-insensitive lookups, layout-preserving writes,
 * atomic saves with a .bak copy, and the blanking of control characters so no value or name can
 * add lines, keys or sections.
 */
#include "core/util/ini_file.h"

#include "core/util/control_chars.h"

#include "test_env.h"

#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

TEST(IniFile, EncodingsAndLookups)
{
    // Names match in any case, " Café " comes back trimmed, $1F reads as 31, "12x" falls back to
    // default 7, and Late under the lower-case [settings] is found under Settings.
    const QString text = QStringLiteral("; comment\r\n[Settings]\r\n UID = Café \r\nHex=$1F\r\nBad=12x\r\n[settings]\r\nLate=1\r\n");
    QStringEncoder utf16(QStringConverter::Utf16LE);
    // UTF-8 with BOM, UTF-16LE with FF FE, Latin-1 with é as one byte, and plain UTF-8 must decode
    // to the same text.
    const QByteArray forms[] = {
        QByteArray("\xEF\xBB\xBF") + text.toUtf8(),
        QByteArray("\xFF\xFE") + QByteArray(utf16(text)),
        text.toLatin1(),
        text.toUtf8(),
    };
    for (const QByteArray &bytes : forms) {
        orvanta::IniFile ini;
        ini.loadFromText(orvanta::decodeTextFile(bytes));
        EXPECT_EQ(ini.readString(QStringLiteral("SETTINGS"), QStringLiteral("uid")), QStringLiteral("Café"));
        EXPECT_EQ(ini.readInt64(QStringLiteral("Settings"), QStringLiteral("Hex"), 0), 31);
        EXPECT_EQ(ini.readInt64(QStringLiteral("Settings"), QStringLiteral("Bad"), 7), 7);
        EXPECT_EQ(ini.readInt64(QStringLiteral("Settings"), QStringLiteral("Late"), 0), 1);
        EXPECT_FALSE(ini.hasSection(QStringLiteral("comment")));
    }
}

TEST(IniFile, AtomicSaveWithBackup)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("ini"));
    const QString file = dir + QStringLiteral("/a.ini");
    orvanta::IniFile ini;
    ASSERT_TRUE(ini.load(file)); // missing: empty, not an error
    // "s"/"k" match "S"/"K", so 6 replaces 5 and the file keeps the first spelling.
    ini.writeInt64(QStringLiteral("S"), QStringLiteral("K"), 5);
    ini.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("6"));
    ASSERT_TRUE(orvanta::saveFileWithBackup(file, ini.toBytes()));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[S]\r\nK=6\r\n\r\n"));
    // After the first save the backup holds the same bytes.
    QFile b(file + QStringLiteral(".bak"));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), QByteArray("[S]\r\nK=6\r\n\r\n"));

    // A save into a missing folder fails with a message.
    QString error;
    EXPECT_FALSE(orvanta::saveFileWithBackup(dir + QStringLiteral("/none/b.ini"), "x", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("none/b.ini")));

    // A file with content is never replaced by its backup, even a damaged one.
    ASSERT_TRUE(orvanta::saveFileAtomically(file, "garbage"));
    ASSERT_TRUE(orvanta::restoreFromBackup(file));
    // Reopening reads the file's current contents from the start instead of the old handle's
    // position.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("garbage"));
}

// Comments, blank lines and lines without a key stay where they stood; only the changed value differs.
TEST(IniFile, KeepsTheLayoutOfWhatItDoesNotChange)
{
    orvanta::IniFile ini;
    ini.loadFromText(QStringLiteral("; notes\r\n\r\n[A]\r\n; why X\r\nX=1\r\nstray line\r\n\r\n\r\n[B]\r\nY=2\r\n"));
    // Only key=value lines count, so the comment and stray line are left out.
    EXPECT_EQ(ini.sectionPairs(QStringLiteral("A")), QStringList{QStringLiteral("X=1")});
    // X changes in place, Z lands after the stray line, the two blank lines before [B] shrink to
    // one, and section C comes last with its blank line.
    ini.writeInt64(QStringLiteral("A"), QStringLiteral("X"), 5);
    ini.writeString(QStringLiteral("A"), QStringLiteral("Z"), QStringLiteral("z"));
    ini.writeString(QStringLiteral("C"), QStringLiteral("K"), QStringLiteral("v"));
    const QByteArray once = ini.toBytes();
    EXPECT_EQ(once, QByteArray("; notes\r\n\r\n[A]\r\n; why X\r\nX=5\r\nstray line\r\nZ=z\r\n\r\n[B]\r\nY=2\r\n\r\n"
                               "[C]\r\nK=v\r\n\r\n"));
    // Saving again gives the same bytes: no blank lines pile up.
    orvanta::IniFile again;
    again.loadFromText(QString::fromUtf8(once));
    EXPECT_EQ(again.toBytes(), once);
}

// No value, key or section name can add a line, key or section to the file: each control character but
// the tab becomes a blank, and a name loses what would end it.
TEST(IniFile, ControlCharactersNeverShapeTheFile)
{
    struct Case
    {
        QString Section, Key, Value;
        QString ReadSection, ReadKey, ReadValue;
    };
    const QString inject = QStringLiteral("[Other]\r\nKey=1");
    // The LF becomes one blank and CR LF two, giving "a [Other]  Key=1". CR, VT, ESC, DEL, U+0085
    // and U+2028 each become one blank, five between b and c. In names, brackets and = also become
    // "_".
    const Case cases[] = {
        {QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("a\n") + inject, QStringLiteral("S"), QStringLiteral("K"),
         QStringLiteral("a [Other]  Key=1")},
        {QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("a\rb\x0b\x1b\x7f\u0085\u2028c"), QStringLiteral("S"),
         QStringLiteral("K"), QStringLiteral("a b     c")},
        {QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("line1\tline2"), QStringLiteral("S"), QStringLiteral("K"),
         QStringLiteral("line1\tline2")},
        {QStringLiteral("S"), QStringLiteral("K\n[Other]"), QStringLiteral("v"), QStringLiteral("S"),
         QStringLiteral("K _Other_"), QStringLiteral("v")},
        {QStringLiteral("S]\r\n[Other"), QStringLiteral("K=x"), QStringLiteral("v"), QStringLiteral("S_  _Other"),
         QStringLiteral("K_x"), QStringLiteral("v")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Value.toStdString());
        orvanta::IniFile ini;
        ini.writeString(c.Section, c.Key, c.Value);
        orvanta::IniFile back;
        back.loadFromText(QString::fromUtf8(ini.toBytes()));
        EXPECT_EQ(back.sections(), QStringList{c.ReadSection});
        EXPECT_EQ(back.sectionPairs(c.ReadSection), QStringList{c.ReadKey + QLatin1Char('=') + c.ReadValue});
    }
    // With true, tab, CR and LF are allowed but VT still counts; U+0085 counts, ✓ doesn't.
    EXPECT_TRUE(orvanta::HasControlCharacter(QStringLiteral("a\tb")));
    EXPECT_FALSE(orvanta::HasControlCharacter(QStringLiteral("a\tb\r\nc"), true));
    EXPECT_TRUE(orvanta::HasControlCharacter(QStringLiteral("a\vb"), true));
    EXPECT_TRUE(orvanta::HasControlCharacter(QStringLiteral("a\u0085b")));
    EXPECT_FALSE(orvanta::HasControlCharacter(QStringLiteral("Café ✓")));
}

} // namespace
