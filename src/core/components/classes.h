#pragma once

// Streamable object model: components, collections and their items. A settings object is any QObject whose
// Q_PROPERTYs are its keys (declaration order, base class first); QObject's own objectName is not a key.
// Every streamable class has a Q_INVOKABLE constructor that sets every default, so the writer can build a
// fresh instance to compare with (see component_stream.h for what is written).

#include <QList>
#include <QObject>

class TCollection;

// Base of the settings objects. Name is the component name of the "object Name: Class" header (it is
// objectName() and never written as a key); Tag is declared with the default 0.
class TComponent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName STORED false)
    Q_PROPERTY(qint64 Tag READ Tag WRITE SetTag)
    Q_CLASSINFO("DefaultedKeys", "Tag")

public:
    Q_INVOKABLE explicit TComponent(QObject *parent = nullptr);

    QString Name() const { return objectName(); }
    void SetName(const QString &Value) { setObjectName(Value); }
    qint64 Tag() const { return FTag; }
    void SetTag(qint64 Value) { FTag = Value; }

private:
    qint64 FTag = 0;
};

// One item of a TCollection. Subclasses declare `Q_INVOKABLE explicit X(TCollection *Collection = nullptr)`
// and pass it on: the item is already a member of its collection when the subclass constructor body runs.
class TCollectionItem : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCollectionItem(TCollection *Collection = nullptr);
    ~TCollectionItem() override;

    TCollection *Collection() const { return FCollection; }
    // Position in the collection; -1 without one.
    int Index() const;
    // Copies every stored key of Source (same class or a base of it) into this item.
    virtual void Assign(const TCollectionItem *Source);

private:
    friend class TCollection;
    TCollection *FCollection = nullptr;
};

// Ordered list of items of one class, which it owns. Published as a read-only pointer property:
//   Q_PROPERTY(TBroadcastOutputs *BOutputs READ BOutputs)
// Reading a file clears the collection and adds one item per stored item.
class TCollection : public QObject
{
    Q_OBJECT

public:
    // ItemClass: the static meta-object of the item class (for example &TEQBandsBand::staticMetaObject);
    // it needs a Q_INVOKABLE constructor taking TCollection*.
    explicit TCollection(const QMetaObject *ItemClass, QObject *parent = nullptr);
    ~TCollection() override;

    const QMetaObject *ItemClass() const { return FItemClass; }
    // Creates an item of ItemClass at the end; never null.
    TCollectionItem *Add();
    int Count() const { return int(FItems.size()); }
    // Index must be in 0..Count()-1; anything else throws std::out_of_range.
    TCollectionItem *Items(int Index) const;
    // Items[Index] := Value: copies Value's keys into the item at Index.
    void SetItem(int Index, const TCollectionItem *Value);
    void Clear();
    void Delete(int Index);
    // Moves the item at From to position To (both in 0..Count()-1, else std::out_of_range).
    void Move(int From, int To);

private:
    friend class TCollectionItem;
    void checkIndex(int Index) const;

    const QMetaObject *FItemClass;
    QList<TCollectionItem *> FItems;
};

// Typed access for a collection class: `ORVANTA_TYPED_COLLECTION(TEQBandsBand)` inside `class TEQBands`.
#define ORVANTA_TYPED_COLLECTION(ItemType)                                                                   \
    ItemType *Add() { return static_cast<ItemType *>(TCollection::Add()); }                                  \
    ItemType *Items(int Index) const { return static_cast<ItemType *>(TCollection::Items(Index)); }
