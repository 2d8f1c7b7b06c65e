#include "player/tracklist_unit.h"

#include "audio/tracklist.h"
#include "audio/tracklist_repeat.h"
#include "player/tracklist.h"

void InitTrackListUnit()
{
    if (!MainTrackList)
        MainTrackList = new TTrackList;
}

void FinalizeTrackListUnit()
{
    delete MainTrackList;
    MainTrackList = nullptr;
    orvanta::ClearArtistSeparators();
}

QString ResolveTrackListFile(const QString &FN)
{
    return MainTrackList ? ResolveTrackListFile(*MainTrackList, FN) : FN;
}
