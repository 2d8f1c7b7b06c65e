/*
 * Tests the text helpers: XML escaping, building and parsing item elements, and URL encoding. It
 * also covers file-name and ampersand clean-up, a [Convert] character map, a recent list capped at
 * 20, and natural and accent-blind comparison. Random letters, shuffling and copying into a fixed
 * 8-bit buffer close the set.
 */
#include "core/util/mz_text.h"
#include "test_files.h"

#include "test_env.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(MzText, EscapeXml)
{
    // Quotes and apostrophes become entities, and CR, LF and tab become numeric references. A
    // valid surrogate pair and U+D7FF, U+E000 and U+FFFD are kept. Lone surrogates, other
    // controls, U+FFFE and U+FFFF are dropped.
    const struct { QString in; QString out; } cases[] = {
        {QStringLiteral("a<b & c"), QStringLiteral("a&lt;b &amp; c")},
        {QStringLiteral("\"q\" 'a' >"), QStringLiteral("&quot;q&quot; &#39;a&#39; &gt;")},
        {QStringLiteral("l1\r\nl2\tx"), QStringLiteral("l1&#13;&#10;l2&#09;x")},
        {QStringLiteral("x") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("y"),
         QStringLiteral("x") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("y")},
        {QString(QChar(0xD83D)) + QStringLiteral("y"), QStringLiteral("y")}, // high surrogate alone
        {QStringLiteral("bell\x07") + QChar(0x1F) + QChar(0xFFFE) + QChar(0xFFFF), QStringLiteral("bell")},
        {QString(QChar(0xD7FF)) + QChar(0xE000) + QChar(0xFFFD), QString(QChar(0xD7FF)) + QChar(0xE000) + QChar(0xFFFD)},
        {QString(QChar(0xDC00)) + QStringLiteral("z"), QStringLiteral("z")}, // lone surrogate
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EscapeXml(c.in), c.out) << c.in.toStdString();
}

TEST(MzText, XmlItemRoundTrip)
{
    // An empty list still gives a self-closed item element.
    EXPECT_EQ(BuildXmlItem({}), QStringLiteral("<item />"));
    EXPECT_EQ(BuildXmlItem({QStringLiteral("a=1"), QStringLiteral("b=x y")}),
              QStringLiteral("<item a=\"1\" b=\"x y\" />"));

    const QStringList pairs{QStringLiteral("title=Rock & <Roll>"), QStringLiteral("note=it's \"new\"\r\nline"),
                            QStringLiteral("empty=")};
    // Markup, quotes and CRLF in values come back unchanged, and an empty value stays as empty=.
    EXPECT_EQ(ParseXmlItem(BuildXmlItem(pairs)), pairs);

    // Only elements named exactly "item"; several items add to the same list.
    const QString doc = QStringLiteral("<r><item a=\"1\"/><Item b=\"2\"/><other c=\"3\"/><item d=\"4\"></item></r>");
    // Item with a capital is skipped as well as other.
    EXPECT_EQ(ParseXmlItem(doc), (QStringList{QStringLiteral("a=1"), QStringLiteral("d=4")}));

    QString error;
    // Broken input keeps the pairs parsed before the fault and fills the error text.
    EXPECT_EQ(ParseXmlItem(QStringLiteral("<item a=\"1\"/><item b="), &error), QStringList{QStringLiteral("a=1")});
    EXPECT_FALSE(error.isEmpty());
}

TEST(MzText, URLEncode)
{
    // Letters, digits and !$'()*-.@_ pass through, and a space becomes +. Every other byte, ~
    // included, becomes % with two lowercase hex digits.
    const struct { QByteArray in; QString out; } cases[] = {
        {QStringLiteral("Café au lait").toUtf8(), QStringLiteral("Caf%c3%a9+au+lait")},
        {"AZaz09!$'()*-.@_", QStringLiteral("AZaz09!$'()*-.@_")},
        {"a/b?c=d&e#f%~", QStringLiteral("a%2fb%3fc%3dd%26e%23f%25%7e")},
        {QByteArray("\x00\xff", 2), QStringLiteral("%00%ff")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(URLEncode(c.in), c.out) << c.in.toStdString();
}

TEST(MzText, SmallConversions)
{
    // The characters barred from file names are removed, including both slashes and the colon.
    EXPECT_EQ(RemoveInvalidFileNameChars(QStringLiteral("What?/Why:")), QStringLiteral("WhatWhy"));
    EXPECT_EQ(RemoveInvalidFileNameChars(QStringLiteral("a\"*<>\\|b")), QStringLiteral("ab"));
    // Each & is doubled, so && gives four, while removing drops each one and leaves two spaces in
    // File  Edit.
    EXPECT_EQ(EscapeAmpersands(QStringLiteral("R&B && Soul")), QStringLiteral("R&&B &&&& Soul"));
    EXPECT_EQ(RemoveAmpersands(QStringLiteral("&File & Edit")), QStringLiteral("File  Edit"));
}

TEST(MzText, TextConversionMap)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("textconv"));
    const QString map = dir + QStringLiteral("/map.txt");
    // Only [Convert] applies, so H=X is ignored. Keys match regardless of case: A takes the
    // earlier a=ae, and Ö takes ö=oe. The empty r= leaves r unchanged, and the multi-letter key
    // long does not apply.
    writeFile(map, "[Other]\r\nH=X\r\n[Convert]\r\na=ae\r\nA=zz\r\nr=\r\n\xc3\xb6=oe\r\nlong=no\r\n");
    EXPECT_EQ(ApplyTextConversion(QStringLiteral("Haar"), map), QStringLiteral("Haeaer"));
    EXPECT_EQ(ApplyTextConversion(QStringLiteral("Amr"), map), QStringLiteral("aemr"));
    EXPECT_EQ(ApplyTextConversion(QStringLiteral("Öl long"), map), QStringLiteral("oel long"));

    const QString noSection = dir + QStringLiteral("/nosection.txt");
    writeFile(noSection, "[Other]\r\na=ae\r\n");
    // Without a [Convert] section, or with no file at all, the text comes back unchanged.
    EXPECT_EQ(ApplyTextConversion(QStringLiteral("Haar"), noSection), QStringLiteral("Haar"));
    EXPECT_EQ(ApplyTextConversion(QStringLiteral("Haar"), dir + QStringLiteral("/missing.txt")), QStringLiteral("Haar"));
}

TEST(MzText, RecentList)
{
    // The new entry goes first, and x is removed as a case-blind duplicate of X. The result ends
    // with CRLF.
    EXPECT_EQ(AddToRecentList(QStringLiteral("X"), QStringLiteral("A\r\nx\r\nB\r\n")), QStringLiteral("X\r\nA\r\nB\r\n"));
    // An empty entry adds nothing, but the list still gains a closing CRLF.
    EXPECT_EQ(AddToRecentList(QString(), QStringLiteral("A\r\nB")), QStringLiteral("A\r\nB\r\n"));
    EXPECT_EQ(AddToRecentList(QStringLiteral("A"), QString()), QStringLiteral("A\r\n"));

    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty << QStringLiteral("L%1").arg(i);
    // With 20 entries already present, adding X pushes out L19, so the count stays 20.
    const QStringList got = AddToRecentList(QStringLiteral("X"), twenty.join(QStringLiteral("\r\n")))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(got.size(), 20);
    EXPECT_EQ(got.first(), QStringLiteral("X"));
    EXPECT_EQ(got.mid(1), twenty.mid(0, 19));
}

TEST(MzText, NaturalOrder)
{
    // Digit runs compare by value, so file2 precedes file10, and leading zeros do not matter.
    // Letters ignore case. Runs longer than a 64-bit integer can hold still order correctly.
    const struct { const char *a; const char *b; int sign; } cases[] = {
        {"file2", "file10", -1}, {"file10", "file2", 1},  {"File1", "file1", 0},
        {"a", "B", -1},          {"x9y", "x10y", -1},     {"track 007", "track 7", 0},
        {"2", "10", -1},         {"abc", "abcd", -1},     {"", "", 0},
        {"99999999999999999999", "100000000000000000000", -1},
    };
    for (const auto &c : cases) {
        const int r = CompareStrLogical(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    QStringList names{QStringLiteral("t10"), QStringLiteral("T2"), QStringLiteral("t1")};
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return CompareStrLogical(a, b) < 0; });
    EXPECT_EQ(names, (QStringList{QStringLiteral("t1"), QStringLiteral("T2"), QStringLiteral("t10")}));
}

TEST(MzText, CompareIgnoringAccents)
{
    // Accents and case are ignored, so Élan equals elan.
    EXPECT_EQ(CompareTextIgnoreAccents(QStringLiteral("Élan"), QStringLiteral("elan")), 0);
    EXPECT_EQ(CompareTextIgnoreAccents(QStringLiteral("Mötley Crüe"), QStringLiteral("MOTLEY CRUE")), 0);
    EXPECT_LT(CompareTextIgnoreAccents(QStringLiteral("àbc"), QStringLiteral("abd")), 0);
    // Á folds to a, so b sorts after it, and àbc precedes abd on c versus d.
    EXPECT_GT(CompareTextIgnoreAccents(QStringLiteral("b"), QStringLiteral("Á")), 0);
}

TEST(MzText, RandomLettersAndShuffle)
{
    // 2000 draws from 25 letters cover all of A to Y with near certainty, and Z never appears.
    const QString s = RandomLetters(2000);
    ASSERT_EQ(s.size(), 2000);
    QSet<QChar> seen;
    for (const QChar c : s) {
        EXPECT_TRUE(c >= QLatin1Char('A') && c <= QLatin1Char('Y')) << int(c.unicode());
        seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 25);
    EXPECT_TRUE(RandomLetters(0).isEmpty());

    QStringList list;
    for (int i = 0; i < 50; ++i)
        list << QString::number(i);
    QStringList shuffled = list;
    ShuffleStrings(shuffled);
    // Fifty items make an unchanged order practically impossible, and sorting back shows nothing
    // was lost or duplicated.
    EXPECT_NE(shuffled, list);
    std::sort(shuffled.begin(), shuffled.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(shuffled, list);
}

TEST(MzText, StrToAnsiBuf)
{
    char buf[31];
    std::memset(buf, 'Z', sizeof buf);
    // Given 29, 30 bytes are written: 40 characters exceed the field, so it fills with x and no
    // terminator, and buf[30] is untouched.
    StrToAnsiBuf(QString(40, QLatin1Char('x')), buf, 29);
    EXPECT_EQ(QByteArray(buf, 30), QByteArray(30, 'x'));
    EXPECT_EQ(buf[30], 'Z'); // nothing written past the field

    std::memset(buf, 'Z', sizeof buf);
    StrToAnsiBuf(QStringLiteral("Héllo"), buf, 29);
    // é becomes the single byte 0xE9, and a short text ends with one zero byte, past which the
    // buffer keeps its Z.
    EXPECT_EQ(QByteArray(buf, 6), QByteArray("H\xe9llo\0", 6));
    EXPECT_EQ(buf[6], 'Z');
}

} // namespace
