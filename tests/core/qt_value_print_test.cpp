// Failure messages show Qt values as text in every test program, without a header of their own.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

// Each case pairs gtest's PrintToString output for a Qt value with the expected text; a QVariant
// shows its type name and value, and an empty one prints just QVariant().
TEST(QtValuePrint, ValuesPrintAsText)
{
    const struct
    {
        std::string printed, expected;
    } cases[] = {
        {testing::PrintToString(QStringLiteral("Musik \u00e4")), "\"Musik \u00e4\""},
        {testing::PrintToString(QStringList{QStringLiteral("a"), QStringLiteral("b c")}), "{\"a\", \"b c\"}"},
        {testing::PrintToString(QStringList()), "{}"},
        {testing::PrintToString(QByteArray("line\n")), "\"line\n\""},
        {testing::PrintToString(QVariant(42)), "QVariant(int, \"42\")"},
        {testing::PrintToString(QVariant(QStringLiteral("x"))), "QVariant(QString, \"x\")"},
        {testing::PrintToString(QVariant(QStringList{QStringLiteral("x")})), "QVariant(QStringList, {\"x\"})"},
        {testing::PrintToString(QVariant()), "QVariant()"},
    };
    // EXPECT_EQ does not stop the loop, so every case that prints wrongly is reported in one run.
    for (const auto &c : cases)
        EXPECT_EQ(c.printed, c.expected);
}
