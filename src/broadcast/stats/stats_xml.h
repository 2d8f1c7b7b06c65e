#pragma once

// Reading listener counts out of the servers' XML replies. Pure functions, safe on any thread.

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace orvanta::stats {

// A reply that gives no usable count; its message becomes the output's statistics error.
class EStatParseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One text per wanted element name (compared without case): the text of the first such element, empty when
// the document has none. Throws EStatParseError when the document breaks off or is not XML before every
// name was found.
QStringList ParseXmlValues(const QByteArray &AXml, const QStringList &ANames);

// The text of the first "listeners" element inside the "source" element whose "mount" attribute is AMount
// (exactly); "0" when no such source is listed (nothing casts to the mount), empty when the source lists no
// count. Throws EStatParseError for a broken document.
QString GetMountListeners(const QByteArray &AXml, const QString &AMount);

// A listener count as a server wrote it. Throws EStatParseError for a missing, non-numeric, negative or
// implausibly large count (AWhat names the value in the message).
int ListenerCount(const QString &AText, const QString &AWhat);

// Counts above this are taken for a broken reply.
constexpr int kMaxPlausibleListeners = 1000000;

} // namespace orvanta::stats
