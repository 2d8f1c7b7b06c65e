/*
 * Tests for the language file: how INI values and captions lose their single quotes, and how the
 * shared LangStrings table is reset to built-in defaults and then overridden from a [Strings]
 * section.
 */
#include "core/settings/com_lang.h"

#include "qstring_print.h"
#include "test_env.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Writes the content to lang.ini in a fresh scratch folder and returns its path; a write failure
// is reported with ADD_FAILURE, so the test goes on and fails at its checks.
QString writeIni(const char *Dir, const QByteArray &Content)
{
    const QString dir = orvanta::test::makeScratchDir(QString::fromUtf8(Dir));
    QFile f(dir + QStringLiteral("/lang.ini"));
    if (!f.open(QIODevice::WriteOnly) || f.write(Content) != Content.size())
        ADD_FAILURE() << "cannot write the language file";
    return f.fileName();
}

} // namespace

TEST(LanguageFile, QuotedValues)
{
    TMzMemIniFile ini;
    // A leading quote is stripped together with a matching trailing one, a lone trailing quote is
    // kept, and '' reads as empty.
    ini.loadFromText(QStringLiteral("[S]\na='quoted'\nb=ends'\nc='starts\nd=plain\ne=''\n"));
    const QString s = QStringLiteral("S");
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("a"), {}), QStringLiteral("quoted"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("b"), {}), QStringLiteral("ends'"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("c"), {}), QStringLiteral("starts"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("d"), {}), QStringLiteral("plain"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("e"), {}), QString());
    // The default value is unquoted in the same way as a value read from the file.
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("none"), QStringLiteral("'x'")), QStringLiteral("x"));

    // dequoteCaption removes the outer quotes and collapses doubled quotes only when the caption
    // is wrapped; a single quote on its own is left as it is.
    EXPECT_EQ(orvanta::dequoteCaption(QStringLiteral("'It''s'")), QStringLiteral("It's"));
    EXPECT_EQ(orvanta::dequoteCaption(QStringLiteral("It''s")), QStringLiteral("It''s"));
    EXPECT_EQ(orvanta::dequoteCaption(QStringLiteral("'")), QStringLiteral("'"));
}

TEST(LanguageFile, SharedStrings)
{
    // LangStrings is global, so each test starts from the built-in defaults.
    orvanta::resetLangStrings();
    EXPECT_EQ(LangStrings[3], QStringLiteral("Треков"));
    EXPECT_EQ(LangStrings[71], QStringLiteral("Select..."));
    EXPECT_TRUE(LangStrings[11].isEmpty());

    // A tab in a value becomes CR LF, quotes are stripped, and a key beyond the last index is
    // ignored.
    orvanta::loadLangStringsFrom(writeIni("strings", "[Strings]\r\ns9=First line\tsecond line\r\n"
                                                     "s3='Tracks'\r\ns72=out of range\r\n"));
    EXPECT_EQ(LangStrings[9], QStringLiteral("First line\r\nsecond line"));
    EXPECT_EQ(LangStrings[3], QStringLiteral("Tracks"));
    // An entry the file does not mention keeps its default.
    EXPECT_EQ(LangStrings[4], QStringLiteral("Nothing more found."));

    // A missing file changes nothing: the values loaded before remain.
    orvanta::loadLangStringsFrom(orvanta::test::makeScratchDir(QStringLiteral("missing")) + QStringLiteral("/x"));
    EXPECT_EQ(LangStrings[3], QStringLiteral("Tracks"));
    // Resetting again leaves the defaults for any test that runs afterwards.
    orvanta::resetLangStrings();
}
