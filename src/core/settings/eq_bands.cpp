/*
 * Collection of equaliser bands built on TEQBandsBand's meta-object.
 */
#include "core/settings/eq_bands.h"

TEQBandsBand::TEQBandsBand(TCollection *Collection)
    : TCollectionItem(Collection)
{
}

TEQBands::TEQBands(QObject *parent)
    : TCollection(&TEQBandsBand::staticMetaObject, parent)
{
}
