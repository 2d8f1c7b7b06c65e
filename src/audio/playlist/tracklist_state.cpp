/*
 * Constructors of the stored state cache: the component owns its collection, which creates
 * TTrackListStateItem entries.
 */
#include "audio/playlist/tracklist_state.h"

TTrackListStateItem::TTrackListStateItem(TCollection *Collection)
    : TCollectionItem(Collection)
{
}

TTrackListStateItemC::TTrackListStateItemC(QObject *parent)
    : TCollection(&TTrackListStateItem::staticMetaObject, parent)
{
}

TTrackListState::TTrackListState(QObject *parent)
    : TComponent(parent)
    , FC(new TTrackListStateItemC(this))
{
}
