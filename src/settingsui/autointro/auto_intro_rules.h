#pragma once

// The profile's auto-intro rules as the rule list and the rule editor edit them. The list acts on the
// profile at once; the editor's values reach a rule only through Store, after Check passed.

#include <QLocale>
#include <QStringList>

class TAutoJingle;
class TAutoJingles;

namespace orvanta {

class TAutoIntroRuleList
{
public:
    explicit TAutoIntroRuleList(TAutoJingles &ARules);

    int Count() const;
    QStringList Names() const;
    bool IsEnabled(int AIndex) const;
    // Takes effect at once.
    void SetEnabled(int AIndex, bool AOn);
    void Delete(int AIndex);
    // Moves rule AIndex by ADelta (-1 up, 1 down); the new index, or -1 when that lies outside the list.
    int Move(int AIndex, int ADelta);
    // Moves rule AFrom to ATo (a dropped row); false when either lies outside the list.
    bool MoveTo(int AFrom, int ATo);

private:
    TAutoJingles &FRules;
};

// One condition row of the editor.
struct TAutoIntroCondition
{
    bool On = false;
    int Field = 0;
    int Rule = 0;
    QString Text;
};

// The editor's controls.
struct TAutoIntroRuleForm
{
    // Entries of the position list: the intro mark, the fade-in mark; any other text is a time in seconds.
    static constexpr int kPosIntro = 0;
    static constexpr int kPosFadeIn = 1;
    static constexpr int kPosTyped = -1;

    QString Name;
    QString Path;
    int Probability = 100;
    TAutoIntroCondition Cond1;
    TAutoIntroCondition Cond2;
    bool TagsFilter = false;
    QString TagsList;
    int TagsType = 1; // "Any"
    bool SkipFileTypes = false;
    bool SkipAfterFileTypes = false;
    QStringList SkipTypes; // the checked file types, in list order
    int PosType = 1;       // "End at"
    int PosIndex = kPosFadeIn;
    QString PosText;

    // A new rule: named after the number of rules it follows.
    static TAutoIntroRuleForm ForNewRule(int AExisting);
    static TAutoIntroRuleForm FromRule(const TAutoJingle &ARule, const QLocale &ALocale);

    // The message that keeps the editor open, or an empty text.
    QString Check() const;
    // Writes the values into ARule.
    void Store(TAutoJingle &ARule, const QLocale &ALocale) const;
};

// A typed position in ms: the locale's decimal separator, else a point; anything else is 0.
int ParseIntroPosition(const QString &AText, const QLocale &ALocale);
QString FormatIntroPosition(int AMs, const QLocale &ALocale);

} // namespace orvanta
