#pragma once

// Podcast feeds: the address of a feed's newest episode, with the feed's and the episode's titles.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

namespace orvanta {

struct TPodcastEpisode
{
    QString Enclosure;     // the newest episode's audio address; empty when the feed has none
    QString FeedTitle;
    QString EpisodeTitle;
};

// The item with the latest pubDate that has an enclosure; without dates, the last item's enclosure.
TPodcastEpisode ParsePodcastFeed(const QByteArray &AXml);

// An RFC 822 date ("Wed, 03 May 2023 10:00:00 +0200", "3 May 23 10:00 GMT") as seconds since
// 1970-01-01 UTC; nothing when it cannot be read.
std::optional<std::int64_t> ParseRfc822Date(const QString &AText);

// Downloads the feed (on the calling worker thread; redirects followed, 20 MiB at most, 15 s time-outs) and
// resolves it. A trailing " podcast" marker is dropped from the address first. Empty when the feed cannot
// be read or has no enclosure.
QString ResolvePodcastUrl(const QString &AFeedUrl, QString &AFeedTitle, QString &AEpisodeTitle,
                          const std::atomic<bool> *AAbort = nullptr);

} // namespace orvanta
