// Command lines (events, cart buttons, remote interface, playlist items) and the special-item syntax.

#include "fuzz_targets.h"

#include "core/items/basetype.h"
#include "core/items/ov_commands.h"
#include "core/items/ov_specialitems.h"

#include <QDateTime>

namespace orvanta::fuzz {

// Hands the same decoded text to each command and special-item parser in turn and ignores every
// result, so the run only watches for crashes, hangs and leaks.
void runCommands(const std::uint8_t *Data, std::size_t Size)
{
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    // StripQuotes works on a copy, so whatever it does to its argument, s reaches the later calls
    // unchanged.
    QString stripped = s;
    StripQuotes(stripped);
    ParseCommandKind(s);
    CommandReturnsFile(s);
    OutsideCommandAllowed(s, false);
    IsURL(s);
    GetLineInIndex(s);
    IsLineIn(s);
    IsMicIn(s);
    IsPauseItem(s);
    IsTTSItem(s);
    IsSayTimeItem(s);
    IsDTMFItem(s);
    IsTeaserItem(s);
    IsCommentItem(s);
    IsCommandFile(s);
    IsTrackListItem(s);
    GetTrackListPath(s);
    GetTrackListFlags(s);
    GetItemDurationSuffix(s);
    StripItemDurationSuffix(s);
    IsPodcastItem(s);
    GetTTSRate(s);
    GetTTSText(s);
    // A fixed moment makes any time macros in the text come out the same on every run of one
    // input.
    orvanta::GetTTSTextAt(s, QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)));
    GetDTMFSequence(s);
    GetSayTimeFolder(s);
    TTeaser teaser;
    ParseTeaserString(s, teaser);
    TVIParams vi;
    ParseVIParams(s, vi);
    QString artist, title;
    SplitArtistTitle(s, artist, title);
    GetTitleFromFileName(s);
    LastPos(QStringLiteral(" - "), s);
    IsNonFileItem(s);
    IsGeneratedItem(s);
    orvanta::itemNamePart(s);
    orvanta::itemFolderPart(s);
    orvanta::itemExtension(s);
}

QList<QByteArray> seedsCommands()
{
    // The seeds cover plain commands, the prefixed items (TTS, teaser, line-in, track list,
    // say-time and DTMF), duration suffixes after '#', a Windows path with fields after '|' and an
    // artist-title file name.
    return {"next 3000", "set shuffle on", "clr com2:dtr", "load news.m3u8", "relaystart 2", "'run /bin/true'",
            "getfile /music /newest /delete", "pause #10", "pause 3", "TTS:Hello ?hh:?nn", "TEASER=a|b|c|d|5|e|7|f|9|g",
            "http://example.org/stream #30", "LINEIN:2 5", "TRACKLIST:/music|5", "SAYTIME:/voices", "DTMF:123#",
            "Artist - Title.mp3", "C:\\Music\\a.mp3|12|50", "poweroff", "send com1 hello"};
}

} // namespace orvanta::fuzz
