/*
 * Converts between QString and single-byte text. Bytes below 0x80, and from 0xA0 up, map to the
 * code point of the same value. Bytes 0x80..0x9F go through the High table in both directions.
 */
#include "core/util/ansi_text.h"

namespace {

// 0x80..0x9F; the five unassigned bytes map to the C1 controls of the same value.
constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Finds the byte by a linear search of the 32 table entries; any character not found becomes '?'.
char toAnsi(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (High[i] == c)
            return char(0x80 + i);
    return '?';
}

} // namespace

namespace orvanta {

QString ansiToUnicode(const QByteArray &ABytes)
{
    QString out(ABytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (const char ch : ABytes) {
        const auto b = static_cast<unsigned char>(ch);
        *d++ = QChar(b >= 0x80 && b <= 0x9F ? High[b - 0x80] : char16_t(b));
    }
    return out;
}

QByteArray unicodeToAnsi(const QString &AText)
{
    QByteArray out;
    out.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        // A surrogate pair is one character outside the code page, so it becomes a single '?'
        // rather than two.
        if (c.isHighSurrogate() && i + 1 < AText.size() && AText[i + 1].isLowSurrogate()) {
            out.append('?');
            ++i;
            continue;
        }
        out.append(toAnsi(c.unicode()));
    }
    return out;
}

} // namespace orvanta
