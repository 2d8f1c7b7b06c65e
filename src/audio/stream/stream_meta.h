#pragma once

// What a network stream says about itself, read from its tags: the song title (Shoutcast/Icecast
// metadata or Vorbis comments), the station name, whether the server is a SHOUTcast 2 server and where it
// keeps the playing song's picture. Pure functions: the stream object feeds them its channel's tags.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace orvanta {

using TTagList = std::vector<std::string>;

// "StreamTitle='Artist - Song';StreamUrl='...';" gives Artist - Song: UTF-8 when valid, else the system
// code page. AFound is false when the record has no StreamTitle (the title is then empty).
QString TitleFromShoutcastMeta(const QByteArray &AMeta, bool *AFound = nullptr);
// Vorbis comments "KEY=value": artist + " - " + title when an artist is given, else the title.
QString TitleFromVorbisComments(const TTagList &AComments);
// The station's name from the ICY headers (or the HTTP headers without ICY ones): icy-name, else
// icy-description, else for a podcast the feed's title.
QString StreamNameFromHeaders(const TTagList &AIcy, const TTagList &AHttp, bool AIsPodcast,
                              const QString &AFeedTitle);
// A response header marks a SHOUTcast 2 server.
bool IsShoutcastV2(const TTagList &AHttp);
// Where a SHOUTcast 2 server serves the playing song's picture for this stream item; empty when the address
// does not allow one.
QString ArtworkUrl(const QString &AItemText);
// How long a title waits before it is announced: the buffer's length scaled by how much of the download the
// decoder has reached, at most the buffer's length.
int TitleDelayMs(int ANetBufferMs, std::int64_t ACurrent, std::int64_t ADownload);
// The kbit/s a server announces ("icy-br: 128", also "128,128"); 0 when none.
int AnnouncedBitrate(const TTagList &AIcy);

} // namespace orvanta
