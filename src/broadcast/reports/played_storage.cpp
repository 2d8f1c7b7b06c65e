/*
 * Constructors only; the collection registers TPlayedTrackColItem's meta-object as its item class.
 */
#include "broadcast/reports/played_storage.h"

TPlayedTrackColItem::TPlayedTrackColItem(TCollection *Collection) : TCollectionItem(Collection) {}

TPlayedTracksCol::TPlayedTracksCol(QObject *AParent) : TCollection(&TPlayedTrackColItem::staticMetaObject, AParent) {}

TPlayedTracksStorage::TPlayedTracksStorage(QObject *AParent) : TComponent(AParent) {}
