/*
 * Builds each kind of remote reply with its HTTP status (500 only for Error, else 200), and turns
 * an XML line list into one UTF-8 body.
 */
#include "remote/server/rs_reply.h"

#include "core/util/mz_text.h"

namespace orvanta::remote {

TRemoteReply TRemoteReply::Text(const QString &AText)
{
    return {rkText, 200, AText.toUtf8(), {}};
}

TRemoteReply TRemoteReply::Empty()
{
    return {rkEmpty, 200, {}, {}};
}

TRemoteReply TRemoteReply::Picture(const QByteArray &ABytes)
{
    return {rkPicture, 200, ABytes, {}};
}

TRemoteReply TRemoteReply::Error(const QString &AMessage)
{
    return {rkText, 500, AMessage.toUtf8(), {}};
}

TRemoteReply TRemoteReply::Streamed(TRemoteReplyKind AKind, TReplyProducer AProducer)
{
    return {AKind, 200, {}, std::move(AProducer)};
}

TRemoteReply TXmlLines::Reply() const
{
    // The mark is written even when there are no lines, and every line, the last one too, ends
    // with CR LF.
    QByteArray body("\xEF\xBB\xBF");
    for (const QString &line : FLines) {
        body += line.toUtf8();
        body += "\r\n";
    }
    return {rkXml, 200, body, {}};
}

TXmlLines XmlDocument(const QString &ARoot)
{
    TXmlLines x;
    // For the root "Player" the document starts with the declaration, then "<Player>".
    x << kXmlDeclaration << QLatin1Char('<') + ARoot + QLatin1Char('>');
    return x;
}

QString BoolToText(bool AValue)
{
    return AValue ? QStringLiteral("True") : QStringLiteral("False");
}

QString AddXmlAttribute(const QString &AElement, const QString &AName, const QString &AValue)
{
    // Assumes AElement ends in " />": "<Item />" with name "N" and value "1" becomes "<Item N="1"
    // />".
    return AElement.left(AElement.size() - 3) + QStringLiteral(" %1=\"%2\" />").arg(AName, EscapeXml(AValue));
}

} // namespace orvanta::remote
