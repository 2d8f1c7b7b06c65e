/*
 * Turns a playlist into the item list the M3U writer takes and saves it, optionally with the
 * per-item state file for the same range of items.
 */
#include "audio/playlist/playlist_m3u.h"

#include "audio/playlist/playlist.h"
#include "audio/playlist/trim_blanks.h"
#include "core/items/ov_playliststate.h"
#include "core/items/ov_specialitems.h"

namespace {

// With ARestOfShow, saving starts just after the current track: index 4 gives 5, and -1 gives 0,
// the whole list.
int firstSavedIndex(TPlaylist &APlaylist, bool ARestOfShow)
{
    return ARestOfShow ? std::max(APlaylist.CurrentTrackIndex() + 1, 0) : 0;
}

} // namespace

QVector<orvanta::M3UWriteItem> PlaylistM3UItems(TPlaylist &APlaylist, bool ARestOfShow)
{
    QVector<orvanta::M3UWriteItem> out;
    for (int i = firstSavedIndex(APlaylist, ARestOfShow); i < APlaylist.Count(); ++i) {
        const TPlaylistItem &it = *APlaylist.GetPlaylistItem(i);
        QString title;
        // Title precedence: a non-blank broadcast title, then a pause item's trimmed name, then
        // the display title for anything but a URL; a URL otherwise gets an empty title.
        if (!orvanta::trimBlanks(it.BroadcastTitle).isEmpty())
            title = orvanta::trimBlanks(it.BroadcastTitle);
        else if (IsPauseItem(it.FN))
            title = orvanta::trimBlanks(it.FN);
        else if (!IsURL(it.FN))
            title = it.TrackTitle;
        out.push_back({it.FN, title, it.GetDuration()});
    }
    return out;
}

bool SavePlaylistM3U(TPlaylist &APlaylist, const QString &AFileName, bool ARestOfShow, bool ARelative, bool AUtf8,
                     bool AWithState, QString &AError)
{
    QString err;
    if (!orvanta::saveM3UFile(AFileName, PlaylistM3UItems(APlaylist, ARestOfShow), ARelative, AUtf8, err)) {
        AError = QStringLiteral("Error saving playlist [EStreamError] %1").arg(err);
        return false;
    }
    // The state file is written only after the M3U succeeded and over the same start index, so its
    // states line up one to one with the written entries.
    if (AWithState) {
        QList<orvanta::PlaylistItemState> states;
        for (int i = firstSavedIndex(APlaylist, ARestOfShow); i < APlaylist.Count(); ++i) {
            states.append(*APlaylist.GetPlaylistItem(i));
        }
        err = orvanta::savePlaylistState(AFileName, states);
        if (!err.isEmpty()) {
            AError = QStringLiteral("Error saving playlist [EStreamError] %1").arg(err);
            return false;
        }
    }
    return true;
}
