/*
 * Implements the ownership rules of the streamable object model. A TCollection owns its items both
 * as their QObject parent and through FItems. Each item adds itself to that list in its
 * constructor and removes itself in its destructor, so any deletion keeps the list in step. Add
 * creates items through the item class's invokable constructor, indexed calls throw
 * std::out_of_range outside 0..Count()-1, and Assign copies stored properties by name through Qt's
 * meta-object system.
 */
#include "core/components/classes.h"

#include <QMetaProperty>

#include <stdexcept>
#include <utility>

TComponent::TComponent(QObject *parent)
    : QObject(parent)
{
}

TCollectionItem::TCollectionItem(TCollection *Collection)
    : QObject(Collection)
    , FCollection(Collection)
{
    if (FCollection)
        FCollection->FItems.append(this);
}

TCollectionItem::~TCollectionItem()
{
    if (FCollection)
        FCollection->FItems.removeOne(this);
}

int TCollectionItem::Index() const
{
    return FCollection ? int(FCollection->FItems.indexOf(const_cast<TCollectionItem *>(this))) : -1;
}

void TCollectionItem::Assign(const TCollectionItem *Source)
{
    if (!Source || Source == this)
        return;
    const QMetaObject *mo = metaObject();
    const QMetaObject *src = Source->metaObject();
    // Starts past QObject's own properties, so objectName is never copied; a property the source
    // lacks is skipped, and the item keeps its own value.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (!p.isWritable() || !p.isStored())
            continue;
        const int si = src->indexOfProperty(p.name());
        if (si >= 0)
            p.write(this, src->property(si).read(Source));
    }
}

TCollection::TCollection(const QMetaObject *ItemClass, QObject *parent)
    : QObject(parent)
    , FItemClass(ItemClass)
{
}

TCollection::~TCollection()
{
    // Runs before QObject frees the children, so the items are deleted while this collection is
    // still whole.
    Clear();
}

TCollectionItem *TCollection::Add()
{
    // The new item's constructor appends it to FItems, so Add itself appends nothing.
    QObject *o = FItemClass->newInstance(Q_ARG(TCollection *, this));
    auto *item = qobject_cast<TCollectionItem *>(o);
    if (!item) {
        delete o;
        throw std::logic_error(std::string("collection item class cannot be created: ") +
                               FItemClass->className());
    }
    return item;
}

void TCollection::checkIndex(int Index) const
{
    if (Index < 0 || Index >= FItems.size())
        throw std::out_of_range(QStringLiteral("List index out of bounds (%1)").arg(Index).toStdString());
}

TCollectionItem *TCollection::Items(int Index) const
{
    checkIndex(Index);
    return FItems.at(Index);
}

void TCollection::SetItem(int Index, const TCollectionItem *Value)
{
    checkIndex(Index);
    FItems.at(Index)->Assign(Value);
}

void TCollection::Clear()
{
    // First to last, with the list already emptied: each item then leaves both our list and the QObject
    // children at their front, so a large collection is freed in linear time.
    const QList<TCollectionItem *> items = std::exchange(FItems, {});
    for (TCollectionItem *item : items)
        delete item;
}

void TCollection::Delete(int Index)
{
    checkIndex(Index);
    // takeAt comes first, so the item's destructor finds nothing left to remove from the list.
    delete FItems.takeAt(Index);
}

void TCollection::Move(int From, int To)
{
    checkIndex(From);
    checkIndex(To);
    FItems.move(From, To);
}
