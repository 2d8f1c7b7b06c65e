#pragma once

#include <QString>

namespace orvanta::library {

// Without leading and trailing blanks and control characters.
inline QString TrimTagText(const QString &S)
{
    qsizetype b = 0, e = S.size();
    while (b < e && S[b].unicode() <= ' ')
        ++b;
    while (e > b && S[e - 1].unicode() <= ' ')
        --e;
    return S.mid(b, e - b);
}

} // namespace orvanta::library
