#pragma once

// The reply of a remote request and the XML document form every action shares: the UTF-8 byte-order
// mark, then lines ended by CR LF (the last one too), starting with the declaration.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvanta::remote {

enum TRemoteReplyKind { rkEmpty, rkText, rkXml, rkPicture };

// Sends one piece of a streamed body; false once the client is gone (the producer then stops).
using TReplySink = std::function<bool(const QByteArray &APiece)>;
// Writes a body too large to hold through the sink, on the connection thread. An exception before the
// first piece answers 500 with its message; a later one ends the connection without the closing chunk.
using TReplyProducer = std::function<void(const TReplySink &ASink)>;

struct TRemoteReply
{
    TRemoteReplyKind Kind = rkEmpty;
    int Status = 200;
    QByteArray Body;
    TReplyProducer Producer; // when set, the body is sent in chunks from it and Body is unused

    static TRemoteReply Text(const QString &AText);
    static TRemoteReply Empty();
    static TRemoteReply Picture(const QByteArray &ABytes);
    static TRemoteReply Error(const QString &AMessage); // status 500
    static TRemoteReply Streamed(TRemoteReplyKind AKind, TReplyProducer AProducer);
};

inline const QString kXmlDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");

// Lines of an XML reply; Reply() writes the mark and the CR LF ends.
class TXmlLines
{
public:
    TXmlLines &operator<<(const QString &ALine)
    {
        FLines << ALine;
        return *this;
    }
    // A list without lines gives the byte-order mark alone.
    void Clear() { FLines.clear(); }
    TRemoteReply Reply() const;

private:
    QStringList FLines;
};

// A document with its declaration and the root's start tag; the caller adds elements and the end tag.
TXmlLines XmlDocument(const QString &ARoot);

QString BoolToText(bool AValue);

// Cuts an element's closing " />", appends ` NAME="escaped value"` and closes it again.
QString AddXmlAttribute(const QString &AElement, const QString &AName, const QString &AValue);

// The standard answers.
inline const QString kE001 = QStringLiteral("E001: Wrong password");
inline const QString kE002 = QStringLiteral("E002: Invalid command");
inline const QString kE003 = QStringLiteral("E003: Nothing to do");
inline const QString kE004 = QStringLiteral("E004: Invalid position");
inline const QString kE005 = QStringLiteral("E005: Unknown action");
inline const QString kE100 = QStringLiteral("E100: incorrect request type");
inline const QString kE101 = QStringLiteral("E101: event does not exist");
inline const QString kE102 = QStringLiteral("E102: incorrect parameter");

} // namespace orvanta::remote
