/*
 * Converts text to a Windows code page through iconv, one character or surrogate pair at a time.
 * It falls back to code page 1252 when the requested one cannot be opened, and to Latin-1 when
 * iconv offers neither.
 */
#include "broadcast/nowplaying/np_codepage.h"

#include <iconv.h>

#include <cerrno>

QByteArray EncodeCodePage(const QString &AText, qint64 ACodePage)
{
    // A code page of 0 or below becomes 1252, e.g. 0 gives the iconv name CP1252 and 1251 gives
    // CP1251.
    const QByteArray name = QByteArrayLiteral("CP") + QByteArray::number(ACodePage > 0 ? ACodePage : 1252);
    iconv_t cd = iconv_open(name.constData(), "UTF-8");
    if (cd == iconv_t(-1))
        cd = iconv_open("CP1252", "UTF-8");
    if (cd == iconv_t(-1))
        return AText.toLatin1();
    QByteArray out;
    // Character by character, so one the code page lacks becomes "?" and the rest still converts.
    for (qsizetype i = 0; i < AText.size(); ++i) {
        // A high surrogate followed by another unit is converted together with it, so a pair
        // yields one character or one "?".
        qsizetype len = AText.at(i).isHighSurrogate() && i + 1 < AText.size() ? 2 : 1;
        QByteArray in = AText.mid(i, len).toUtf8();
        i += len - 1;
        char buf[16];
        char *src = in.data();
        size_t srcLeft = size_t(in.size());
        char *dst = buf;
        size_t dstLeft = sizeof(buf);
        // The conversion state is reset before each character, so a failure on one cannot affect
        // the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1) || srcLeft != 0)
            out += '?';
        else
            out.append(buf, qsizetype(sizeof(buf) - dstLeft));
    }
    iconv_close(cd);
    return out;
}
