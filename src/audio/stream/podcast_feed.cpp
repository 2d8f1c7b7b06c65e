/*
 * Finds the newest episode of a podcast feed. ResolvePodcastUrl downloads the feed with HttpFetch
 * and hands the body to ParsePodcastFeed, which walks the XML once and reads each item whole. It
 * keeps the enclosure whose pubDate, read by ParseRfc822Date, is latest. ParseRfc822Date reads the
 * fields as UTC, then subtracts the zone offset that ZoneOffsetMinutes gives.
 */
#include "audio/stream/podcast_feed.h"

#include "audio/stream/http_fetch.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>
#include <QXmlStreamReader>

namespace orvanta {

namespace {

// The feeds of some hosts refuse clients that do not look like a browser.
const char *const kFeedUserAgent = "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 7.1; Trident/5.0)";
constexpr std::int64_t kFeedMaxBytes = 20971520;

// AOk is false only for a zone that cannot be read, and ParseRfc822Date then rejects the whole
// date. A numeric zone such as "-0530" gives -(5*60+30) = -330 minutes, and names are matched
// after toUpper, so "est" gives -300.
int ZoneOffsetMinutes(const QString &AZone, bool &AOk)
{
    AOk = true;
    static const QRegularExpression numeric(QStringLiteral("^([+-])(\\d\\d)(\\d\\d)$"));
    const auto m = numeric.match(AZone);
    if (m.hasMatch()) {
        const int v = m.captured(2).toInt() * 60 + m.captured(3).toInt();
        return m.captured(1) == QLatin1String("-") ? -v : v;
    }
    static const QHash<QString, int> named{{QStringLiteral("UT"), 0},     {QStringLiteral("UTC"), 0},
                                           {QStringLiteral("GMT"), 0},    {QStringLiteral("Z"), 0},
                                           {QStringLiteral("EST"), -300}, {QStringLiteral("EDT"), -240},
                                           {QStringLiteral("CST"), -360}, {QStringLiteral("CDT"), -300},
                                           {QStringLiteral("MST"), -420}, {QStringLiteral("MDT"), -360},
                                           {QStringLiteral("PST"), -480}, {QStringLiteral("PDT"), -420}};
    const auto it = named.find(AZone.toUpper());
    if (it != named.end())
        return *it;
    AOk = AZone.isEmpty(); // no zone: read as UTC
    return 0;
}

} // namespace

// Accepts an optional weekday, a 1–2 digit day, a month word of which only the first three letters
// count, a 2–4 digit year, hh:mm with optional seconds and an optional zone. For example, "Wed, 03
// May 2023 10:00:00 +0200" is read as 10:00 UTC and then 120 minutes are taken off, which gives
// the instant of 08:00 UTC.
std::optional<std::int64_t> ParseRfc822Date(const QString &AText)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(?:[A-Za-z]{3,9}\\s*,\\s*)?(\\d{1,2})\\s+([A-Za-z]{3})[A-Za-z]*\\.?\\s+(\\d{2,4})\\s+"
        "(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([A-Za-z]+|[+-]\\d{4})?\\s*$"));
    const auto m = re.match(AText);
    if (!m.hasMatch())
        return std::nullopt;
    static const QStringList months{QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                    QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                    QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                    QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    // indexOf gives -1 for an unknown month, so month becomes 0 and the date is rejected below.
    const int month = int(months.indexOf(m.captured(2).toLower())) + 1;
    int year = m.captured(3).toInt();
    // Two-digit years below 50 become 2000–2049 and the rest 1950–1999: "23" gives 2023 and "99"
    // gives 1999.
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    const QDate date(year, month, m.captured(1).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    bool zoneOk = false;
    const int offset = ZoneOffsetMinutes(m.captured(7), zoneOk);
    if (month <= 0 || !date.isValid() || !time.isValid() || !zoneOk)
        return std::nullopt;
    const QDateTime utc(date, time, QTimeZone::utc());
    return utc.toSecsSinceEpoch() - std::int64_t(offset) * 60;
}

// Only a strictly later date replaces best, so a tie keeps the earlier item. Items without a
// readable date or an enclosure never win.
TPodcastEpisode ParsePodcastFeed(const QByteArray &AXml)
{
    TPodcastEpisode out;
    QXmlStreamReader xml(AXml);
    std::optional<std::int64_t> best;
    QString lastEnclosure, lastTitle;
    bool feedTitleSet = false;
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString().toLower();
        if (name == QLatin1String("title")) {
            const QString t = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            if (!feedTitleSet) { // the channel's own title comes before any image or item title
                out.FeedTitle = t;
                feedTitleSet = true;
            }
            continue;
        }
        if (name != QLatin1String("item") && name != QLatin1String("entry"))
            continue;
        // A whole item is read before it is compared, whatever the order of its parts.
        QString enclosure, title;
        std::optional<std::int64_t> date;
        while (!xml.atEnd() && !xml.hasError()) {
            const auto tok = xml.readNext();
            const QString part = xml.name().toString().toLower();
            // The inner loop uses up the item's elements, so item titles never reach the
            // feed-title check above. It stops at the item's end tag, at the end of the document
            // or at a read error.
            if (tok == QXmlStreamReader::EndElement && (part == QLatin1String("item") || part == QLatin1String("entry")))
                break;
            if (tok != QXmlStreamReader::StartElement)
                continue;
            if (part == QLatin1String("enclosure"))
                enclosure = xml.attributes().value(QLatin1String("url")).toString().trimmed();
            else if (part == QLatin1String("pubdate"))
                date = ParseRfc822Date(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            else if (part == QLatin1String("title") && xml.namespaceUri().isEmpty())
                title = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        }
        // Set for every item, even one without an enclosure, so the fallback below applies only
        // when the very last item has an enclosure.
        lastEnclosure = enclosure;
        lastTitle = title;
        if (date && !enclosure.isEmpty() && (!best || *date > *best)) {
            best = date;
            out.Enclosure = enclosure;
            out.EpisodeTitle = title;
        }
    }
    // Reached when no item had both a readable date and an enclosure.
    if (out.Enclosure.isEmpty() && !lastEnclosure.isEmpty()) {
        out.Enclosure = lastEnclosure;
        out.EpisodeTitle = lastTitle;
    }
    return out;
}

QString ResolvePodcastUrl(const QString &AFeedUrl, QString &AFeedTitle, QString &AEpisodeTitle,
                          const std::atomic<bool> *AAbort)
{
    QString url = AFeedUrl;
    if (url.endsWith(QLatin1String(" podcast"), Qt::CaseInsensitive))
        url.chop(8);
    THttpFetchOptions o;
    o.MaxBytes = kFeedMaxBytes;
    o.FollowRedirects = true;
    o.UserAgent = QString::fromLatin1(kFeedUserAgent);
    o.Abort = AAbort;
    const THttpFetchResult r = HttpFetch(url.trimmed(), o);
    // A failed download is parsed as an empty document, so the caller gets an empty address.
    // AFeedTitle keeps its old value when the feed has no title, while AEpisodeTitle is always
    // overwritten.
    const TPodcastEpisode e = ParsePodcastFeed(r.Ok ? r.Body : QByteArray());
    if (!e.FeedTitle.isEmpty())
        AFeedTitle = e.FeedTitle;
    AEpisodeTitle = e.EpisodeTitle;
    return e.Enclosure;
}

} // namespace orvanta
