/*
 * Searches a playlist for the search text one step at a time, forwards or backwards, starting from
 * the last match. It keeps that match's row and the label text for the pane between steps.
 */
#include "frames/playlist/playlist_search.h"

#include "audio/playlist/playlist.h"
#include "core/settings/com_lang.h"
#include "frames/playlist/playlist_columns.h"

namespace orvanta::playlistview {

void TPlaylistSearch::Reset()
{
    FPosition = -1;
    FText.clear();
    FMessage.clear();
}

bool TPlaylistSearch::ItemMatchesSearch(const TPlaylistItem &AItem, bool AForce) const
{
    if ((!AForce && FPosition < 0) || FText.isEmpty())
        return false;
    // The title and file name are lowered to match the lowered search text, so their match ignores
    // case.
    const QString hay = AItem.TrackTitle.toLower() + AItem.FN.toLower() + PlaylistDurationText(AItem.GetDuration());
    return hay.contains(FText.toLower());
}

int TPlaylistSearch::DoSearch(TMode AMode)
{
    FMessage = QStringLiteral(" ");
    if (AMode == smTextChanged)
        FPosition = -1;
    if (FText.isEmpty())
        return -1;
    const int step = AMode == smPrevious ? -1 : 1;
    // Searching backwards with no current match starts past the end, so the first row tested is
    // the last one.
    const int start = AMode == smPrevious && FPosition == -1 ? FPlaylist.Count() : FPosition;
    for (int i = start + step; i >= 0 && i < FPlaylist.Count(); i += step)
        if (ItemMatchesSearch(*FPlaylist.GetPlaylistItem(i), true)) {
            FPosition = i;
            return i;
        }
    // The first text is used when this run found nothing at all, the second after an earlier
    // match. Resetting the position makes the next step start over from the first row (or,
    // backwards, the last).
    FMessage = FPosition == -1 ? LangStrings[30] : LangStrings[4];
    FPosition = -1;
    return -1;
}

} // namespace orvanta::playlistview
