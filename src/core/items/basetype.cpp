#include "core/items/basetype.h"

namespace {

// Fills the one argument of a message pattern without handing user text to printf: "%d", "%s", "%u" and
// "%x" take the code, "%%" is a percent sign, anything else stays as written.
QString formatWithCode(const QString &APattern, int ACode)
{
    QString out;
    out.reserve(APattern.size() + 12);
    bool used = false;
    for (qsizetype i = 0; i < APattern.size(); ++i) {
        const QChar c = APattern.at(i);
        if (c != QLatin1Char('%') || i + 1 >= APattern.size()) {
            out += c;
            continue;
        }
        const QChar conv = APattern.at(i + 1).toLower();
        if (conv == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
        } else if (!used && (conv == QLatin1Char('d') || conv == QLatin1Char('s') || conv == QLatin1Char('u'))) {
            out += QString::number(ACode);
            used = true;
            ++i;
        } else if (!used && conv == QLatin1Char('x')) {
            out += QString::number(uint(ACode), 16).toUpper();
            used = true;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

EAudioException::EAudioException(int AErrCode)
    : EAudioException(AErrCode, QStringLiteral("AudioException Code %d"))
{
}

EAudioException::EAudioException(int AErrCode, const QString &AMessage)
    : std::runtime_error(formatWithCode(AMessage, AErrCode).toStdString()), FErrCode(AErrCode)
{
}
