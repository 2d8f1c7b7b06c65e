#include "player/tracklist_unit.h"

#include "audio/engine/audio_teaser.h"
#include "audio/playlist/tracklist.h"
#include "audio/playlist/tracklist_repeat.h"
#include "player/tracklist.h"

void InitTrackListUnit()
{
    if (MainTrackList)
        return;
    auto *list = new TTrackList;
    MainTrackList = list;
    // Teasers take their jingles and folder hooks from the same sources as the playlists.
    orvanta::SetTeaserTrackList(list);
}

void FinalizeTrackListUnit()
{
    orvanta::SetTeaserTrackList(nullptr);
    delete MainTrackList;
    MainTrackList = nullptr;
    orvanta::ClearArtistSeparators();
}

QString ResolveTrackListFile(const QString &FN)
{
    return MainTrackList ? ResolveTrackListFile(*MainTrackList, FN) : FN;
}
