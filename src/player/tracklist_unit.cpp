#include "player/tracklist_unit.h"

#include "audio/audio_teaser.h"
#include "audio/tracklist.h"
#include "audio/tracklist_repeat.h"
#include "player/tracklist.h"

void InitTrackListUnit()
{
    if (!MainTrackList)
        MainTrackList = new TTrackList;
    // Teasers take their jingles and folder hooks from the same sources as the playlists.
    orvanta::SetTeaserTrackList(MainTrackList);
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
