// The auto-intro rules as the rule list and editor change them: proposed names, commas, the two checks of
// the first condition, typed positions under either decimal separator, moves and switches.

#include "core/settings/com_lang.h"
#include "core/settings/com_profileitems.h"
#include "settingsui/autointro/auto_intro_rules.h"

#include <gtest/gtest.h>

using namespace orvanta;

TEST(AutoIntroRules, NewRulesAreNamedAfterTheirNumberAndCommasAreRemoved)
{
    // Starts empty. ForNewRule is given the current count, so a count of 0 proposes AutoJingle1
    // and a count of 1 proposes AutoJingle2.
    TAutoJingles rules;
    for (const char *expected : {"AutoJingle1", "AutoJingle2"}) {
        const TAutoIntroRuleForm f = TAutoIntroRuleForm::ForNewRule(rules.Count());
        EXPECT_EQ(f.Name, QString::fromLatin1(expected));
        EXPECT_EQ(f.Probability, 100);
        f.Store(*rules.Add(), QLocale::c());
    }
    TAutoIntroRuleForm f = TAutoIntroRuleForm::FromRule(*rules.Items(0), QLocale::c());
    f.Name = QStringLiteral("Morning, drive, ID");
    // Store removes commas from the name, so "Morning, drive, ID" becomes "Morning drive ID".
    f.Store(*rules.Items(0), QLocale::c());
    EXPECT_EQ(rules.Items(0)->Name, QStringLiteral("Morning drive ID"));
    // The new rule's defaults: end at the fade-in mark, any tag.
    EXPECT_EQ(rules.Items(1)->PosType, TAutoJingle::ptEndAt);
    EXPECT_EQ(rules.Items(1)->PosSpecial, TAutoJingle::psFadeIn);
    EXPECT_EQ(rules.Items(1)->TagsType, 1);
}

TEST(AutoIntroRules, TheFirstConditionIsChecked)
{
    // Restores the default texts so the messages compared below are the stock ones.
    resetLangStrings();
    struct Case
    {
        bool On;
        int Rule;
        const char *Text;
        QString Error;
    };
    // A range rule needs exactly one "a-b" pair, so "100" and "1-2-3" fail. With the other rule, a
    // blank text fails only while the condition is switched on.
    const int range = TAutoJingle::crRange;
    const Case cases[] = {
        {true, 0, "  ", LangStrings[50]},
        {false, 0, "", QString()},
        {true, range, "100-120", QString()},
        {true, range, "100", LangStrings[64]},
        {true, range, "1-2-3", LangStrings[64]},
        {true, 0, "100", QString()},
    };
    EXPECT_EQ(LangStrings[50], QStringLiteral("Rule condition value can not be empty."));
    EXPECT_EQ(LangStrings[64], QStringLiteral("Range condition is not correctly defined."));
    for (const Case &c : cases) {
        TAutoIntroRuleForm f;
        f.Cond1 = {c.On, 0, c.Rule, QString::fromLatin1(c.Text)};
        EXPECT_EQ(f.Check(), c.Error) << c.Text;
    }
    // The second condition is stored unchecked.
    TAutoIntroRuleForm f;
    // Cond2 is given a range rule with text "7", which would fail as a first condition, but Check
    // still passes.
    f.Cond2 = {true, 5, range, QStringLiteral("7")};
    EXPECT_TRUE(f.Check().isEmpty());
}

TEST(AutoIntroRules, TypedPositionsUnderEitherDecimalSeparator)
{
    const QLocale comma(QLocale::German, QLocale::Germany);
    const QLocale point = QLocale::c();
    struct Case
    {
        const char *Text;
        const QLocale *Locale;
        int Ms;
    };
    // Under the comma locale both separators are read as decimals, so "1.000" is 1 second and not
    // a thousand. Plain "12" means seconds, 12000 ms. Text that cannot be read, and "1e99", give
    // 0.
    const Case cases[] = {{"2,5", &comma, 2500}, {"2.5", &comma, 2500}, {"2.5", &point, 2500}, {"abc", &comma, 0},
                          {"", &point, 0},        {"1.000", &comma, 1000}, {"12", &point, 12000}, {"1e99", &point, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(ParseIntroPosition(QString::fromLatin1(c.Text), *c.Locale), c.Ms) << c.Text;

    TAutoJingles rules;
    TAutoIntroRuleForm f = TAutoIntroRuleForm::ForNewRule(0);
    // Selects a typed position. PosType 0 is stored as ptStartAt, and a typed position clears
    // PosSpecial.
    f.PosIndex = TAutoIntroRuleForm::kPosTyped;
    f.PosText = QStringLiteral("2.5");
    f.PosType = 0;
    f.Cond1 = {true, 7, 6, QStringLiteral("10-20")};
    f.SkipTypes = {QStringLiteral("Commercial")};
    // Stored under the comma locale, yet "2.5" still becomes 2500 ms.
    f.Store(*rules.Add(), comma);
    const TAutoJingle &r = *rules.Items(0);
    EXPECT_EQ(r.PosSpecial, TAutoJingle::psNone);
    EXPECT_EQ(r.PosValue, 2500);
    EXPECT_EQ(r.PosType, TAutoJingle::ptStartAt);
    EXPECT_EQ(r.CondField, TAutoJingle::cfDuration);
    EXPECT_EQ(r.CondRule, TAutoJingle::crRange);
    EXPECT_EQ(r.SkipFTList, QStringList{QStringLiteral("Commercial")});
    // Shown again with the locale's separator.
    const TAutoIntroRuleForm back = TAutoIntroRuleForm::FromRule(r, comma);
    EXPECT_EQ(back.PosIndex, TAutoIntroRuleForm::kPosTyped);
    EXPECT_EQ(back.PosText, QStringLiteral("2,5"));
    EXPECT_EQ(back.Cond1.Text, QStringLiteral("10-20"));
}

TEST(AutoIntroRules, MovesAtTheEndsDoNothingAndSwitchesActAtOnce)
{
    TAutoJingles rules;
    for (const char *name : {"A", "B", "C"})
        rules.Add()->Name = QString::fromLatin1(name);
    // The list works on rules in place, so each move and switch shows at once in rules.
    TAutoIntroRuleList list(rules);
    // Move returns the new index, or -1 when the step would leave the list.
    EXPECT_EQ(list.Move(0, -1), -1);
    EXPECT_EQ(list.Move(2, 1), -1);
    EXPECT_EQ(list.Names(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(list.Move(0, 1), 1);
    EXPECT_EQ(list.Names(), (QStringList{"B", "A", "C"}));
    // MoveTo moves item 2 to index 0 and returns false for a source outside the list.
    EXPECT_TRUE(list.MoveTo(2, 0));
    EXPECT_EQ(list.Names(), (QStringList{"C", "B", "A"}));
    EXPECT_FALSE(list.MoveTo(3, 0));
    list.SetEnabled(1, false);
    EXPECT_FALSE(rules.Items(1)->Enabled);
    EXPECT_FALSE(list.IsEnabled(1));
    list.Delete(0);
    EXPECT_EQ(list.Names(), (QStringList{"B", "A"}));
    // Deleting an index outside the list is ignored.
    list.Delete(5);
    EXPECT_EQ(list.Count(), 2);
}
