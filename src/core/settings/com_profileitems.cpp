#include "core/settings/com_profileitems.h"

TAutoJingle::TAutoJingle(TCollection *Collection) : TCollectionItem(Collection) {}

TAutoJingles::TAutoJingles(QObject *parent) : TCollection(&TAutoJingle::staticMetaObject, parent) {}

// Fields set directly: virtual calls cannot reach a derived class from here; a derived item applies its
// defaults through its own setters.
TCartItem::TCartItem(TCollection *Collection) : TCollectionItem(Collection)
{
    FColor = 0xC0DCC0;
    FFontColor = 0;
    FVolume = 100;
}

void TCartItem::AssignTo(TCartItem &dest) const
{
    dest.SetColor(GetColor());
    dest.SetFontColor(FFontColor);
    dest.SetFN(FFN);
    dest.SetTitle(FTitle);
    dest.SetLen(FLen);
    dest.SetLoop(FLoop);
    dest.SetVolume(FVolume);
}

TCartItemsColl::TCartItemsColl(QObject *parent) : TCollection(&TCartItem::staticMetaObject, parent) {}

TCartItemsColl::TCartItemsColl(const QMetaObject *itemClass, QObject *parent) : TCollection(itemClass, parent) {}

TCartPanelSetItem::TCartPanelSetItem(TCollection *Collection) : TCollectionItem(Collection) {}

TCartPanelSet::TCartPanelSet(QObject *parent) : TCollection(&TCartPanelSetItem::staticMetaObject, parent) {}
