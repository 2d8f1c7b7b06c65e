/*
 * Splits a request's raw parameter text into URL-decoded "name=value" pieces and looks values up
 * by name. Each piece is decoded whole before its first "=" is sought, so an encoded "%3D" in a
 * name splits the piece there.
 */
#include "remote/server/rs_params.h"

namespace orvanta::remote {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QString UrlDecode(const QByteArray &AText)
{
    QByteArray bytes;
    bytes.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const char c = AText.at(i);
        if (c == '+') {
            bytes.append(' ');
        } else if (c != '%') {
            bytes.append(c);
        } else if (i + 1 < AText.size() && AText.at(i + 1) == '%') {
            bytes.append('%');
            ++i;
        } else {
            const int hi = i + 1 < AText.size() ? hexDigit(AText.at(i + 1)) : -1;
            const int lo = i + 2 < AText.size() ? hexDigit(AText.at(i + 2)) : -1;
            // A "%" too near the end or before a non-hex digit throws with a one-based position,
            // e.g. "ab%G1" reports position 3.
            if (hi < 0 || lo < 0)
                throw EBadEscape("Invalid URL encoding at position " + std::to_string(i + 1));
            bytes.append(char(hi * 16 + lo));
            i += 2;
        }
    }
    // Bytes are gathered first and decoded as UTF-8 once, so a character spread over several "%XX"
    // runs comes out whole.
    return QString::fromUtf8(bytes);
}

TRemoteParams::TRemoteParams(const QByteArray &ARaw)
{
    // Empty input gives no pieces, where split would give one empty piece.
    if (ARaw.isEmpty())
        return;
    for (const QByteArray &piece : ARaw.split('&'))
        FPieces << UrlDecode(piece);
}

bool TRemoteParams::Has(const QString &AName) const
{
    for (const QString &p : FPieces) {
        const qsizetype eq = p.indexOf(u'=');
        // Pieces without "=" never match.
        if (eq >= 0 && QStringView(p).left(eq).compare(AName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString TRemoteParams::Value(const QString &AName) const
{
    for (const QString &p : FPieces) {
        const qsizetype eq = p.indexOf(u'=');
        if (eq >= 0 && QStringView(p).left(eq).compare(AName, Qt::CaseInsensitive) == 0)
            return p.mid(eq + 1);
    }
    return QString();
}

int TRemoteParams::Int(const QString &AName, int ADefault) const
{
    bool ok = false;
    const int v = Value(AName).trimmed().toInt(&ok, 10);
    return ok ? v : ADefault;
}

bool TRemoteParams::Flag(const QString &AName) const
{
    return Value(AName) == QLatin1String("1");
}

} // namespace orvanta::remote
