/*
 * Pulls listener counts out of the servers' XML replies with a streaming reader, so a reply is
 * read only as far as needed. ParseXmlValues and GetMountListeners return raw texts, and
 * ListenerCount turns such a text into a checked number. An empty text becomes an error only in
 * ListenerCount; all three throw EStatParseError for a reply they cannot use.
 */
#include "broadcast/stats/stats_xml.h"

#include <QXmlStreamReader>

namespace orvanta::stats {

namespace {
// Puts the reader's own error text into the output's statistics error message.
[[noreturn]] void throwBroken(const QXmlStreamReader &AReader)
{
    throw EStatParseError(QStringLiteral("Malformed statistics reply (%1)").arg(AReader.errorString()).toStdString());
}
} // namespace

QStringList ParseXmlValues(const QByteArray &AXml, const QStringList &ANames)
{
    QStringList out;
    for (int i = 0; i < ANames.size(); ++i)
        out << QString();
    QList<bool> found(ANames.size(), false);
    int matches = 0;
    QXmlStreamReader r(AXml);
    // Text belongs to the innermost open element, the last entry of this stack.
    QStringList open; // names of the enclosing elements
    // Stops once every name is found, so anything broken after that point is never read and cannot
    // throw.
    while (matches < ANames.size() && !r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            open << r.name().toString();
            break;
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty())
                open.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (!open.isEmpty() && !r.isWhitespace()) {
                for (int i = 0; i < ANames.size(); ++i) {
                    // A text fills at most one slot: the first still-empty name that matches. A
                    // repeated name therefore takes the next such element, so names a, a get the
                    // first two a texts.
                    if (!found[i] && open.last().compare(ANames.at(i), Qt::CaseInsensitive) == 0) {
                        out[i] = r.text().toString();
                        found[i] = true;
                        ++matches;
                        break;
                    }
                }
            }
            break;
        default:
            break;
        }
    }
    // A reply that is cut off counts as a reader error, so it throws only when some name is still
    // missing.
    if (matches < ANames.size() && r.hasError())
        throwBroken(r);
    return out;
}

QString GetMountListeners(const QByteArray &AXml, const QString &AMount)
{
    QXmlStreamReader r(AXml);
    bool inSource = false;
    // sourceDepth records where the matching source opened, so its end tag can be told apart from
    // the ends of nested elements.
    int sourceDepth = 0;
    int depth = 0;
    QString current;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            current = r.name().toString();
            // Element names ignore case, but the mount attribute must match exactly.
            if (!inSource && current.compare(QLatin1String("source"), Qt::CaseInsensitive) == 0
                && r.attributes().value(QLatin1String("mount")) == AMount) {
                inSource = true;
                sourceDepth = depth;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            if (inSource && depth == sourceDepth)
                return QString(); // the source lists no count
            --depth;
            // Clearing current keeps text that follows a nested end tag from being taken for that
            // element.
            current.clear();
        } else if (t == QXmlStreamReader::Characters && inSource && !r.isWhitespace()
                   && current.compare(QLatin1String("listeners"), Qt::CaseInsensitive) == 0) {
            return r.text().toString();
        }
    }
    if (r.hasError())
        throwBroken(r);
    return QStringLiteral("0"); // the mount has no source now: nobody listens
}

int ListenerCount(const QString &AText, const QString &AWhat)
{
    // " 42 " gives 42. "-3", "12abc" and "1000001" throw, and the message quotes at most 20
    // characters of the text.
    const QString t = AText.trimmed();
    if (t.isEmpty())
        throw EStatParseError(QStringLiteral("No %1 in the statistics reply").arg(AWhat).toStdString());
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok || v < 0 || v > kMaxPlausibleListeners)
        throw EStatParseError(QStringLiteral("Implausible %1 in the statistics reply: %2").arg(AWhat, t.left(20)).toStdString());
    return int(v);
}

} // namespace orvanta::stats
