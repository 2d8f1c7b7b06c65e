/*
 * Splits an artist credit into names. BuildArtistSeparators turns separator words into padded
 * patterns sorted longest first. SplitArtists replaces each pattern with a comma, ignoring case,
 * then splits the result and cleans each part. The longest-first order keeps a short pattern from
 * breaking up a longer one that contains it.
 */
#include "audio/playlist/artist_credits.h"

#include "audio/playlist/trim_blanks.h"

#include <utility>

void BuildArtistSeparators(const QStringList &Words, QStringList &Separators)
{
    Separators.clear();
    for (const QString &w : Words) {
        const QString t = w.trimmed();
        Separators << QLatin1Char(' ') + t + QLatin1Char(' ');
        Separators << QLatin1Char('(') + t + QLatin1Char(' ');
        // A word ending in '.' also matches without a trailing space.
        if (w.endsWith(QLatin1Char('.')))
            Separators << QLatin1Char(' ') + t;
        // Bare punctuation separators are added unpadded.
        if (w == QLatin1String("/") || w == QLatin1String("\\") || w == QLatin1String(",") || w == QLatin1String("&"))
            Separators << w;
    }
    // This exchange order decides where separators of equal length end up; the stored lists rely on it.
    for (qsizetype i = 0; i < Separators.size(); ++i)
        for (qsizetype j = i + 1; j < Separators.size(); ++j)
            if (Separators[i].size() < Separators[j].size())
                std::swap(Separators[i], Separators[j]);
}

QString CleanArtistPart(const QString &S)
{
    auto strip = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('(') || c == QLatin1Char(')'); };
    qsizetype b = 0, e = S.size();
    while (b < e && strip(S[b]))
        ++b;
    while (e > b && strip(S[e - 1]))
        --e;
    return orvanta::trimBlanks(S.mid(b, e - b));
}

QStringList SplitArtists(const QString &S, const QStringList &Separators)
{
    if (S.isEmpty())
        return {};
    QString t = S;
    for (const QString &sep : Separators)
        if (!sep.isEmpty())
            t.replace(sep, QStringLiteral(","), Qt::CaseInsensitive);
    // Empty parts are kept, and commas already in S also split the credit.
    QStringList parts = t.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (QString &p : parts)
        p = CleanArtistPart(p);
    return parts;
}
