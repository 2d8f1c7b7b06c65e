/*
 * Finds what an .m3u save would lose: each text goes to the single-byte code page and back, and an
 * entry is lost when its name or either title comes back changed; the losses feed the save
 * question.
 */
#include "frames/playlist/code_page_check.h"

#include "audio/playlist/playlist.h"
#include "core/items/ov_specialitems.h"
#include "core/util/ansi_text.h"

namespace orvanta::playlistview {

namespace {

bool fits(const QString &S)
{
    // A character the code page has no place for does not survive the round trip, so the
    // comparison fails.
    return ansiToUnicode(unicodeToAnsi(S)) == S;
}

} // namespace

bool SavesInCodePage(const QString &AFileName)
{
    return orvanta::itemExtension(AFileName).toLower() == QLatin1String(".m3u");
}

QStringList CodePageLosses(const TPlaylist &APlaylist)
{
    QStringList out;
    for (int i = 0; i < APlaylist.Count(); ++i) {
        const TPlaylistItem &it = *APlaylist.GetPlaylistItem(i);
        if (!fits(it.FN) || !fits(it.BroadcastTitle) || !fits(it.TrackTitle))
            out << it.FN;
    }
    return out;
}

QString CodePageQuestion(const QStringList &ALosses)
{
    QStringList shown = ALosses.mid(0, 10);
    // With thirteen losses, ten names are shown and then "... (3 more)".
    if (ALosses.size() > 10)
        shown << QStringLiteral("... (%1 more)").arg(ALosses.size() - 10);
    return QStringLiteral("An .m3u playlist cannot hold the characters of these entries:\n%1\n\n"
                          "Save it as .m3u8 (UTF-8) instead?")
        .arg(shown.join(QLatin1Char('\n')));
}

} // namespace orvanta::playlistview
