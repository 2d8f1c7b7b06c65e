/*
 * Parses the makelibrary command text. ParseMakeLibraryParams strips a leading "<...>" block and
 * splits it at "|" into options. Each option is a keyword followed by ";"-separated parts.
 * ParseMakeLibrarySources then splits the rest at "|" into the name and the sources. Callers must
 * run the two in that order on the same text, as GetMakeLibraryName does.
 */
#include "library/build/makelibrary_params.h"

#include "core/items/ov_commands.h"

#include <QLocale>

#include <cmath>

namespace {

constexpr double kDefaultNormalizeTarget = -9.0;
constexpr double kDefaultMixpointThreshold = -14.0;

double numberOr(const QString &AText, double ADefault)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(AText.trimmed(), &ok);
    // A text that does not parse, and also "inf" or "nan", gives the default. For example, "abc"
    // gives -9 for normalize.
    return ok && std::isfinite(v) ? v : ADefault;
}

bool isSkip(const QStringList &AParts, int AIndex)
{
    // An index past the end is no skip, so "normalize:-12" alone leaves skip off.
    return AIndex < AParts.size() && AParts[AIndex].trimmed().compare(QLatin1String("skip"), Qt::CaseInsensitive) == 0;
}

// The parts after AKeyword and one optional ":", split at ";"; false when AOption does not start with it.
bool partsAfter(const QString &AOption, QLatin1String AKeyword, QStringList &AParts)
{
    if (!AOption.startsWith(AKeyword, Qt::CaseInsensitive))
        return false;
    QString rest = AOption.mid(AKeyword.size());
    if (rest.startsWith(QLatin1Char(':')))
        rest.remove(0, 1);
    // "normalize" with nothing after it gives no parts, which applyValueOption treats as off.
    // "normalize:-12;skip" gives ["-12", "skip"].
    AParts = rest.isEmpty() ? QStringList() : rest.split(QLatin1Char(';'));
    return true;
}

// "keyword:number;skip": on when a number part exists; a part that is no number gives ADefault.
void applyValueOption(const QStringList &AParts, bool &AOn, double &AValue, double ADefault, bool &ASkip)
{
    // Worked examples: "mixpoint:x" turns the option on with the default -14; "mixpoint:-20;skip"
    // gives -20 with skip on.
    AOn = !AParts.isEmpty();
    if (AOn)
        AValue = numberOr(AParts[0], ADefault);
    ASkip = isSkip(AParts, 1);
}

void applyOption(TMakeLibraryParams &P, const QString &AOption)
{
    QStringList parts;
    if (partsAfter(AOption, QLatin1String("normalize"), parts)) {
        applyValueOption(parts, P.Normalize, P.NormalizeTarget, kDefaultNormalizeTarget, P.NormalizeSkip);
    } else if (partsAfter(AOption, QLatin1String("silence"), parts)) {
        // Silence takes no number, so its skip word is the first part, as in "silence:skip".
        P.Silence = true;
        P.SilenceSkip = isSkip(parts, 0);
    } else if (partsAfter(AOption, QLatin1String("mixpoint"), parts)) {
        applyValueOption(parts, P.Mixpoint, P.MixpointThreshold, kDefaultMixpointThreshold, P.MixpointSkip);
    } else if (partsAfter(AOption, QLatin1String("bpm"), parts)) {
        P.Bpm = true;
        // Bpm reads its skip word from the second part, just as the options that take a number do.
        P.BpmSkip = isSkip(parts, 1);
    }
}

} // namespace

void ParseMakeLibraryParams(TMakeLibraryParams &AParams, QString &AText)
{
    AParams = TMakeLibraryParams();
    AText = AText.trimmed();
    // A lone "<" or text not starting with "<" leaves Valid false, and the analyses stay off.
    if (AText.size() <= 1 || !AText.startsWith(QLatin1Char('<')))
        return;
    AText.remove(0, 1);
    const qsizetype close = AText.indexOf(QLatin1Char('>'));
    if (close < 0)
        return;
    const QString options = AText.left(close);
    AText = AText.mid(close + 1).trimmed();
    AParams.Valid = true;
    // Options that match no keyword are ignored; a later one of the same keyword overrides an
    // earlier one.
    for (const QString &option : options.split(QLatin1Char('|')))
        applyOption(AParams, option);
}

void ParseMakeLibrarySources(const QString &AText, QString &AName, QStringList &ASources)
{
    AName.clear();
    ASources.clear();
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return;
    bool first = true;
    for (QString part : text.split(QLatin1Char('|'))) {
        part = part.trimmed();
        StripQuotes(part);
        part = part.trimmed();
        // The first part is always the name, even when empty. For example, `Rock | "/music/rock"
        // |` gives the name Rock and the single source /music/rock.
        if (first)
            AName = part;
        else if (!part.isEmpty())
            ASources << part;
        first = false;
    }
}

QString GetMakeLibraryName(const QString &ACommandText)
{
    // Skips the 12 characters of "makelibrary " before parsing.
    QString text = ACommandText.mid(12);
    TMakeLibraryParams params;
    ParseMakeLibraryParams(params, text);
    QString name;
    QStringList sources;
    ParseMakeLibrarySources(text, name, sources);
    return name;
}
