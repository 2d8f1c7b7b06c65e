#pragma once

#include <QString>

namespace orvanta {

// Trimming as the station's other programs do it: every character up to and including the blank goes at
// both ends (control characters too, unlike QString::trimmed, which also keeps them).
inline QString trimBlanks(const QString &S)
{
    qsizetype b = 0, e = S.size();
    while (b < e && S[b] <= QLatin1Char(' '))
        ++b;
    while (e > b && S[e - 1] <= QLatin1Char(' '))
        --e;
    return S.mid(b, e - b);
}

} // namespace orvanta
