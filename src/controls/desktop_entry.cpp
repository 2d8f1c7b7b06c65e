/*
 * Parses the [Desktop Entry] group of a .desktop file line by line into a key–value map,
 * unescaping each value as it is stored.
 */
#include "controls/desktop_entry.h"

#include <QList>

namespace orvanta {

namespace {

QString unescape(const QString &v)
{
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v.at(i);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == v.size()) {
            out += c;
            continue;
        }
        const QChar n = v.at(++i);
        switch (n.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default: out += c; out += n; break; // unknown escapes stay as written
        }
    }
    return out;
}

} // namespace

QHash<QString, QString> readDesktopEntry(const QByteArray &text)
{
    QHash<QString, QString> out;
    bool inEntry = false;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header switches reading on or off, so keys under any other group are
            // skipped.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines with no '=' or with an empty key before it are skipped.
        if (!inEntry || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.contains(QLatin1Char('[')) || out.contains(key))
            continue;
        out.insert(key, unescape(line.mid(eq + 1).trimmed()));
    }
    return out;
}

} // namespace orvanta
