/*
 * Converts the length-prefixed String50 to and from QString and restores the automatic-gain
 * defaults.
 */
#include "core/settings/com_fxparams.h"

#include <algorithm>
#include <cmath>
#include <cstring>

QString String50::ToString() const
{
    // A stored Len above 50 still reads only the 50 bytes of Chars.
    return QString::fromLatin1(Chars, std::min<int>(Len, int(sizeof(Chars))));
}

void String50::Assign(const QString &s)
{
    const QByteArray b = s.toLatin1();
    // Longer text is cut to 50 bytes, and the zeroed buffer leaves unused bytes 0.
    Len = static_cast<std::uint8_t>(std::min<qsizetype>(b.size(), qsizetype(sizeof(Chars))));
    std::memset(Chars, 0, sizeof(Chars));
    std::memcpy(Chars, b.constData(), Len);
}

void TFXParams::Reset()
{
    AutoAmpPreset.target_lev = 1.0f;
    AutoAmpPreset.quiet_lev = static_cast<float>(std::pow(10.0, -1.45));
    AutoAmpPreset.rate = 0.1f;
    AutoAmpPreset.delay = 1.0f;
}
