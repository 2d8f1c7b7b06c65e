#include "audio/stream/podcast_feed.h"
#include "audio/stream/stream_meta.h"

#include <gtest/gtest.h>

using namespace orvanta;

TEST(StreamMeta, ShoutcastTitles)
{
    struct Case
    {
        QByteArray meta;
        QString title;
        bool found;
    };
    const Case cases[] = {
        {"StreamTitle='Artist - Song';StreamUrl='http://x/';", QStringLiteral("Artist - Song"), true},
        {"StreamTitle='Caf\xe9 del Mar';", QStringLiteral("Caf\u00e9 del Mar"), true},             // Latin-1 bytes
        {"StreamTitle='Caf\xc3\xa9 ;-) Band';StreamUrl='';", QStringLiteral("Caf\u00e9 ;-) Band"), true}, // UTF-8, ";" inside
        {"StreamUrl='http://x/';StreamTitle='';", QString(), true},
        {"StreamUrl='http://x/';", QString(), false},
    };
    for (const auto &c : cases) {
        bool found = !c.found;
        EXPECT_EQ(TitleFromShoutcastMeta(c.meta, &found), c.title) << c.meta.constData();
        EXPECT_EQ(found, c.found) << c.meta.constData();
    }
}

TEST(StreamMeta, VorbisCommentTitles)
{
    EXPECT_EQ(TitleFromVorbisComments({"ARTIST=Band", "TITLE=Song", "ALBUM=A"}), QStringLiteral("Band - Song"));
    EXPECT_EQ(TitleFromVorbisComments({"title=Only"}), QStringLiteral("Only"));
    EXPECT_EQ(TitleFromVorbisComments({"artist=Band"}), QStringLiteral("Band - "));
    EXPECT_EQ(TitleFromVorbisComments({"artist= ", "title=T"}), QStringLiteral("T"));
    EXPECT_EQ(TitleFromVorbisComments({"subtitle=x", "encoder=y"}), QString());
}

TEST(StreamMeta, StationNameAndServer)
{
    EXPECT_EQ(StreamNameFromHeaders({"icy-name: Radio One", "icy-description: Hits"}, {}, false, {}),
              QStringLiteral("Radio One"));
    EXPECT_EQ(StreamNameFromHeaders({"icy-description:Only hits"}, {}, false, {}), QStringLiteral("Only hits"));
    EXPECT_EQ(StreamNameFromHeaders({}, {"Content-Type: audio/mpeg", "icy-name:Http Radio"}, false, {}),
              QStringLiteral("Http Radio"));
    EXPECT_EQ(StreamNameFromHeaders({}, {"Content-Type: audio/mpeg"}, true, QStringLiteral("Feed")),
              QStringLiteral("Feed"));
    EXPECT_TRUE(IsShoutcastV2({"Content-Type: audio/mpeg", "icy-notice2: SHOUTcast DNAS/posix(linux x64) v2.6.0"}));
    EXPECT_FALSE(IsShoutcastV2({"icy-notice2: SHOUTcast Distributed Network Audio Server v1.9"}));
    EXPECT_EQ(AnnouncedBitrate({"icy-br: 128,128"}), 128);
    EXPECT_EQ(AnnouncedBitrate({"icy-name: x"}), 0);
}

TEST(StreamMeta, ArtworkAddresses)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("http://host:8000"), QStringLiteral("http://host:8000/playingart?sid=1")},
        {QStringLiteral("http://host:8000/"), QStringLiteral("http://host:8000/playingart?sid=1")},
        {QStringLiteral("http://host:8000 #3600"), QStringLiteral("http://host:8000/playingart?sid=1")},
        {QStringLiteral("http://host:8000/Listen.pls?sid=1"), QStringLiteral("http://host:8000/playingart?sid=1")},
        {QStringLiteral("http://host:8000/live"), QString()},
        {QString(), QString()},
    };
    for (const auto &[item, url] : cases)
        EXPECT_EQ(ArtworkUrl(item), url) << qPrintable(item);
}

TEST(StreamMeta, TitleDelayFollowsTheBuffer)
{
    EXPECT_EQ(TitleDelayMs(5000, 900, 1000), 4500);
    EXPECT_EQ(TitleDelayMs(5000, 2000, 1000), 5000);
    EXPECT_EQ(TitleDelayMs(5000, 0, 0), 0);
    EXPECT_EQ(TitleDelayMs(5000, 1, 0), 5000);
}

TEST(PodcastFeed, NewestDatedEnclosureWins)
{
    const QByteArray feed = R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Morning Show</title>
<image><title>Logo</title><url>http://x/logo.png</url></image>
<item><title>Third of May</title><enclosure url="http://x/3.mp3" type="audio/mpeg"/>
  <pubDate>Wed, 03 May 2023 06:00:00 +0000</pubDate></item>
<item><pubDate>Mon, 01 May 2023 06:00:00 GMT</pubDate><title>First of May</title>
  <enclosure url="http://x/1.mp3" type="audio/mpeg"/></item>
<item><title>Undated</title><enclosure url="http://x/u.mp3"/></item>
</channel></rss>)";
    const TPodcastEpisode e = ParsePodcastFeed(feed);
    EXPECT_EQ(e.Enclosure, QStringLiteral("http://x/3.mp3"));
    EXPECT_EQ(e.EpisodeTitle, QStringLiteral("Third of May"));
    EXPECT_EQ(e.FeedTitle, QStringLiteral("Morning Show"));

    const QByteArray noDates = "<rss><channel><title>F</title><item><title>A</title><enclosure url='http://x/a.mp3'/></item>"
                               "<item><title>B</title><enclosure url='http://x/b.mp3'/></item></channel></rss>";
    EXPECT_EQ(ParsePodcastFeed(noDates).Enclosure, QStringLiteral("http://x/b.mp3"));
    EXPECT_TRUE(ParsePodcastFeed("<rss><channel><title>F</title></channel></rss>").Enclosure.isEmpty());
    EXPECT_TRUE(ParsePodcastFeed("not xml at all").Enclosure.isEmpty());
}

TEST(PodcastFeed, Rfc822Dates)
{
    EXPECT_EQ(ParseRfc822Date(QStringLiteral("Wed, 03 May 2023 10:00:00 +0200")), 1683100800);
    EXPECT_EQ(ParseRfc822Date(QStringLiteral("3 May 2023 08:00 GMT")), 1683100800);
    EXPECT_EQ(ParseRfc822Date(QStringLiteral("Wed, 3 May 23 04:00:00 EDT")), 1683100800);
    EXPECT_FALSE(ParseRfc822Date(QStringLiteral("yesterday")).has_value());
    EXPECT_FALSE(ParseRfc822Date(QStringLiteral("Wed, 31 Feb 2023 10:00:00 +0000")).has_value());
}
