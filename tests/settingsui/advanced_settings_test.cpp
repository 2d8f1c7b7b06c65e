// The advanced settings table: every row round-trips by its property name, Booleans are choices, numbers in
// the locale's format, and a row that does not convert writes nothing at all.

#include "core/settings/com_playerini.h"
#include "core/settings/com_systemini.h"
#include "settingsui/advanced/advanced_settings.h"

#include <QMetaProperty>

#include <gtest/gtest.h>

using namespace orvanta;

namespace {

struct AdvancedSettings : testing::Test
{
    TPlayerIni Player;
    TSystemIni System;
    QLocale Comma{QLocale::German, QLocale::Germany};
    // Declared after Player, System and Comma because members are built in declaration order, and
    // Settings is given their addresses and the comma-decimal German locale.
    TAdvancedSettings Settings{&Player, &System, Comma};

    // Picks Player for names starting with "PlayerIni." and System for all others, then reads the
    // Qt property named by the text between the first and second dot. For example,
    // "SystemIni.UseAPEv2TagForFlac" reads UseAPEv2TagForFlac from System.
    QVariant property(const QString &AInternalName) const
    {
        const QObject *o = AInternalName.startsWith(QLatin1String("PlayerIni.")) ? static_cast<const QObject *>(&Player)
                                                                                 : &System;
        return o->property(AInternalName.section(QLatin1Char('.'), 1).toLatin1().constData());
    }
    // Collects each row's shown Value in row order, so it is the same list shape that Apply takes.
    QStringList texts() const
    {
        QStringList t;
        for (const TAdvancedRow &r : Settings.Read())
            t << r.Value;
        return t;
    }
};

} // namespace

TEST_F(AdvancedSettings, EveryRowRoundTripsByItsPropertyName)
{
    const QList<TAdvancedRow> rows = Settings.Read();
    ASSERT_EQ(rows.size(), 66);
    EXPECT_EQ(rows.first().Caption, QStringLiteral("Event editor - File browser starts in event directory"));
    EXPECT_EQ(rows.last().InternalName, QStringLiteral("SystemIni.UseAPEv2TagForFlac"));
    QStringList changed;
    QList<QVariant> expected;
    // For each row, builds a replacement text and the value the property should hold after Apply,
    // chosen by the property's current type.
    for (int i = 0; i < rows.size(); ++i) {
        const QVariant now = property(rows.at(i).InternalName);
        ASSERT_TRUE(now.isValid()) << rows.at(i).InternalName.toStdString();
        switch (now.metaType().id()) {
        case QMetaType::Bool:
            EXPECT_TRUE(rows.at(i).Choice) << i;
            // Booleans are flipped, so every choice row really changes and a write that is skipped
            // would show.
            changed << (now.toBool() ? QStringLiteral("False") : QStringLiteral("True"));
            expected << !now.toBool();
            break;
        case QMetaType::Double:
            // Doubles are shown in the comma locale's shortest form, and "1,25" is read as 1.25
            // only because of that locale.
            EXPECT_EQ(rows.at(i).Value, Comma.toString(now.toDouble(), 'g', QLocale::FloatingPointShortest));
            changed << QStringLiteral("1,25");
            expected << 1.25;
            break;
        case QMetaType::QString:
            changed << QStringLiteral("text %1").arg(i);
            expected << changed.last();
            break;
        case QMetaType::LongLong:
            changed << QStringLiteral("1252");
            expected << qlonglong(1252);
            break;
        // Any other type is treated as an integer. 1000 + i keeps each value distinct, so row 15
        // gets "1015" and a value landing on the wrong row would be caught.
        default:
            changed << QString::number(1000 + i);
            expected << 1000 + i;
            break;
        }
    }
    ASSERT_TRUE(Settings.Apply(changed).Ok());
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(property(rows.at(i).InternalName), expected.at(i)) << rows.at(i).InternalName.toStdString();
    // Reading back gives exactly the texts that were written, so formatting and parsing agree for
    // every row.
    EXPECT_EQ(texts(), changed);
    // MicPrebuffer is the double row and AnsiCodePage the LongLong row, checked directly on the
    // ini objects.
    EXPECT_DOUBLE_EQ(Player.MicPrebuffer, 1.25);
    EXPECT_EQ(System.AnsiCodePage, 1252);
    // OK without changes writes every value back unchanged.
    ASSERT_TRUE(Settings.Apply(texts()).Ok());
    EXPECT_EQ(texts(), changed);
}

TEST_F(AdvancedSettings, ABadRowIsNamedAndNothingIsWritten)
{
    // Snapshot to compare against after each failing Apply.
    const QStringList before = texts();
    struct Case
    {
        int Row;
        const char *Text;
    };
    // Letters in numbers, numbers out of range, a point under a comma locale, a Boolean that is neither.
    const Case cases[] = {{15, "12x"}, {10, "99999999999"}, {23, "-1"}, {23, "4294967296"}, {29, "0.5x"}, {0, "maybe"}};
    for (const Case &c : cases) {
        QStringList values = before;
        // Row 0 is toggled and row 48 emptied, so valid changes come before or beside the bad row.
        // If Apply wrote rows before checking them all, texts() would then differ from before.
        values[0] = before.at(0) == QLatin1String("True") ? QStringLiteral("False") : QStringLiteral("True");
        values[48] = QString(); // an emptied string comes before the bad row in some cases
        // When row 0 itself is the bad case, its toggle is replaced by the bad text.
        if (c.Row != 0)
            values[c.Row] = QString::fromLatin1(c.Text);
        else
            values[0] = QString::fromLatin1(c.Text);
        const TAdvancedSettings::TApplyResult r = Settings.Apply(values);
        // BadRow gives the index of the failing row, and the error text names that row's caption.
        EXPECT_EQ(r.BadRow, c.Row) << c.Text;
        EXPECT_TRUE(r.Error.contains(Settings.Read().at(c.Row).Caption)) << r.Error.toStdString();
        EXPECT_EQ(texts(), before) << c.Text;
    }
}

TEST_F(AdvancedSettings, ConversionsOfTheTexts)
{
    QStringList values = texts();
    // "0" is accepted as false, "7" as true and "true" in lower case as true. "4294967295" is the
    // largest value that still passes, while 4294967296 fails in the previous test.
    values[0] = QStringLiteral("0");
    values[1] = QStringLiteral("7");
    values[2] = QStringLiteral("true");
    values[23] = QStringLiteral("4294967295");
    values[48] = QString();
    // Spaces around a number are ignored.
    values[15] = QStringLiteral(" 250 ");
    ASSERT_TRUE(Settings.Apply(values).Ok());
    EXPECT_FALSE(Player.EventDirFromFilename);
    EXPECT_TRUE(Player.DoNotActionWhenStoppedLegacy);
    EXPECT_TRUE(Player.DeleteEventShowName);
    EXPECT_EQ(System.AnsiCodePage, 4294967295LL);
    EXPECT_TRUE(System.InetStreamProxy.isEmpty());
    EXPECT_EQ(Player.PreloadTime, 250);
    // A text setting that reads "True" is a choice too.
    Player.StrTeaser = QStringLiteral("True");
    EXPECT_TRUE(Settings.Read().at(6).Choice);
    EXPECT_FALSE(Settings.Read().at(7).Choice);
}
