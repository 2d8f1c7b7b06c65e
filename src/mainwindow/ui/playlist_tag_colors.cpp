/*
 * Rebuilds the shared tag-name-to-colour map from the tag list file, clearing it first so removed
 * tags lose their colour, then repaints every open playlist list.
 */
#include "mainwindow/ui/playlist_tag_colors.h"

#include "controls/color_ref.h"
#include "core/settings/com_datafolder.h"
#include "frames/ui/fr_playlist.h"
#include "frames/ui/playlist_row_delegate.h"
#include "frames/ui/playlist_tree.h"
#include "library/tags/ov_taglist.h"

namespace orvanta {

void LoadPlaylistTagColors()
{
    QHash<QString, QColor> &colors = PlaylistTagColors();
    colors.clear();
    const QString fn = GetTagsListFileName();
    // With no file name the map stays empty.
    if (!fn.isEmpty())
        for (const TOVTrackTag &t : orvanta::library::LoadOVTrackTags(fn))
            colors.insert(t.Name, toQColor(ColorRef(t.Color)));
    for (TPlaylistFr *fr : TPlaylistFr::Frames())
        fr->FLV->viewport()->update();
}

} // namespace orvanta
