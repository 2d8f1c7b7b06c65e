/*
 * Builds a single self-closing TRACK element from a playlist entry's tags and timings, as one text
 * line. Values are trimmed and escaped as they are placed. The five custom fields and the cast
 * extras are added afterwards by AppendXmlAttribute, which reopens the closed element each time. A
 * final pass removes NUL characters and turns the other control characters into spaces, so the
 * element never spans several lines.
 */
#include "broadcast/reports/track_xml.h"

#include "broadcast/stats/broadcast_stats.h"
#include "core/items/basetype.h"
#include "core/items/ov_macros.h"
#include "core/util/mz_text.h"

#include <QDateTime>

namespace {

QString durationText(qint64 AMs)
{
    // A zero or negative length gives a placeholder of en dashes in place of minutes and seconds.
    if (AMs <= 0)
        return QString(QChar(0x2013)) + QChar(0x2013) + QLatin1Char(':') + QChar(0x2013) + QChar(0x2013);
    const qint64 secs = AMs / 1000;
    const qint64 h = secs / 3600;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // Example: 125000 ms gives 02:05; 3725000 ms has an hour and gives 1:02:05.
    if (h == 0)
        return two(secs / 60) + QLatin1Char(':') + two(secs % 60);
    return QString::number(h) + QLatin1Char(':') + two(secs % 3600 / 60) + QLatin1Char(':') + two(secs % 60);
}

QString seconds(int AMs)
{
    // Milliseconds as seconds with two decimals: 1500 gives 1.50.
    return QString::number(double(AMs) / 1000.0, 'f', 2);
}

QString attr(const char *AName, const QString &AValue)
{
    return QLatin1String(AName) + QStringLiteral("=\"") + AValue + QLatin1Char('"');
}

} // namespace

QString AppendXmlAttribute(const QString &AElement, const QString &AName, const QString &AValue)
{
    // Relies on the element ending in exactly three characters, the closing " />", which it drops
    // and writes back.
    return AElement.left(AElement.size() - 3) + QLatin1Char(' ') + AName + QStringLiteral("=\"") + AValue +
           QStringLiteral("\" />");
}

QString BuildTrackXml(const TPlaylistEntry &AEntry, bool AStarted)
{
    const auto t = [](const QString &S) { return EscapeXml(S.trimmed()); };
    QString x = QStringLiteral("<TRACK ") + attr("ARTIST", t(AEntry.Artist)) + QLatin1Char(' ') +
                attr("TITLE", t(AEntry.Title)) + QLatin1Char(' ') + attr("ALBUM", t(AEntry.Album)) +
                QLatin1Char(' ') + attr("YEAR", t(AEntry.Year)) + QLatin1Char(' ') +
                attr("GENRE", t(AEntry.Genre)) + QLatin1Char(' ') + attr("COMMENT", t(AEntry.Comment)) +
                QLatin1Char(' ') + attr("FILENAME", EscapeXml(AEntry.Filename)) + QLatin1Char(' ') +
                attr("DURATION", EscapeXml(durationText(AEntry.Duration))) + QLatin1Char(' ');
    // STARTED holds the local time of the call, not a time stored in the entry.
    if (AStarted)
        x += QLatin1Char(' ') +
             attr("STARTED", EscapeXml(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    x += QLatin1Char(' ') + attr("PLAYCOUNT", QString::number(AEntry.PlayCount)) + QLatin1Char(' ') +
         attr("LASTPLAYED", EscapeXml(AEntry.DateLastPlayed)) + QLatin1Char(' ');
    x += attr("INTRO", seconds(AEntry.Intro)) + QLatin1Char(' ') + attr("OUTRO", seconds(AEntry.Outro)) +
         QLatin1Char(' ') + attr("LANGUAGE", EscapeXml(AEntry.Language)) + QLatin1Char(' ') +
         attr("RATING", QString::number(AEntry.Rating)) + QLatin1Char(' ') + attr("BPM", EscapeXml(AEntry.BPM)) +
         QLatin1Char(' ') + attr("TAGS", EscapeXml(AEntry.TagsList)) + QStringLiteral(" />");
    // Added after the element is closed, so each one goes through the cut-and-reclose of
    // AppendXmlAttribute.
    for (int i = 0; i < 5; ++i)
        x = AppendXmlAttribute(x, QStringLiteral("F%1").arg(i + 1), EscapeXml(AEntry.OVField[std::size_t(i)]));
    QString out;
    out.reserve(x.size());
    // Runs after escaping, so a line break or tab inside any value ends up as a plain space.
    for (const QChar c : x) {
        if (c.unicode() == 0)
            continue;
        out += c.unicode() < 0x20 ? QChar(u' ') : c;
    }
    return out;
}

QString BuildCastTrackXml(const TPlaylistEntry &AEntry, bool AStarted, const QString &ACastTitle)
{
    QString x = BuildTrackXml(AEntry, AStarted);
    x = AppendXmlAttribute(x, QStringLiteral("CASTTITLE"), EscapeXml(ACastTitle));
    x = AppendXmlAttribute(x, QStringLiteral("LISTENERS"), QString::number(GetTotalListeners()));
    const QString show = GetShowName();
    if (!show.isEmpty())
        x = AppendXmlAttribute(x, QStringLiteral("SHOWNAME"), EscapeXml(show));
    return x;
}
