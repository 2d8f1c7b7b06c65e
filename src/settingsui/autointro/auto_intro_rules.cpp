/*
 * Adapts the profile's auto-intro rules for the settings UI. TAutoIntroRuleList edits the rule
 * collection in place by index, and silently ignores out-of-range indices. TAutoIntroRuleForm
 * copies one rule into editor values (FromRule or ForNewRule), validates them (Check) and copies
 * them back (Store). Positions move between stored milliseconds and typed seconds through
 * FormatIntroPosition and ParseIntroPosition.
 */
#include "settingsui/autointro/auto_intro_rules.h"

#include "core/settings/com_lang.h"
#include "core/settings/com_profileitems.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

TAutoIntroRuleList::TAutoIntroRuleList(TAutoJingles &ARules)
    : FRules(ARules)
{
}

int TAutoIntroRuleList::Count() const
{
    return FRules.Count();
}

QStringList TAutoIntroRuleList::Names() const
{
    QStringList names;
    for (int i = 0; i < FRules.Count(); ++i)
        names << FRules.Items(i)->Name;
    return names;
}

bool TAutoIntroRuleList::IsEnabled(int AIndex) const
{
    return AIndex >= 0 && AIndex < Count() && FRules.Items(AIndex)->Enabled;
}

void TAutoIntroRuleList::SetEnabled(int AIndex, bool AOn)
{
    if (AIndex >= 0 && AIndex < Count())
        FRules.Items(AIndex)->Enabled = AOn;
}

void TAutoIntroRuleList::Delete(int AIndex)
{
    if (AIndex >= 0 && AIndex < Count())
        FRules.Delete(AIndex);
}

int TAutoIntroRuleList::Move(int AIndex, int ADelta)
{
    // E.g. with four rules, index 2 and delta 1 give 3, while index 0 and delta -1 give -1 and
    // nothing moves.
    return MoveTo(AIndex, AIndex + ADelta) ? AIndex + ADelta : -1;
}

bool TAutoIntroRuleList::MoveTo(int AFrom, int ATo)
{
    if (AFrom < 0 || AFrom >= Count() || ATo < 0 || ATo >= Count())
        return false;
    // Dropping a row on itself counts as success without touching the list.
    if (AFrom != ATo)
        FRules.Move(AFrom, ATo);
    return true;
}

TAutoIntroRuleForm TAutoIntroRuleForm::ForNewRule(int AExisting)
{
    TAutoIntroRuleForm f;
    // The count is one-based in the name: with 3 rules already present, the new one is
    // "AutoJingle4".
    f.Name = QStringLiteral("AutoJingle%1").arg(AExisting + 1);
    return f;
}

TAutoIntroRuleForm TAutoIntroRuleForm::FromRule(const TAutoJingle &ARule, const QLocale &ALocale)
{
    TAutoIntroRuleForm f;
    f.Name = ARule.Name;
    f.Path = ARule.Path;
    f.Probability = ARule.Probability;
    f.Cond1 = {ARule.Condition, int(ARule.CondField), int(ARule.CondRule), ARule.CondText};
    f.Cond2 = {ARule.Condition2, int(ARule.CondField2), int(ARule.CondRule2), ARule.CondText2};
    f.TagsFilter = ARule.TagsFilter;
    f.TagsList = ARule.TagsList;
    f.TagsType = ARule.TagsType;
    f.SkipFileTypes = ARule.SkipFileTypes;
    f.SkipAfterFileTypes = ARule.SkipAfterFileTypes;
    f.SkipTypes = ARule.SkipFTList;
    f.PosType = int(ARule.PosType);
    // Only a typed position fills PosText, e.g. 12340 ms becomes "12.3" in a point locale. For the
    // two marks PosText stays empty.
    switch (ARule.PosSpecial) {
    case TAutoJingle::psIntro:
        f.PosIndex = kPosIntro;
        break;
    case TAutoJingle::psFadeIn:
        f.PosIndex = kPosFadeIn;
        break;
    case TAutoJingle::psNone:
        f.PosIndex = kPosTyped;
        f.PosText = FormatIntroPosition(ARule.PosValue, ALocale);
        break;
    }
    return f;
}

QString TAutoIntroRuleForm::Check() const
{
    // Only the first condition is validated. The second is stored as typed.
    if (!Cond1.On)
        return QString();
    if (Cond1.Text.trimmed().isEmpty())
        return LangStrings[50];
    // A range needs exactly one '-': "10-20" passes, while "10" and "1-2-3" are refused.
    if (Cond1.Rule == int(TAutoJingle::crRange) && Cond1.Text.split(QLatin1Char('-')).size() != 2)
        return LangStrings[64];
    return QString();
}

void TAutoIntroRuleForm::Store(TAutoJingle &ARule, const QLocale &ALocale) const
{
    // Out-of-range control indices are clamped to the enum's first and last values rather than
    // refused.
    const auto field = [](int AIndex) { return TAJConditionField(std::clamp(AIndex, 0, int(TAutoJingle::cfDuration))); };
    const auto rule = [](int AIndex) { return TAJConditionRule(std::clamp(AIndex, 0, int(TAutoJingle::crRange))); };
    // Commas are removed from the name, so "Jingle, A" is stored as "Jingle A".
    ARule.Name = QString(Name).remove(QLatin1Char(','));
    ARule.Path = Path;
    ARule.Probability = Probability;
    ARule.Condition = Cond1.On;
    ARule.CondField = field(Cond1.Field);
    ARule.CondRule = rule(Cond1.Rule);
    ARule.CondText = Cond1.Text;
    ARule.Condition2 = Cond2.On;
    ARule.CondField2 = field(Cond2.Field);
    ARule.CondRule2 = rule(Cond2.Rule);
    ARule.CondText2 = Cond2.Text;
    ARule.TagsFilter = TagsFilter;
    ARule.TagsList = TagsList;
    ARule.TagsType = TagsType;
    ARule.SkipFileTypes = SkipFileTypes;
    ARule.SkipAfterFileTypes = SkipAfterFileTypes;
    ARule.SkipFTList = SkipTypes;
    // Any other PosType leaves the rule's stored value as it was.
    if (PosType == 0 || PosType == 1)
        ARule.PosType = TAJPosType(PosType);
    if (PosIndex == kPosIntro) {
        ARule.PosSpecial = TAutoJingle::psIntro;
    } else if (PosIndex == kPosFadeIn) {
        ARule.PosSpecial = TAutoJingle::psFadeIn;
    } else {
        ARule.PosSpecial = TAutoJingle::psNone;
        // PosValue is written only for a typed position. A mark keeps the rule's previous
        // PosValue.
        ARule.PosValue = ParseIntroPosition(PosText, ALocale);
    }
}

int ParseIntroPosition(const QString &AText, const QLocale &ALocale)
{
    // No group separators: "1.000" is no thousand under a comma locale.
    QLocale local(ALocale);
    local.setNumberOptions(QLocale::RejectGroupSeparator);
    QLocale point(QLocale::c());
    point.setNumberOptions(QLocale::RejectGroupSeparator);
    const QString t = AText.trimmed();
    bool ok = false;
    double secs = local.toDouble(t, &ok);
    // The C-locale retry lets "1.5" work under a comma locale. There, '.' is a group separator and
    // is rejected, so the first parse fails.
    if (!ok)
        secs = point.toDouble(t, &ok);
    // Text that is unreadable, infinite, or beyond 2,000,000 seconds becomes 0, which also keeps
    // the millisecond value inside int.
    if (!ok || !std::isfinite(secs) || std::fabs(secs) > 2.0e6)
        return 0;
    // Rounds to the nearest millisecond, e.g. "2.3456" gives 2346.
    return int(std::lround(secs * 1000.0));
}

QString FormatIntroPosition(int AMs, const QLocale &ALocale)
{
    // Always one decimal, so 12345 ms shows as "12.3" and the hundredths are lost.
    return ALocale.toString(AMs / 1000.0, 'f', 1);
}

} // namespace orvanta
