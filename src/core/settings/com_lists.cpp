/*
 * Implements the list collections: TIntegerArr inserts by shifting values, and TMyColumns reads
 * each column's Pos or Width in collection order.
 */
#include "core/settings/com_lists.h"

TIntegerItem::TIntegerItem(TCollection *Collection) : TCollectionItem(Collection) {}

TIntegerArr::TIntegerArr(QObject *parent) : TCollection(&TIntegerItem::staticMetaObject, parent) {}

TIntegerItem *TIntegerArr::Insert(int index)
{
    Add();
    if (index < 0 || index >= Count())
        index = Count() - 1;
    // Add appended a slot, so values move up one from the end down to index. For [5,7,9] and
    // Insert(1), the order is Add, then [5,7,7,9], then [5,0,7,9]. The item objects keep their
    // places, so the returned item is the existing one at index. An index below 0 or past the end
    // appends.
    for (int i = Count() - 1; i > index; --i)
        Items(i)->Value = Items(i - 1)->Value;
    TIntegerItem *item = Items(index);
    item->Value = 0;
    return item;
}

TStringItem::TStringItem(TCollection *Collection) : TCollectionItem(Collection) {}

TStringArr::TStringArr(QObject *parent) : TCollection(&TStringItem::staticMetaObject, parent) {}

TMyColumn::TMyColumn(TCollection *Collection) : TCollectionItem(Collection) {}

TMyColumns::TMyColumns(QObject *parent) : TCollection(&TMyColumn::staticMetaObject, parent) {}

TIntArr TMyColumns::GetOrderArray() const
{
    TIntArr r;
    r.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        r.append(Items(i)->Pos);
    return r;
}

TIntArr TMyColumns::GetWidthArray() const
{
    TIntArr r;
    r.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        r.append(Items(i)->Width);
    return r;
}
