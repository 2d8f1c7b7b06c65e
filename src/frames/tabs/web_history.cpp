/*
 * Keeps the web tab's address history as newline-separated text, newest first, and checks typed
 * addresses. The history is cut to kWebHistoryMax lines. An address is accepted only when QUrl
 * parses it and its scheme is http, https or file.
 */
#include "frames/tabs/web_history.h"

#include <QUrl>

QStringList WebHistoryLines(const QString &AHistory)
{
    QStringList lines = AHistory.split(u'\n');
    // Removing the '\r' lets history written with CRLF line ends read the same as history written
    // with LF.
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // Trailing empty lines are dropped, so text ending in '\n' adds no empty entry.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString WebHistoryText(const QStringList &ALines)
{
    return ALines.join(u'\n');
}

QStringList AddWebHistory(const QString &AHistory, const QString &AAddress)
{
    QStringList lines = WebHistoryLines(AHistory);
    // The new address goes in front even when it is already in the list, and the older copy stays
    // in place.
    lines.prepend(AAddress);
    while (lines.size() > kWebHistoryMax)
        lines.removeLast();
    return lines;
}

TWebAddress CheckWebAddress(const QString &AText)
{
    const QString text = AText.trimmed();
    TWebAddress res;
    if (text.isEmpty()) {
        res.Error = QStringLiteral("No address.");
        return res;
    }
    // fromUserInput turns a bare host name, such as "example.com", into an http URL before the
    // scheme is checked.
    QUrl url = QUrl::fromUserInput(text);
    if (!url.isValid()) {
        res.Error = QStringLiteral("Invalid address: %1").arg(text);
        return res;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("file")) {
        res.Error = QStringLiteral("Only http, https and file addresses can be opened: %1").arg(text);
        return res;
    }
    res.Ok = true;
    res.Url = url.toString();
    return res;
}
